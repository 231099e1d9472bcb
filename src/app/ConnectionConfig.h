#pragma once
// Where the database is and how to log in to it, from vexa.ini in the
// program folder: locating the database when the data module is created,
// the server password of a connection, the PASSWORD command-line switch and
// the rewrite of the path chosen in the path dialog.
//
// On this platform the path separator is '/'; a dbPath value is "local"
// (opened by the embedded engine) when it holds no ':' and no LOCALHOST;
// "LOCALHOST:/folder" and "host:/folder" go to a server.

#include "app/VexaIni.h"
#include "common/Prompter.h"

#include <QString>

namespace vexa::app {

inline const QString DatabaseFileName = QStringLiteral("vexa.gdb");
inline const QString DatabaseUser = QStringLiteral("SYSDBA");
inline const QString ConfFileName = QStringLiteral("vexa.conf");
inline const QString DefaultPasswordKey = QStringLiteral("database/defaultPassword");

// Prefix written before the program's own folder when the program itself
// points vexa.ini at it (the database beside the program, the path dialog).
// Empty: the bare local form, which the embedded engine opens; a shared
// installation writes its server prefix by hand ("LOCALHOST:", "host:").
inline const QString OwnFolderPrefix = QString();

inline const QString PasswordCaption = QStringLiteral("Подключение к БД");
inline const QString PasswordPrompt = QStringLiteral("Введите пароль системного администратора Interbase:");
inline const QString NoIniText = QStringLiteral("Отсутствует файл vexa.ini. Невозможно найти базу данных!");
inline const QString WillConnectText = QStringLiteral("Будет подключена база данных ");
inline const QString PathDialogTitle = QStringLiteral("Выбор пути к базе данных");
inline const QString PathDialogFilter = QStringLiteral("Главная таблица базы данных (vexa.gdb)|vexa.gdb");
inline const QString NetworkShareText = QStringLiteral(
    "Сетевой доступ к базе данных настраивается вручную и описан в \"Руководстве пользователя\".");

// The dbPath value as a folder: a '/' is added unless it ends in ':' or '/'.
QString databaseFolder(const QString& dbPath);
// True when the value names no server; also when there is no dbPath line.
bool isLocalPath(const QString& dbPath, bool hasDbPathLine = true);
// A file name on a network share ("//host/...", "\\host\...", "smb:...").
bool isNetworkShare(const QString& fileName);
// The built-in default password: key database/defaultPassword of vexa.conf in
// the program folder; empty when the file or the key is missing.
QString defaultPassword(const QString& programFolder);

struct Location {
    bool found = false;      // false: the program cannot go on and must end
    QString dbPath;          // the dbPath value in force
    bool hasDbPathLine = false;
    bool local = true;
    QString folder;          // database folder, with its trailing separator
    QString databaseName() const { return folder + DatabaseFileName; }
};

class ConnectionConfig {
public:
    ConnectionConfig(const QString& programFolder, Prompter& prompter);

    const QString& programFolder() const { return folder_; }
    const VexaIni& ini() const { return ini_; }

    // Locates the database when the data module is created: reads dbPath,
    // points vexa.ini at a vexa.gdb lying beside the program when there is
    // no path or the configured local folder lacks the file, creates a
    // missing vexa.ini. Throws IniError.
    Location locate();

    // The password of a connection: the Password line among the five, else
    // asked (masked) and kept in the first empty line; when vexa.ini is
    // missing, asked and a file with that one line created. A cancelled
    // question gives the default password. Throws IniError.
    QString connectionPassword();

    // The PASSWORD switch: asks for a new password and writes it over every
    // Password line (none is added). Returns false when cancelled (the file
    // stays as it was). Throws IniError when vexa.ini cannot be read.
    bool changePassword();

    // The path dialog's choice: every dbPath line becomes "dbPath=" + folder
    // (no line is added). Throws IniError.
    void rewriteDbPath(const QString& folder);

    FileDialog pathDialog(const QString& currentFolder) const;

    // "dbPath" value naming the program's own folder.
    QString ownFolderValue() const;

private:
    std::optional<QString> askPassword();

    QString folder_;
    Prompter& prompter_;
    VexaIni ini_;
};

} // namespace vexa::app
