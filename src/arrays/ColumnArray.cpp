/*
 * Builds the column array: it checks a request, works out each member's value of one numeric
 * column for every checked row, and writes one GRARRAY record per row under a newly drawn work
 * key. It then reads those records back into a grid with captions and a heading. build() runs
 * check() first, so it can take the territory and period as present. release() deletes the records
 * of the previous key before each build. The helpers at the top each read one thing from the
 * database for build().
 */
#include "arrays/ColumnArray.h"

#include "arrays/ArrayPeriods.h"
#include "arrays/WorkKey.h"
#include "common/Progress.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/MemberSet.h"
#include "db/Query.h"
#include "db/StructureUpgrade.h"
#include "db/StructureYear.h"
#include "workspace/TableLayout.h"

#include <QHash>

namespace vexa::arrays {

namespace {

// The value of the chosen column per member code and row code: the
// member's stored consolidation for the selection period where there is
// one, else the sum of its entered rows over the selection's periods.
// Every KODIF record with the member's code counts. Two statements for all
// the members, whatever their number.
using MemberValues = QHash<QString, QHash<QString, db::Decimal>>;

MemberValues memberValues(db::Database& db, const ColumnArrayRequest& r, const QString& field,
                          const SelectionPeriod& period, const QStringList& codes)
{
    MemberValues values;
    const db::MemberSet set(db, codes);
    // With no members no statement runs: the map stays empty and every member cell of the build is
    // null.
    if (set.isEmpty())
        return values;
    // Runs one grouped statement over the member set's rows in `table`. The stored pass reads
    // exactly the selection's period code; the other reads every period the selection covers.
    const auto read = [&](const QString& table, bool stored) {
        db::Statement on;
        on << QStringLiteral("t.NTBL = ");
        on.bind(r.source.table);
        on << QStringLiteral(" and t.GOD = ");
        on.bind(r.year);
        if (stored) {
            on << QStringLiteral(" and t.PERIOD = ");
            on.bind(period.code);
        } else {
            appendPeriodCondition(on, QStringLiteral("t"), period);
        }
        db::Statement st(QStringLiteral("select t_s.CODE, t.\"ROW\", sum(cast("));
        st.column(field, QStringLiteral("t"));
        st << QStringLiteral(" as numeric(18,2))) from ");
        set.rowsOf(st, table, QStringLiteral("t"), on);
        st << QStringLiteral(" group by t_s.CODE, t.\"ROW\"");
        db::Query q(db, st.text());
        q.execute(st.params());
        while (q.next()) {
            // operator[] creates the member's entry even when the value below is skipped.
            QHash<QString, db::Decimal>& member = values[q.value(0).toString()];
            const QString row = q.value(1).toString().trimmed();
            // The stored pass runs first, so a row it filled is never replaced by the summed pass.
            // A null stored sum leaves the row open for that pass. Example: a member with 10
            // stored for row 5 keeps 10 even when its entered rows sum to 12.
            if (q.value(2).isNull() || (!stored && member.contains(row)))
                continue;
            member.insert(row, q.value(2).toDecimal(2));
        }
    };
    // The order matters: stored consolidations first, then the fallback sum over SVOD for a group
    // table or over TBL otherwise.
    read(QStringLiteral("SVOD"), true);
    read(r.source.group ? QStringLiteral("SVOD") : QStringLiteral("TBL"), false);
    return values;
}

// The key MemberSet gives a code (trailing blanks do not count).
QString setCode(QString code)
{
    // Example: "0101  " becomes "0101"; leading blanks stay.
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code;
}

// The column's display decimals come from the first COLUMNS record by NEXT for the table and
// field, narrowed to the structure year when the table has one. Text that is not a number gives 0.
int decimalsOf(db::Database& db, int table, int year, const QString& field)
{
    db::Params p{table, field};
    const std::optional<int> sy = db::structureYear(table, year);
    if (sy)
        p.emplace_back(*sy);
    const QString d = db.scalarText(QStringLiteral("select first 1 decimal_fm from columns where tbl = ? and "
                                                   "upper(eng) = ?")
                                        + (sy ? QStringLiteral(" and god = ?") : QString())
                                        + QStringLiteral(" order by next"),
                                    p);
    return d.trimmed().toInt();
}

// ROWS.B by code for the structure of the year.
QHash<QString, QString> rowNamesOf(db::Database& db, int table, int year)
{
    // Without a structure year, rows of every year are read; a code found in several of them keeps
    // whichever record the query returns last.
    db::Params p{table};
    const std::optional<int> sy = db::structureYear(table, year);
    if (sy)
        p.emplace_back(*sy);
    db::Query q(db, QStringLiteral("select a, b from \"ROWS\" where tbl = ?") + (sy ? QStringLiteral(" and god = ?") : QString()));
    q.execute(p);
    QHash<QString, QString> names;
    while (q.next())
        names.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    return names;
}

} // namespace

ColumnArray::ColumnArray(db::Database& db, const ArraySettings& settings)
    : db_(db)
    , settings_(settings)
{
}

QStringList ColumnArray::members(const Territory& t)
{
    // Example: a consolidation with C 0100 and A3 "01010102" gives 0101, 0102, 0100. An
    // institution gives only its own C.
    QStringList list = directMembers(t);
    if (t.isConsolidated())
        list << t.shortCode;
    return list;
}

QString ColumnArray::check(const ColumnArrayRequest& request)
{
    // The checks run in this order and the text of the first failure is returned. The period is
    // parsed here only to test it.
    if (!workspace::isNumberField(request.field.trimmed().toUpper()))
        return TextColumnText;
    const std::optional<Territory> t = findTerritory(db_, request.territory, settings_.fullNames);
    if (!t)
        return UnknownTerritoryText.arg(request.territory.trimmed());
    // The limit exists because each member takes one of the fields N1..N99 of a record.
    if (members(*t).size() > MaxColumnArrayMembers)
        return TooManyMembersText;
    if (!selectionPeriod(request.periodText, request.periodicity, settings_.quarterMonthNames))
        return workspace::WrongPeriodMessage;
    return QString();
}

void ColumnArray::release()
{
    // Deletes the records under the current key, then forgets the key.
    deleteColumnArrayRows(db_, key_);
    key_ = 0;
}

BuildOutcome ColumnArray::build(const ColumnArrayRequest& request, Progress& progress)
{
    BuildOutcome out;
    // build repeats the check, so the territory and period can be dereferenced below without
    // testing them again.
    out.refusal = check(request);
    if (!out.refusal.isEmpty())
        return out;
    const QString field = request.field.trimmed().toUpper();
    const Territory territory = *findTerritory(db_, request.territory, settings_.fullNames);
    const SelectionPeriod period =
        *selectionPeriod(request.periodText, request.periodicity, settings_.quarterMonthNames);
    const QStringList codes = members(territory);

    db::ensureColumnArrayWorkKey(db_);
    // The old key's records go before a new key is drawn, so this object keeps one set of records
    // at a time.
    release();
    key_ = newWorkKey(db_);

    {
        db::BatchScope scope(db_);
        // One record per row with every member's value: the field number is
        // the member's position in the list, at most 99.
        QString fields, marks;
        // The column list and the placeholders grow with the member count: three members give n1,
        // n2, n3 and three extra marks.
        for (int k = 1; k <= codes.size(); ++k) {
            fields += QStringLiteral(", n%1").arg(k);
            marks += QStringLiteral(", ?");
        }
        db::Query insert(db_, QStringLiteral("insert into grarray (autoinc, workkey, ntbl, lpu, period, god, \"ROW\"")
                                  + fields + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?") + marks + QStringLiteral(")"));
        const MemberValues values = memberValues(db_, request, field, period, codes);
        progress.setMaximum(int(request.rows.size()));
        int done = 0;
        for (const RowEntry& r : request.rows) {
            // A stop keeps the rows already inserted: the scope still commits and the grid is read
            // from them, so out.rows counts only those.
            if (progress.isStopRequested()) {
                out.stopped = true;
                break;
            }
            const QString row = r.code.trimmed();
            // LPU takes the territory code only when it is at most six characters long; otherwise
            // it is null.
            db::Params p{db_.nextId(), key_, request.source.table,
                         territory.code.size() <= 6 ? db::Value(territory.code) : db::Value(), period.code, request.year,
                         row};
            // Values are pushed in member order, so the k-th member lands in nK. A member or row
            // with no value gets null.
            for (const QString& code : codes) {
                const auto member = values.constFind(setCode(code));
                const auto v = member == values.constEnd() ? nullptr : &*member;
                const auto cell = v ? v->constFind(row) : QHash<QString, db::Decimal>::const_iterator();
                p.push_back(v && cell != v->constEnd() ? db::Value(*cell) : db::Value());
            }
            insert.execute(p);
            ++out.rows;
            progress.setPosition(++done);
        }
        scope.commit();
    }

    // The grid: the row's caption, its number, then the members KODIF knows.
    const int decimals = decimalsOf(db_, request.source.table, request.year, field);
    out.grid.columns.push_back({QStringLiteral("Строки"), -1, 150});
    if (settings_.showRowNumbers)
        out.grid.columns.push_back({QStringLiteral("стр"), -1, 10});
    std::vector<int> shown;
    // Members missing from KODIF get no column. shown keeps the 1-based positions of the others,
    // so the select below reads only their nK fields.
    for (int k = 1; k <= codes.size(); ++k) {
        db::Query q(db_, QStringLiteral("select first 1 b, b1 from kodif where c = ? order by a"));
        q.execute({codes[k - 1]});
        if (!q.next())
            continue;
        shown.push_back(k);
        out.grid.columns.push_back({q.value(settings_.fullNames ? 1 : 0).toString().trimmed(), decimals, 20});
    }
    QStringList names;
    for (int k : shown)
        names << QStringLiteral("n%1").arg(k);
    // Records come back in autoinc order, which is the order their ids were drawn in the insert
    // loop.
    db::Query q(db_, QStringLiteral("select \"ROW\"") + (names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(QStringLiteral(", ")))
                         + QStringLiteral(" from grarray where workkey = ? order by autoinc"));
    q.execute({key_});
    // Captions as the table has them in the year read: the caller's lists
    // may come from another year's structure.
    QHash<QString, QString> rowNames = rowNamesOf(db_, request.source.table, request.year);
    // The caller's names only fill the codes that the year's ROWS lacks.
    for (const RowEntry& r : request.rows)
        if (!rowNames.contains(r.code.trimmed()))
            rowNames.insert(r.code.trimmed(), r.name);
    while (q.next()) {
        const QString row = q.value(0).toString().trimmed();
        // A row code missing from both sources gets an empty caption.
        QStringList cells{rowNames.value(row)};
        if (settings_.showRowNumbers)
            cells << row;
        // Example: three members with the second unknown give shown {1, 3}. The select reads ROW,
        // n1, n3, and q.value(i + 1) follows shown.
        for (int i = 0; i < int(shown.size()); ++i)
            cells << (q.value(i + 1).isNull() ? QString()
                                              : workspace::formatNumber(q.value(i + 1).toDecimal(2), decimals));
        out.grid.rows.push_back(cells);
    }

    ArrayHeading& h = out.grid.heading;
    h.tableName = request.source.tableName;
    h.territoryName = territory.name;
    h.territoryCode = territory.code;
    h.periodText = request.periodText;
    h.year = request.year;
    h.subjectLabel = QStringLiteral("Графа: ");
    h.subjectCaption = request.columnCaption;
    // The year's column list, matched on the field without regard to case, overrides the caller's
    // caption; without a match the caller's caption stays.
    for (const ColumnEntry& c : columnList(db_, request.source.table, request.year))
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
            h.subjectCaption = c.shownCaption();
            break;
        }
    return out;
}

} // namespace vexa::arrays
