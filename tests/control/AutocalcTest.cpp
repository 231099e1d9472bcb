// The table autocalc and the one-cell formula search over the demo region.

#include "common/Progress.h"
#include "control/Autocalc.h"
#include "support/TestDatabase.h"
#include "workspace/TableCatalog.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::control;

namespace {

struct Demo {
    db::Database& db = test::sharedDemoDatabase();
    workspace::TableCatalog catalog;
    Demo() { catalog.load(db); }
    ~Demo() { db.rollbackRetaining(); }
    const workspace::TableInfo& t020() const { return *catalog.table(20); }
    RunScope scope(const QString& lpu, int year = 2026) { return scopeFor(db, catalog, t020(), lpu, "03", year); }
    double total()
    {
        return db.scalarNumber("select n1 from tbl where ntbl = 20 and lpu = '170201' and period = '03' and god = 2026 "
                               "and \"ROW\" = '001'")
            .toDouble();
    }
};

void addFormulaRange(db::Database& db, const QString& number, const QString& text)
{
    db.execute("update or insert into pokazc (a1, a2) values (?, ?) matching (a1)", {number, text});
    db.execute("insert into uslc (autoinc, forma, usl1, usl2) values (gen_id(gen_columns_id, 1), '020', ?, ?)",
               {number, number});
}

} // namespace

TEST(Autocalc, TableComputesStopsAndSkipsAKeyWithoutData)
{
    Demo d;
    ASSERT_EQ(d.total(), 1260);
    NullProgress none;
    CalcOutcome r = autocalcTable(d.db, none, d.t020(), d.scope("170201"));
    EXPECT_EQ(r.calls, 4);
    EXPECT_EQ(d.total(), 1248);
    d.db.rollbackRetaining();

    // a number of a range without a formula is still counted; a reversed range is skipped
    d.db.execute("insert into uslc (autoinc, forma, usl1, usl2) values (gen_id(gen_columns_id, 1), '020', '02000090', '02000091')");
    d.db.execute("insert into uslc (autoinc, forma, usl1, usl2) values (gen_id(gen_columns_id, 1), '020', '02000009', '02000005')");
    r = autocalcTable(d.db, none, d.t020(), d.scope("170201"));
    EXPECT_EQ(r.calls, 6);

    // a wide range with its formulas among thousands of empty numbers
    d.db.rollbackRetaining();
    d.db.execute("update uslc set usl1 = '02000000', usl2 = '02009999' where forma = '020'");
    r = autocalcTable(d.db, none, d.t020(), d.scope("170201"));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    EXPECT_EQ(r.calls, 10000);
    EXPECT_EQ(d.total(), 1248);
    d.db.rollbackRetaining();

    ScriptedProgress stop(2);
    r = autocalcTable(d.db, stop, d.t020(), d.scope("170201"));
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.calls, 2);

    r = autocalcTable(d.db, none, d.t020(), d.scope("170201", 2030));
    EXPECT_TRUE(r.noData);
    EXPECT_EQ(r.calls, 0);
}

// A formula stored before the procedures refused its text fails alone: it
// is reported by its number and the formulas after it still run.
TEST(Autocalc, FormulaTheDatabaseCannotEvaluateIsReportedAndTheRunGoesOn)
{
    Demo d;
    addFormulaRange(d.db, "02000009", "051,1000,001,02=1234567890123456789012345");
    addFormulaRange(d.db, "02000010", "051,1000,003,02=7");
    NullProgress none;
    const CalcOutcome r = autocalcTable(d.db, none, d.t020(), d.scope("170201"));
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join('\n').toStdString();
    EXPECT_TRUE(r.errors[0].startsWith("Ошибка в условии 02000009: слишком длинное число")) << r.errors[0].toStdString();
    EXPECT_EQ(r.calls, 6);
    EXPECT_EQ(d.total(), 1248);
    EXPECT_EQ(d.db.scalarNumber("select n2 from tbl where ntbl = 20 and lpu = '170201' and period = '03' and god = 2026 "
                                "and \"ROW\" = '003'")
                  .toDouble(),
              7);
}

TEST(Autocalc, OneCellFindsTheFirstFormulaThatComputesTheCell)
{
    Demo d;
    // later ranges: another formula for the total, one that only reads row 002, one for row 003
    addFormulaRange(d.db, "02000009", "051,1000,001,01=051,1000,002,01*2");
    addFormulaRange(d.db, "02000008", "051,1000,003,02=051,1000,002,01+1");

    const struct {
        QString row;
        int col;
        QString number; // empty: nothing found
    } cases[] = {
        {"001", 1, "02000001"}, // the first range wins over 02000009
        {"002", 1, ""},         // 02000008 only reads it
        {"003", 2, "02000008"},
        {"001", 5, ""},
    };
    for (const auto& c : cases) {
        const auto found = findCellFormula(d.db, d.t020(), d.scope("170201"), c.row, c.col);
        EXPECT_EQ(found ? found->number : QString(), c.number) << c.row.toStdString() << "," << c.col;
    }
    const auto total = findCellFormula(d.db, d.t020(), d.scope("170201"), "001", 1);
    ASSERT_TRUE(total);
    EXPECT_EQ(total->caption(), "формула подсчета 02000001 (051,1000,001,01)");
    EXPECT_EQ(total->text, "051,1000,001,01=051,1000,002:004,01");
    // no data for the key: nothing is searched
    EXPECT_FALSE(findCellFormula(d.db, d.t020(), d.scope("170201", 2030), "001", 1));
}

TEST(Autocalc, TargetOfAFormula)
{
    workspace::TableInfo plain;
    plain.formKod = "0300000";
    plain.tblKod = "001100";
    workspace::TableInfo section = plain;
    section.formKod = "0300100";
    const struct {
        const workspace::TableInfo* table;
        QString formula;
        bool computes;
    } cases[] = {
        {&plain, "030,1100,001,06=030,1100,001,05/030,1100,001,04", true},
        {&plain, "030,1100,001,06 = 1", true},
        {&plain, "030,1100,002,06=030,1100,001,06", false},   // reads only
        {&plain, "030.00,1100,001,06=1", true},
        {&plain, "030.01,1100,001,06=1", false},              // another section
        {&section, "030.01,1100,001,06=1", true},
        {&section, "030,1100,001,06=1", false},
        {&plain, "030,1100,001,6=1", false},
        {&plain, "030,1100,001,06", false},                   // no target at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(computesCell(c.formula, *c.table, "001", 6), c.computes) << c.formula.toStdString();
}
