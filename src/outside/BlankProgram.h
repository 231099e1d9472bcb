#pragma once
// "Выгрузка Медстата в бланки форм": starts the separate program that fills
// Medstat data into form blanks. It is looked up first beside the program
// (VexaBlank/VexaBlank, or in the distribution's folder "vexablank"), then
// in the setting kept on this workstation; when
// neither exists the user is asked whether to look for it, and the file he
// chooses is started and kept for the next time. The program is started
// directly with its arguments as a list, never through a shell.

#include <QString>
#include <QStringList>
#include <functional>

namespace vexa {
class Prompter;
class WindowState;
} // namespace vexa

namespace vexa::outside {

inline const QString BlankProgramRelative = QStringLiteral("VexaBlank/VexaBlank");
// Where the chosen path is kept (WindowState: section, key).
inline const QString BlankSettingsSection = QStringLiteral("VexaBlank");
inline const QString BlankSettingsKey = QStringLiteral("BlankProgram");

inline const QString BlankMissingQuestion =
    QStringLiteral("Файл \"VexaBlank/VexaBlank\" в главном каталоге программы отсутствует!\n"
                   "Хотите попробовать найти его самостоятельно?");

// Starts a program detached: (program, arguments, working folder) -> started.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments, const QString& folder)>;
// QProcess::startDetached.
ProgramStarter detachedStarter();

class BlankProgram {
public:
    BlankProgram(QString programFolder, Prompter& prompter, WindowState& state, ProgramStarter starter);

    // The program to start without asking: the one beside the program, else
    // the kept one if it still exists; empty when neither.
    QString known() const;

    // Starts it (asking when it is missing). False when nothing was started;
    // the user was told why unless he cancelled.
    bool start(const QStringList& arguments = {});

private:
    QString programFolder_;
    Prompter& prompter_;
    WindowState& state_;
    ProgramStarter starter_;
};

} // namespace vexa::outside
