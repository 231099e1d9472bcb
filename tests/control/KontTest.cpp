// KONT: the condition language evaluated against the small fixture region.

#include "ControlFixture.h"

#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa::test::control;
using vexa::db::Database;

namespace {

class Kont : public ::testing::Test {
protected:
    Database& db = fixtureDatabase();
    void TearDown() override { db.rollbackRetaining(); }
};

struct Case {
    const char* text;
    Key key;
    bool relative;
    std::vector<Line> expected;
};

void runCases(Database& db, const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(check(db, QString::fromUtf8(c.text), c.key, c.relative), c.expected) << c.text;
}

Key quarterly(const char* period)
{
    Key k;
    k.onesome = QStringLiteral("one");
    k.period = QString::fromUtf8(period);
    k.theme = QStringLiteral("010");
    return k;
}

Key withYear(int god, const char* theme = "999")
{
    Key k;
    k.god = god;
    k.theme = QString::fromUtf8(theme);
    return k;
}

} // namespace

// The examples of the language description, with the three log columns.
TEST_F(Kont, ExamplesOfTheLanguage)
{
    runCases(db, {
        {"030,1100,001,* = 030,1100,002:005,*", {}, false,
         {{"030,1100,001,02 = 030,1100,002:005,02", "14 = 13", "слева 14, справа 13, разница (1)"}}},
        {"030,1100,*,03 >= 030,1100,*,04", {}, false,
         {{"030,1100,003,03 >= 030,1100,003,04", "30 >= 31", "слева 30, справа 31, разница (-1)"}}},
        {"%030,1100,001,03 >= 0.9 * 030,1100,001,03@-1", {}, true,
         {{"030,1100,001,03 >= 0.9 * 030,1100,001,03@-1", "73 >= 0.9 * 90", "слева 73, справа 81, разница (-8)"}}},
        {"030,1100,*,04 ; 030,1100,*,05", {}, false,
         {{"030,1100,004,04 ; 030,1100,004,05", "0.20 ; 0", "значение 0.20; значение 0"}}},
        {"030,3100,001,01 = 030,1100,001,03", {}, false,
         {{"030,3100,001,01 = 030,1100,001,03", "70 = 73", "слева 70, справа 73, разница (-3)"}}},
        {"%030,1100,*002:005,05 <= 366 * 030,1100,*002:005,04", {}, true,
         {{"030,1100,005,05 <= 366 * 030,1100,005,04", "400 <= 366 * 1", "слева 400, справа 366, разница (34)"}}},
        {"017,1000,001,*#III >= 017,1000,001,*#II", quarterly("III"), false,
         {{"017,1000,001,02#III >= 017,1000,001,02#II", "40 >= 50", "слева 40, справа 50, разница (-10)"}}},
    });
}

TEST_F(Kont, RelativeConditionsOnlyWithPlus)
{
    EXPECT_TRUE(check(db, QStringLiteral("%030,1100,001,03 >= 0.9 * 030,1100,001,03@-1"), {}, false).empty());
    EXPECT_TRUE(check(db, QStringLiteral("  %030,1100,*002:005,05 <= 366 * 030,1100,*002:005,04"), {}, false).empty());
    EXPECT_EQ(check(db, QStringLiteral("  %030,1100,*002:005,05 <= 366 * 030,1100,*002:005,04"), {}, true).size(), 1u);
}

// Where the rows are read: years, periods, TBL or SVOD, sections, themes.
TEST_F(Kont, ReferencesFindTheirRows)
{
    Key svod;
    svod.issvod = QStringLiteral("+");
    Key theme040;
    theme040.theme = QStringLiteral("040");
    runCases(db, {
        // "#" of a period the quarterly theme does not enter reads SVOD (500), not the stray TBL row (1)
        {"017,1000,001,01#Iп = 1", quarterly("III"), false,
         {{"017,1000,001,01#Iп = 1", "500 = 1", "слева 500, справа 1, разница (499)"}}},
        // "#" of an entered period reads TBL whatever the key's period
        {"017,1000,001,01#II = 100", quarterly("III"), false, {}},
        // the caller's "+" reads SVOD
        {"030,1100,*,03 >= 030,1100,*,04", svod, false,
         {{"030,1100,002,03 >= 030,1100,002,04", "1 >= 2", "слева 1, справа 2, разница (-1)"}}},
        // a section of a form is its own table
        {"030.01,1100,001,01 = 030,1100,001,01", {}, false,
         {{"030.01,1100,001,01 = 030,1100,001,01", "7 = 23", "слева 7, справа 23, разница (-16)"}}},
        // the same codes in two themes: the caller's theme wins
        {"030,1100,001,01 = 9", theme040, false, {}},
        {"030,1100,001,01 = 9", {}, false, {{"030,1100,001,01 = 9", "23 = 9", "слева 23, справа 9, разница (14)"}}},
        // a later year
        {"030,1100,001,03@+1 = 030,1100,001,03", withYear(2024), false,
         {{"030,1100,001,03@+1 = 030,1100,001,03", "73 = 90", "слева 73, справа 90, разница (-17)"}}},
        // a "*" row of another year reads the same row code there (absent rows count 0)
        {"030,1100,*,03 >= 030,1100,*,03@-1", {}, false,
         {{"030,1100,001,03 >= 030,1100,001,03@-1", "73 >= 90", "слева 73, справа 90, разница (-17)"}}},
        // a "*" row of another table reads the same row code in it
        {"030,3100,*,01 = 030,1100,*,03", {}, false,
         {{"030,3100,001,01 = 030,1100,001,03", "70 = 73", "слева 70, справа 73, разница (-3)"}}},
        // missing rows and empty cells count as 0
        {"030,1100,009,01 + 030,1100,005,06 = 0", {}, false, {}},
    });
}

TEST_F(Kont, RangesAndInstances)
{
    runCases(db, {
        {"030,1100,002,01:03 = 55", {}, false, {}},
        {"030,1100,002,01:03 = 50", {}, false,
         {{"030,1100,002,01:03 = 50", "55 = 50", "слева 55, справа 50, разница (5)"}}},
        {"030,1100,002,*02:03 > 5", {}, false, {{"030,1100,002,02 > 5", "5 > 5", "слева 5, справа 5, разница (0)"}}},
        {"030,1100,*004:005,03 >= 2", {}, false,
         {{"030,1100,004,03 >= 2", "1 >= 2", "слева 1, справа 2, разница (-1)"}}},
        // every instance of row x column that breaks the condition, in row then column order
        {"030,1100,*,* <= 5", {}, false,
         {{"030,1100,001,01 <= 5", "23 <= 5", "слева 23, справа 5, разница (18)"},
          {"030,1100,001,02 <= 5", "14 <= 5", "слева 14, справа 5, разница (9)"},
          {"030,1100,001,03 <= 5", "73 <= 5", "слева 73, справа 5, разница (68)"},
          {"030,1100,001,04 <= 5", "67.20 <= 5", "слева 67.20, справа 5, разница (62.20)"},
          {"030,1100,001,05 <= 5", "5400 <= 5", "слева 5400, справа 5, разница (5395)"},
          {"030,1100,002,01 <= 5", "10 <= 5", "слева 10, справа 5, разница (5)"},
          {"030,1100,002,03 <= 5", "40 <= 5", "слева 40, справа 5, разница (35)"},
          {"030,1100,002,04 <= 5", "35 <= 5", "слева 35, справа 5, разница (30)"},
          {"030,1100,002,05 <= 5", "3000 <= 5", "слева 3000, справа 5, разница (2995)"},
          {"030,1100,003,01 <= 5", "10 <= 5", "слева 10, справа 5, разница (5)"},
          {"030,1100,003,03 <= 5", "30 <= 5", "слева 30, справа 5, разница (25)"},
          {"030,1100,003,04 <= 5", "31 <= 5", "слева 31, справа 5, разница (26)"},
          {"030,1100,003,05 <= 5", "2000 <= 5", "слева 2000, справа 5, разница (1995)"},
          {"030,1100,005,05 <= 5", "400 <= 5", "слева 400, справа 5, разница (395)"}}},
        // "*" columns of another year, read row by row
        {"030,1100,*,* >= 030,1100,*,*@-1", {}, false,
         {{"030,1100,001,03 >= 030,1100,001,03@-1", "73 >= 90", "слева 73, справа 90, разница (-17)"}}},
        // no data for the key: no instances
        {"030,1100,*,01 > 100", [] { Key k; k.lpu = QStringLiteral("170199"); return k; }(), false, {}},
    });
}

TEST_F(Kont, ColumnInstancesFollowTheStructureYear)
{
    // table 260 has N4 only from structure year 2024 on; the data of both years hold N4 = 7
    EXPECT_EQ(check(db, QStringLiteral("061,1000,001,* = 5"), withYear(2025, "040"), false),
              (std::vector<Line>{{"061,1000,001,04 = 5", "7 = 5", "слева 7, справа 5, разница (2)"}}));
    EXPECT_TRUE(check(db, QStringLiteral("061,1000,001,* = 5"), withYear(2023, "040"), false).empty());
}

// A text whose condition written out for thirty columns is too long for
// one statement is checked with the columns as rows, with the same result.
TEST_F(Kont, LongTextsOverManyColumns)
{
    QString text = QStringLiteral("099,9900,*,*");
    for (int y = 1; y <= 6; ++y)
        text += QStringLiteral(" + 099,9900,*,*@-%1").arg(y);
    const auto lines = check(db, text + QStringLiteral(" >= 0"), withYear(2025, "040"), false);
    EXPECT_TRUE(db.scalarText(QStringLiteral("select filter_sql from ctl_cache where a1 = '00000012'"))
                    .startsWith(QStringLiteral("select distinct")));
    QString reform = QStringLiteral("099,9900,002,30");
    for (int y = 1; y <= 6; ++y)
        reform += QStringLiteral(" + 099,9900,002,30@-%1").arg(y);
    EXPECT_EQ(lines, (std::vector<Line>{{reform + QStringLiteral(" >= 0"), QStringLiteral("-5 + 0 + 0 + 0 + 0 + 0 + 0 >= 0"),
                                         QStringLiteral("слева -5, справа 0, разница (-5)")}}));
}

TEST_F(Kont, ListTableRecords)
{
    Key k;
    k.onesome = QStringLiteral("one");
    k.period = QStringLiteral("Iп");
    k.theme = QStringLiteral("020");
    runCases(db, {
        // "*" walks the three records, a fixed row reads their sum
        {"020,1000,*,01 <= 1.5", k, false, {{"020,1000,001,01 <= 1.5", "2 <= 1.5", "слева 2, справа 1.50, разница (0.50)"}}},
        {"020,1000,*,01 > 0.5", k, false, {{"020,1000,001,01 > 0.5", "0.50 > 0.5", "слева 0.50, справа 0.50, разница (0)"}}},
        {"020,1000,001,01 = 3", k, false, {{"020,1000,001,01 = 3", "3.50 = 3", "слева 3.50, справа 3, разница (0.50)"}}},
        {"020,1000,001,01 = 3.5", k, false, {}},
    });
}

TEST_F(Kont, ArithmeticLogicAndTolerance)
{
    runCases(db, {
        {"0.1 + 0.2 = 0.3", {}, false, {}},
        {"030,1100,004,04 = 0.204", {}, false, {}},
        {"030,1100,004,04 = 0.21", {}, false,
         {{"030,1100,004,04 = 0.21", "0.20 = 0.21", "слева 0.20, справа 0.21, разница (-0.01)"}}},
        {"030,1100,004,04 < 0.204", {}, false,
         {{"030,1100,004,04 < 0.204", "0.20 < 0.204", "слева 0.20, справа 0.20, разница (0)"}}},
        {"030,1100,004,04 <> 0.204", {}, false,
         {{"030,1100,004,04 <> 0.204", "0.20 <> 0.204", "слева 0.20, справа 0.20, разница (0)"}}},
        {"ABS(-030,1100,003,03 + 5) = 25", {}, false, {}},
        {"-030,1100,003,03 * -2 = 60", {}, false, {}},
        {"5 - -3 = 8", {}, false, {}},
        {"2 * (3 + 4) / 7 = 2", {}, false, {}},
        // a divisor is one factor: left to right, signs and ABS included
        {"030,1100,002,01 / 5 * 2 = 4", {}, false, {}},
        {"030,1100,002,01 / 030,1100,002,02 / 2 = 1", {}, false, {}},
        {"030,1100,002,01 / -5 = -2", {}, false, {}},
        {"030,1100,002,01 / ABS(-5) + 1 = 3", {}, false, {}},
        {"+5 = 5", {}, false, {}},
        {"030,1100,002,01 > 100 | 030,1100,002,02 = 5", {}, false, {}},
        {"030,1100,002,01 > 100 & 030,1100,002,02 = 5", {}, false,
         {{"030,1100,002,01 > 100 & 030,1100,002,02 = 5", "10 > 100 & 5 = 5",
           "слева 10, справа 100, разница (-90); слева 5, справа 5, разница (0)"}}},
        // "&" binds before "|": false | (true & false)
        {"1 > 2 | 2 > 1 & 3 > 4", {}, false,
         {{"1 > 2 | 2 > 1 & 3 > 4", "1 > 2 | 2 > 1 & 3 > 4",
           "слева 1, справа 2, разница (-1); слева 2, справа 1, разница (1); слева 3, справа 4, разница (-1)"}}},
        // a bare expression means "filled"
        {"030,1100,005,06", {}, false, {{"030,1100,005,06", "0", "значение 0"}}},
        {"030,1100,002,01 / 030,1100,001,01 = 1", {}, false,
         {{"030,1100,002,01 / 030,1100,001,01 = 1", "10 / 23 = 1", "слева 0.43, справа 1, разница (-0.57)"}}},
    });
}

// The largest texts the limits let through still evaluate and report whole:
// numbers of 18 significant digits (zeros around them do not count) and ten
// comparisons whose values take the longest form.
TEST_F(Kont, TextsAtTheLimitsEvaluate)
{
    runCases(db, {
        {"000123456789012345678 = 123456789012345678.000000", {}, false, {}},
        {"0.000000000000000000000000001 > 0.005", {}, false,
         {{"0.000000000000000000000000001 > 0.005", "0.000000000000000000000000001 > 0.005",
           "слева 0, справа 0.01, разница (-0.01)"}}},
    });
    // ten comparisons, each left value printed in exponent form
    QStringList parts;
    for (int i = 0; i < 10; ++i)
        parts << QStringLiteral("-9999999999*9999999>0");
    const QString text = parts.join(QLatin1Char('|'));
    const std::vector<Line> rows = check(db, text, {}, false);
    ASSERT_EQ(rows.size(), 1u) << text.toStdString();
    EXPECT_EQ(rows[0].nums.count(QStringLiteral("слева")), 10) << rows[0].nums.toStdString();
}

TEST_F(Kont, DivisionByZeroIsNotReported)
{
    runCases(db, {
        {"030,1100,001,01 / 030,1100,001,06 > 1000", {}, false, {}},
        // the instance divides by zero although its other part is false
        {"030,1100,001,01 / 0 > 1000 & 1 > 2", {}, false, {}},
        {"1 > 2 ; 030,1100,001,01 / (030,1100,001,06 - 0) > 1", {}, false, {}},
        // per instance: only the rows whose divisor is zero drop out
        {"030,1100,*,05 / 030,1100,*,04 < 90", {}, false,
         {{"030,1100,005,05 / 030,1100,005,04 < 90", "400 / 1 < 90", "слева 400, справа 90, разница (310)"}}},
    });
}

// A text that does not parse, or names what does not exist, gives one row.
TEST_F(Kont, BadTextsGiveOneErrorRow)
{
    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad cases[] = {
        {"030,9999,001,01 > 0", "нет таблицы 030,9999"},
        {"030.02,1100,001,01 > 0", "нет таблицы 030.02,1100"},
        {"030,1100,001,31 > 0", "нет столбца 31 (позиция 1)"},
        {"030,1100,001,00 > 0", "нет столбца 00 (позиция 1)"},
        {"030,1100,001,01#XX > 0", "нет периода \"XX\" (позиция 1)"},
        {"030,1100,005:002,01 > 0", "неверный диапазон строк (позиция 1)"},
        {"030,1100,001,04:02 > 0", "неверный диапазон столбцов (позиция 1)"},
        {"030,1100,01,01 > 0", "неверная строка в ссылке (позиция 1)"},
        {"030,1100,001,1 > 0", "неверный столбец в ссылке (позиция 1)"},
        {"030,1100,001,01@1 > 0", "неверный сдвиг года (позиция 1)"},
        {"030,1100,001,01x > 0", "неверная ссылка на ячейку (позиция 1)"},
        {"30,1100,001,01 > 0", "неверная ссылка на ячейку (позиция 1)"},
        {"030,1100,001,01 > 1.", "неверное число (позиция 19)"},
        {"030,1100,001,01 >", "нет выражения (позиция 17)"},
        {"030,1100,001,01 > 1 > 0", "второй знак сравнения в одном условии (позиция 21)"},
        {"(030,1100,001,01 > 0)", "не закрыта скобка перед \">\" (позиция 18)"},
        {"030,1100,001,01 > 0)", "лишняя закрывающая скобка (позиция 20)"},
        {"030,1100,001,01 > (1", "не закрыта скобка (позиция 20)"},
        {"030,1100,001,01 030,1100,002,01 > 0", "ожидается знак операции (позиция 17)"},
        {"030,1100,001,01 > * 2", "ожидается число или ссылка (позиция 19)"},
        {"ABS 5 > 0", "после ABS ожидается \"(\" (позиция 5)"},
        {"1 > 0 ; 2 > 0 ; 3 > 0", "второй знак \";\" (позиция 15)"},
        {"1 > 0 % 2", "знак \"%\" допустим только в начале условия (позиция 7)"},
        {"   ", "пустое условие"},
        // what the compiled statement could not take
        {"030,1100,001,01 > 1234567890123456789012345",
         "слишком длинное число (позиция 19): допустимо не более 18 значащих цифр"},
        {"030,1100,001,01 > 0.0000001234567890123456789",
         "слишком длинное число (позиция 19): допустимо не более 18 значащих цифр"},
        {"0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1",
         "слишком много сравнений: их значения не поместятся в протокол контроля, разделите условие на несколько"},
        {"0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1",
         "слишком много сравнений: их значения не поместятся в протокол контроля, разделите условие на несколько"},
    };
    for (const Bad& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(check(db, text, {}, true),
                  (std::vector<Line>{{QStringLiteral("Ошибка в условии 00000012: ") + QString::fromUtf8(c.error), {}, {}}}))
            << c.text;
    }
}

// Texts from reference files are never executed: anything beyond the
// language is an error row and the data stay as they were.
TEST_F(Kont, HostileTextsAreRefused)
{
    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad cases[] = {
        {"030,1100,001,01 > (select count(*) from tbl)", "недопустимое слово \"select\" (позиция 20)"},
        {"030,1100,001,01 > 0; delete from tbl", "недопустимое слово \"delete\" (позиция 22)"},
        {"030,1100,001,01 > 0 or 1 = 1", "недопустимое слово \"or\" (позиция 21)"},
        {"030,1100,001,01 > 5--3", "комментарий недопустим (позиция 20)"},
        {"030,1100,001,01 > 0 -- ; update tbl set n1 = 0", "комментарий недопустим (позиция 21)"},
        {"030,1100,001,01 > 0 /* x */", "комментарий недопустим (позиция 21)"},
        {"030,1100,001,01 > ''0''", "кавычки недопустимы (позиция 19)"},
        {"030,1100,001,01 > \"N1\"", "кавычки недопустимы (позиция 19)"},
        {"N1 > 0", "недопустимое слово \"N1\" (позиция 1)"},
        {"030,1100,001,01 > rdb$get_context('SYSTEM', 'DB_NAME')", "недопустимое слово \"rdb$get_context\" (позиция 19)"},
        {"030,1100,001,01 > 0 \\ 1", "недопустимый символ \"\\\" (позиция 21)"},
        {"030,1100,001,01 > 0 ; 1 > 0 ; drop table tbl", "недопустимое слово \"drop\" (позиция 31)"},
    };
    const auto before = db.scalarNumber(QStringLiteral("select sum(n1) + count(*) from tbl"));
    for (const Bad& c : cases) {
        EXPECT_EQ(check(db, QString::fromUtf8(c.text), {}, true),
                  (std::vector<Line>{{QStringLiteral("Ошибка в условии 00000012: ") + QString::fromUtf8(c.error), {}, {}}}))
            << c.text;
    }
    EXPECT_EQ(db.scalarNumber(QStringLiteral("select sum(n1) + count(*) from tbl")), before);
}

TEST_F(Kont, NumbersWithoutConditionAndBadNumbers)
{
    EXPECT_TRUE(kont(db, QStringLiteral("00000999"), {}).empty());
    vexa::db::Query q(db, QStringLiteral("select * from kont('some', '170101', 'год', 2025, '', '999', '12$-$')"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Ошибка в условии 12$-$: неверный номер условия"));
}

// The compiled form is kept, used again, and compiled anew when the text or
// the table metadata change.
TEST_F(Kont, CompiledFormIsCachedAndInvalidated)
{
    const QString text = QStringLiteral("030,1100,002,* > 0");
    EXPECT_EQ(check(db, text, {}, false),
              (std::vector<Line>{{"030,1100,002,06 > 0", "0 > 0", "слева 0, справа 0, разница (0)"}}));
    EXPECT_EQ(db.scalarText(QStringLiteral("select src_text from ctl_cache where kind = 'K' and a1 = '00000012' "
                                           "and theme = '999' and issvod = '' and god = 2025")),
              text);

    // the kept form is what runs
    db.execute(QStringLiteral("update ctl_cache set reform = 'из кэша {C}' where a1 = '00000012'"));
    EXPECT_EQ(kont(db, QStringLiteral("00000012"), {}, false).at(0).reform, QStringLiteral("из кэша 06"));

    // a new text compiles again
    EXPECT_EQ(check(db, QStringLiteral("030,1100,002,* > 4"), {}, false).at(0).reform, QStringLiteral("030,1100,002,06 > 4"));

    // a new column of the table joins the "*" instances
    db.execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus, nstr) values (gen_id(gen_columns_id, 1), 30, 'N7', 'Графа 7', '7')"));
    const auto lines = check(db, QStringLiteral("030,1100,002,* > 4"), {}, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].reform, QStringLiteral("030,1100,002,07 > 4"));

    // a table that appears makes an erroneous text valid
    EXPECT_EQ(check(db, QStringLiteral("030,9999,001,01 = 0"), {}, false).at(0).reform,
              QStringLiteral("Ошибка в условии 00000012: нет таблицы 030,9999"));
    db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl) values ('999', '0300000', '009999', '039')"));
    EXPECT_TRUE(check(db, QStringLiteral("030,9999,001,01 = 0"), {}, false).empty());
}

// Another workstation changes the table metadata while this one compiles
// against the old rows: its commit makes this one compile again.
TEST_F(Kont, MetadataCommittedElsewhereIsSeen)
{
    vexa::db::ConnectionParams p;
    p.database = fixturePath();
    auto other = Database::connect(p);
    other->execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus, nstr) "
                                  "values (gen_id(gen_columns_id, 1), 30, 'N7', 'Графа 7', '7')"));

    EXPECT_EQ(check(db, QStringLiteral("030,1100,002,* > 4"), {}, false).size(), 1u); // N1..N6: only N6 is 0
    db.commitRetaining();
    other->commitRetaining();
    EXPECT_EQ(kont(db, QStringLiteral("00000012"), {}, false).size(), 2u); // N7 joins

    other->execute(QStringLiteral("delete from columns where tbl = 30 and eng = 'N7'"));
    other->commitRetaining();
    db.execute(QStringLiteral("delete from pokaz where a1 = '00000012'"));
    db.commitRetaining();
}
