#pragma once
// Files the program writes must never be the database in use, nor any file
// the program holds open for the run (common/OpenFiles.h). The check
// compares the files themselves (device and inode), so a symbolic or hard
// link, a relative path or another spelling of the same file is caught; for
// a server database on this machine ("localhost:/folder/vexa.gdb") the
// server's file is compared.

#include <QString>

namespace vexa::db {

class Database;

inline const QString DatabaseTargetText =
    QStringLiteral("Файл %1 - это файл базы данных, с которой работает программа; запись в него запрещена.");
inline const QString JournalTargetText =
    QStringLiteral("Файл %1 - это журнал, который программа сейчас ведет; запись в него запрещена.");
inline const QString SourceTargetText =
    QStringLiteral("Файл %1 сейчас читается программой; запись в него запрещена.");
// What a batch command prints after writing over a file that was there before.
inline const QString ReplacedFileText = QStringLiteral("Заменен существующий файл %1");

// Whether writing `path` would write over the database file `database`
// (a local path or "host:/path").
bool namesDatabase(const QString& database, const QString& path);
bool namesDatabase(const Database& db, const QString& path);

// The file of a database on this machine: the local path itself, or the
// path after "localhost:"; empty for a database on another host.
QString localDatabaseFile(const QString& database);

// Whether two paths reach the same existing file.
bool sameFile(const QString& a, const QString& b);

// Why `path` must not be written: it is the database in use or a file the
// program holds open. Empty when it may be written.
QString outputRefusal(const QString& path);

} // namespace vexa::db
