#pragma once
// All-or-nothing work inside the one transaction: a savepoint that is
// released by commit() and rolled back when the scope ends otherwise
// (an exception, a stop). Another window's pending edits are not touched.
// The idle commit waits while a scope is open.

#include "db/Database.h"

namespace vexa::db {

class BatchScope {
public:
    explicit BatchScope(Database& db);
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

    // Keeps the work; the outermost scope also commits it (retaining).
    void commit();
    // Undoes the work of this scope now.
    void rollback();

private:
    Database& db_;
    QString name_;
    bool open_ = true;
};

} // namespace vexa::db
