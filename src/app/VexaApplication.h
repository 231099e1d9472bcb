#pragma once
// The application object of the windowed program. Every exception that
// escapes an event handler ends here (notify) and goes to the one
// application-wide error handler: database errors in the dialog "Ошибка
// сервера БД InterBase" and in ErrorLog.txt, a lost connection ends the
// process at once, anything else in a warning box "Ошибка".

#include <QApplication>
#include <exception>
#include <functional>

namespace vexa {
class Prompter;
class Clock;
} // namespace vexa

namespace vexa::app {

class VexaApplication : public QApplication {
    Q_OBJECT
public:
    VexaApplication(int& argc, char** argv);
    ~VexaApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows (and logs) an error; ends the process when the connection was lost.
    void handleError(std::exception_ptr error);

    // Whether the database counts as connected (a lost connection is then fatal).
    void setConnectedProbe(std::function<bool()> probe) { connected_ = std::move(probe); }
    // Where the boxes go (the windows by default) and how the process ends.
    void setPrompter(Prompter* prompter) { prompter_ = prompter; }
    void setTerminator(std::function<void()> terminate) { terminate_ = std::move(terminate); }
    void setLogFolder(const QString& folder) { logFolder_ = folder; }

    static VexaApplication* instance();

private:
    std::function<bool()> connected_;
    std::function<void()> terminate_;
    Prompter* prompter_ = nullptr;
    QString logFolder_;
};

} // namespace vexa::app
