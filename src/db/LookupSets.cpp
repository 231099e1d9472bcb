/*
 * Loads the program's lookup lists of code and name pairs from the database into one hash keyed by
 * the lowercased set name. load rebuilds everything: it reads SPRDATE once and splits it into the
 * fixed groups, then reads DOLGN, SPEC, KODIF and PERIOD. find, nameOf and names only read the
 * hash, and setRows replaces the one set the database does not supply.
 */
#include "db/LookupSets.h"

#include "db/Database.h"
#include "db/Query.h"

#include <algorithm>

namespace vexa::db {

namespace {

std::vector<LookupItem> readItems(Database& db, const QString& sql, const Params& params = {})
{
    // Column 0 becomes the code and column 1 the name; the select decides the order.
    std::vector<LookupItem> items;
    Query q(db, sql);
    q.execute(params);
    while (q.next())
        items.push_back({q.value(0).toString(), q.value(1).toString()});
    return items;
}

} // namespace

const QStringList& LookupSets::sprDateGroups()
{
    static const QStringList groups = {
        QStringLiteral("pv2"), QStringLiteral("personal"), QStringLiteral("medses"), QStringLiteral("uvol"),
        QStringLiteral("dprik_sr"), QStringLiteral("dprik_vr"), QStringLiteral("gorselo"), QStringLiteral("kateg"),
        QStringLiteral("harakter"), QStringLiteral("stepen"), QStringLiteral("kal2006"), QStringLiteral("3"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("kvartal"), QStringLiteral("IstFin"),
        QStringLiteral("OS"), QStringLiteral("YesNo"), QStringLiteral("diskovod"), QStringLiteral("memory"),
        QStringLiteral("proces"), QStringLiteral("takt"), QStringLiteral("TipObraz"), QStringLiteral("HarObraz"),
        QStringLiteral("TipDolgn"), QStringLiteral("NazDolgn"), QStringLiteral("stavka"), QStringLiteral("AfterVuz"),
        QStringLiteral("fakultet"), QStringLiteral("mes"), QStringLiteral("god10_12"), QStringLiteral("organ")};
    return groups;
}

QString LookupSets::setNameOfGroup(const QString& group)
{
    // Groups named only by a digit get a prefix, so "3" is stored as "sprdate3".
    if (group == QLatin1String("3") || group == QLatin1String("4") || group == QLatin1String("5"))
        return QStringLiteral("sprDate") + group;
    return group;
}

void LookupSets::put(const QString& name, std::vector<LookupItem> items)
{
    // Lowercasing here and in find makes set names case-insensitive. A second put of the same name
    // replaces the first.
    sets_.insert(name.toLower(), std::move(items));
}

void LookupSets::load(Database& db, bool fullNames)
{
    sets_.clear();
    // One read of SPRDATE, split by group (the same rows the per-group selects give).
    QHash<QString, std::vector<LookupItem>> byGroup;
    Query q(db, QStringLiteral("select gr, a, b from sprdate"));
    q.execute();
    while (q.next())
        byGroup[q.value(0).toString()].push_back({q.value(1).toString(), q.value(2).toString()});
    for (const QString& g : sprDateGroups()) {
        // A group with no rows in SPRDATE still gets an empty set, so find returns a list rather
        // than null for every listed group.
        std::vector<LookupItem> items = byGroup.value(g);
        if (g == QLatin1String("mes")) {
            // Sorts by the numeric value of the trimmed code, so "10" follows "2". A code that is
            // not a number counts as 0, and stable_sort keeps the read order among equal keys.
            std::stable_sort(items.begin(), items.end(), [](const LookupItem& a, const LookupItem& b) {
                return a.code.trimmed().toInt() < b.code.trimmed().toInt();
            });
        } else if (g == QLatin1String("god10_12")) {
            // Descending by name; organ below is sorted ascending, and all other groups keep the
            // order the select returned.
            std::stable_sort(items.begin(), items.end(), [](const LookupItem& a, const LookupItem& b) { return a.name > b.name; });
        } else if (g == QLatin1String("organ")) {
            std::stable_sort(items.begin(), items.end(), [](const LookupItem& a, const LookupItem& b) { return a.name < b.name; });
        }
        put(setNameOfGroup(g), std::move(items));
    }
    put(QStringLiteral("DOLGN"), readItems(db, QStringLiteral("select a, b from dolgn order by b")));
    put(QStringLiteral("spec"), readItems(db, QStringLiteral("select a, b from spec order by b")));
    // With fullNames the name comes from column b1 instead of b.
    put(QStringLiteral("lpu"), readItems(db, fullNames ? QStringLiteral("select a, b1 from kodif order by c")
                                                       : QStringLiteral("select a, b from kodif order by c")));
    put(QStringLiteral("period"), readItems(db, QStringLiteral("select a, b from period order by pos")));
    // sets_ was cleared above, so after load the rows set exists and stays empty until setRows
    // fills it.
    if (!sets_.contains(QStringLiteral("rows")))
        put(QStringLiteral("rows"), {});
}

const std::vector<LookupItem>* LookupSets::find(const QString& setName) const
{
    auto it = sets_.constFind(setName.trimmed().toLower());
    // Trims as well as lowercases, so " LPU " finds the lpu set.
    return it == sets_.constEnd() ? nullptr : &*it;
}

QString LookupSets::nameOf(const QString& setName, const QString& code) const
{
    const auto* items = find(setName);
    if (!items)
        return QString();
    // Codes are compared exactly, without trimming. An unknown set or code yields an empty string.
    for (const LookupItem& i : *items)
        if (i.code == code)
            return i.name;
    return QString();
}

void LookupSets::setRows(std::vector<LookupItem> rows)
{
    put(QStringLiteral("rows"), std::move(rows));
}

QStringList LookupSets::names() const
{
    QStringList n = sets_.keys();
    n.sort();
    return n;
}

} // namespace vexa::db
