/*
 * Hands out work keys and deletes the TEMP or GRARRAY rows tagged with a key, committing at once;
 * a key of 0 deletes nothing.
 */
#include "arrays/WorkKey.h"

#include "db/Database.h"

namespace vexa::arrays {

int newWorkKey(db::Database& db)
{
    return db.nextId();
}

void deleteTempRows(db::Database& db, int key)
{
    if (key == 0)
        return;
    db.execute(QStringLiteral("delete from temp where autoinc = ?"), {key});
    db.commitNow();
}

void deleteColumnArrayRows(db::Database& db, int key)
{
    if (key == 0)
        return;
    db.execute(QStringLiteral("delete from grarray where workkey = ?"), {key});
    db.commitNow();
}

} // namespace vexa::arrays
