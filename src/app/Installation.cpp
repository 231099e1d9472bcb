/*
 * Installs the program by copying the running executable and its distribution folder into a target
 * folder, and later clears per-user traces of the program. install() gives both folders a trailing
 * slash and, once the user agrees, renames an existing database to a dated name. It then copies
 * the top-level files and the listed subfolders through copyOver, appends the password to vexa.ini
 * and writes launchers. Launchers are desktop entries marked with X-Vexa=1; removeUserTraces reads
 * them back through launcherProgram and entryValue, which undo the escaping that writeLauncher and
 * desktopExecArgument apply, and deletes those whose program no longer exists. A failed file
 * operation in install throws InstallError, and whatever was already copied stays.
 */
#include "app/Installation.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/ContentUpdate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vexa::app {

namespace {

const QString Title = QStringLiteral("Вексарий");
// The executable is installed under this fixed name whatever the running file is called, and
// launcherProgram builds the program path of document launchers from it.
const QString InstalledExecutable = QStringLiteral("vexa");
const QString DatabaseFile = QStringLiteral("vexa.gdb");
const QString IniFile = QStringLiteral("vexa.ini");
const QString LauncherPrefix = QStringLiteral("vexa");

// The subfolders of a distribution, by the names the program uses.
const QStringList Subfolders = {db::folder::Temp, db::folder::Dots,  db::folder::Xlts,
                                db::folder::Xlss, db::folder::Txts,  db::folder::Upg,
                                QStringLiteral("vexablank"), QStringLiteral("vexablank/docf"),
                                QStringLiteral("vexablank/docf_2009")};

// Files of the running program or of its own configuration are not part of the distribution.
bool isDistributionFile(const QString& name, const QString& executableName)
{
    // The reserved program and setup names are matched case-insensitively, while the running
    // executable's own name and vexa.ini must match exactly; e.g. "Setup.exe" and "VEXA" are
    // skipped, "readme.txt" is copied.
    const QString upper = name.toUpper();
    return name != executableName && upper != QLatin1String("VEXA") && upper != QLatin1String("VEXA.EXE") &&
           upper != QLatin1String("SETUP") && upper != QLatin1String("SETUP.EXE") && name != IniFile;
}

void copyOver(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite an existing file, so an existing target is first made
    // owner-writable and removed; a failed removal throws instead of keeping the old copy.
    if (QFileInfo::exists(to)) {
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
        if (!QFile::remove(to))
            throw InstallError(QStringLiteral("Не удалось заменить файл ") + to);
    }
    if (!QFile::copy(from, to))
        throw InstallError(QStringLiteral("Не удалось скопировать файл ") + from + QStringLiteral(" в ") + to);
    // "Normal" attributes: the owner may write the copy.
    QFile::setPermissions(to, QFile::permissions(from) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void writeLauncher(const QString& path, const QString& name, const QString& exec, const QString& workFolder,
                   const QString& comment)
{
    // Truncate replaces a launcher left by an earlier installation instead of appending to it.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw InstallError(QStringLiteral("Не удалось создать ярлык ") + path);
    // Applied to every value, Exec included, which desktopExecArgument has already quoted; these
    // string escapes come on top of that quoting, and entryValue removes them first when the entry
    // is read back.
    auto value = [](QString v) {
        // The escapes of a desktop entry's string values.
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        v.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
        v.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        return v;
    };
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    text += QStringLiteral("Name=") + value(name) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + value(comment) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + value(exec) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + value(workFolder) + QLatin1Char('\n');
    // X-Vexa=1 marks the entry as one written here; launcherProgram ignores any entry without it.
    text += QStringLiteral("Terminal=false\nCategories=Office;\nX-Vexa=1\n");
    f.write(text.toUtf8());
    f.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// QDir::cleanPath drops a trailing slash, so folders are re-terminated here and every path below
// is built by plain concatenation; "/" stays "/".
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// writableLocation can return an empty string; install and removeUserTraces then skip that folder
// instead of writing relative to the working directory.
LauncherFolders LauncherFolders::forUser()
{
    LauncherFolders f;
    f.applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    f.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return f;
}

QString defaultInstallFolder()
{
    return QDir::homePath() + QStringLiteral("/Zorvik/Vexa");
}

QString databaseBackupName(const QDateTime& at)
{
    // The loop turns the time's colons into blanks while the date's dots stay; the stamp has
    // one-second resolution, so two backups within one second get the same name.
    QString stamp = at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    for (QChar c : QStringLiteral("/\\:*?\"<>|"))
        stamp.replace(c, QLatin1Char(' '));
    return stamp + QLatin1Char('-') + DatabaseFile;
}

// Quotes only when needed: an empty argument, or one holding a blank or a shell-significant
// character. "/opt/vexa/vexa" comes back unchanged, "/home/u/My Files/vexa" comes back in double
// quotes, and inside the quotes backslash, double quote, backquote and dollar get a backslash
// while a percent sign is doubled, so 50% becomes "50%%" quoted.
QString desktopExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        if (reserved.contains(c))
            needsQuotes = true;
    if (!needsQuotes)
        return argument;
    QString q = argument;
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    q.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    q.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    q.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

InstallOutcome install(const InstallRequest& r, Prompter& prompter, Progress& wait, const LauncherFolders& launchers)
{
    // Different spellings of a folder give one form, e.g. "/a//b" and "/a/b/" both give "/a/b/".
    const QString target = withSlash(QDir::cleanPath(r.targetFolder));
    // mkpath also succeeds for an existing folder, so reinstalling into the same folder passes
    // this step.
    if (!QDir().mkpath(target))
        throw InstallError(QStringLiteral("Не удалось создать папку ") + target);

    // Only vexa.gdb marks an earlier installation; any other file in the target is overwritten
    // without asking.
    if (QFileInfo::exists(target + DatabaseFile)) {
        // No is the default, so declining or dismissing abandons the installation before anything
        // is copied; only the target folder exists by then.
        Answer a = prompter.question(caption::Request,
                                     QStringLiteral("В папке ") + target +
                                         QStringLiteral(" уже существуют файлы программы \"Вексарий\".") +
                                         QStringLiteral("\r") +
                                         QStringLiteral("Содержащаяся в них информация будет потеряна.") +
                                         QStringLiteral("\r") + QStringLiteral("Продолжить установку?"),
                                     Buttons::YesNo, Answer::No);
        if (a != Answer::Yes) {
            prompter.message(caption::Message, QStringLiteral("Установка программы \"Вексарий\" прервана."),
                             MessageIcon::Error);
            return InstallOutcome::Abandoned;
        }
        // The database is renamed, not copied, so the target holds no vexa.gdb when the
        // distribution is copied in. An existing backup of the same second makes this step throw,
        // because rename does not replace an existing file.
        const QString backup = target + databaseBackupName(r.now);
        if (QFileInfo::exists(backup) || !QFile::rename(target + DatabaseFile, backup))
            throw InstallError(QStringLiteral("Не удалось сохранить копию базы данных ") + backup);
    }

    wait.setText(QStringLiteral("Идет установка программы \"Вексарий\".  Ждите..."));
    // The guard clears the progress text on every exit from here on, including an InstallError
    // thrown by any later step.
    struct Hide {
        Progress& w;
        ~Hide() { w.setText(QString()); }
    } hide{wait};

    const QString source = withSlash(QDir::cleanPath(r.sourceFolder));
    const QString exeName = QFileInfo(r.executablePath).fileName();
    // The running executable goes in under the fixed installed name; isDistributionFile keeps it
    // from being copied a second time under its own name.
    copyOver(r.executablePath, target + InstalledExecutable);
    const QFileInfoList files = QDir(source).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // When source and target are the same folder the top-level files are skipped, because copyOver
    // would delete each file before copying it onto itself.
    for (const QFileInfo& fi : files)
        if (isDistributionFile(fi.fileName(), exeName) && QDir(source) != QDir(target))
            copyOver(fi.absoluteFilePath(), target + fi.fileName());

    // vexa.ini: the password line is appended; the dbPath line comes at the first start.
    {
        // Append keeps whatever vexa.ini already holds and adds the password line at the end; the
        // permissions then limit the file to its owner, since it holds the password.
        QFile ini(target + IniFile);
        const bool existed = ini.exists();
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Append))
            throw InstallError(QStringLiteral("Не удалось записать ") + ini.fileName());
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray line;
        // A second, read-only handle checks the last byte: a file "A=1" without a final newline
        // gets "\nPassword=p\n", so the two settings do not run together on one line.
        if (existed && ini.size() > 0) {
            QFile check(ini.fileName());
            if (check.open(QIODevice::ReadOnly) && check.size() > 0) {
                check.seek(check.size() - 1);
                if (check.read(1) != "\n")
                    line += "\n";
            }
        }
        line += (QStringLiteral("Password=") + r.password + QLatin1Char('\n')).toUtf8();
        ini.write(line);
    }

    // Each listed subfolder is created even when the distribution lacks it, in which case there is
    // just nothing to copy. Only files directly inside a subfolder are copied, which is why nested
    // folders appear in the list themselves.
    for (const QString& sub : Subfolders) {
        QDir().mkpath(target + sub);
        const QFileInfoList subFiles = QDir(source + sub).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& fi : subFiles)
            copyOver(fi.absoluteFilePath(), target + sub + QLatin1Char('/') + fi.fileName());
    }

    // Launchers in place of shortcuts.
    const QString program = desktopExecArgument(target + InstalledExecutable);
    // Document launchers run xdg-open on the file; launcherProgram counts such entries as
    // belonging to the executable in their Path folder.
    const QString open = QStringLiteral("xdg-open ");
    if (!launchers.applications.isEmpty()) {
        QDir().mkpath(launchers.applications);
        // Path is the target with its trailing slash, which launcherProgram joins directly with
        // the executable name.
        writeLauncher(launchers.applications + QStringLiteral("/vexa.desktop"), Title, program, target, Title);
        writeLauncher(launchers.applications + QStringLiteral("/vexa-manual.desktop"),
                      Title + QStringLiteral(": Руководство пользователя"),
                      open + desktopExecArgument(target + QStringLiteral("Вексарий_Руководство.doc")), target, Title);
        writeLauncher(launchers.applications + QStringLiteral("/vexa-history.desktop"),
                      Title + QStringLiteral(": Что нового"),
                      open + desktopExecArgument(target + QStringLiteral("History.txt")), target, Title);
    }
    if (!launchers.desktop.isEmpty()) {
        QDir().mkpath(launchers.desktop);
        writeLauncher(launchers.desktop + QStringLiteral("/vexa.desktop"), Title, program, target, Title);
    }

    // Cleared here so the wait text is gone before the modal message appears; the guard clears it
    // again on return without effect.
    hide.w.setText(QString());
    prompter.message(caption::Message, QStringLiteral("Установка программы \"Вексарий\" завершена."),
                     MessageIcon::Information);
    return InstallOutcome::Installed;
}

namespace {

// The value of a key of a desktop entry, its escapes undone.
QString entryValue(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        // Only the first line with this key counts; lines were split on '\n' alone.
        const QString raw = line.mid(key.size() + 1);
        QString v;
        for (int i = 0; i < raw.size(); ++i) {
            // A backslash before s, n, t or r becomes that character; any other escaped character
            // stands for itself, so a doubled backslash gives one, and a lone trailing backslash
            // is kept.
            if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
                const QChar n = raw[++i];
                v += n == QLatin1Char('s') ? QChar(' ') : n == QLatin1Char('n') ? QChar('\n')
                   : n == QLatin1Char('t') ? QChar('\t') : n == QLatin1Char('r') ? QChar('\r') : n;
            } else {
                v += raw[i];
            }
        }
        return v;
    }
    // A missing key gives an empty string, which launcherProgram treats as a foreign entry or one
    // without a program.
    return QString();
}

// The program a launcher of ours starts, or empty when it is not ours.
QString launcherProgram(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (entryValue(lines, QStringLiteral("X-Vexa")) != QLatin1String("1"))
        return QString();
    const QString exec = entryValue(lines, QStringLiteral("Exec"));
    // A document launcher names no program of its own, so the installed executable in its Path
    // folder stands for it, and the entry goes once that executable is gone.
    if (exec.startsWith(QLatin1String("xdg-open ")))
        return entryValue(lines, QStringLiteral("Path")) + InstalledExecutable;
    // An unquoted Exec is taken whole as the program path, matching desktopExecArgument, which
    // leaves plain paths unquoted.
    if (!exec.startsWith(QLatin1Char('"')))
        return exec;
    QString program;
    // Reverses desktopExecArgument: reads up to the closing quote, keeps the character after each
    // backslash, then turns "%%" back into "%"; a quoted "/my dir/vexa" gives /my dir/vexa.
    for (int i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
            ++i;
        program += exec[i];
    }
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace

void removeUserTraces(Prompter& prompter, const LauncherFolders& launchers, const QString& windowStateFile)
{
    // A failed removal, such as of a file that is absent, is ignored.
    if (!windowStateFile.isEmpty())
        QFile::remove(windowStateFile);
    for (const QString& folder : {launchers.applications, launchers.desktop}) {
        if (folder.isEmpty())
            continue;
        // Only files named vexa*.desktop are examined, and of those only entries carrying the
        // X-Vexa mark can be removed.
        const QFileInfoList entries =
            QDir(folder).entryInfoList({LauncherPrefix + QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo& fi : entries) {
            const QString program = launcherProgram(fi.absoluteFilePath());
            // An entry whose program still exists belongs to a live installation and stays; an
            // unreadable or foreign entry gives an empty program and stays as well.
            if (!program.isEmpty() && !QFileInfo::exists(program))
                QFile::remove(fi.absoluteFilePath());
        }
    }
    prompter.message(caption::Message,
                     QStringLiteral("Ссылка на деинсталляцию программы \"Вексарий\" была ошибочно внесена в реестр.\r"
                                    "Сейчас она удалена.\rНапоминаем, что программа \"Вексарий\" не регистрируется в "
                                    "реестре и может быть удаленапутем обычного удаления папки, в которую она "
                                    "устанавливалась."),
                     MessageIcon::Information);
}

} // namespace vexa::app
