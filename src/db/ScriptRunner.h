#pragma once
// Runs SQL scripts in isql syntax: ';' ends a statement, SET TERM changes
// the terminator for PSQL bodies, COMMIT commits, comments are skipped.

#include <QString>
#include <QStringList>

namespace vexa::db {

class Database;

// Splits a script into statements (without terminators); SET TERM lines vanish.
QStringList splitScript(const QString& script);

// Runs every statement; DDL and COMMIT are committed at once, the rest at the end.
// Throws DbError naming the failing statement's beginning.
void runScript(Database& db, const QString& script);

// The structure scripts, and the demo scripts, in their order (embedded in the program).
QStringList structureScripts();
QStringList demoScripts();

// Creates a new database file with the structure (and the demo content).
void createDatabase(const QString& database, const QString& password, bool demo, bool forcedWrites = true);

} // namespace vexa::db
