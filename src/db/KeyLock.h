#pragma once
// Writers of one report key exclude each other.
//
// The rows of a report key (the TBL or SVOD rows of one table, territory or
// institution, period and year) have no unique key of their own: list
// tables and consolidations by position keep several rows under one row
// code. A writer that looks whether the key holds rows and then inserts
// (an import, a consolidation, the grid's new rows) therefore holds the
// key first: it updates the key's row of KEYLOCK, inserting it the first
// time, inside its own transaction and before it looks at the rows. The
// row stays locked until that work is committed or undone. The program's
// transaction is nowait, so a second writer of the key meanwhile fails at
// once with a lock conflict before it has read or written anything of the
// key; once the first writer has committed, the next one sees its rows and
// follows its own rule for rows that exist.
//
// Every lock or update conflict (DbError of kind LockConflict) carries
// ConcurrentChangeText as its message instead of the server's words.

#include <QString>

namespace vexa::db {

class Database;

inline const QString ConcurrentChangeText =
    QStringLiteral("Эти данные сейчас изменяет другая рабочая станция. Повторите попытку.");

enum class KeyRows {
    Tbl,  // institutions' rows
    Svod, // consolidated rows
};

// Takes the key for the rest of the current transaction; throws DbError
// (kind LockConflict) while another connection holds it. A database made
// before KEYLOCK existed gets the table here, in a transaction of its own.
void lockReportKey(Database& db, KeyRows rows, int ntbl, const QString& lpu, const QString& period, int year);

// Creates KEYLOCK in a database made before it existed (nothing when it is
// there), in a transaction of its own.
void ensureKeyLockTable(Database& db);

} // namespace vexa::db
