// CALC, FINDVAR and SAVEVAR against the small fixture region.

#include "ControlFixture.h"

#include "db/DbError.h"
#include "db/Query.h"

#include <gtest/gtest.h>

using namespace vexa::test::control;
using vexa::db::Database;
using vexa::db::DbError;
using vexa::db::ErrorKind;
using vexa::db::Value;

namespace {

class Calc : public ::testing::Test {
protected:
    Database& db = fixtureDatabase();
    void TearDown() override { db.rollbackRetaining(); }

    double tbl(int ntbl, int god, const char* row, int col, const char* period = "год")
    {
        return cell(db, QStringLiteral("tbl"), ntbl, QStringLiteral("170101"), QString::fromUtf8(period), god,
                    QString::fromUtf8(row), col)
            .toDouble();
    }
    QString dataChecksum()
    {
        return db.scalarText(QStringLiteral("select cast(sum(coalesce(n1, 0) + 3 * coalesce(n2, 0) + 7 * coalesce(n3, 0) "
                                            "+ 11 * coalesce(n4, 0) + 13 * coalesce(n5, 0) + 17 * coalesce(n6, 0)) as varchar(40)) "
                                            "|| '/' || count(*) from tbl"));
    }
};

QString calcError(Database& db, const QString& text)
{
    setFormula(db, QStringLiteral("00000012"), text);
    try {
        calc(db, QStringLiteral("00000012"), {});
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::ProcedureException) << e.message().toStdString();
        return e.message();
    }
    return QString();
}

} // namespace

// The formulas of the language description, run in number order as the
// autocalc does: a later formula sees what an earlier one stored.
TEST_F(Calc, FormulasRunInNumberOrder)
{
    db.execute(QStringLiteral("update tbl set n4 = 0, n6 = null where ntbl = 30 and god = 2025 and \"ROW\" = '001'"));
    setFormula(db, QStringLiteral("00000001"), QStringLiteral("030,1100,001,04=030,1100,002:005,04"));
    setFormula(db, QStringLiteral("00000002"), QStringLiteral("030,1100,001,06=030,1100,001,05/030,1100,001,04"));
    setFormula(db, QStringLiteral("00000003"), QStringLiteral("030,3100,001,02=030,3100,001,01-030,3100,001,01@-1"));

    // out of order the occupancy divides by zero and stores 0
    calc(db, QStringLiteral("00000002"), {});
    EXPECT_EQ(cell(db, "tbl", 30, "170101", "год", 2025, "001", 6).toString(), QStringLiteral("0.00"));

    for (const char* n : {"00000001", "00000002", "00000003"})
        calc(db, QString::fromUtf8(n), {});
    EXPECT_DOUBLE_EQ(tbl(30, 2025, "001", 4), 67.2);
    EXPECT_DOUBLE_EQ(tbl(30, 2025, "001", 6), 80.36); // 5400 / 67.2 = 80.357...
    EXPECT_DOUBLE_EQ(tbl(31, 2025, "001", 2), 10);
}

TEST_F(Calc, OperandsWithPeriodsYearsAndLists)
{
    Key q;
    q.onesome = QStringLiteral("one");
    q.period = QStringLiteral("III");
    q.theme = QStringLiteral("010");
    // N3 of the third quarter: its own N1 minus the SVOD half-year and the second quarter
    setFormula(db, QStringLiteral("00000001"), QStringLiteral("017,1000,001,03=017,1000,001,01-017,1000,001,01#Iп+017,1000,001,01#II"));
    calc(db, QStringLiteral("00000001"), q);
    EXPECT_DOUBLE_EQ(tbl(17, 2025, "001", 3, "III"), 150 - 500 + 100);

    // a list table's row 001 is the sum of its records
    setFormula(db, QStringLiteral("00000002"), QStringLiteral("030,3100,001,03=020,1000,001,01#Iп*2"));
    calc(db, QStringLiteral("00000002"), {});
    EXPECT_DOUBLE_EQ(tbl(31, 2025, "001", 3), 7);
}

// In SVOD a one-line table's TEMP lines of the key follow (an open
// consolidation shows the value); TBL is left alone.
TEST_F(Calc, WritesSvodAndTheWindowLine)
{
    Key k;
    k.onesome = QStringLiteral("one");
    k.issvod = QStringLiteral("+");
    setFormula(db, QStringLiteral("00000001"), QStringLiteral("030,3100,001,02=030,3100,001,01*2"));
    calc(db, QStringLiteral("00000001"), k);
    EXPECT_DOUBLE_EQ(cell(db, "svod", 31, "170101", "год", 2025, "001", 2).toDouble(), 140);
    EXPECT_DOUBLE_EQ(cell(db, "temp", 31, "170101", "год", 2025, "001", 2).toDouble(), 140);
    EXPECT_DOUBLE_EQ(tbl(31, 2025, "001", 2), 4);
}

TEST_F(Calc, MissingFormulaOrTargetRowDoesNothing)
{
    const QString before = dataChecksum();
    calc(db, QStringLiteral("00000999"), {});
    setFormula(db, QStringLiteral("00000001"), QStringLiteral("030,1100,009,01=5"));
    calc(db, QStringLiteral("00000001"), {});
    EXPECT_EQ(dataChecksum(), before);
}

// A bad or hostile formula raises the procedure's exception and nothing is written.
TEST_F(Calc, BadFormulasRaiseAndWriteNothing)
{
    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad cases[] = {
        {"030,9999,001,01=1", "нет таблицы 030,9999"},
        {"030,1100,001,01>1", "формула должна иметь вид: ячейка = выражение"},
        {"030,1100,001:002,01=1", "ячейка результата должна быть одной ячейкой, без диапазона и суффиксов"},
        {"030,1100,001,01@-1=1", "ячейка результата должна быть одной ячейкой, без диапазона и суффиксов"},
        {"030,1100,001,01=030,1100,*,02", "в формуле недопустим \"*\" (позиция 17)"},
        {"030,1100,001,01=1;2", "в формуле недопустим знак \";\" (позиция 18)"},
        {"030,1100,001,01=1 > 0", "в формуле недопустим знак \">\" (позиция 19)"},
        {"%030,1100,001,01=1", "знак \"%\" допустим только в начале условия (позиция 1)"},
        {"030,1100,001,01=(select 1 from rdb$database)", "недопустимое слово \"select\" (позиция 18)"},
        {"030,1100,001,01=1; delete from tbl", "недопустимое слово \"delete\" (позиция 20)"},
        {"030,1100,001,01=5--3", "комментарий недопустим (позиция 18)"},
        {"030,1100,001,01=''5''", "кавычки недопустимы (позиция 17)"},
        {"030,1100,001,01=N1", "недопустимое слово \"N1\" (позиция 17)"},
    };
    const QString before = dataChecksum();
    for (const Bad& c : cases) {
        const QString message = calcError(db, QString::fromUtf8(c.text));
        EXPECT_TRUE(message.contains(QStringLiteral("Ошибка в условии 00000012: ") + QString::fromUtf8(c.error)))
            << c.text << " -> " << message.toStdString();
    }
    EXPECT_EQ(dataChecksum(), before);
}

TEST_F(Calc, ValuesRoundToTheCellAndOverflowIsRefused)
{
    setFormula(db, QStringLiteral("00000001"), QStringLiteral("030,3100,001,02=2/3"));
    calc(db, QStringLiteral("00000001"), {});
    EXPECT_EQ(cell(db, "tbl", 31, "170101", "год", 2025, "001", 2).toString(), QStringLiteral("0.67"));
    setFormula(db, QStringLiteral("00000001"), QStringLiteral("030,3100,001,02=-2/3"));
    calc(db, QStringLiteral("00000001"), {});
    EXPECT_EQ(cell(db, "tbl", 31, "170101", "год", 2025, "001", 2).toString(), QStringLiteral("-0.67"));
    EXPECT_TRUE(calcError(db, QStringLiteral("030,3100,001,02=99999999999*99999999999"))
                    .contains(QStringLiteral("Ошибка в условии 00000012: значение")));
}

// FINDVAR and SAVEVAR name a cell by its printed column number.
TEST_F(Calc, FindvarReadsOneCell)
{
    struct Read {
        const char* ntbl;
        const char* period;
        int god;
        const char* row;
        const char* col;
        const char* issvod;
        double expected;
    };
    const Read cases[] = {
        {"260", "год", 2025, "5", "1", "", 8},     // row "5" is row 005
        {"260", "год", 2025, "001", "4", "", 7},  // structure year 2024: four columns
        {"260", "год", 2023, "001", "4", "", 0},  // structure year 2023: three columns
        {"260", "год", 2023, "001", "3", "", 5},
        {"260", "год", 2025, "001", "9", "", 0},   // no such column
        {"260", "год", 2025, "001", "", "", 0},    // no column at all
        {"260", "год", 2025, "009", "1", "", 0},   // no such row
        {"31", "год", 2025, "1", "1", "", 70},     // the table's own columns, not those of 2011 or 2007
        {"031", "год", 2025, "001", "1", "+", 70}, // SVOD: N1 of the consolidated line
        {"17", "Iп", 2025, "001", "1", "+", 500},
        {"17", "Iп", 2025, "001", "1", "", 1},
    };
    for (const Read& r : cases) {
        const double v = db.scalarNumber(QStringLiteral("select nval from findvar(?, '170101', ?, ?, ?, ?, ?, 'some')"),
                                         {r.ntbl, r.period, r.god, r.row, r.col, r.issvod})
                             .toDouble();
        EXPECT_DOUBLE_EQ(v, r.expected) << r.ntbl << " " << r.row << " " << r.col;
    }
}

TEST_F(Calc, SavevarWritesOneCell)
{
    // the table's own columns (N1), not the columns kept for other years
    EXPECT_EQ(db.scalarInt(QStringLiteral("select changed from savevar('31', '170101', 'год', 2025, '1', '1', '', 'one', 12.5)")), 1);
    EXPECT_DOUBLE_EQ(tbl(31, 2025, "001", 1), 12.5);
    EXPECT_DOUBLE_EQ(tbl(31, 2025, "001", 3), 0);

    // SVOD of a one-line table: the TEMP line of the key changes too
    EXPECT_EQ(db.scalarInt(QStringLiteral("select changed from savevar('031', '170101', 'год', 2025, '001', '1', '+', 'one', 3)")), 1);
    EXPECT_DOUBLE_EQ(cell(db, "svod", 31, "170101", "год", 2025, "001", 1).toDouble(), 3);
    EXPECT_DOUBLE_EQ(cell(db, "temp", 31, "170101", "год", 2025, "001", 1).toDouble(), 3);
    EXPECT_DOUBLE_EQ(tbl(31, 2025, "001", 1), 12.5);

    // a table with several structure years takes the columns of the year's structure
    EXPECT_EQ(db.scalarInt(QStringLiteral("select changed from savevar('260', '170101', 'год', 2023, '001', '4', '', 'some', 1)")), 0);
    EXPECT_EQ(db.scalarInt(QStringLiteral("select changed from savevar('260', '170101', 'год', 2023, '001', '3', '', 'some', 6)")), 1);

    // a multi-row table in SVOD leaves TEMP alone; unknown columns and rows change nothing
    db.execute(QStringLiteral("execute procedure savevar('031', '170101', 'год', 2025, '001', '1', '+', 'some', 9)"));
    EXPECT_DOUBLE_EQ(cell(db, "temp", 31, "170101", "год", 2025, "001", 1).toDouble(), 3);
    EXPECT_EQ(db.scalarInt(QStringLiteral("select changed from savevar('260', '170101', 'год', 2025, '1', '9', '', 'some', 1)")), 0);
    EXPECT_EQ(db.scalarInt(QStringLiteral("select changed from savevar('260', '170101', 'год', 2025, '7', '1', '', 'some', 1)")), 0);
}
