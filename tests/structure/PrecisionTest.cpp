// The decimals of a table: read, stored for every column, shown by the
// grid; the generated tables' list; a failure changes nothing.

#include "StructureFixture.h"
#include "structure/Precision.h"

using namespace vexa;
using namespace vexa::test;

namespace {

class PrecisionTest : public StructureFixture {};

} // namespace

// Only whole numbers from 0 to 9 are accepted, with surrounding spaces trimmed (" 9 " gives 9).
// The values 10 and -1, a fraction, an empty string and a trailing quote all give nullopt.
TEST(PrecisionDigits, ParsedAsWholeNumbersFrom0To9)
{
    const struct {
        const char* text;
        std::optional<int> digits;
    } cases[] = {{"0", 0}, {" 9 ", 9}, {"3", 3}, {"10", std::nullopt}, {"-1", std::nullopt},
                 {"2.5", std::nullopt}, {"", std::nullopt}, {"2'", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(structure::parseDigits(QString::fromUtf8(c.text)), c.digits) << c.text;
}

TEST_F(PrecisionTest, StoredForEveryColumnAndShownInTheGrid)
{
    // Puts 12.5 into column N3 of table 2, to be seen in the grid once the precision is set.
    db().execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", n3) "
                                "values (2, '170101', 'I', 2030, '001', 12.5)"));
    db().commitRetaining();

    EXPECT_EQ(structure::tablePrecision(db(), 2), 0);
    EXPECT_TRUE(structure::setTablePrecision(db(), prompter_, 2, 3));
    EXPECT_EQ(prompter_.transcript(), QStringList{caption::Message + QStringLiteral(": ok")});
    EXPECT_EQ(structure::tablePrecision(db(), 2), 3);
    // Every column of table 2 must now hold '3'. Using "is distinct from" also counts columns left
    // null.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 2 and decimal_fm is distinct from '3'")),
              0);
    // Other tables keep theirs.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 1 and decimal_fm = '3'")), 0);

    // The default LPU is set to 170101 so that loading picks the row inserted above.
    settings_.setNow(db::key::LPUDefa, QStringLiteral("170101"));
    load(2, QStringLiteral("I"), 2030);
    ASSERT_TRUE(model().hasTable());
    const int row = rowOf(QStringLiteral("001"));
    ASSERT_GE(row, 0);
    // With 3 decimals, 12.5 is shown as 12.500.
    EXPECT_EQ(shown(row, "N3"), QStringLiteral("12.500"));
}

TEST_F(PrecisionTest, TableWithoutColumnsShowsZeroAndReportsOk)
{
    // Table 777 has no columns: its precision reads as 0, and setting it still reports ok.
    EXPECT_EQ(structure::tablePrecision(db(), 777), 0);
    EXPECT_TRUE(structure::setTablePrecision(db(), prompter_, 777, 4));
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("ok")});
}

TEST_F(PrecisionTest, GeneratedTablesAreThoseAbove399AsText)
{
    const auto all = structure::precisionTables(db(), structure::PrecisionTables::All);
    const auto generated = structure::precisionTables(db(), structure::PrecisionTables::Generated);
    // All lists every tblname row, while Generated keeps only 400, 401 and 402.
    EXPECT_EQ(std::int64_t(all.size()), countOf(QStringLiteral("select count(*) from tblname")));
    std::vector<int> numbers;
    for (const auto& t : generated)
        numbers.push_back(t.ntbl);
    EXPECT_EQ(numbers, (std::vector<int>{400, 401, 402}));
    EXPECT_EQ(generated.front().title, QStringLiteral("Т.1100. Коечный фонд и его использование"));
}

TEST_F(PrecisionTest, AFailureChangesNothingAndShowsTheCause)
{
    // The update fails on the table's last column, after the others were changed.
    failOn(QStringLiteral("columns"), QStringLiteral("before update"), QStringLiteral("new.eng = 'N6'"));
    const QByteArray before = digest();
    EXPECT_FALSE(structure::setTablePrecision(db(), prompter_, 2, 5));
    EXPECT_EQ(digest(), before);
    ASSERT_EQ(prompter_.messages().size(), 1);
    // The message is PrecisionFailed, then a newline, then the database's error text.
    EXPECT_TRUE(prompter_.messages().front().startsWith(structure::text::PrecisionFailed + QLatin1Char('\n')));
    EXPECT_TRUE(prompter_.messages().front().contains(QStringLiteral("forced failure")));

    prompter_.clear();
    // A value of 10 is out of range and is refused with BadDigits as the only message.
    EXPECT_FALSE(structure::setTablePrecision(db(), prompter_, 2, 10));
    EXPECT_EQ(prompter_.messages(), QStringList{structure::text::BadDigits});
}
