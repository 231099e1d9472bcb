/*
 * These tests cover the rebuild of yellow cells from formulas against a temporary database.
 * formulaTarget reads the cell that a formula assigns to. joinRows packs row numbers into comma
 * lists of limited length. rebuildYellowCells reads each table's formula ranges, then rewrites the
 * yellow records in cells and the column list in tblname.getcellparams. The fixture seeds tables,
 * formulas, ranges and cells and commits them before any test runs. Results are checked through
 * sorted text dumps of both tables.
 */
#include "outside/YellowCellReference.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using outside::FormulaTarget;

// The target is the last two comma fields before the first '='. So "001,06=2=3" gives row 1,
// column 6, and spaces around '=' are allowed. A wildcard field, column 31, a single field or a
// missing '=' all give nullopt.
TEST(YellowCellTargets, TheLastTwoWordsBeforeTheFirstEqualsSign)
{
    struct Case {
        const char* formula;
        std::optional<std::pair<int, int>> target;
    } cases[] = {
        {"030,1100,001,06=030,1100,001,05/030,1100,001,04", std::pair{1, 6}},
        {"030,1100,010,3 = 1", std::pair{10, 3}},
        {"001,06=2=3", std::pair{1, 6}},
        {"030,1100,001,06", std::nullopt},   // no "="
        {"030,1100,*,06=1", std::nullopt},    // not one cell
        {"030,1100,001,31=1", std::nullopt}, // no such column
        {"06=1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto t = outside::formulaTarget(QString::fromLatin1(c.formula));
        // ASSERT rather than EXPECT, so a case that wrongly lacks a target stops before t is
        // dereferenced.
        ASSERT_EQ(t.has_value(), c.target.has_value()) << c.formula;
        if (t)
            EXPECT_EQ(std::pair(t->row, t->column), *c.target) << c.formula;
    }
}

TEST(YellowCellTargets, JoinedRowsContinueIntoFurtherLists)
{
    QStringList rows;
    // Rows 100..399 are 300 three-digit numbers, 1199 characters once joined. A list of at most
    // 250 characters holds 62 numbers (62*4-1 = 247), so 300 rows need 5 lists.
    for (int r = 100; r < 400; ++r)
        rows << QString::number(r);
    const QStringList lists = outside::joinRows(rows);
    ASSERT_EQ(lists.size(), 5);
    for (const QString& l : lists)
        EXPECT_LE(l.size(), 250);
    // Joining the lists back must give the original sequence, so no number is dropped, cut or
    // reordered. The last check shows that duplicates stay and a short input remains one list.
    EXPECT_EQ(lists.join(QLatin1Char(',')), rows.join(QLatin1Char(',')));
    EXPECT_EQ(outside::joinRows({"1", "2", "2"}), QStringList{"1,2,2"});
}

class YellowCellsTest : public ::testing::Test {
protected:
    // The constructor seeds four tables, formula ranges for 400 and 050, one formula outside every
    // range, and yellow and gray cells. It commits them so the rebuild and the dump queries see
    // the rows.
    YellowCellsTest() : t_(makeDatabase(false))
    {
        // 400 and 050 have formulas, 060 has none, 010 is not a Medstat table.
        table("400", "N9");
        // An empty params string is stored as SQL null, so 050 starts with no column list.
        table("050", QString());
        table("060", "N2");
        table("010", "N1");
        // These are formulas 30001..30005 in one range. Their targets are (1,6), (2,6) twice, none
        // (no '='), and (10,3). This is why 400 ends up with "N6 1,2,2" and "N3 10".
        formulas("400", 30001, 30005,
                 {"030,1100,001,06=030,1100,001,05/030,1100,001,04", "030,1100,002,06=1", "030,1100,002,06=2",
                  "030,1100,003,04", "030,1100,010,03=1"});
        // 30009 lies in no uslc range, so its target (9,9) must not appear after the rebuild.
        formula(30009, "030,1100,009,09=1"); // outside every range
        formulas("050", 5000001, 5000001, {"012,3000,004,02=1"});
        // The yellow cell at 400 row 7 and the yellow cell at 60 row 5 are expected to disappear.
        // The gray cells and the yellow cell of 010 are expected to survive.
        cell("400", "7", "N6", "yellow");
        cell("400", "1", "N1", "gray");
        cell("60", "1", "N2", "gray");
        cell("60", "5", "N2", "yellow");
        cell("10", "1", "N1", "yellow");
        db().commitRetaining();
    }

    db::Database& db() { return *t_.db; }

    void table(const QString& ntbl, const QString& params)
    {
        db().execute(QStringLiteral("insert into tblname (ntbl, b, getcellparams) values (?, ?, ?)"),
                     {ntbl, QStringLiteral("Таблица ") + ntbl, params.isEmpty() ? db::Value() : db::Value(params)});
    }
    // The number is zero-padded to eight digits, so 30001 is stored as "00030001".
    void formula(int number, const QString& text)
    {
        db().execute(QStringLiteral("insert into pokazc (a1, a2) values (?, ?)"),
                     {QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')), text});
    }
    // Each text gets a consecutive number starting at from. One uslc row records from..to, padded
    // the same way. to is passed separately, so the range may be wider or narrower than the texts.
    void formulas(const QString& forma, int from, int to, const QStringList& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            formula(from + i, texts[i]);
        db().execute(QStringLiteral("insert into uslc (forma, usl1, usl2) values (?, ?, ?)"),
                     {forma, QStringLiteral("%1").arg(from, 8, 10, QLatin1Char('0')),
                      QStringLiteral("%1").arg(to, 8, 10, QLatin1Char('0'))});
    }
    void cell(const QString& tbl, const QString& rows, const QString& col, const QString& colour)
    {
        db().execute(QStringLiteral("insert into cells (tblname, \"ROWS\", col, colorfld) values (?, ?, ?, ?)"),
                     {tbl, rows, col, colour});
    }

    // "TBLNAME COL ROWS COLOUR", sorted.
    QStringList cells()
    {
        QStringList out;
        db::Query q(db(), QStringLiteral("select tblname, col, \"ROWS\", colorfld from cells"));
        q.execute();
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                    q.value(2).toString(), q.value(3).toString());
        // Sorting makes the comparisons independent of the order in which the query returns rows.
        out.sort();
        return out;
    }
    QStringList params()
    {
        QStringList out;
        db::Query q(db(), QStringLiteral("select ntbl, getcellparams from tblname order by ntbl"));
        q.execute();
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        return out;
    }

    TempDatabase t_;
};

TEST_F(YellowCellsTest, RebuildsYellowCellsFromTheFormulasAndKeepsGrayOnes)
{
    // tables is 2 because only 400 and 050 have formulas inside their ranges.
    const auto s = outside::rebuildYellowCells(db());
    EXPECT_EQ(s.tables, 2);
    EXPECT_EQ(cells(), (QStringList{
                           "10 N1 1 yellow",
                           "400 N1 1 gray",
                           "400 N3 10 yellow",
                           "400 N6 1,2,2 yellow",
                           "50 N2 4 yellow",
                           "60 N2 1 gray",
                       }));
    // The gray column stays listed so that its cells stay protected; a
    // table without formulas keeps its list.
    EXPECT_EQ(params(), (QStringList{"010 N1", "050 N2", "060 N2", "400 N6,N3,N1"}));

    // Running it again gives the same.
    outside::rebuildYellowCells(db());
    // A second run still leaves six records, so the rebuild replaces its earlier yellow records
    // instead of adding to them.
    EXPECT_EQ(cells().size(), 6);
}

TEST_F(YellowCellsTest, LongRowListsAreSplitIntoSeveralRecords)
{
    // 130 rows 100..229 in column 5 join into 519 characters. At 62 numbers per list that is
    // 62+62+6, which makes three records.
    QStringList texts;
    for (int r = 100; r < 230; ++r)
        texts << QStringLiteral("030,1100,%1,05=1").arg(r);
    formulas("401", 40000, 40000 + int(texts.size()) - 1, texts);
    table("401", QString());
    db().commitRetaining();

    outside::rebuildYellowCells(db());
    QStringList joined;
    for (const QString& c : cells())
        if (c.startsWith(QLatin1String("401 N5 "))) {
            // The third space-separated field of "TBLNAME COL ROWS COLOUR" is the row list.
            const QString rows = c.section(QLatin1Char(' '), 2, 2);
            EXPECT_LE(rows.size(), 250);
            joined << rows;
        }
    EXPECT_EQ(joined.size(), 3);
    EXPECT_EQ(joined.join(QLatin1Char(',')).split(QLatin1Char(',')).size(), 130);
}

TEST_F(YellowCellsTest, AFailureChangesNothing)
{
    // The exception and the trigger make every insert into column N3 fail. Table 400 writes row 10
    // into N3, so the rebuild fails partway through. Each DDL statement is committed before the
    // next one uses it.
    db().execute(QStringLiteral("create exception e_forced 'запись запрещена'"));
    db().commitRetaining();
    db().execute(QStringLiteral("create trigger cells_forced for cells before insert as begin "
                                "if (new.col = 'N3') then exception e_forced; end"));
    db().commitRetaining();
    const QStringList cellsBefore = cells(), paramsBefore = params();

    // After the DbError, cells and params match the dumps taken beforehand, so none of the
    // rebuild's earlier writes remain.
    EXPECT_THROW(outside::rebuildYellowCells(db()), db::DbError);
    EXPECT_EQ(cells(), cellsBefore);
    EXPECT_EQ(params(), paramsBefore);
}

} // namespace
} // namespace vexa::test
