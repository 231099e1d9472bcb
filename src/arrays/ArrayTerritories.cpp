/*
 * Reads KODIF into an array window's territory list, with filtering and order done in SQL; A and C
 * are trimmed as read, while the names are trimmed only when shown. displayName falls back to B
 * when B1 is off or blank.
 */
#include "arrays/ArrayTerritories.h"

#include "db/Query.h"

namespace vexa::arrays {

QString ArrayTerritory::displayName(bool fullNames) const
{
    return fullNames && !fullName.trimmed().isEmpty() ? fullName.trimmed() : name.trimmed();
}

std::vector<ArrayTerritory> readArrayTerritories(db::Database& db, bool withInstitutions, bool alphabetic,
                                                 bool fullNames)
{
    QString sql = QStringLiteral("select a, c, b, b1, a3 from kodif");
    if (!withInstitutions)
        sql += QStringLiteral(" where (a3 is not null) and (a3 <> '')");
    sql += alphabetic ? (fullNames ? QStringLiteral(" order by b1, c") : QStringLiteral(" order by b, c"))
                      : QStringLiteral(" order by c");
    db::Query q(db, sql);
    q.execute();
    std::vector<ArrayTerritory> list;
    while (q.next())
        list.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString()});
    return list;
}

} // namespace vexa::arrays
