/*
 * Implements the savepoint scope. The constructor opens a savepoint and enters the database's
 * batch state. commit or rollback each leave that state once. The destructor rolls back a scope
 * that is still open.
 */
#include "db/BatchScope.h"

namespace vexa::db {

BatchScope::BatchScope(Database& db)
    : db_(db)
{
    // The name carries the new depth, so nested scopes get distinct savepoints: at depth 0 the
    // first is VEXA_BATCH_1 and a nested one is VEXA_BATCH_2.
    name_ = QStringLiteral("VEXA_BATCH_%1").arg(db.batchDepth() + 1);
    db_.execute(QStringLiteral("SAVEPOINT ") + name_);
    db_.enterBatch();
}

BatchScope::~BatchScope()
{
    if (open_) {
        try {
            rollback();
        } catch (...) {
            // The connection's own error surfaces at the next statement.
        }
    }
}

void BatchScope::commit()
{
    if (!open_)
        return;
    open_ = false;
    db_.leaveBatch();
    db_.execute(QStringLiteral("RELEASE SAVEPOINT ") + name_);
    db_.commitNow();
}

void BatchScope::rollback()
{
    if (!open_)
        return;
    open_ = false;
    db_.leaveBatch();
    db_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name_);
    db_.execute(QStringLiteral("RELEASE SAVEPOINT ") + name_);
}

} // namespace vexa::db
