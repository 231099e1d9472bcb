// Table layouts on the demo: columns of a structure year, their kinds and
// lookups, visibility, fixed columns and cell colours; and the data query.

#include "db/LookupSets.h"
#include "support/TestDatabase.h"
#include "workspace/DataQuery.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"
#include "workspace/TableLayout.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::workspace;

namespace {

// Fixture whose layouts all come from the one shared demo database; the lookup sets, table
// catalogue and period table are static, so they are loaded once for the suite and every test
// reads the same copies.
class TableLayoutTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. loadLayout later resolves lookup names against
    // lookups_, so these loads must be done before any layout is built.
    static void SetUpTestSuite()
    {
        db::Database& db = test::sharedDemoDatabase();
        lookups_.load(db);
        catalog_.load(db);
        periods_.load(db);
    }

    // Builds the layout of table ntbl for one year; a default ViewSettings gives the plain view.
    // The EXPECT puts the table number into the failure message when the catalogue lacks it.
    static TableLayout layout(int ntbl, int year, ViewSettings view = {})
    {
        const TableInfo* t = catalog_.table(ntbl);
        EXPECT_NE(t, nullptr) << ntbl;
        return loadLayout(test::sharedDemoDatabase(), *t, year, view, lookups_);
    }

    // Collects the eng names in column order so that a whole column list can be compared with one
    // EXPECT.
    static QStringList engs(const TableLayout& l)
    {
        QStringList e;
        for (const ColumnInfo& c : l.columns)
            e << c.eng;
        return e;
    }

    // Finds a column by its eng name. A missing name fails the test, and std::max turns the -1
    // into 0 so that a reference can still be returned.
    static const ColumnInfo& col(const TableLayout& l, const char* eng)
    {
        int i = l.columnOf(QString::fromLatin1(eng));
        EXPECT_GE(i, 0) << eng;
        return l.columns[std::size_t(std::max(i, 0))];
    }

    // Static inline members: one instance each, filled in SetUpTestSuite and shared by every test
    // below.
    static inline db::LookupSets lookups_;
    static inline TableCatalog catalog_;
    static inline PeriodTable periods_;
};

TEST_F(TableLayoutTest, ColumnsAndRowsFollowTheStructureYear)
{
    // The eight columns that table 260 has in every structure year; from 2024 on, N4 is added
    // after them.
    const QStringList common = {"period_", "GOD", "lpu_", "row_B", "row_A", "N1", "N2", "N3"};
    struct Case {
        int ntbl;
        int year;
        QStringList columns;
        int rows;
        std::optional<int> structureYear;
    };
    // Expected results: 2023 and 2024 each have their own set; 2031 falls back to 2024, so it gets
    // nine columns, eight rows and structure year 2024; table 400 in 2007 gets no columns and no
    // rows but still reports 2007; table 2 has columns but reports no structure year at all.
    const Case cases[] = {
        {260, 2023, common, 7, 2023},
        {260, 2024, common + QStringList{"N4"}, 8, 2024},
        {260, 2031, common + QStringList{"N4"}, 8, 2024}, // every later year uses 2024
        {400, 2007, {}, 0, 2007},                         // a year without a set of its own shows nothing
        {400, 2023, {"period_", "GOD", "lpu_", "row_B", "row_A", "N1", "N3", "N4", "N5", "N6", "N7", "N8", "N9"}, 6, 2023},
        {2, 2025, {"period_", "GOD", "lpu_", "row_B", "row_A", "N1", "N2", "N3", "N4", "N5", "N6", "N7"}, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        // Both traces go into any failure message, so a failing case names its table and year.
        SCOPED_TRACE(c.ntbl);
        SCOPED_TRACE(c.year);
        const TableLayout l = layout(c.ntbl, c.year);
        EXPECT_EQ(engs(l), c.columns);
        EXPECT_EQ(int(l.rows.size()), c.rows);
        EXPECT_EQ(l.structureYear, c.structureYear);
        // multiRow is expected exactly when columns exist, because every non-empty list here holds
        // row_ columns.
        EXPECT_EQ(l.multiRow, !c.columns.isEmpty());
    }
    // 2025 uses structure year 2024, as 2031 does, so there are eight rows ending at code 008; the
    // first row is the total row.
    const TableLayout l = layout(260, 2025);
    EXPECT_EQ(l.rows.front().caption, QStringLiteral("Всего исследований (сумма строк 2-8)"));
    EXPECT_EQ(l.rows.back().code, QStringLiteral("008"));
}

TEST_F(TableLayoutTest, ColumnKindsCaptionsAndLookups)
{
    // Table 10 has no row_ column, so its layout is single-row.
    const TableLayout l = layout(10, 2025);
    EXPECT_FALSE(l.multiRow);
    struct Case {
        const char* eng;
        ColumnKind kind;
        const char* field;
        const char* lookup;
        const char* caption;
        int width;
        bool readOnly;
        bool dropDown;
    };
    // The field is the eng name upper-cased, with any trailing underscore dropped ("s1_" gives
    // "S1", "c2_" gives "C2"). Only the period, year and institution columns are read-only. The
    // period, institution and code columns get drop-downs, and so does the text-choice column c2_.
    const Case cases[] = {
        {"period_", ColumnKind::PeriodName, "PERIOD", "period", "Период", 80, true, true},
        {"GOD", ColumnKind::Year, "GOD", "", "Год", 40, true, false},
        {"lpu_", ColumnKind::LpuName, "LPU", "lpu", "Учреждение", 180, true, true},
        {"C1", ColumnKind::Text, "C1", "", "Фамилия, имя, отчество", 220, false, false},
        {"s1_", ColumnKind::CodeName, "S1", "DOLGN", "Должность", 220, false, true},
        {"s6_", ColumnKind::CodeName, "S6", "personal", "Вид персонала", 150, false, true},
        {"c2_", ColumnKind::TextChoice, "C2", "spec", "Специальность по сертификату", 180, false, true},
        {"D1", ColumnKind::Date, "D1", "", "Дата рождения", 85, false, false},
        {"N1", ColumnKind::Number, "N1", "", "Занимаемая ставка|1", 75, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eng);
        const ColumnInfo& ci = col(l, c.eng);
        EXPECT_EQ(ci.kind, c.kind);
        EXPECT_EQ(ci.field, QString::fromLatin1(c.field));
        EXPECT_EQ(ci.lookupSet, QString::fromLatin1(c.lookup));
        EXPECT_EQ(ci.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(ci.width, c.width);
        EXPECT_EQ(ci.readOnly, c.readOnly);
        // In every case faceColour equals readOnly: a read-only column is drawn in the face
        // colour.
        EXPECT_EQ(ci.faceColour, c.readOnly);
        EXPECT_EQ(ci.dropDown, c.dropDown);
    }
    // The caption "Занимаемая ставка|1" becomes a two-line header at the '|', and N1 shows two
    // decimals.
    EXPECT_EQ(col(l, "N1").decimals, 2);
    EXPECT_EQ(col(l, "N1").headerText(), QStringLiteral("Занимаемая ставка\n1"));
    EXPECT_TRUE(col(l, "period_").spinButtons);
    EXPECT_TRUE(col(l, "GOD").spinButtons);
    EXPECT_TRUE(l.problems.isEmpty());
    // the fields the grid reads: value columns only, the key comes with every row
    EXPECT_EQ(l.valueFields(), (QStringList{"C1", "S1", "S6", "S7", "C2", "D1", "D2", "N1", "N2"}));

    // a formula column is read-only; its operands are read even when not shown
    const TableLayout beds = layout(2, 2025);
    // On table 2, N7 has a formula and is read-only, the row caption column is read-only, and the
    // plain value column N6 stays editable.
    EXPECT_TRUE(col(beds, "N7").readOnly);
    EXPECT_TRUE(col(beds, "row_B").readOnly);
    EXPECT_FALSE(col(beds, "N6").readOnly);
}

TEST_F(TableLayoutTest, CaptionsWidthsAndOddMetadata)
{
    struct CaptionCase {
        const char* rus;
        const char* caption;
        std::optional<int> width;
    };
    // Text after '=' is always cut from the caption, but it becomes the width only when it parses
    // as a number. The '|' is kept in the caption, because it is split only when the header is
    // drawn.
    const CaptionCase captions[] = {
        {"Коек=80", "Коек", 80},
        {"Коек", "Коек", std::nullopt},
        {"Коек=широко", "Коек", std::nullopt}, // a width that is not a number is ignored
        {"Всего|1=90", "Всего|1", 90},
    };
    for (const CaptionCase& c : captions) {
        QString caption;
        std::optional<int> width;
        // parseCaption returns its results through the two out-pointers; the width stays nullopt
        // when there is none.
        parseCaption(QString::fromUtf8(c.rus), &caption, &width);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.rus;
        EXPECT_EQ(width, c.width) << c.rus;
    }

    TableLayout l;
    // Raw column rows are given straight to buildColumns. The resulting columns are period_, N1,
    // s2_, s3_, the refused name and row_A, at indexes 0 to 5.
    buildColumns(l,
                 {{"period_", "Период", "", "", "", "", ""},
                  {"N1", "Графа", "", "nosuch", "", "", ""},         // unknown lookup name
                  {"s2_", "Территория", "", "nosuch", "", "", ""},  // territory captions keep the institution set
                  {"s3_", "Код", "", "nosuch", "", "", ""},         // unknown: keeps its default set
                  {"N1;drop", "Злое имя", "", "", "", "", ""},      // not a data column: refused
                  {"row_A", "стр", "", "", "", "", "2"}},
                 lookups_);
    EXPECT_EQ(l.problems.count(UnknownLookupText), 1);
    EXPECT_EQ(l.columns[2].lookupSet, QStringLiteral("lpu"));
    EXPECT_EQ(l.columns[3].lookupSet, QStringLiteral("lpu"));
    // The refused column stays in the list, so indexes do not shift. It has no field and cannot be
    // typed into.
    EXPECT_EQ(l.columns[4].kind, ColumnKind::Unknown);
    EXPECT_TRUE(l.columns[4].field.isEmpty());
    EXPECT_TRUE(l.columns[4].readOnly);
    EXPECT_EQ(l.problems.size(), 2);
    // The lone row_A column is enough to set multiRow.
    EXPECT_TRUE(l.multiRow); // any row_ field makes the table multi-row
    // period_ and row_A are key columns and the refused column has no field, so only N1, S2 and S3
    // are left.
    EXPECT_EQ(l.valueFields(), (QStringList{"N1", "S2", "S3"}));
}

TEST_F(TableLayoutTest, VisibilityAndFixedColumns)
{
    struct Case {
        int ntbl;
        bool showNstr;
        bool showPerLpu;
        int screenWidth;
        QStringList hidden;
        bool fit;
        int fixed;
    };
    // Table 2 has five fixed columns when everything is shown. Each hidden key column takes one
    // away: hiding row_A gives 5-1=4, hiding the period, year and institution gives 5-3=2, and
    // hiding all four gives 1.
    const Case cases[] = {
        {2, true, true, 1280, {}, false, 5},
        {2, false, true, 1280, {"row_A"}, false, 4}, // one less than ALIGNGR says
        {2, true, false, 1280, {"period_", "GOD", "lpu_"}, false, 2},
        {2, false, false, 1280, {"period_", "GOD", "lpu_", "row_A"}, false, 1},
        {1, true, true, 1280, {}, true, 0},  // ALIGNGR "+"
        {1, true, true, 800, {}, false, 3},  // ALIGNGR_800 "3"
        {12, false, true, 1024, {}, false, 3}, // no row-code column to hide: all three stay fixed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ntbl);
        SCOPED_TRACE(c.screenWidth);
        // showNstr decides whether row_A is shown, and showPerLpu whether the period, year and
        // institution columns are shown.
        ViewSettings v;
        v.showNstr = c.showNstr;
        v.showPerLpu = c.showPerLpu;
        const TableLayout l = layout(c.ntbl, 2025, v);
        QStringList hidden;
        for (const ColumnInfo& ci : l.columns)
            if (!ci.visible)
                hidden << ci.eng;
        EXPECT_EQ(hidden, c.hidden);
        // arrangeGrid depends on the screen width: table 1 fits its columns with none fixed at
        // 1280, but keeps three fixed and does not fit at 800.
        const GridArrangement g = arrangeGrid(l, c.screenWidth);
        EXPECT_EQ(g.fitColumns, c.fit);
        EXPECT_EQ(g.fixedColumns, c.fixed);
    }
}

TEST_F(TableLayoutTest, CellColoursAndProtection)
{
    struct Case {
        const char* name;
        int ntbl;
        bool colorCells;
        bool zdravVer;
        const char* row;
        const char* eng;
        CellShade shade;
    };
    // On table 2, row 001 is gray unless ZdravVer is on without ColorCells, and the formula column
    // N7 is face-coloured in any row. On table 400, N6 of the listed rows is Marked only with
    // ColorCells, whatever ZdravVer says. On table 401, row 002 gets nothing.
    const Case cases[] = {
        {"gray drawn by default", 2, false, false, "001", "N1", CellShade::Face},
        {"gray drawn with ColorCells", 2, true, false, "001", "N1", CellShade::Face},
        {"nothing drawn: ZdravVer without ColorCells", 2, false, true, "001", "N1", CellShade::None},
        {"other rows plain", 2, false, false, "002", "N1", CellShade::None},
        {"formula column is face-coloured anyway", 2, false, true, "002", "N7", CellShade::Face},
        {"yellow only with ColorCells", 400, false, false, "003", "N6", CellShade::None},
        {"yellow with ColorCells", 400, true, false, "003", "N6", CellShade::Marked},
        {"yellow with ColorCells and ZdravVer", 400, true, true, "007", "N6", CellShade::Marked},
        {"row not listed", 401, true, false, "002", "N2", CellShade::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewSettings v;
        v.colorCells = c.colorCells;
        v.zdravVer = c.zdravVer;
        const TableLayout l = layout(c.ntbl, 2025, v);
        // shade takes a row code and a column index; columnOf turns the eng name into that index.
        EXPECT_EQ(l.shade(QString::fromLatin1(c.row), l.columnOf(QString::fromLatin1(c.eng))), c.shade);
    }
    // gray cells are protected whatever is drawn
    ViewSettings quiet;
    quiet.zdravVer = true;
    const TableLayout beds = layout(2, 2025, quiet);
    // With ZdravVer on and ColorCells off nothing is drawn, yet cell N3 of row 001 is still
    // protected. Row 002 is not protected.
    EXPECT_TRUE(beds.isProtected(QStringLiteral("001"), beds.columnOf(QStringLiteral("N3"))));
    EXPECT_FALSE(beds.isProtected(QStringLiteral("002"), beds.columnOf(QStringLiteral("N3"))));
    EXPECT_FALSE(beds.isProtected(QStringLiteral("001"), beds.columnOf(QStringLiteral("N7")))); // not in GETCELLPARAMS
    ViewSettings v;
    v.cellsColor = 12639424;
    // 12639424 is 0xC0DCC0. The low byte C0 is red, DC is green and the high byte C0 is blue, and
    // the alpha byte 0xFF is added to give 0xFFC0DCC0.
    EXPECT_EQ(v.cellsRgb(), 0xFFC0DCC0u);
    v.cellsColor = 255; // a colour number keeps red in its low byte
    EXPECT_EQ(v.cellsRgb(), 0xFFFF0000u);
}

TEST_F(TableLayoutTest, NumbersShowTheirDecimalsAndZeroAsBlank)
{
    struct Case {
        const char* value;
        int decimals;
        const char* shown;
    };
    // Halves round away from zero ("2.50" gives "3", "-2.50" gives "-3", "-0.05" gives "-0.1" at
    // one decimal). Values are padded to the decimals asked for ("7" gives "7.00"). A value that
    // rounds to zero is blank ("0.40" at 0 decimals). All ten integer digits survive at nine
    // decimals.
    const Case cases[] = {
        {"0.00", 0, ""},          {"0.00", 2, ""},          {"0.40", 0, ""}, // rounds to zero: blank
        {"2.50", 0, "3"},         {"-2.50", 0, "-3"},       {"2.50", 1, "2.5"},
        {"1234.50", 2, "1234.50"}, {"7", 2, "7.00"},       {"9999999999.99", 9, "9999999999.990000000"},
        {"-0.05", 1, "-0.1"},
    };
    // parse returns an optional, and every case string here is a valid number.
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(*db::Decimal::parse(c.value), c.decimals), QString::fromLatin1(c.shown))
            << c.value << " " << c.decimals;
    // 250 with two decimals is 2.50. Shown with one decimal and a comma separator, it gives "2,5".
    EXPECT_EQ(formatNumber(db::Decimal(250, 2), 1, QStringLiteral(",")), QStringLiteral("2,5"));
}

TEST_F(TableLayoutTest, DataQueryBindsEveryValueAndRefusesForeignOrder)
{
    // the multi-row query always carries period, year and territory
    TableLayout beds = layout(2, 2025);
    // The placeholders of where() and the entries of params() come in the same order: table,
    // period, year, territory.
    const DataFilter f = gridFilter(beds, {QStringLiteral("II квартал"), 2025, false}, periods_, false,
                                    QStringLiteral("170201"));
    EXPECT_EQ(f.where(), QStringLiteral("tbl.ntbl = ? and tbl.period = ? and tbl.god = ? and tbl.lpu = ?"));
    // The period is bound as its code from periods_, here "II " with its trailing space, and not
    // as its name.
    EXPECT_EQ(f.params(), (db::Params{2, QStringLiteral("II "), 2025, QStringLiteral("170201")}));
    const db::Statement s = dataSelect(beds, f, beds.valueFields());
    // The territory code reaches the statement only as a bound parameter and is never written into
    // its text.
    EXPECT_FALSE(s.text().contains(QStringLiteral("170201")));
    // Rows of a multi-row table are read in the item order of their row set.
    EXPECT_TRUE(s.text().endsWith(QStringLiteral("order by \"ROWS\".item")));

    // a one-line table with the period box cleared and LPUyn "1" but no LPUDefa: table only
    TableLayout visits = layout(1, 2025);
    const DataFilter all = gridFilter(visits, {QStringLiteral("I квартал"), 2025, false}, periods_, true, std::nullopt);
    EXPECT_EQ(all.where(), QStringLiteral("tbl.ntbl = ?"));

    // ORDERSP of a list table: a column of the table, or nothing
    struct Case {
        const char* orderSp;
        const char* kind;
        std::optional<QString> order;
        bool problem;
    };
    // ORDERSP is matched without regard to case and returned upper-cased ("n1" gives "N1"). Names
    // that are not columns of table 10 are refused with a problem. A table that is not a list, or
    // an empty ORDERSP, gives no order and no problem.
    const Case cases[] = {
        {"C1", "свод:список", QStringLiteral("C1"), false},
        {"n1", "свод:список", QStringLiteral("N1"), false},
        {"N9", "свод:список", std::nullopt, true}, // a data column, but not of this table
        {"C1;", "свод:список", std::nullopt, true},
        {"1", "свод:список", std::nullopt, true},
        {"C1", "свод:_сумма", std::nullopt, false}, // only list tables are ordered
        {"", "свод:список", std::nullopt, false},
    };
    TableLayout staff = layout(10, 2025);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderSp);
        // Each case overwrites orderSp and kind in the shared layout, so no case depends on an
        // earlier one.
        staff.table.orderSp = QString::fromLatin1(c.orderSp);
        staff.table.kind = QString::fromUtf8(c.kind);
        QStringList problems;
        EXPECT_EQ(listOrder(staff, &problems), c.order);
        EXPECT_EQ(problems.isEmpty(), !c.problem);
        // The filter has only the table number. The select gets an " order by " clause exactly
        // when listOrder returned a column.
        const db::Statement q = dataSelect(staff, {10, std::nullopt, std::nullopt, std::nullopt}, staff.valueFields());
        EXPECT_EQ(q.text().contains(QStringLiteral(" order by ")), c.order.has_value());
    }
}

} // namespace
