#pragma once
// Small helpers the time arrays and the analytic table share: a numbered
// column's decimals under the structure-year rule, exact means and
// percentages of numeric(18,2) values.

#include "db/Decimal.h"

#include <QString>
#include <optional>

namespace vexa::db {
class Database;
}

namespace vexa::arrays {

// COLUMNS.DECIMAL_FM of a column (by its ENG) in the table's structure for the year; 0 when none.
int columnDecimals(db::Database& db, int table, int year, const QString& field);

// The mean of `count` values summing to `sum`, at two decimals, rounded half
// away from zero; none for no values.
std::optional<db::Decimal> meanOf(const db::Decimal& sum, int count);

// value / reference x 100 at two decimals, rounded half away from zero;
// none when the reference is not above zero.
std::optional<db::Decimal> percentOf(const db::Decimal& value, const db::Decimal& reference);

// a - b at two decimals.
db::Decimal difference(const db::Decimal& a, const db::Decimal& b);

// A value at two decimals (the scale of N1..N30).
inline db::Decimal cents(const db::Decimal& d)
{
    return d.rescaled(2);
}

} // namespace vexa::arrays
