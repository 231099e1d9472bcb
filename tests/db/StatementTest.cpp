/*
 * Checks how Statement builds SQL text and its parameter list side by side. table and column
 * accept only names from fixed lists, quoting them in upper case, and otherwise throw
 * std::invalid_argument. catalogueName quotes any name, and bind appends a placeholder and records
 * its value. The last test runs the built text on the server.
 */
#include "db/Query.h"
#include "db/Statement.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace vexa::db;

TEST(Statement, KeepsTextAndParametersTogetherInOrder)
{
    Statement st(QStringLiteral("update "));
    st.table(QStringLiteral("svod"));
    st << QStringLiteral(" set ");
    st.column(QStringLiteral("n1"));
    st << QStringLiteral(" = ");
    st.bind(Decimal(150, 2));
    st << QStringLiteral(" where ");
    st.column(QStringLiteral("row"), QStringLiteral("s"));
    st << QStringLiteral(" = ");
    st.bind(QStringLiteral("001"), "varchar(5)");
    st << QStringLiteral(" and ");
    st.catalogueName(QStringLiteral("Odd \"name\""));
    st << QStringLiteral(" = ");
    st.bind(7);

    // The typed bind wraps its placeholder in a cast; the catalogue name keeps its case, and each
    // embedded double quote is doubled.
    EXPECT_EQ(st.text(), QStringLiteral("update \"SVOD\" set \"N1\" = ? where s.\"ROW\" = cast(? as varchar(5)) "
                                        "and \"Odd \"\"name\"\"\" = ?"));
    // The cast type lives only in the text; params() holds just the three values, in bind order.
    ASSERT_EQ(st.params().size(), 3u);
    EXPECT_EQ(st.params()[0], Value(Decimal(150, 2)));
    EXPECT_EQ(st.params()[1], Value(QStringLiteral("001")));
    EXPECT_EQ(st.params()[2], Value(7));
}

TEST(Statement, RefusesNamesOutsideTheFixedLists)
{
    // N0 and N31 fall outside the accepted N range, as C13, S23 and D13 do for theirs; a leading
    // zero, quotes and injected text are refused too.
    for (const char* name : {"N0", "N31", "N01", "C13", "S23", "D13", "X1", "N1\"", "n1 = 1 or 1", ""}) {
        Statement st;
        EXPECT_THROW(st.column(QString::fromUtf8(name)), std::invalid_argument) << name;
        EXPECT_TRUE(st.text().isEmpty()) << name;
    }
    for (const char* name : {"TBL2", "RDB$USERS", "tbl x", "\"TBL\""}) {
        Statement st;
        EXPECT_THROW(st.table(QString::fromUtf8(name)), std::invalid_argument) << name;
    }
    for (const char* name : {"N30", "c12", "S22", "d1", "ntbl", "TipSvoda"})
        EXPECT_NO_THROW(Statement().column(QString::fromUtf8(name))) << name;
}

// The quoted names are what the server takes: reserved words, lower-case
// input of the fixed lists, and a catalogue name holding a double quote.
TEST(Statement, QuotedNamesRunOnTheServer)
{
    auto t = vexa::test::makeDatabase(false);
    Database& db = *t.db;
    // The table name holds double quotes and blanks, so only catalogueName can reach it.
    db.execute(QStringLiteral("create table \"A \"\"quoted\"\" name\" (\"ROW\" varchar(5), n1 integer)"), {}, true);

    Statement insert(QStringLiteral("insert into "));
    insert.catalogueName(QStringLiteral("A \"quoted\" name"));
    insert << QStringLiteral(" (");
    insert.column(QStringLiteral("row"));
    insert << QStringLiteral(", ");
    insert.column(QStringLiteral("n1"));
    insert << QStringLiteral(") values (");
    insert.bind(QStringLiteral("001"));
    insert << QStringLiteral(", ");
    insert.bind(5);
    insert << QStringLiteral(")");
    db.execute(insert.text(), insert.params());

    Statement rows(QStringLiteral("select count(*) from "));
    // "rows" is on the fixed table list and comes out quoted in upper case, which lets the
    // reserved word serve as a table name.
    rows.table(QStringLiteral("rows"));
    EXPECT_EQ(db.scalarInt(rows.text()), 0);

    Statement read(QStringLiteral("select x."));
    // catalogueName keeps case, so "N1" matches the column created unquoted, which the server
    // stores in upper case.
    read.catalogueName(QStringLiteral("N1"));
    read << QStringLiteral(" from ");
    read.catalogueName(QStringLiteral("A \"quoted\" name"));
    read << QStringLiteral(" x where ");
    read.column(QStringLiteral("ROW"), QStringLiteral("x"));
    read << QStringLiteral(" = ");
    read.bind(QStringLiteral("001"));
    EXPECT_EQ(db.scalarInt(read.text(), read.params()), 5);
}
