#pragma once
// Installation of the program from its distribution folder into a folder
// the user chooses, and the clean-up of what older installations left in
// the user's settings. Launchers (.desktop entries) take the place of
// shortcuts in the applications menu and on the desktop.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vexa {
class Prompter;
class Progress;
} // namespace vexa

namespace vexa::app {

// Where launchers go: the applications menu and the desktop.
struct LauncherFolders {
    QString applications; // ~/.local/share/applications
    QString desktop;      // ~/Desktop (the user's desktop folder)
    static LauncherFolders forUser();
};

struct InstallRequest {
    QString sourceFolder;   // the distribution: the running program's folder
    QString executablePath; // the running executable
    QString targetFolder;
    QString password;       // the server password for vexa.ini
    QDateTime now;          // names the backup of an existing database
};

class InstallError : public std::runtime_error {
public:
    explicit InstallError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The folder preset in the installation dialog.
QString defaultInstallFolder();

// The file name of the dated copy of an existing database:
// "13.12.2026 10 05 03-vexa.gdb" (characters a file name cannot hold become blanks).
QString databaseBackupName(const QDateTime& at);

// Quotes one argument of a launcher's Exec line.
QString desktopExecArgument(const QString& argument);

enum class InstallOutcome { Installed, Abandoned };

// Copies the distribution, keeps a dated copy of a database found in the
// target, writes the password into vexa.ini and creates the launchers.
// Throws InstallError when a copy fails (what was copied stays).
InstallOutcome install(const InstallRequest& request, Prompter& prompter, Progress& wait,
                       const LauncherFolders& launchers);

// UNINSTALL: removes the per-user window state and launchers of the program
// whose program no longer exists, then explains; no file of an
// installation is touched.
void removeUserTraces(Prompter& prompter, const LauncherFolders& launchers, const QString& windowStateFile);

} // namespace vexa::app
