#pragma once
// A prepared statement with bound '?' parameters and, for a select, a cursor.

#include "db/Database.h"

#include <QStringList>
#include <memory>

namespace vexa::db {

class Query {
public:
    Query(Database& db, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Runs the statement; a select opens its cursor (read rows with next()).
    void execute(const Params& params = {});
    bool next();
    void close();

    int columnCount() const;
    QString columnName(int i) const; // alias, upper case as the server gives it
    int columnIndex(const QString& name) const; // -1 when absent (case-insensitive)
    Value value(int i) const;
    Value value(const QString& name) const;
    // Rows changed by the last insert/update/delete.
    std::int64_t affectedRows() const;

    struct Impl;

private:
    friend class Database;
    void closeCursorQuietly();
    Database& db_;
    std::unique_ptr<Impl> d_;
};

} // namespace vexa::db
