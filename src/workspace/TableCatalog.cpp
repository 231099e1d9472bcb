/*
 * Reads the themes, report tables and group tables with three queries into vectors that every
 * lookup searches linearly. Lookups return pointers into those vectors, so a later load, which
 * clears them, leaves earlier pointers dangling. readTable builds both kinds of table record. goTo
 * first checks the typed form and table against the key of every report table, then finds the
 * table's position in the theme's list. step and stateAt work from a list count and a position
 * alone, with no catalog state.
 */
#include "workspace/TableCatalog.h"

#include "db/Database.h"
#include "db/Query.h"

namespace vexa::workspace {

namespace {

QString text(const db::Query& q, const char* name)
{
    return q.value(QString::fromLatin1(name)).toString();
}

// Only report tables read ALIGNGR through GETCELLPARAMS, because the TBLNAMES query does not
// select those columns; for group tables they stay empty.
TableInfo readTable(const db::Query& q, bool group)
{
    TableInfo t;
    t.group = group;
    t.theme = text(q, "TBLNAME").trimmed();
    t.formKod = text(q, "FORMKOD").trimmed();
    t.tblKod = text(q, "TBLKOD").trimmed();
    t.ntblText = text(q, "NTBL").trimmed();
    // "045" gives 45, and an NTBL that is not a number gives 0.
    t.ntbl = t.ntblText.toInt();
    t.title = text(q, "B");
    t.kind = text(q, "VIDSVODA").trimmed();
    t.kolRow = text(q, "KOLROW").trimmed();
    t.fromTbl = text(q, "FROMTBL").trimmed();
    t.orderSp = text(q, "ORDERSP").trimmed();
    if (!group) {
        t.alignGr = text(q, "ALIGNGR").trimmed();
        t.alignGr800 = text(q, "ALIGNGR_800").trimmed();
        t.podpis = text(q, "PODPIS").trimmed();
        t.isBold = text(q, "ISBOLD").trimmed();
        t.cellParams = text(q, "GETCELLPARAMS").trimmed();
    }
    return t;
}

} // namespace

// Example: " n3, N4,," gives "N3" and "N4"; parts that are blank after trimming are dropped.
QStringList TableInfo::cellParamColumns() const
{
    QStringList names;
    for (const QString& part : cellParams.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString n = part.trimmed().toUpper();
        if (!n.isEmpty())
            names << n;
    }
    return names;
}

void TableCatalog::load(db::Database& db)
{
    themes_.clear();
    tables_.clear();
    groups_.clear();
    {
        // Codes and period codes are trimmed at load, so later comparisons only need to trim the
        // argument; the theme name is kept as stored.
        db::Query q(db, QStringLiteral("select a, b, period from grpname order by a"));
        q.execute();
        while (q.next())
            themes_.push_back({q.value(0).toString().trimmed(), q.value(1).toString(), q.value(2).toString().trimmed()});
    }
    {
        db::Query q(db, QStringLiteral("select tblname, formkod, tblkod, ntbl, b, vidsvoda, kolrow, fromtbl, aligngr, "
                                       "aligngr_800, ordersp, podpis, isbold, getcellparams "
                                       "from tblname order by formkod, tblkod"));
        q.execute();
        while (q.next())
            tables_.push_back(readTable(q, false));
    }
    {
        db::Query q(db, QStringLiteral("select tblname, formkod, tblkod, ntbl, b, vidsvoda, kolrow, fromtbl, ordersp "
                                       "from tblnames order by formkod, tblkod"));
        q.execute();
        while (q.next())
            groups_.push_back(readTable(q, true));
    }
}

const ThemeInfo* TableCatalog::theme(const QString& code) const
{
    // The first theme with the trimmed code wins, so " 045" finds the theme stored as "045".
    for (const ThemeInfo& t : themes_)
        if (t.code == code.trimmed())
            return &t;
    return nullptr;
}

const TableInfo* TableCatalog::table(int ntbl) const
{
    for (const TableInfo& t : tables_)
        if (t.ntbl == ntbl)
            return &t;
    return nullptr;
}

const TableInfo* TableCatalog::groupTable(int ntbl) const
{
    for (const TableInfo& t : groups_)
        if (t.ntbl == ntbl)
            return &t;
    return nullptr;
}

const ThemeInfo* TableCatalog::themeOf(const TableInfo& table) const
{
    return theme(table.theme);
}

std::vector<const TableInfo*> TableCatalog::tablesOfTheme(const QString& themeCode) const
{
    std::vector<const TableInfo*> list;
    const QString code = themeCode.trimmed();
    for (const TableInfo& t : tables_)
        if (t.theme == code)
            list.push_back(&t);
    return list;
}

// The position counts only the theme's tables in FORMKOD, TBLKOD order, which is the order of the
// visible list.
int TableCatalog::positionInTheme(const QString& themeCode, int ntbl) const
{
    const auto list = tablesOfTheme(themeCode);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->ntbl == ntbl)
            return int(i);
    return -1;
}

// Example: form "123", table "45" gives "12300" + "0000" + "4500" = "1230000004500". leftJustified
// pads but does not cut, so longer input gives a longer key that matches no table.
QString TableCatalog::goToKey(const QString& form, const QString& table)
{
    return form.trimmed().leftJustified(5, QLatin1Char('0')) + QStringLiteral("0000")
        + table.trimmed().leftJustified(4, QLatin1Char('0'));
}

std::optional<int> TableCatalog::goTo(const QString& themeCode, const QString& form, const QString& table) const
{
    const QString key = goToKey(form, table);
    // The key must belong to some report table before the theme's own list is searched; if it does
    // not, the result is none.
    bool known = false;
    for (const TableInfo& t : tables_)
        if (t.key() == key) {
            known = true;
            break;
        }
    if (!known)
        return std::nullopt;
    // The same key split into the stored fields: form "123", table "45" gives FORMKOD "1230000"
    // and TBLKOD "004500".
    const QString formKod = form.trimmed().leftJustified(5, QLatin1Char('0')) + QStringLiteral("00");
    const QString tblKod = QStringLiteral("00") + table.trimmed().leftJustified(4, QLatin1Char('0'));
    const auto list = tablesOfTheme(themeCode);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->formKod == formKod && list[i]->tblKod == tblKod)
            return int(i);
    return std::nullopt;
}

// Example: count 5, current 4 enables "Предыдущая" and disables "Следующая"; a count of 0 disables
// both.
TableStep TableCatalog::stateAt(int count, int current)
{
    TableStep s;
    s.canPrevious = count > 0 && current > 0;
    s.canNext = count > 0 && current < count - 1;
    return s;
}

// A move happens only when the target lies inside the list and differs from the current position.
// Otherwise position stays empty and the enabled state is computed for the unchanged position.
// Example: count 3, current 2, delta +1 gives target 3, which is out of range, so there is no
// position, canPrevious is true and canNext is false.
TableStep TableCatalog::step(int count, int current, int delta)
{
    int target = current + delta;
    TableStep s;
    if (count > 0 && target >= 0 && target < count && target != current)
        s.position = target;
    TableStep st = stateAt(count, s.position.value_or(current));
    s.canPrevious = st.canPrevious;
    s.canNext = st.canNext;
    return s;
}

} // namespace vexa::workspace
