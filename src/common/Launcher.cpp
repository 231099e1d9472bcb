/*
 * Opens files and URLs with the user's registered programs through xdg-mime and xdg-open, and
 * words the messages for failed launches. open() asks xdg-mime for a default application of each
 * type in turn and hands the target to xdg-open only when one exists. When xdg-open cannot be
 * relied on, openDocument() and openInEditor() start the application from its desktop entry
 * instead. readDesktopExec() pulls the Exec value, and desktopExecArguments() turns it into an
 * argument vector for the file, which is started detached.
 */
#include "common/Launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vexa {

// Started gives an empty text. NoApplication names the document kind and where the file lies;
// Failed names only the target.
QString LaunchResult::message() const
{
    switch (status) {
    case LaunchStatus::Started: return {};
    case LaunchStatus::NoApplication:
        return QStringLiteral("Нет программы для открытия %1.\nФайл сохранен: %2").arg(documentKindText(target), target);
    case LaunchStatus::Failed:
        return QStringLiteral("Не удалось запустить программу для открытия файла \"%1\".").arg(target);
    }
    return {};
}

QString documentKindText(const QString& file)
{
    // The extension is lowercased before matching: "report.XLSX" gives "электронных таблиц
    // (.xlsx)", "a.xyz" gives "файлов .xyz", and a file without an extension gives "такого файла".
    const QString ext = QFileInfo(file).suffix().toLower();
    struct Kind {
        const char* extensions;
        const char* name;
    };
    static const Kind kinds[] = {
        {"xlsx xls ods csv", "электронных таблиц"},
        {"docx doc odt rtf", "текстовых документов"},
        {"htm html", "веб-страниц"},
        {"txt log", "текстовых файлов"},
    };
    for (const Kind& k : kinds)
        if (!ext.isEmpty() && QString::fromLatin1(k.extensions).split(QLatin1Char(' ')).contains(ext))
            return QString::fromUtf8(k.name) + QStringLiteral(" (.") + ext + QLatin1Char(')');
    return ext.isEmpty() ? QStringLiteral("такого файла") : QStringLiteral("файлов .") + ext;
}

QString XdgLauncher::defaultApplication(const QString& mimeType) const
{
    QProcess p;
    p.start(tools_.xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A query that runs past 10 seconds is killed and gives empty, as a crash or non-zero exit
    // does; only the first output line is kept, trimmed.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Tries the types in order, and the first with a default application decides. Only whether
// xdg-open itself started is reported, not whether the target then opened.
LaunchResult XdgLauncher::open(const QString& target, const QStringList& types)
{
    for (const QString& type : types) {
        if (defaultApplication(type).isEmpty())
            continue;
        const bool started = QProcess::startDetached(tools_.xdgOpen, {target});
        return {started ? LaunchStatus::Started : LaunchStatus::Failed, target};
    }
    return {LaunchStatus::NoApplication, target};
}

namespace {

// The type and the types it derives from, most specific first.
QStringList typesOf(const QString& file)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    QStringList types{type.name()};
    types << type.allAncestors();
    return types;
}

} // namespace

LaunchResult XdgLauncher::openDocument(const QString& file)
{
    // A missing file is Failed rather than NoApplication.
    if (!QFileInfo::exists(file))
        return {LaunchStatus::Failed, file};
    // xdg-open follows the exact type only; an application registered for a
    // parent type (text/plain for a .log) is started from its desktop entry.
    const QStringList types = typesOf(file);
    // With the exact type registered, xdg-open is used. Otherwise each ancestor is tried in turn;
    // for example text/plain for a .log whose own type has no default.
    if (!defaultApplication(types.constFirst()).isEmpty())
        return open(file, {types.constFirst()});
    for (const QString& type : types.mid(1)) {
        const QString app = defaultApplication(type);
        if (app.isEmpty())
            continue;
        const QString desktop = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, app);
        const QStringList argv = desktopExecArguments(readDesktopExec(desktop), file);
        // An ancestor whose desktop entry cannot be found or has no Exec gives Failed, and the
        // remaining ancestors are not tried.
        if (argv.isEmpty())
            return {LaunchStatus::Failed, file};
        const bool started = QProcess::startDetached(argv.constFirst(), argv.mid(1));
        return {started ? LaunchStatus::Started : LaunchStatus::Failed, file};
    }
    return {LaunchStatus::NoApplication, file};
}

LaunchResult XdgLauncher::openInEditor(const QString& file)
{
    // The editor is whatever handles text/plain. It is started from its own desktop entry, so the
    // file opens there even when the file's own type maps to another program.
    const QString app = defaultApplication(QStringLiteral("text/plain"));
    if (app.isEmpty())
        return {LaunchStatus::NoApplication, file};
    const QString desktop = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, app);
    const QStringList argv = desktopExecArguments(readDesktopExec(desktop), file);
    if (argv.isEmpty()) // the entry is not where the standard says: let xdg-open choose
        return open(file, {QStringLiteral("text/plain")});
    const bool started = QProcess::startDetached(argv.constFirst(), argv.mid(1));
    return {started ? LaunchStatus::Started : LaunchStatus::Failed, file};
}

LaunchResult XdgLauncher::openInBrowser(const QString& urlOrFile)
{
    const QUrl url(urlOrFile);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return open(urlOrFile, {QStringLiteral("x-scheme-handler/") + scheme});
    if (!QFileInfo::exists(urlOrFile))
        return {LaunchStatus::Failed, urlOrFile};
    return open(urlOrFile, {QStringLiteral("text/html")});
}

QString readDesktopExec(const QString& desktopFile)
{
    QFile f(desktopFile);
    if (desktopFile.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    // Tracks whether the current group is [Desktop Entry]. The first Exec key there wins; spaces
    // around '=' are allowed, but Exec[xx] or ExecFoo keys are skipped because the part before '='
    // must be exactly Exec.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec")))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec"))
            continue;
        const QString raw = line.mid(eq + 1).trimmed();
        QString value;
        // Undoes the string escapes: a\sb becomes "a b". An unknown escape keeps its backslash,
        // and a lone trailing backslash stays as it is.
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar c = raw[++i];
            if (c == QLatin1Char('s'))
                value += QLatin1Char(' ');
            else if (c == QLatin1Char('n'))
                value += QLatin1Char('\n');
            else if (c == QLatin1Char('t'))
                value += QLatin1Char('\t');
            else if (c == QLatin1Char('r'))
                value += QLatin1Char('\r');
            else if (c == QLatin1Char('\\'))
                value += QLatin1Char('\\');
            else
                value += QLatin1Char('\\') + c;
        }
        return value;
    }
    return {};
}

QStringList desktopExecArguments(const QString& exec, const QString& file)
{
    // Split into words; inside double quotes a backslash escapes the next character.
    QStringList words;
    QString word;
    bool quoted = false;
    // started marks a word in progress even while it is empty, so a quoted empty string "" still
    // yields an empty argument.
    bool started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // A backslash at the very end inside quotes is kept literally.
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            started = true;
        } else if (c.isSpace()) {
            if (started)
                words << word;
            word.clear();
            started = false;
        } else {
            word += c;
            started = true;
        }
    }
    if (started)
        words << word;

    static const QString fileCodes = QStringLiteral("fFuU");
    QStringList argv;
    bool placed = false;
    for (const QString& w : words) {
        // A word that is only a field code becomes the file as its own argument when it is %f, %F,
        // %u or %U. Quoting is already removed at this point, so a quoted "%f" counts too.
        if (w.size() == 2 && w[0] == QLatin1Char('%') && w[1] != QLatin1Char('%')) {
            if (fileCodes.contains(w[1])) {
                argv << file;
                placed = true;
            }
            continue; // %i %c %k and deprecated codes vanish with their word
        }
        QString out;
        for (qsizetype j = 0; j < w.size(); ++j) {
            // Codes inside a word are replaced in place: --file=%f gives --file= followed by the
            // file. Another code such as %i vanishes with its percent sign, and a lone trailing %
            // stays.
            if (w[j] != QLatin1Char('%') || j + 1 == w.size()) {
                out += w[j];
                continue;
            }
            const QChar code = w[++j];
            if (code == QLatin1Char('%')) {
                out += QLatin1Char('%');
            } else if (fileCodes.contains(code)) {
                out += file;
                placed = true;
            }
        }
        argv << out;
    }
    // With no file code anywhere, the file is appended as the last argument. An empty Exec gives
    // an empty vector, which the callers report as Failed or hand to xdg-open.
    if (!argv.isEmpty() && !placed)
        argv << file;
    return argv;
}

} // namespace vexa
