/*
 * Runs one command-line command. It looks the name up in a registry of built-in and subsystem
 * commands, parses the remaining words by that command's spec, checks any named territory and
 * period against the database, then calls the handler. Output passes through a device that turns
 * control characters into '?'. Exit code 2 means a usage error, 1 a refusal or caught exception;
 * otherwise the handler's code is returned.
 */
#include "app/batch/BatchCommands.h"

#include "arrays/ArrayBatch.h"
#include "consolidation/ConsolidationBatch.h"
#include "control/ControlBatch.h"
#include "documents/DocumentBatch.h"
#include "exchange/ExchangeBatch.h"
#include "outside/MedstatExport.h"
#include "outside/OutsideBatch.h"
#include "structure/StructureBatch.h"
#include "transfer/TransferBatch.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "db/Statement.h"
#include "common/LogFile.h"

#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <functional>
#include <map>

namespace vexa::batch {

namespace {

// Every registered command's usage line comes in the registry's iteration order, followed by the
// notes on DB paths and the server password.
QString usageText(const Registry& commands)
{
    QString u = QStringLiteral("Использование:\n");
    for (const auto& [name, c] : commands)
        u += QStringLiteral("  vexa-batch ") + c.usage + QLatin1Char('\n');
    u += QStringLiteral("DB, FILE: путь к файлу базы данных или host:путь для сервера.\n"
                        "Пароль SYSDBA для сервера берётся из переменной окружения VEXA_DB_PASSWORD.\n");
    return u;
}

// A word of the command line as a message quotes it: no control characters,
// a readable length.
QString shownArgument(const QString& text)
{
    // Any newline, carriage return or tab left after readableEcho becomes '?', so the quoted word
    // stays on one line.
    QString shown = readableEcho(text, 80);
    for (QChar& c : shown)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char('?');
    return shown;
}

// Parses by the command's spec; returns an error text or empty.
// The years of the year spinners and of the reference data.
constexpr int FirstYear = 1990;
constexpr int LastYear = 2099;

// Words without "--" become positional, in order. A value option takes "--name=value" or the next
// word; a flag takes no inline value, so "--demo=1" is refused as unknown. Example: "--year 2024
// f.fdb" gives year=2024 and one positional.
QString parse(const Command& c, const QStringList& args, Args* out)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            out->positional << a;
            continue;
        }
        QString name = a.mid(2);
        QString value;
        const int eq = name.indexOf(QLatin1Char('='));
        const bool inlineValue = eq >= 0;
        if (inlineValue) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (c.valueOptions.contains(name)) {
            if (!inlineValue) {
                // A value option given as the last word has no value to take.
                if (i + 1 >= args.size())
                    return QStringLiteral("Не указано значение ключа: ") + shownArgument(a);
                // The next word is taken as the value even when it starts with "--".
                value = args[++i];
            }
            out->options.insert(name, value);
        } else if (c.flags.contains(name) && !inlineValue) {
            out->flags << name;
        } else {
            return QStringLiteral("Неизвестный ключ: ") + shownArgument(a);
        }
    }
    // The positional count must match the spec exactly, neither more nor fewer.
    if (out->positional.size() != c.positional)
        return QStringLiteral("Неверное число аргументов.");
    // Every command works on the years the program knows.
    if (out->options.contains(QStringLiteral("year"))) {
        bool ok = false;
        const QString text = out->options.value(QStringLiteral("year")).trimmed();
        const int year = text.toInt(&ok);
        // Applies to any command given --year. For example, "1989", "2100" and "abc" are refused.
        if (!ok || year < FirstYear || year > LastYear)
            return QStringLiteral("Неверный год: %1 (допустимы годы с %2 по %3).").arg(shownArgument(text)).arg(FirstYear).arg(LastYear);
    }
    return QString();
}

// The options that name a territory (an institution or a consolidated
// territory) and a period.
const QStringList TerritoryOptions = {QStringLiteral("lpu"), QStringLiteral("territory")};
const QString PeriodOption = QStringLiteral("period");

// A code as a message shows it: on one line and of a readable length.
QString shownCode(const QString& code)
{
    // Example: a 55-character code shows its first 40 characters, then "(всего символов: 55)".
    return QLatin1Char('"') + shownArgument(code.left(40)) + QLatin1Char('"') +
           (code.size() > 40 ? QStringLiteral(" (всего символов: %1)").arg(code.size()) : QString());
}

QSet<QString> codesOf(db::Database& db, const QString& sql)
{
    QSet<QString> codes;
    db::Query q(db, sql);
    q.execute();
    // Database codes are trimmed, like the command-line ones, so padding on either side does not
    // block a match.
    while (q.next())
        codes.insert(q.value(0).toString().trimmed());
    return codes;
}

// Every territory and period the command line names must be in the
// database's lists: checked once, before the command opens anything for its
// work. Returns the refusal, or empty. A database that is not there is left
// for the command to report.
QString unknownCodes(const Args& a)
{
    QStringList territories;
    for (const QString& option : TerritoryOptions)
        if (const QString v = a.option(option).trimmed(); !v.isEmpty())
            territories << v;
    const QString period = a.option(PeriodOption).trimmed();
    if (territories.isEmpty() && period.isEmpty())
        return QString();
    const QString file = a.positional.value(0);
    // An empty first positional, or a local path that is not an existing file, skips the check;
    // the command itself then meets the missing database.
    if (file.isEmpty() || (!db::isServerPath(file) && !QFileInfo(file).isFile()))
        return QString();
    db::ConnectionParams p;
    p.database = file;
    p.password = serverPassword();
    auto db = db::Database::connect(p);
    // Each list is queried only when something of its kind was named.
    if (!territories.isEmpty()) {
        const QSet<QString> known = codesOf(*db, QStringLiteral("select a from kodif"));
        for (const QString& code : territories)
            if (!known.contains(code))
                return QStringLiteral("Нет учреждения или территории с кодом %1; ничего не сделано.").arg(shownCode(code));
    }
    if (!period.isEmpty() && !codesOf(*db, QStringLiteral("select a from period")).contains(period))
        return QStringLiteral("Нет периода с кодом %1; ничего не сделано.").arg(shownCode(period));
    return QString();
}

int createDb(const Args& a, QTextStream& out, QTextStream& err)
{
    const QString file = a.positional[0];
    // Only a local file is refused when it exists; server paths are not checked here.
    if (!db::isServerPath(file) && QFileInfo::exists(file)) {
        err << "Файл уже существует, новая база не создана: " << file << "\n";
        return 1;
    }
    const bool demo = a.has(QStringLiteral("demo"));
    db::createDatabase(file, serverPassword(), demo);
    if (demo)
        outside::placeSampleMedstatFile(file); // a Medstat file to try the export on
    out << "Создана база данных " << file << (demo ? " с демонстрационными данными" : "") << "\n";
    return 0;
}

int info(const Args& a, QTextStream& out, QTextStream&)
{
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = serverPassword();
    auto db = db::Database::connect(p);
    QString version = db->scalarText(QStringLiteral("select b from nastr where a = ?"), {QStringLiteral("Version")});
    // An empty stored version is reported as 2.00.
    out << "Версия структуры: " << (version.isEmpty() ? QStringLiteral("2.00") : version) << "\n";
    QStringList tables;
    {
        // Keeps user tables only: system flag 0 or null and no view BLR. Names are trimmed because
        // the catalogue pads them.
        db::Query q(*db, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                        "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                        "order by rdb$relation_name"));
        q.execute();
        while (q.next())
            tables << q.value(0).toString();
    }
    for (const QString& t : tables) {
        db::Statement count(QStringLiteral("select count(*) from "));
        // The table name goes through catalogueName instead of being pasted into the SQL text.
        count.catalogueName(t);
        out << t << ": " << db->scalarInt(count.text()) << "\n";
    }
    return 0;
}

Registry commands()
{
    Registry r;
    // The fields, in the order parse uses them: usage, value options, flags, positional count,
    // handler.
    r[QStringLiteral("create-db")] = {QStringLiteral("create-db FILE [--demo]   новая база данных (FILE не должен существовать)"),
                                      {}, {QStringLiteral("demo")}, 1, createDb};
    r[QStringLiteral("info")] = {QStringLiteral("info FILE   версия структуры и число записей в таблицах"), {}, {}, 1, info};
    // Subsystems add their commands here.
    control::addControlCommands(r);
    documents::addDocumentCommands(r);
    consolidation::addConsolidationCommands(r);
    exchange::addExchangeCommands(r);
    transfer::addTransferCommands(r);
    arrays::addArrayCommands(r);
    outside::addOutsideCommands(r);
    structure::addStructureCommands(r);
    return r;
}

} // namespace

namespace {

// Passes what a command prints on to a stream with its control characters
// (other than line breaks and tabs) shown as '?': names, file contents and
// database texts never steer the terminal.
class ReadableDevice final : public QIODevice {
public:
    // Opened at construction, so a QTextStream can write into it straight away.
    explicit ReadableDevice(QTextStream& target) : target_(target) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // The decoder is a member, so a UTF-8 sequence split across two writes carries over to the
        // next call. Each chunk goes to the target at once.
        target_ << readableText(decoder_.decode(QByteArrayView(data, size)));
        target_.flush();
        // The whole chunk is reported as written, so the writing stream never retries.
        return size;
    }

private:
    QTextStream& target_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
};

int runCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Both streams are wrapped, so everything a handler prints passes the filter. The flushes
    // after the command push out the last buffered text.
    ReadableDevice outDevice(out), errDevice(err);
    QTextStream readableOut(&outDevice), readableErr(&errDevice);
    const int rc = runCommand(args, readableOut, readableErr);
    readableOut.flush();
    readableErr.flush();
    return rc;
}

namespace {

int runCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // The registry is built afresh on each run.
    const Registry registry = commands();
    if (args.isEmpty()) {
        err << usageText(registry);
        return 2;
    }
    auto it = registry.find(args[0]);
    if (it == registry.end()) {
        err << "Неизвестная команда: " << shownArgument(args[0]) << "\n" << usageText(registry);
        return 2;
    }
    Args parsed;
    const QString problem = parse(it->second, args.mid(1), &parsed);
    if (!problem.isEmpty()) {
        err << problem << "\n" << usageText(registry);
        return 2;
    }
    try {
        // The code check sits inside the try, so database errors during it are reported like the
        // command's own.
        if (const QString unknown = unknownCodes(parsed); !unknown.isEmpty()) {
            err << unknown << "\n";
            return 1;
        }
        return it->second.handler(parsed, out, err);
    } catch (const db::DbError& e) {
        // Lock conflicts print the message as is. Other database errors add the code when it is
        // nonzero and pass the message through readableEcho.
        if (e.kind() == db::ErrorKind::LockConflict) { // the program's own words, no server code
            err << e.message() << "\n";
            return 1;
        }
        err << "Ошибка базы данных";
        if (e.code())
            err << " (" << e.code() << ")";
        err << ": " << readableEcho(e.message()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Any other std::exception is shown with what() decoded as UTF-8.
        err << "Ошибка: " << readableEcho(QString::fromUtf8(e.what())) << "\n";
        return 1;
    }
}

} // namespace

} // namespace vexa::batch
