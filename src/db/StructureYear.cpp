/*
 * Maps a table number and a chosen year to the structure year whose GOD rows apply, and turns that
 * year into the SQL condition text for Columns and ROWS queries.
 */
#include "db/StructureYear.h"

namespace vexa::db {

std::optional<int> structureYear(int n, int y)
{
    if (y > 2021) {
        // For example, table 300 in 2025 gives 2024 because later years are capped at 2024, while
        // table 200 in 2025 gives no condition at all.
        if (n > 249)
            return y >= 2024 ? 2024 : y;
    } else if (y > 2018) {
        if (n > 321)
            return y;
    } else if (y > 2012) {
        if (n > 349)
            return y;
    } else if (n > 399) {
        if (y >= 2008)
            return y; // 2008..2012
        return 2007;
    }
    return std::nullopt;
}

QString columnsYearCondition(int table, int year)
{
    auto sy = structureYear(table, year);
    return sy ? QStringLiteral(" and god=%1").arg(*sy) : QString();
}

QString rowsYearCondition(int table, int year)
{
    auto sy = structureYear(table, year);
    return sy ? QStringLiteral(" and \"ROWS\".god=%1").arg(*sy) : QString();
}

} // namespace vexa::db
