/*
 * Gives the stage V and IX dialogs their database access: the rows of a generated table in ROWS
 * for the structure year, the conditions of PKZ, and the ranges of USLK keyed by the table number
 * as text. updateRow commits at once, while updateCondition and addRange leave committing to the
 * caller, so the stage IX dialog can keep them inside its batch scope.
 */
#include "structure/GenerationConditions.h"

#include "db/Database.h"
#include "db/Query.h"

namespace vexa::structure {

namespace {
db::Value textOrNull(const QString& s)
{
    // Blank or whitespace-only text is stored as NULL; any other text is stored trimmed.
    return s.trimmed().isEmpty() ? db::Value() : db::Value(s.trimmed());
}
} // namespace

std::vector<GeneratedRow> GenerationCorrections::rows(int ntbl) const
{
    // Rows come sorted by ITEM, then by code; a NULL ITEM is read back as 0.
    db::Query q(db_, QStringLiteral("select a, b, next, item from \"ROWS\" where tbl = ? and god = ? "
                                    "order by item, a"));
    q.execute({ntbl, god_});
    std::vector<GeneratedRow> out;
    while (q.next())
        out.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                       q.value(2).toString().trimmed(), q.value(3).isNull() ? 0 : int(q.value(3).toInt())});
    return out;
}

void GenerationCorrections::updateRow(int ntbl, const GeneratedRow& row)
{
    // An ITEM of 0 or less is written as NULL, matching the 0 "none" that rows returns; the row is
    // found by table, year and code A.
    db_.execute(QStringLiteral("update \"ROWS\" set b = ?, next = ?, item = ? where tbl = ? and god = ? and a = ?"),
                {textOrNull(row.b), textOrNull(row.next), row.item > 0 ? db::Value(row.item) : db::Value(), ntbl,
                 god_, row.a});
    db_.commitNow();
}

std::vector<WorkCondition> GenerationCorrections::conditions(ConditionFilter filter) const
{
    // The array is indexed by the filter's enum value, so its order must follow ConditionFilter;
    // the empty mark for All drops the where clause.
    static const char* marks[] = {"", "((", "(", "))"};
    const QString mark = QLatin1String(marks[int(filter)]);
    db::Query q(db_, mark.isEmpty() ? QStringLiteral("select a1, a2 from pkz order by a1")
                                    : QStringLiteral("select a1, a2 from pkz where position(? in a2) > 0 order by a1"));
    q.execute(mark.isEmpty() ? db::Params{} : db::Params{mark});
    std::vector<WorkCondition> out;
    while (q.next())
        out.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    return out;
}

void GenerationCorrections::updateCondition(const WorkCondition& old, const WorkCondition& now)
{
    // Both sides are trimmed to match the trimmed values the list shows, and rows 1 limits the
    // change to one row when several are identical.
    db_.execute(QStringLiteral("update pkz set a1 = ?, a2 = ? where trim(a1) = ? and trim(a2) = ? rows 1"),
                {textOrNull(now.a1), textOrNull(now.a2), old.a1, old.a2});
}

std::vector<ConditionRange> GenerationCorrections::ranges(int ntbl) const
{
    db::Query q(db_, QStringLiteral("select autoinc, usl1, usl2 from uslk where forma = ? order by usl1"));
    // FORMA holds the table number as text, hence QString::number.
    q.execute({QString::number(ntbl)});
    std::vector<ConditionRange> out;
    while (q.next())
        out.push_back({int(q.value(0).toInt()), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    return out;
}

void GenerationCorrections::addRange(int ntbl, const QString& usl1, const QString& usl2)
{
    // The new record's key comes from db_.nextId at insert time.
    db_.execute(QStringLiteral("insert into uslk (autoinc, forma, usl1, usl2) values (?, ?, ?, ?)"),
                {db_.nextId(), QString::number(ntbl), usl1, usl2});
}

} // namespace vexa::structure
