/*
 * Reads and changes the KODIF table for the settings window. read builds one query whose A3 filter
 * separates institutions from consolidated territories and whose ORDER BY follows the chosen
 * columns, while all and compositionText use consolidation::readTerritories instead. Every change
 * first passes requireAdministrator, so a reference made without the right can still be read but
 * throws ConditionError on rename, remove or removeAll. rename and remove commit at once;
 * removeAll deletes inside a BatchScope and commits it only after reading the affected-row count.
 */
#include "settings/TerritoryReference.h"

#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"
#include "settings/ConditionStore.h"

namespace vexa::settings {

TerritoryReference::TerritoryReference(db::Database& db, bool administrator)
    : db_(db), administrator_(administrator)
{
}

void TerritoryReference::requireAdministrator() const
{
    // The flag is fixed at construction, so mayChange always gives the same answer these checks
    // enforce.
    if (!administrator_)
        throw ConditionError(AdministratorOnlyText);
}

std::vector<consolidation::Territory> TerritoryReference::read(bool units, TerritoryOrder order, bool fullNames)
{
    // coalesce and trim make a NULL, empty or spaces-only A3 count as blank, so such a record is
    // an institution; a unit needs some non-space text in A3.
    QString sql = QStringLiteral("select a, c, b, b1, a3, raion from kodif where ")
                  + (units ? QStringLiteral("coalesce(trim(a3), '') <> ''") : QStringLiteral("coalesce(trim(a3), '') = ''"));
    // By name, code C breaks ties between equal names; by code, C alone sets the order.
    if (order == TerritoryOrder::ByName)
        sql += fullNames ? QStringLiteral(" order by b1, c") : QStringLiteral(" order by b, c");
    else
        sql += QStringLiteral(" order by c");
    std::vector<consolidation::Territory> list;
    db::Query q(db_, sql);
    q.execute();
    while (q.next()) {
        consolidation::Territory t;
        // Only the codes A and C are trimmed; the names and A3 are kept exactly as stored.
        t.a = q.value(0).toString().trimmed();
        t.c = q.value(1).toString().trimmed();
        t.name = q.value(2).toString();
        t.fullName = q.value(3).toString();
        t.a3 = q.value(4).toString();
        t.raion = q.value(5).toString();
        list.push_back(std::move(t));
    }
    return list;
}

std::vector<consolidation::Territory> TerritoryReference::institutions(TerritoryOrder order, bool fullNames)
{
    return read(false, order, fullNames);
}

std::vector<consolidation::Territory> TerritoryReference::units(TerritoryOrder order, bool fullNames)
{
    return read(true, order, fullNames);
}

std::vector<consolidation::Territory> TerritoryReference::all()
{
    return consolidation::readTerritories(db_);
}

bool TerritoryReference::isEmpty()
{
    // Counts every record, institutions and units alike.
    return db_.scalarInt(QStringLiteral("select count(*) from kodif")) == 0;
}

QString TerritoryReference::compositionText(const consolidation::Territory& unit, bool fullNames)
{
    // A unit whose A3 yields no codes gives an empty string, not the "Состав свода: ." frame.
    const QStringList codes = consolidation::compositionCodes(unit.a3);
    if (codes.isEmpty())
        return QString();
    // All records are read once per call and searched linearly for each code; an unknown code
    // stays as its raw text, e.g. codes 01 and 99 with only 01 known as X give "Состав свода: X;
    // 99."
    const std::vector<consolidation::Territory> known = all();
    QStringList names;
    for (const QString& code : codes) {
        auto it = std::find_if(known.cbegin(), known.cend(),
                               [&](const consolidation::Territory& t) { return t.c == code; });
        names << (it != known.cend() ? it->displayName(fullNames) : code);
    }
    return QStringLiteral("Состав свода: ") + names.join(QStringLiteral("; ")) + QLatin1Char('.');
}

void TerritoryReference::rename(const QString& a, const QString& name, bool fullNames)
{
    requireAdministrator();
    // fullNames picks the column that gets the new name, B1 or B; the record is found by A, and no
    // match changes nothing.
    db_.execute(fullNames ? QStringLiteral("update kodif set b1 = ? where a = ?")
                          : QStringLiteral("update kodif set b = ? where a = ?"),
                {name, a});
    db_.commitNow();
}

void TerritoryReference::remove(const QString& a)
{
    requireAdministrator();
    db_.execute(QStringLiteral("delete from kodif where a = ?"), {a});
    db_.commitNow();
}

int TerritoryReference::removeAll()
{
    requireAdministrator();
    db::BatchScope scope(db_);
    db::Query q(db_, QStringLiteral("delete from kodif"));
    q.execute();
    // The count is read before the scope is committed.
    const int n = int(q.affectedRows());
    scope.commit();
    return n;
}

} // namespace vexa::settings
