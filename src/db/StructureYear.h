#pragma once
// Which structure year of ROWS/COLUMNS a table uses in a chosen year.
// The same rule lives in the database as the function STRUCTURE_YEAR.

#include <QString>
#include <optional>

namespace vexa::db {

// std::nullopt: no GOD condition applies (all rows of the table).
std::optional<int> structureYear(int table, int year);

// " and god=2024" or "" — for "select * from Columns where tbl=<n>".
QString columnsYearCondition(int table, int year);
// " and \"ROWS\".god=2024" or "".
QString rowsYearCondition(int table, int year);

} // namespace vexa::db
