/*
 * Reads territories from KODIF and turns their A3 composition text into lists of member codes.
 * findTerritory gives the record, directMembers cuts its composition (or its own C) into
 * four-character codes, and expandedMembers replaces consolidated members by their own members.
 */
#include "arrays/Composition.h"

#include "common/Progress.h"
#include "db/Database.h"
#include "db/Query.h"

namespace vexa::arrays {

namespace {

// Example: "0101    0103" gives 0101 and 0103; the blank slot is skipped.
QStringList cut(const QString& text)
{
    QStringList codes;
    const QString t = text.trimmed();
    for (int i = 0; i < t.size(); i += 4) {
        const QString code = t.mid(i, 4).trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

} // namespace

std::optional<Territory> findTerritory(db::Database& db, const QString& code, bool fullNames)
{
    db::Query q(db, QStringLiteral("select a, c, a3, b, b1 from kodif where a = ?"));
    q.execute({code.trimmed()});
    if (!q.next())
        return std::nullopt;
    Territory t;
    t.code = q.value(0).toString().trimmed();
    t.shortCode = q.value(1).toString().trimmed();
    t.composition = q.value(2).toString().trimmed();
    t.name = q.value(fullNames ? 4 : 3).toString().trimmed();
    return t;
}

QStringList directMembers(const Territory& t)
{
    return cut(t.isConsolidated() ? t.composition : t.shortCode);
}

QStringList expandedMembers(db::Database& db, const QStringList& direct, Progress& progress, bool* stopped)
{
    QStringList list = direct;
    *stopped = false;
    // Each pass removes every occurrence of a consolidated code and appends its members at the
    // end. A member that is itself consolidated can be expanded by a later record (records are
    // ordered by C) or by the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        db::Query q(db, QStringLiteral("select c, a3 from kodif where a3 is not null and a3 <> '' order by c"));
        q.execute();
        while (q.next()) {
            if (progress.isStopRequested()) {
                *stopped = true;
                return list;
            }
            const QString code = q.value(0).toString().trimmed();
            if (list.removeAll(code) > 0)
                list += cut(q.value(1).toString());
        }
    }
    return list;
}

} // namespace vexa::arrays
