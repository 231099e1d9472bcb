// The generator box: which numbers a typed value may be, "Max + 1" past
// every key the generator hands out, and setting it.

#include "db/BatchScope.h"
#include "db/Database.h"
#include "settings/ConditionStore.h"
#include "settings/Generator.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::settings;

namespace {

TEST(GeneratorValueTest, OnlyIntegersTheKeyColumnsHoldAreAccepted)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The cases fix the accepted range: spaces around the number are trimmed (" 125 " gives 125),
    // 2147483647 is the largest value accepted and one more is refused, and a sign, a fraction, an
    // exponent, empty text or a space inside the digits gives no value.
    const Case cases[] = {
        {"0", 0}, {" 125 ", 125}, {"2147483647", 2147483647},
        {"2147483648", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {"1e3", std::nullopt},
        {"", std::nullopt}, {"12 3", std::nullopt}, {"9999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseGeneratorValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

class GeneratorTest : public ::testing::Test {
protected:
    // The database is shared with other tests, so this fixture's tests must leave it as they found
    // it; the plants below are undone by their scopes.
    db::Database& db = test::sharedDemoDatabase();
};

TEST_F(GeneratorTest, MaxPlusOneLiesPastEveryKeyDrawnFromTheGenerator)
{
    // Each statement plants a key far above the others in one of the places
    // that take numbers from the generator.
    const char* plants[] = {
        "insert into cells (autoinc, tblname, \"ROWS\", col, colorfld) values (?, '1', '1', 'N1', 'gray')",
        "insert into grarray (autoinc, ntbl) values (?, 1)",
        "insert into temp (ntbl, lpu, period, god, \"ROW\", tipsvoda, autoinc) values (1, '170101', 'I', 2024, '001', 0, ?)",
        "insert into temp (ntbl, lpu, period, god, \"ROW\", tipsvoda, autoinc) values (1, '170101', 'I', 2024, '001', ?, 1)",
        "insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda) values (10, '170101', 'I', 2024, '001', ?)",
        "insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda) values (10, '170101', 'I', 2024, '001', ?)",
        "insert into columns (eng, autoinc, tbl, rus) values ('N1', ?, 999, 'x')",
        "insert into uslk (autoinc, forma, usl1, usl2) values (?, '001', '1', '2')",
        "insert into ahh (autoinc, a) values (?, 'x')",
    };
    // The base is read before any plant, so every planted key lies above every key the database
    // already holds.
    const std::int64_t base = generatorMaxPlusOne(db);
    int step = 0;
    for (const char* sql : plants) {
        // Keys are spaced by 10 above base + 1000; with a base of 500 the nine statements plant
        // 1500, 1510, … 1580.
        const std::int64_t key = base + 1000 + 10 * step++;
        // The scope ends with each iteration, and the final check against base shows that ending
        // it took the planted row away again.
        db::BatchScope scope(db);
        db.execute(QString::fromLatin1(sql), {key});
        // A single plant must lift the result to exactly key + 1, so each listed place counts
        // toward the maximum, including the tipsvoda column of temp, tbl and svod.
        EXPECT_EQ(generatorMaxPlusOne(db), key + 1) << sql;
    }
    EXPECT_EQ(generatorMaxPlusOne(db), base);
}

TEST_F(GeneratorTest, SetMovesTheGeneratorForTheAdministratorOnly)
{
    const std::int64_t before = generatorValue(db);
    // Without the administrator flag the call throws and the value stays put.
    EXPECT_THROW(setGenerator(db, before + 50, false), ConditionError);
    EXPECT_EQ(generatorValue(db), before);
    setGenerator(db, before + 50, true);
    EXPECT_EQ(generatorValue(db), before + 50);
    // The value set is the last one handed out: the next id is one above it, and drawing it moves
    // the generator to before + 51.
    EXPECT_EQ(db.nextId(), before + 51);
    // 2^40 is far above the largest value parseGeneratorValue accepts; the refusal leaves the
    // value where nextId moved it.
    EXPECT_THROW(setGenerator(db, std::int64_t(1) << 40, true), ConditionError);
    EXPECT_EQ(generatorValue(db), before + 51);
}

} // namespace
