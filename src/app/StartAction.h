#pragma once
// What a start of the program does, from its first argument (Latin letters
// compared upper-cased; later arguments are ignored) and its file name.

#include <QString>
#include <QStringList>

namespace vexa::app {

enum class StartAction {
    Install,        // INSTALL, or an executable named setup / SETUP.EXE
    Uninstall,      // UNINSTALL: removal of a stray uninstall entry
    ChangePassword, // PASSWORD: rewrite the server password, then work
    Work,           // WI, anything else or nothing
};

// arguments: the command line without the program itself.
StartAction startAction(const QStringList& arguments, const QString& executablePath);

// Upper case of the Latin letters only.
QString upperLatin(const QString& text);

} // namespace vexa::app
