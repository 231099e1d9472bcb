/*
 * Implements the batch commands copy, move, reporters, filled-tables and stray, and registers
 * them. Each handler runs its body inside guarded, which turns a Refusal or an admin::RightsError
 * into a line on err and an exit status. Options are checked with required, number and year before
 * open connects to the database. Commands that change or search data log a Session in with
 * rightsOf first. Copy and move share transfer, which builds a TransferRequest and runs
 * DataTransfer with a StreamPrompter whose answer to replacement questions comes from --replace.
 */
#include "transfer/TransferBatch.h"

#include "admin/BatchLogin.h"
#include "admin/Rights.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/StreamPrompter.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "transfer/DataLists.h"
#include "transfer/DataTransfer.h"

#include <QFileInfo>

namespace vexa::transfer {

namespace {

using batch::Args;

// A refusal of the command line: printed, exit status 2 (1 for a refusal of the rules).
struct Refusal {
    QString text;
    // open and rightsOf set 1; every other refusal keeps 2.
    int status = 2;
};

// Returns the trimmed value. An absent option and an all-blank one such as --lpu "  " both get the
// missing-key message.
QString required(const Args& a, const QString& option)
{
    const QString v = a.option(option).trimmed();
    if (v.isEmpty())
        throw Refusal{QStringLiteral("Не указан ключ --") + option};
    return v;
}

// Parses the trimmed value with toInt. Non-numeric text, zero and negative numbers are refused,
// and the message quotes the raw option. For example, --table 12 gives 12, while --table 0 and
// --table x are refused.
int number(const Args& a, const QString& option)
{
    bool ok = false;
    const int n = required(a, option).toInt(&ok);
    if (!ok || n <= 0)
        throw Refusal{QStringLiteral("Неверное значение ключа --%1: %2").arg(option, a.option(option))};
    return n;
}

int year(const Args& a, const QString& option)
{
    const int y = number(a, option);
    // The range check runs after number, so --year 0 gets the bad-value message from number, and
    // --year 1989 gets this one.
    if (y < 1990 || y > 2099)
        throw Refusal{QStringLiteral("Неверный год: %1 (допустимы годы с 1990 по 2099).").arg(y)};
    return y;
}

// positional[0] is the DB argument. Only a local path is checked for existence; a server path goes
// straight to connect. The password comes from batch::serverPassword, not from the command line.
std::unique_ptr<db::Database> open(const Args& a)
{
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
        throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database, 1};
    return db::Database::connect(p);
}

// The rights of the run: every right without the password system, else
// those of the user --user names, whose password is in VEXA_USER_PASSWORD.
admin::Rights rightsOf(db::Database& db, const Args& a)
{
    // A BatchLoginRefused becomes a status-1 refusal. Any other exception from batchRights passes
    // through unchanged.
    try {
        return admin::batchRights(db, a.option(QStringLiteral("user")));
    } catch (const admin::BatchLoginRefused& e) {
        throw Refusal{e.text, 1};
    }
}

// Only Refusal and RightsError are caught; any other exception propagates to the caller. A
// RightsError always gives status 1.
int guarded(const std::function<int()>& body, QTextStream& err)
{
    try {
        return body();
    } catch (const Refusal& r) {
        err << r.text << "\n";
        return r.status;
    } catch (const admin::RightsError& e) {
        err << e.text() << "\n";
        return 1;
    }
}

int transfer(TransferMode mode, const Args& a, QTextStream& out, QTextStream& err)
{
    // Every option is checked before open runs, so a bad key is refused without touching the
    // database.
    return guarded([&] {
        TransferRequest r;
        r.mode = mode;
        r.sourceTable = number(a, QStringLiteral("table"));
        r.sourceLpu = required(a, QStringLiteral("lpu"));
        r.sourcePeriod = required(a, QStringLiteral("period"));
        r.sourceYear = year(a, QStringLiteral("year"));
        r.targetTable = number(a, QStringLiteral("to-table"));
        r.targetLpu = required(a, QStringLiteral("to-lpu"));
        r.targetPeriod = required(a, QStringLiteral("to-period"));
        r.targetYear = year(a, QStringLiteral("to-year"));
        // --columns is optional; without it, r.columns keeps its default. Empty pieces are
        // skipped, and each piece is trimmed and uppercased before it is checked against
        // valueColumns, so " n1, n3" gives "N1" and "N3".
        if (a.options.contains(QStringLiteral("columns"))) {
            if (mode == TransferMode::Move)
                throw Refusal{QStringLiteral("Ключ --columns применим только к копированию.")};
            QStringList columns;
            for (const QString& c : a.option(QStringLiteral("columns")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString u = c.trimmed().toUpper();
                if (!valueColumns().contains(u))
                    throw Refusal{QStringLiteral("Неверная графа: ") + c};
                columns << u;
            }
            r.columns = columns;
        }
        // Defaults to no. Any letter case is accepted, so "YES" works; any other value is refused
        // before the database opens.
        const QString replace = a.option(QStringLiteral("replace"), QStringLiteral("no")).trimmed().toLower();
        if (replace != QStringLiteral("yes") && replace != QStringLiteral("no"))
            throw Refusal{QStringLiteral("Ключ --replace принимает значения yes или no.")};

        auto db = open(a);
        admin::Session session;
        session.logIn(rightsOf(*db, a));
        // The last argument is true only for --replace yes.
        StreamPrompter prompter(out, err, replace == QStringLiteral("yes"));
        NullProgress progress;
        const TransferOutcome o = DataTransfer(*db, session, prompter, progress).run(r);
        // Any result other than Done exits with 1 and prints no count.
        if (o.result != TransferOutcome::Result::Done)
            return 1;
        out << (mode == TransferMode::Move ? "Перенесено записей: " : "Скопировано записей: ") << o.rows << "\n";
        return 0;
    }, err);
}

int copyData(const Args& a, QTextStream& out, QTextStream& err)
{
    return transfer(TransferMode::Copy, a, out, err);
}

int moveData(const Args& a, QTextStream& out, QTextStream& err)
{
    return transfer(TransferMode::Move, a, out, err);
}

int reporterList(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        const int ntbl = number(a, QStringLiteral("table"));
        const QString period = required(a, QStringLiteral("period"));
        const int y = year(a, QStringLiteral("year"));
        auto db = open(a);
        // The startup setting newLpuB is passed to reporters as the full-names switch.
        const bool fullNames = db::SettingsStore(*db).startup().newLpuB;
        const std::vector<Territory> list = reporters(*db, ntbl, period, y, fullNames);
        // One tab-separated code and name per line, followed by the total line.
        for (const Territory& t : list)
            out << t.code << "\t" << t.name << "\n";
        out << text::ReportersTotal << list.size() << "\n";
        return 0;
    }, err);
}

int filledTableList(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        const QString theme = required(a, QStringLiteral("theme"));
        const QString lpu = required(a, QStringLiteral("lpu"));
        const QString period = required(a, QStringLiteral("period"));
        const int y = year(a, QStringLiteral("year"));
        auto db = open(a);
        const std::vector<FilledTable> list = filledTables(*db, theme, lpu, period, y);
        for (const FilledTable& t : list)
            out << QStringLiteral("%1").arg(t.ntbl, 3, 10, QLatin1Char('0')) << "\t" << t.title << "\n";
        out << text::FilledTotal << list.size() << "\n";
        return 0;
    }, err);
}

int strayRecords(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        const int ntbl = number(a, QStringLiteral("table"));
        auto db = open(a);
        admin::Session session;
        session.logIn(rightsOf(*db, a));
        // requireView throws a RightsError when the view right is missing, and guarded turns that
        // into status 1.
        session.requireView(ntbl);
        StraySearch search(*db, session);
        NullProgress progress;
        // search returns the count of rows found, and findings(ntbl) lists them. Each row is
        // printed before the summary, whether or not --delete is given.
        const int found = search.search(ntbl, progress);
        for (const StrayRecord& r : search.findings(ntbl))
            out << r.lpu << "\t" << r.period << "\t" << r.year << "\t" << r.row << "\n";
        // When nothing is found, --delete has no effect and the status is 0.
        if (found == 0) {
            out << text::NoStrayRecords << "\n";
            return 0;
        }
        out << text::StrayRecordsFound.arg(found) << "\n";
        // --delete is registered as a flag, so has() tests only whether it is present. The value
        // returned by removeAll is printed as the deleted count.
        if (a.has(QStringLiteral("delete")))
            out << "Удалено записей: " << search.removeAll(ntbl) << "\n";
        return 0;
    }, err);
}

} // namespace

// Each entry gives the usage text, the options that take values, the flags and the handler.
void addTransferCommands(batch::Registry& registry)
{
    // copy and move share this list, so move also accepts --columns at parsing, and transfer then
    // refuses it.
    const QStringList transferOptions{QStringLiteral("table"),    QStringLiteral("lpu"),       QStringLiteral("period"),
                                      QStringLiteral("year"),     QStringLiteral("to-table"),  QStringLiteral("to-lpu"),
                                      QStringLiteral("to-period"), QStringLiteral("to-year"),  QStringLiteral("columns"),
                                      QStringLiteral("replace"),  QStringLiteral("user")};
    const QString keys = QStringLiteral(" DB --table N --lpu CODE --period CODE --year Y --to-table N --to-lpu CODE "
                                        "--to-period CODE --to-year Y");
    registry[QStringLiteral("copy")] = {
        QStringLiteral("copy") + keys
            + QStringLiteral(" [--columns N1,N3] [--replace yes|no] [--user NAME]   копирование данных таблицы"),
        transferOptions, {}, 1, copyData};
    registry[QStringLiteral("move")] = {
        QStringLiteral("move") + keys + QStringLiteral(" [--replace yes|no] [--user NAME]   перенос данных таблицы"),
        transferOptions, {}, 1, moveData};
    registry[QStringLiteral("reporters")] = {
        QStringLiteral("reporters DB --table N --period CODE --year Y   список отчитавшихся территорий"),
        {QStringLiteral("table"), QStringLiteral("period"), QStringLiteral("year")}, {}, 1, reporterList};
    registry[QStringLiteral("filled-tables")] = {
        QStringLiteral("filled-tables DB --theme T --lpu CODE --period CODE --year Y   список заполненных таблиц"),
        {QStringLiteral("theme"), QStringLiteral("lpu"), QStringLiteral("period"), QStringLiteral("year")}, {}, 1,
        filledTableList};
    registry[QStringLiteral("stray")] = {
        QStringLiteral("stray DB --table N [--delete] [--user NAME]   поиск (и удаление) записей с кодами, "
                       "отсутствующими в справочнике территорий"),
        {QStringLiteral("table"), QStringLiteral("user")}, {QStringLiteral("delete")}, 1, strayRecords};
}

} // namespace vexa::transfer
