// Themes and tables of the demo, and moving between tables.

#include "support/TestDatabase.h"
#include "workspace/TableCatalog.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::workspace;

namespace {

// Turns a table list into its ntbl numbers in list order, so an order can be compared as a plain
// list.
QList<int> numbers(const std::vector<const TableInfo*>& list)
{
    QList<int> n;
    for (const TableInfo* t : list)
        n << t->ntbl;
    return n;
}

// The demo holds 5 themes: the first, "010", is quarterly and the last is a Medstat theme. Theme
// 010 lists tables 2, 3, 1 by FORMKOD then TBLKOD, and table 400 belongs to theme 999.
TEST(TableCatalog, ThemesAndTheirTablesInOrder)
{
    TableCatalog c;
    c.load(test::sharedDemoDatabase());
    ASSERT_EQ(c.themes().size(), 5u);
    EXPECT_EQ(c.themes().front().code, QStringLiteral("010"));
    EXPECT_EQ(c.themes().front().periodClass(), PeriodClass::Quarter);
    EXPECT_TRUE(c.themes().back().isMedstat());
    // FORMKOD, TBLKOD order: form 016 before form 017
    EXPECT_EQ(numbers(c.tablesOfTheme(QStringLiteral("010"))), (QList<int>{2, 3, 1}));
    EXPECT_EQ(c.groupTables().size(), 1u);
    const TableInfo* t = c.table(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->formText(), QStringLiteral("01600"));
    EXPECT_EQ(t->tableText(), QStringLiteral("2000"));
    EXPECT_EQ(t->cellParamColumns(), (QStringList{"N1", "N2", "N3", "N4", "N5", "N6"}));
    EXPECT_TRUE(c.table(10)->isList());
    EXPECT_EQ(c.themeOf(*c.table(400))->code, QStringLiteral("999"));
}

TEST(TableCatalog, GoToByFormAndTable)
{
    TableCatalog c;
    c.load(test::sharedDemoDatabase());
    // the fields are padded on the right with zeros: form 12, table 1 -> 1200000 / 001000
    EXPECT_EQ(TableCatalog::goToKey(QStringLiteral("12"), QStringLiteral("1")), QStringLiteral("1200000001000"));
    struct Case {
        const char* theme;
        const char* form;
        const char* table;
        std::optional<int> position;
    };
    // position is the index in the theme's table list 2, 3, 1, so form 01600 with table 2100 lands
    // on table 3 at index 1. Empty fields, a table of another theme, and a form containing a quote
    // all give nullopt rather than a throw.
    const Case cases[] = {
        {"010", "016", "2", 0},       {"010", "01600", "2100", 1}, {"010", "017", "1", 2},
        {"010", "051", "1", std::nullopt}, // a table of another theme
        {"030", "051", "1", 0},       {"010", "016", "9", std::nullopt}, {"010", "", "", std::nullopt},
        {"010", "016'", "2", std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.goTo(QString::fromLatin1(k.theme), QString::fromLatin1(k.form), QString::fromLatin1(k.table)),
                  k.position)
            << k.theme << " " << k.form << " " << k.table;
}

TEST(TableCatalog, PreviousAndNext)
{
    struct Case {
        int count;
        int current;
        int delta;
        std::optional<int> position;
        bool canPrevious;
        bool canNext;
    };
    const Case cases[] = {
        {3, 0, -1, std::nullopt, false, true}, // "Предыдущая" on the first table: nothing moves
        {3, 0, +1, 1, true, true},
        {3, 1, +1, 2, true, false},            // the last one disables "Следующая"
        {3, 2, +1, std::nullopt, true, false},
        {3, 1, -1, 0, false, true},
        {1, 0, +1, std::nullopt, false, false},
        {0, -1, +1, std::nullopt, false, false},
    };
    // canPrevious and canNext describe where the step ends. Moving from 1 to 2 of 3 leaves canNext
    // false, and a step that goes nowhere reports the flags of the current position.
    for (const Case& k : cases) {
        const TableStep s = TableCatalog::step(k.count, k.current, k.delta);
        EXPECT_EQ(s.position, k.position) << k.count << " " << k.current << " " << k.delta;
        EXPECT_EQ(s.canPrevious, k.canPrevious) << k.count << " " << k.current << " " << k.delta;
        EXPECT_EQ(s.canNext, k.canNext) << k.count << " " << k.current << " " << k.delta;
    }
}

} // namespace
