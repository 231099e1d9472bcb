/*
 * Exact arithmetic on two-decimal values: each operand is rescaled to cents and handled as integer
 * units, and divisions round half away from zero in 128-bit integers. columnDecimals reads a
 * column's decimals under the table's structure year.
 */
#include "arrays/ArrayValues.h"

#include "db/Database.h"
#include "db/StructureYear.h"

namespace vexa::arrays {

namespace {

// n / d rounded half away from zero.
std::int64_t divideRounded(__int128 n, __int128 d)
{
    // The divisor is made positive so that only n carries the sign.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 q = n / d;
    const __int128 r = n % d;
    // Division truncates toward zero and the remainder takes n's sign; twice |r| reaching d means
    // half or more, so the quotient moves away from zero: -7/2 gives q -3 and r -1, so the result
    // is -4.
    if (2 * (r < 0 ? -r : r) >= d)
        return std::int64_t(n < 0 ? q - 1 : q + 1);
    return std::int64_t(q);
}

} // namespace

int columnDecimals(db::Database& db, int table, int year, const QString& field)
{
    db::Params p{table, field.trimmed().toUpper()};
    const std::optional<int> sy = db::structureYear(table, year);
    if (sy)
        p.emplace_back(*sy);
    // The bound values follow the placeholders: table, field, then the year only when a structure
    // year exists; ordering by NEXT makes the first matching row win.
    const QString d = db.scalarText(QStringLiteral("select first 1 decimal_fm from columns where tbl = ? and "
                                                   "upper(eng) = ?")
                                        + (sy ? QStringLiteral(" and god = ?") : QString())
                                        + QStringLiteral(" order by next"),
                                    p);
    // No row, or empty text, gives 0.
    return d.trimmed().toInt();
}

std::optional<db::Decimal> meanOf(const db::Decimal& sum, int count)
{
    if (count <= 0)
        return std::nullopt;
    // A sum of 10.00 (1000 units) over 3 gives 333 units, that is 3.33.
    return db::Decimal(divideRounded(cents(sum).units(), count), 2);
}

std::optional<db::Decimal> percentOf(const db::Decimal& value, const db::Decimal& reference)
{
    const std::int64_t r = cents(reference).units();
    if (r <= 0)
        return std::nullopt;
    // The product is taken in 128 bits; 1.00 against 3.00 gives 100 × 10000 / 300 = 3333.33,
    // rounded to 3333, that is 33.33 percent.
    return db::Decimal(divideRounded(__int128(cents(value).units()) * 10000, r), 2);
}

db::Decimal difference(const db::Decimal& a, const db::Decimal& b)
{
    return db::Decimal(cents(a).units() - cents(b).units(), 2);
}

} // namespace vexa::arrays
