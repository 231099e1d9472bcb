/*
 * Decides whether a path the program writes reaches the database file or another held file. Paths
 * are compared by the device and inode from stat, a server database name is reduced to a local
 * file when its host is this machine, and outputRefusal turns a held file's kind into the message
 * to show.
 */
#include "db/OutputTarget.h"

#include "common/OpenFiles.h"
#include "db/Database.h"

#include <QFile>
#include <QSysInfo>
#include <sys/stat.h>

namespace vexa::db {

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    // A path that cannot be stat'ed, such as one that does not exist yet, counts as a different
    // file.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString localDatabaseFile(const QString& database)
{
    if (!isServerPath(database))
        return database;
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    const QString host = database.left(colon).trimmed().toLower();
    const bool thisMachine = host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
                             || host == QLatin1String("::1") || host == QSysInfo::machineHostName().toLower();
    // "localhost:/folder/vexa.gdb" gives "/folder/vexa.gdb"; another host gives an empty string,
    // which namesDatabase treats as no match.
    return thisMachine ? database.mid(colon + 1) : QString();
}

bool namesDatabase(const QString& database, const QString& path)
{
    const QString file = localDatabaseFile(database);
    return !file.isEmpty() && sameFile(file, path);
}

bool namesDatabase(const Database& db, const QString& path)
{
    return namesDatabase(db.databaseName(), path);
}

QString outputRefusal(const QString& path)
{
    const std::optional<HeldFileKind> kind = heldFileKind(path);
    if (!kind)
        return QString();
    switch (*kind) {
    case HeldFileKind::Database: return DatabaseTargetText.arg(path);
    case HeldFileKind::Journal: return JournalTargetText.arg(path);
    case HeldFileKind::Source: return SourceTargetText.arg(path);
    }
    return QString();
}

} // namespace vexa::db
