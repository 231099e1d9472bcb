/*
 * Tests the period rules of the workspace: which list position is the default for a month and a
 * period class, how entry names map to period codes under the plain and the months naming schemes,
 * which codes each class refuses, and the period table read from a test database. The first three
 * tests drive free functions with case tables. The last one loads PeriodTable, checks code order
 * and main list names at pos offsets, then calls renameQuarters and reloads, because the loaded
 * table does not follow the database by itself.
 */
#include "workspace/Periods.h"

#include "db/Database.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa::workspace;

TEST(Periods, DefaultPositionByMonthAndClass)
{
    // The cases imply a position layout: 0–3 are the quarters, 4–5 the half-years, 6 the year, and
    // 7–18 January to December. For example, month 3 gives 8, which is February.
    struct Case {
        PeriodClass cls;
        int month;
        int current;  // -1: nothing selected
        // value_or(-2) maps an empty optional, meaning the current selection is kept, to -2. A
        // current position outside the class's range, such as 6 under Quarter, is replaced.
        int expected; // -2: selection kept
    };
    // A quarter becomes the default from its second month: months 2, 5, 8 and 11 give 0, 1, 2 and
    // 3, while month 4 still gives 0. Half-years follow the same pattern: 2 and 7 give 4, while 8
    // and 1 give 5.
    const Case cases[] = {
        // quarterly: January falls back to the fourth quarter of the previous year
        {PeriodClass::Quarter, 1, -1, 3}, {PeriodClass::Quarter, 2, -1, 0}, {PeriodClass::Quarter, 4, 6, 0},
        {PeriodClass::Quarter, 5, 10, 1}, {PeriodClass::Quarter, 7, -1, 1}, {PeriodClass::Quarter, 8, -1, 2},
        {PeriodClass::Quarter, 10, -1, 2}, {PeriodClass::Quarter, 11, -1, 3}, {PeriodClass::Quarter, 12, 4, 3},
        {PeriodClass::Quarter, 5, 2, -2}, // a quarter is already selected
        // half-yearly
        {PeriodClass::HalfYear, 1, 0, 5}, {PeriodClass::HalfYear, 2, 0, 4}, {PeriodClass::HalfYear, 7, -1, 4},
        {PeriodClass::HalfYear, 8, 3, 5}, {PeriodClass::HalfYear, 3, 5, -2},
        // monthly: the previous month, December in January
        {PeriodClass::Month, 1, -1, 18}, {PeriodClass::Month, 3, 0, 8}, {PeriodClass::Month, 12, 6, 17},
        {PeriodClass::Month, 3, 9, -2},
        // yearly: always the year
        {PeriodClass::Year, 5, 6, 6}, {PeriodClass::Year, 1, 12, 6},
    };
    for (const auto& c : cases) {
        auto p = defaultPosition(c.cls, c.month, c.current);
        EXPECT_EQ(p.value_or(-2), c.expected) << "class " << int(c.cls) << " month " << c.month << " current " << c.current;
    }
    // January still belongs to the previous year, and from February on the current year is the
    // default.
    EXPECT_EQ(defaultYear(QDate(2026, 1, 15)), 2025);
    EXPECT_EQ(defaultYear(QDate(2026, 2, 1)), 2026);
}

// A quarter name maps to a code only in the list passed in. "За 9 месяцев" gives III only in the
// months list, and "III квартал" only in the plain one. Half-year, year and month names give codes
// under both.
TEST(Periods, EntryNamesGiveCodesInBothSchemes)
{
    const QStringList plain = quarterNames(false);
    const QStringList months = quarterNames(true);
    struct Case {
        const char* entry;
        bool monthsScheme;
        const char* code; // nullptr: no code
    };
    const Case cases[] = {
        {"I квартал", false, "I"}, {"IV квартал", false, "IV"}, {"За 9 месяцев", true, "III"},
        {"За 12 месяцев", true, "IV"}, {"За 9 месяцев", false, nullptr}, {"III квартал", true, nullptr},
        {"Весь год", false, "год"}, {"I полугодие", true, "Iп"}, {"II полугодие", false, "IIп"},
        {"Январь", false, "01"}, {"Декабрь", true, "12"}, {"1-3 кварталы", false, nullptr}, {"", false, nullptr},
    };
    for (const auto& c : cases) {
        auto code = codeOfEntry(QString::fromUtf8(c.entry), c.monthsScheme ? months : plain);
        if (c.code)
            EXPECT_EQ(code.value_or(QStringLiteral("?")), QString::fromUtf8(c.code)) << c.entry;
        else
            EXPECT_FALSE(code.has_value()) << c.entry;
    }
}

// Quarter accepts "01", Month accepts "102" and Year accepts "12", while Quarter refuses "104" and
// Year refuses "108". "1-3" is refused under no class. The padded "I  " is refused under Month
// just as "I" is.
TEST(Periods, RefusedCodesPerClass)
{
    struct Case {
        PeriodClass cls;
        const char* code;
        bool refused;
    };
    const Case cases[] = {
        {PeriodClass::Quarter, "I", false}, {PeriodClass::Quarter, "Iп", true}, {PeriodClass::Quarter, "год", true},
        {PeriodClass::Quarter, "01", false}, // months are not on the quarterly list
        {PeriodClass::Quarter, "104", true},
        {PeriodClass::HalfYear, "IIп", false}, {PeriodClass::HalfYear, "III", true}, {PeriodClass::HalfYear, "111", true},
        {PeriodClass::Month, "01", false}, {PeriodClass::Month, "IV", true}, {PeriodClass::Month, "Iп", true},
        {PeriodClass::Month, "102", false},
        {PeriodClass::Year, "год", false}, {PeriodClass::Year, "II", true}, {PeriodClass::Year, "12", false},
        {PeriodClass::Year, "108", true},
        // "1-3" is on no list
        {PeriodClass::Quarter, "1-3", false}, {PeriodClass::HalfYear, "1-3", false},
        {PeriodClass::Month, "1-3", false}, {PeriodClass::Year, "1-3", false},
        // a padded code is the same code
        {PeriodClass::Month, "I  ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isRefused(c.cls, QString::fromUtf8(c.code)), c.refused) << int(c.cls) << " " << c.code;
    // fits takes a list position, not a code. Position 6, the year, fits neither Month nor
    // HalfYear, while 18, December, fits Month.
    EXPECT_TRUE(fits(PeriodClass::Quarter, 3));
    EXPECT_FALSE(fits(PeriodClass::Month, 6)); // "Весь год" under a monthly theme
    EXPECT_TRUE(fits(PeriodClass::Month, 18));
    EXPECT_FALSE(fits(PeriodClass::HalfYear, 6));
}

TEST(Periods, TableComesInListOrderAndRenamesQuarters)
{
    auto t = vexa::test::makeDatabase(false);
    PeriodTable table;
    table.load(*t.db);
    QStringList codes;
    for (const auto& p : table.all())
        codes << p.code;
    // The codes come in the table's list order, with "1-3" between Iп and IIп and the numeric
    // codes 102 to 111 last.
    EXPECT_EQ(codes, QStringList({"I", "II", "III", "IV", "Iп", "1-3", "IIп", "год", "01", "02", "03", "04", "05",
                                  "06", "07", "08", "09", "10", "11", "12", "102", "104", "105", "107", "108", "110",
                                  "111"}));
    const QStringList main = table.mainListNames();
    ASSERT_EQ(main.size(), pos::Count);
    EXPECT_EQ(main[0], QStringLiteral("I квартал"));
    EXPECT_EQ(main[pos::FirstHalf + 1], QStringLiteral("II полугодие"));
    EXPECT_EQ(main[pos::Year], QStringLiteral("Весь год"));
    EXPECT_EQ(main[pos::January + 11], QStringLiteral("Декабрь"));
    // The condition code of a quarter is padded to three characters ("I  "), while "год" already
    // has three.
    EXPECT_EQ(table.conditionCode(QStringLiteral("I квартал")).value_or(QString()), QStringLiteral("I  "));
    EXPECT_EQ(table.conditionCode(QStringLiteral("Весь год")).value_or(QString()), QStringLiteral("год"));
    EXPECT_EQ(table.nameOf(QStringLiteral("1-3")), QStringLiteral("1-3 кварталы"));

    // renameQuarters writes the months scheme to the database. table.load must run again before
    // currentQuarterNames and codeOfEntry reflect it.
    renameQuarters(*t.db, true);
    table.load(*t.db);
    EXPECT_EQ(table.currentQuarterNames(), quarterNames(true));
    EXPECT_EQ(table.codeOfEntry(QStringLiteral("За 9 месяцев")).value_or(QString()), QStringLiteral("III"));
}
