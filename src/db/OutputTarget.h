#pragma once
// Files the program writes must never be the database in use. The check
// compares the files themselves (device and inode), so a symbolic or hard
// link, a relative path or another spelling of the same file is caught; for
// a server database on this machine ("localhost:/folder/vexa.gdb") the
// server's file is compared.

#include <QString>

namespace vexa::db {

class Database;

inline const QString DatabaseTargetText =
    QStringLiteral("Файл %1 - это файл базы данных, с которой работает программа; запись в него запрещена.");

// Whether writing `path` would write over the database file `database`
// (a local path or "host:/path").
bool namesDatabase(const QString& database, const QString& path);
bool namesDatabase(const Database& db, const QString& path);

// Whether two paths reach the same existing file.
bool sameFile(const QString& a, const QString& b);

} // namespace vexa::db
