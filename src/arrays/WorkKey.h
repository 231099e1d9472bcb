#pragma once
// The work key of an array build: a number from the generator that tags
// every result row the build writes, so that builds on several workstations
// never see or delete each other's rows.

namespace vexa::db {
class Database;
}

namespace vexa::arrays {

// gen_id(GEN_COLUMNS_ID, 1).
int newWorkKey(db::Database& db);

// Deletes the TEMP rows of a key (nothing for 0) and commits.
void deleteTempRows(db::Database& db, int key);

// Deletes the GRARRAY records of a key (nothing for 0) and commits.
void deleteColumnArrayRows(db::Database& db, int key);

} // namespace vexa::arrays
