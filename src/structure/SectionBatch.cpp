/*
 * Adds the command-line commands precision, section and new-table to the batch registry. Each
 * handler runs its body through guarded, which prints a Refusal to err and returns its status.
 * Options are parsed first, so a malformed command line is refused with status 2 before the
 * database is touched. open then checks that the database file exists and that the user is an
 * administrator, each refusal giving status 1. Only then is the change made through
 * setTablePrecision, SectionEditor or writeServiceColumns, and the result becomes status 0 or 1.
 */
#include "structure/SectionBatch.h"

#include "admin/BatchLogin.h"
#include "admin/Rights.h"
#include "common/Prompter.h"
#include "common/StreamPrompter.h"
#include "db/Database.h"
#include "structure/Precision.h"
#include "structure/Sections.h"
#include "structure/ServiceColumns.h"

#include <QDate>
#include <QFileInfo>

namespace vexa::structure {

namespace {

using batch::Args;

// A refusal of the command line: printed, exit status 2 (1 for a refusal of the rules).
struct Refusal {
    // The message printed to err.
    QString text;
    // 2 marks a bad command line; refusals by the rules pass 1 explicitly.
    int status = 2;
};

// Reads an integer option within min and max. An absent or blank option gives the fallback, or is
// refused when there is none. For example, "--digits 12" with range 0 to 9 is refused with
// "допустимо от 0 до 9".
int whole(const Args& a, const QString& option, int min, int max, std::optional<int> fallback = std::nullopt)
{
    const QString v = a.option(option).trimmed();
    if (v.isEmpty()) {
        if (fallback)
            return *fallback;
        throw Refusal{QStringLiteral("Не указан ключ --") + option};
    }
    const std::optional<int> n = parseWhole(v, min, max);
    if (!n)
        throw Refusal{QStringLiteral("Неверное значение ключа --%1: %2 (допустимо от %3 до %4)")
                          .arg(option, v)
                          .arg(min)
                          .arg(max)};
    return *n;
}

int year(const Args& a)
{
    // Without --year the current year is used; a given year must lie from 1990 to 2099.
    return whole(a, QStringLiteral("year"), 1990, 2099, QDate::currentDate().year());
}

// The database, for the administrator only when the password system is on
// (--user NAME, the password in VEXA_USER_PASSWORD): these commands change
// the structure of report tables.
std::unique_ptr<db::Database> open(const Args& a, const QString& path)
{
    db::ConnectionParams p;
    p.database = path;
    p.password = batch::serverPassword();
    // Only a local file path is checked for existence; a server path goes straight to connect.
    if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
        throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database, 1};
    auto db = db::Database::connect(p);
    try {
        // The --user option may be empty. A login refused by batchRights becomes a Refusal with
        // status 1, like a user who is not an administrator.
        if (!admin::batchRights(*db, a.option(QStringLiteral("user"))).isAdministrator())
            throw Refusal{QStringLiteral("Изменять структуру таблиц может только администратор."), 1};
    } catch (const admin::BatchLoginRefused& e) {
        throw Refusal{e.text, 1};
    }
    return db;
}

// Only Refusal is caught here; any other exception passes on to the caller.
int guarded(const std::function<int()>& body, QTextStream& err)
{
    try {
        return body();
    } catch (const Refusal& r) {
        err << r.text << "\n";
        return r.status;
    }
}

int precision(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        const int table = whole(a, QStringLiteral("table"), 1, 999);
        const int digits = whole(a, QStringLiteral("digits"), 0, MaxDigits);
        auto db = open(a, a.positional[0]);
        // The table must exist in TBLNAME, so an unknown number is refused with status 1 instead
        // of updating no columns and reporting "ok".
        if (db->scalarInt(QStringLiteral("select count(*) from tblname where ntbl = ?"), {tableKey(table)}) == 0)
            throw Refusal{text::UnknownTable.arg(table), 1};
        StreamPrompter prompter(out, err, false);
        return setTablePrecision(*db, prompter, table, digits) ? 0 : 1;
    }, err);
}

int section(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        // positional[0] is the action and positional[1] the database, matching the two positional
        // arguments registered for section. The action is compared after trimming and lowering, so
        // "ADD" is accepted.
        const QString action = a.positional[0].trimmed().toLower();
        if (action != QLatin1String("add") && action != QLatin1String("remove"))
            throw Refusal{QStringLiteral("Укажите действие: section add или section remove.")};
        const int table = whole(a, QStringLiteral("table"), 1, 999);
        const int number = whole(a, QStringLiteral("number"), 1, MaxSection);
        if (action == QLatin1String("add")) {
            // The year is read only for add; remove ignores --year.
            const int y = year(a);
            auto db = open(a, a.positional[1]);
            StreamPrompter prompter(out, err, false);
            const std::optional<int> added = SectionEditor(*db, prompter).add(table, number, y);
            if (!added)
                return 1;
            // Prints the table number that add returned, formatted by tableKey.
            out << QStringLiteral("Номер таблицы разреза: %1").arg(tableKey(*added)) << "\n";
            return 0;
        }
        // The --yes check comes before the database is opened, so an unconfirmed remove never
        // connects.
        if (!a.has(QStringLiteral("yes")))
            throw Refusal{QStringLiteral("Удаление разреза удаляет все его данные: подтвердите ключом --yes."), 1};
        auto db = open(a, a.positional[1]);
        // The section is looked up by table and number; a missing one is refused with status 1
        // before any prompter is made.
        const std::optional<int> found = findSection(*db, table, number);
        if (!found)
            throw Refusal{QStringLiteral("Разрез %1 таблицы %2 не найден.").arg(number).arg(table), 1};
        StreamPrompter prompter(out, err, true);
        return SectionEditor(*db, prompter).remove(*found) ? 0 : 1;
    }, err);
}

int newTable(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        NewTableColumns r;
        r.table = whole(a, QStringLiteral("table"), 1, 999);
        r.valueColumns = whole(a, QStringLiteral("columns"), 0, MaxValueColumns);
        // --digits is optional here and defaults to 0; --columns may be 0.
        r.digits = whole(a, QStringLiteral("digits"), 0, MaxDigits, 0);
        r.multiRow = a.has(QStringLiteral("multi-row"));
        r.year = year(a);
        auto db = open(a, a.positional[0]);
        // Whether --replace is present is passed to the StreamPrompter as its third argument.
        StreamPrompter prompter(out, err, a.has(QStringLiteral("replace")));
        return writeServiceColumns(*db, prompter, r) ? 0 : 1;
    }, err);
}

} // namespace

void addSectionCommands(batch::Registry& registry)
{
    // Each entry gives the usage text, the options that take a value, the options without a value,
    // the number of positional arguments, and the handler.
    registry[QStringLiteral("precision")] = {
        QStringLiteral("precision DB --table N --digits D [--user NAME]   количество знаков после запятой "
                       "во всех графах таблицы"),
        {QStringLiteral("table"), QStringLiteral("digits"), QStringLiteral("user")}, {}, 1, precision};
    // section takes two positional arguments: the action and the database.
    registry[QStringLiteral("section")] = {
        QStringLiteral("section add|remove DB --table N --number NN [--year Y] [--yes] [--user NAME]   "
                       "добавление и удаление разреза таблицы (удаление - только с ключом --yes)"),
        {QStringLiteral("table"), QStringLiteral("number"), QStringLiteral("year"), QStringLiteral("user")},
        {QStringLiteral("yes")}, 2, section};
    registry[QStringLiteral("new-table")] = {
        QStringLiteral("new-table DB --table N --columns K [--multi-row] [--digits D] [--year Y] [--replace] "
                       "[--user NAME]   служебные и числовые графы новой таблицы"),
        {QStringLiteral("table"), QStringLiteral("columns"), QStringLiteral("digits"), QStringLiteral("year"),
         QStringLiteral("user")},
        {QStringLiteral("multi-row"), QStringLiteral("replace")}, 1, newTable};
}

} // namespace vexa::structure
