/*
 * Read-only lists of entered data, plus StraySearch, which finds TBL rows whose territory code is
 * missing from KODIF. StraySearch stores these rows in TEMP under a work key taken once from
 * db.nextId(). search fills TEMP, findings reads the rows back with period names and row captions,
 * and remove and removeAll delete both the TBL row and its TEMP copy. clear, also run by the
 * destructor, drops every TEMP row of the key. Each writing method works inside its own BatchScope
 * and commits at its end.
 */
#include "transfer/DataLists.h"

#include "common/Progress.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"
#include "workspace/AccessRights.h"

namespace vexa::transfer {

std::vector<Territory> reporters(db::Database& db, int ntbl, const QString& period, int year, bool fullNames)
{
    // The fullNames flag picks one column that serves both as the shown name and as the first sort
    // key, with the code breaking ties.
    const QString name = fullNames ? QStringLiteral("k.b1") : QStringLiteral("k.b");
    // The table number and the year go into the text as numbers, while the period is a bound
    // parameter.
    db::Query q(db, QStringLiteral("select k.a, ") + name
                        + QStringLiteral(" from kodif k where exists (select 1 from tbl t where t.ntbl = ")
                        + QString::number(ntbl) + QStringLiteral(" and t.period = ? and t.god = ")
                        + QString::number(year) + QStringLiteral(" and t.lpu = k.a) order by ") + name
                        + QStringLiteral(", k.a"));
    q.execute({period.trimmed()});
    std::vector<Territory> list;
    while (q.next())
        list.push_back({q.value(0).toString().trimmed(), q.value(1).toString()});
    return list;
}

std::vector<FilledTable> filledTables(db::Database& db, const QString& themeCode, const QString& lpu,
                                      const QString& period, int year)
{
    // TBLNAME.NTBL is matched to TBL through a cast to integer; below it is read as text, trimmed
    // and converted, so text that is not a number gives 0.
    db::Query q(db, QStringLiteral("select n.ntbl, n.formkod, n.tblkod, n.b from tblname n where n.tblname = ? "
                                   "and exists (select 1 from tbl t where t.ntbl = cast(n.ntbl as integer) "
                                   "and t.period = ? and t.god = ")
                        + QString::number(year)
                        + QStringLiteral(" and t.\"ROW\" = '001' and t.lpu = ?) order by n.formkod, n.tblkod"));
    q.execute({themeCode.trimmed(), period.trimmed(), lpu.trimmed()});
    std::vector<FilledTable> list;
    while (q.next())
        list.push_back({int(q.value(0).toString().trimmed().toInt()), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()});
    return list;
}

StraySearch::StraySearch(db::Database& db, const workspace::AccessRights& rights)
    : db_(db)
    , rights_(rights)
    , workKey_(db.nextId())
{
}

StraySearch::~StraySearch()
{
    try {
        // A destructor must not throw, so any failure of the cleanup is swallowed here.
        clear();
    } catch (...) {
        // The connection's own error shows at its next statement.
    }
}

void StraySearch::clear()
{
    db::BatchScope work(db_);
    // This removes the findings of every table searched under this key, not only one table.
    db_.execute(QStringLiteral("delete from temp where autoinc = ?"), {workKey_});
    work.commit();
}

int StraySearch::search(int ntbl, Progress& progress)
{
    // The count and the row query share this FROM/WHERE tail, so the progress range and the rows
    // read cover the same set.
    const QString stray = QStringLiteral(" from tbl t where t.ntbl = ") + QString::number(ntbl)
                          + QStringLiteral(" and not exists (select 1 from kodif k where k.a = t.lpu)");
    db::BatchScope work(db_);
    // Only this table's earlier findings are replaced; findings for other tables under the same
    // key remain.
    db_.execute(QStringLiteral("delete from temp where autoinc = ? and ntbl = ?"), {workKey_, ntbl});
    progress.setMaximum(int(db_.scalarInt(QStringLiteral("select count(*)") + stray)));
    progress.setPosition(0);
    db::Query rows(db_, QStringLiteral("select t.lpu, t.period, t.god, t.\"ROW\", coalesce(t.tipsvoda, 0)") + stray);
    db::Query add(db_, QStringLiteral("insert into temp (autoinc, ntbl, lpu, period, god, \"ROW\", tipsvoda) "
                                      "values (?, ?, ?, ?, ?, ?, ?)"));
    rows.execute();
    int found = 0;
    // A stop is checked before each fetch; rows already copied stay and are committed below.
    while (!progress.isStopRequested() && rows.next()) {
        add.execute({workKey_, ntbl, rows.value(0), rows.value(1), rows.value(2), rows.value(3), rows.value(4)});
        ++found;
        progress.step();
    }
    rows.close();
    // After a stop the progress goes back to 0, but the partial count is still returned.
    if (progress.isStopRequested())
        progress.setPosition(0);
    work.commit();
    return found;
}

std::vector<StrayRecord> StraySearch::findings(int ntbl) const
{
    db::Query q(db_, QStringLiteral(
                         "select t.lpu, t.period, t.god, t.\"ROW\", coalesce(t.tipsvoda, 0), p.b, "
                         "(select first 1 r.b from \"ROWS\" r where r.tbl = t.ntbl and r.a = t.\"ROW\" "
                         "and r.god is not distinct from structure_year(t.ntbl, t.god)) "
                         "from temp t left join period p on p.a = t.period "
                         "where t.autoinc = ? and t.ntbl = ? order by t.lpu, t.god, t.period, t.\"ROW\", 5"));
    q.execute({workKey_, ntbl});
    std::vector<StrayRecord> list;
    while (q.next()) {
        StrayRecord r;
        r.ntbl = ntbl;
        r.lpu = q.value(0).toString().trimmed();
        r.period = q.value(1).toString().trimmed();
        r.year = int(q.value(2).toInt());
        r.row = q.value(3).toString().trimmed();
        r.tipsvoda = int(q.value(4).toInt());
        r.periodName = q.value(5).toString();
        r.rowCaption = q.value(6).toString();
        list.push_back(r);
    }
    return list;
}

void StraySearch::remove(const StrayRecord& r)
{
    // The edit right is checked before anything is deleted.
    rights_.requireEdit(r.ntbl);
    // Since the key compares coalesce(tipsvoda, 0), a TBL row with a null tipsvoda matches its
    // finding, which search stored as 0.
    const db::Params key{r.ntbl, r.lpu, r.period, r.year, r.row, r.tipsvoda};
    const QString where = QStringLiteral(" where ntbl = ? and lpu = ? and period = ? and god = ? and \"ROW\" = ? "
                                         "and coalesce(tipsvoda, 0) = ?");
    db::BatchScope work(db_);
    db_.execute(QStringLiteral("delete from tbl") + where, key);
    db::Params own = key;
    own.push_back(workKey_);
    // The TEMP delete is also limited to this search's work key, so findings of other searches
    // stay.
    db_.execute(QStringLiteral("delete from temp") + where + QStringLiteral(" and autoinc = ?"), own);
    work.commit();
}

int StraySearch::removeAll(int ntbl)
{
    rights_.requireEdit(ntbl);
    // The findings are read before the deletions start, so the loop walks a fixed list; the count
    // returned is the length of that list.
    const std::vector<StrayRecord> list = findings(ntbl);
    db::BatchScope work(db_);
    for (const StrayRecord& r : list)
        remove(r);
    work.commit();
    return int(list.size());
}

} // namespace vexa::transfer
