#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, kill, Ctrl+C) turn into a Qt signal
// delivered in the event loop — the main one or that of any modal box or
// window. The embedded engine sets handlers of its own when it attaches a
// database, which would swallow these signals: arm() again after every
// attachment.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vexa::app {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // (Re)installs the handlers of the three signals.
    void arm();

signals:
    void requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

// What a termination request does. While the main loop has the run in hand
// (no modal box or window open), the main window closes the ordinary way
// and the run ends as after "Выход". Anywhere else — a box at start-up, a
// modal window, a question — the code waiting behind the box must not go
// on: the work not yet committed is rolled back, the database detached, and
// the process ends at once.
struct TerminationActions {
    // Whether a modal box or window (or a popup) is open now.
    std::function<bool()> modalOpen;
    // Closes the main window; false when it is not up (start-up) or stayed open.
    std::function<bool()> closeMainWindow;
    // Rolls back what is not committed and detaches the database.
    std::function<void()> abandonWork;
    // Ends the process with a status (tests replace it).
    std::function<void(int status)> end;
};
void connectTermination(TerminationSignals& source, TerminationActions actions);

} // namespace vexa::app
