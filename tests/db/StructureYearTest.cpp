/*
 * Checks structureYear, which gives the GOD value a table number and year are looked up under, or
 * nothing when no GOD condition applies. It also checks the condition strings built from it, and
 * that the database's STRUCTURE_YEAR agrees over a sampled grid.
 */
#include "db/StructureYear.h"

#include "db/Database.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using vexa::db::structureYear;

TEST(StructureYear, ThresholdsAndBands)
{
    struct Case {
        int table, year, expected; // 0 = no GOD condition
    };
    // Table 250 and above maps 2025 and later to 2024, and 400 and above maps years before 2007 to
    // 2007. A table below its band's threshold, such as 249 in 2025, gets no condition.
    const Case cases[] = {
        {250, 2025, 2024}, {249, 2025, 0}, {250, 2024, 2024}, {250, 2023, 2023}, {250, 2022, 2022},
        {322, 2021, 2021}, {321, 2021, 0}, {322, 2019, 2019}, {400, 2020, 2020},
        {350, 2018, 2018}, {349, 2018, 0}, {350, 2013, 2013},
        {400, 2012, 2012}, {400, 2011, 2011}, {400, 2008, 2008}, {400, 2007, 2007},
        {400, 2003, 2007}, {399, 2007, 0}, {399, 2012, 0},
        {45, 2026, 0}, {600, 2050, 2024},
    };
    for (const auto& c : cases) {
        auto sy = structureYear(c.table, c.year);
        EXPECT_EQ(sy.value_or(0), c.expected) << "table " << c.table << " year " << c.year;
    }
    EXPECT_EQ(vexa::db::columnsYearCondition(400, 2007), QStringLiteral(" and god=2007"));
    EXPECT_EQ(vexa::db::rowsYearCondition(250, 2030), QStringLiteral(" and \"ROWS\".god=2024"));
    EXPECT_EQ(vexa::db::rowsYearCondition(249, 2030), QString());
}

// The database's STRUCTURE_YEAR must agree with the program's rule everywhere.
TEST(StructureYear, DatabaseFunctionAgreesWithProgram)
{
    auto& db = vexa::test::sharedDatabase();
    vexa::db::Query q(db, QStringLiteral("select STRUCTURE_YEAR(?, ?) from rdb$database"));
    const int tables[] = {1, 45, 249, 250, 321, 322, 349, 350, 399, 400, 401, 999};
    for (int table : tables) {
        for (int year = 2002; year <= 2050; ++year) {
            q.execute({table, year});
            ASSERT_TRUE(q.next());
            auto v = q.value(0);
            auto expected = structureYear(table, year);
            // A null from the database and an empty optional both compare as 0.
            EXPECT_EQ(v.isNull() ? 0 : int(v.toInt()), expected.value_or(0)) << "table " << table << " year " << year;
        }
    }
}
