/*
 * Finds the database and its server password from vexa.ini through VexaIni. locate settles the
 * dbPath in force and may point the file at a vexa.gdb beside the program. connectionPassword
 * takes the Password line's text, or asks and stores the answer, while changePassword and
 * rewriteDbPath only replace existing lines. Lines are matched by key with VexaIni::keyOf, and new
 * lines go into the first empty line that indexOfEmpty finds.
 */
#include "app/ConnectionConfig.h"

#include <QFileInfo>
#include <QSettings>

namespace vexa::app {

namespace {

const QString DbPathKey = QStringLiteral("DBPATH");
const QString PasswordKey = QStringLiteral("PASSWORD");

QString dbPathLine(const QString& value)
{
    return QStringLiteral("dbPath=") + value;
}

QString passwordLine(const QString& value)
{
    return QStringLiteral("Password=") + value;
}

} // namespace

QString databaseFolder(const QString& dbPath)
{
    // "LOCALHOST:" and "/data/" stay as given, while "/data" becomes "/data/".
    if (dbPath.endsWith(QLatin1Char(':')) || dbPath.endsWith(QLatin1Char('/')))
        return dbPath;
    return dbPath + QLatin1Char('/');
}

bool isLocalPath(const QString& dbPath, bool hasDbPathLine)
{
    if (!hasDbPathLine)
        return true;
    // "LOCALHOST:/db", "localhost" and "server:/db" give false, and "/home/db" gives true.
    return !dbPath.contains(QLatin1Char(':')) && !dbPath.contains(QLatin1String("LOCALHOST"), Qt::CaseInsensitive);
}

bool isNetworkShare(const QString& fileName)
{
    return fileName.startsWith(QLatin1String("//")) || fileName.startsWith(QLatin1String("\\\\"))
        || fileName.startsWith(QLatin1String("smb:"), Qt::CaseInsensitive);
}

QString defaultPassword(const QString& programFolder)
{
    const QString conf = programFolder + QLatin1Char('/') + ConfFileName;
    // A missing file gives an empty password without opening QSettings.
    if (!QFileInfo(conf).isFile())
        return {};
    return QSettings(conf, QSettings::IniFormat).value(DefaultPasswordKey).toString();
}

ConnectionConfig::ConnectionConfig(const QString& programFolder, Prompter& prompter)
    : folder_(programFolder), prompter_(prompter), ini_(programFolder)
{
}

QString ConnectionConfig::ownFolderValue() const
{
    // With the empty prefix, a folder of "/opt/vexa" gives "/opt/vexa/".
    return OwnFolderPrefix + folder_ + QLatin1Char('/');
}

Location ConnectionConfig::locate()
{
    Location loc;
    const bool databaseHere = QFileInfo(folder_ + QLatin1Char('/') + DatabaseFileName).isFile();

    if (ini_.exists()) {
        QStringList lines = ini_.read();
        for (const QString& line : lines) {
            // The loop reads every line, so the last dbPath line wins.
            if (VexaIni::keyOf(line) == DbPathKey) {
                loc.dbPath = VexaIni::valueOf(line);
                loc.hasDbPathLine = true;
            }
        }
        // Locality is judged on the path as read, before any repointing.
        loc.local = isLocalPath(loc.dbPath, loc.hasDbPathLine);
        // No database server is started here: a bare local path is opened
        // by the embedded engine.
        if (!loc.hasDbPathLine && databaseHere) {
            // When no empty line exists, the file is written back unchanged, yet loc.dbPath still
            // takes the program's folder.
            const int slot = VexaIni::indexOfEmpty(lines);
            if (slot >= 0)
                lines[slot] = dbPathLine(ownFolderValue());
            ini_.write(lines);
            loc.dbPath = ownFolderValue();
        } else if (loc.hasDbPathLine && loc.local
                   && !QFileInfo(databaseFolder(loc.dbPath) + DatabaseFileName).isFile() && databaseHere) {
            // Every dbPath line is replaced, and the user is told which file will be connected.
            for (QString& line : lines)
                if (VexaIni::keyOf(line) == DbPathKey)
                    line = dbPathLine(ownFolderValue());
            ini_.write(lines);
            loc.dbPath = ownFolderValue();
            prompter_.message(caption::Message, WillConnectText + folder_ + QLatin1Char('/') + DatabaseFileName,
                              MessageIcon::Information);
        }
    } else {
        // An empty vexa.ini is created first, so it exists even when no database is found and
        // locate returns with found false.
        ini_.write({});
        if (!databaseHere) {
            prompter_.message(caption::Message, NoIniText, MessageIcon::Warning);
            return loc; // not found: the program ends
        }
        ini_.write({dbPathLine(ownFolderValue())});
        loc.dbPath = ownFolderValue();
        loc.hasDbPathLine = true;
        // The program's own folder, with its empty prefix, holds no ':', so it counts as local
        // unless it contains LOCALHOST.
        loc.local = isLocalPath(loc.dbPath);
    }
    // The folder is derived from the final dbPath, whichever branch set it.
    loc.folder = databaseFolder(loc.dbPath);
    loc.found = true;
    return loc;
}

std::optional<QString> ConnectionConfig::askPassword()
{
    return prompter_.input(PasswordCaption, PasswordPrompt, QString(), true);
}

QString ConnectionConfig::connectionPassword()
{
    QString password = defaultPassword(folder_);
    if (ini_.exists()) {
        QStringList lines = ini_.read();
        const int at = VexaIni::indexOfKey(lines, PasswordKey);
        if (at >= 0) // the whole line is the parameter: everything after the first '='
            return lines[at].mid(lines[at].indexOf(QLatin1Char('=')) + 1);
        // A cancelled question writes nothing and returns the default password; an answer is used
        // even when no empty line is left to keep it.
        if (const auto answer = askPassword()) {
            const int slot = VexaIni::indexOfEmpty(lines);
            if (slot >= 0)
                lines[slot] = passwordLine(*answer);
            ini_.write(lines);
            password = *answer;
        }
    } else if (const auto answer = askPassword()) {
        ini_.write({passwordLine(*answer)});
        password = *answer;
    }
    return password;
}

bool ConnectionConfig::changePassword()
{
    // The file is read before asking, so a missing vexa.ini throws before any question; a
    // cancelled question returns without writing.
    QStringList lines = ini_.read();
    const auto answer = askPassword();
    if (!answer)
        return false;
    // With no Password line, the file is written back unchanged and true is still returned.
    for (QString& line : lines)
        if (VexaIni::keyOf(line) == PasswordKey)
            line = passwordLine(*answer);
    ini_.write(lines);
    return true;
}

void ConnectionConfig::rewriteDbPath(const QString& folder)
{
    QStringList lines = ini_.read();
    for (QString& line : lines)
        if (VexaIni::keyOf(line) == DbPathKey)
            line = dbPathLine(OwnFolderPrefix + databaseFolder(folder));
    ini_.write(lines);
}

FileDialog ConnectionConfig::pathDialog(const QString& currentFolder) const
{
    return {PathDialogTitle, currentFolder, DatabaseFileName, PathDialogFilter};
}

} // namespace vexa::app
