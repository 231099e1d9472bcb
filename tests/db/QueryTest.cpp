// One prepared statement run many times: every execution binds its own
// values, whatever the executions before it carried.

#include "db/Database.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa::db;

namespace {

std::string describe(const Value& v)
{
    if (v.isNull())
        return "null";
    return (v.storage().index() == 4 ? "text " : "value ") + v.toString().toStdString();
}

std::string shown(const Value& v)
{
    return v.isNull() ? "null" : v.toString().toStdString();
}

} // namespace

// Rows written through one insert, then read back one by one through one
// select: lengths grow and shrink, types and scales change, nulls come and go.
TEST(Query, OneStatementCarriesEachExecutionsOwnValues)
{
    auto& db = vexa::test::sharedDatabase();
    const QString cyrillic125 = QString(125, QChar(0x0436)); // the whole of C1, 250 bytes in UTF-8
    struct Row {
        Value n1, c1, s1, d1;
        const char* n1Back; // N1 as stored, NUMERIC(18,2)
    };
    const Row rows[] = {
        {Decimal(12345, 2), QStringLiteral("a"), QStringLiteral("x"), QDate(2026, 1, 31), "123.45"},
        {Value(), cyrillic125, QStringLiteral("12345678"), Value(), nullptr},
        {Decimal(125, 1), QString(), QStringLiteral(""), QDate(2000, 2, 29), "12.50"},
        {std::int64_t(7), QStringLiteral("bb"), Value(), QDate(2026, 12, 1), "7.00"},
        {2.25, Value(), QStringLiteral("ab"), Value(), "2.25"},
        {Decimal(-1, 2), QString(125, QLatin1Char('z')), QStringLiteral("y"), QDate(1999, 1, 1), "-0.01"},
        {Value(), QStringLiteral("c"), QStringLiteral("Ж"), QDate(2026, 1, 1), nullptr},
    };
    Query insert(db, QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, c1, s1, d1) "
                                    "values (9600, '010001', 'I', 2026, ?, 0, ?, ?, ?, ?)"));
    int i = 0;
    for (const Row& r : rows)
        insert.execute({QString::number(++i), r.n1, r.c1, r.s1, r.d1});

    Query select(db, QStringLiteral("select n1, c1, s1, d1 from tbl where ntbl = 9600 and \"ROW\" = ?"));
    i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(++i);
        select.execute({QString::number(i)});
        ASSERT_TRUE(select.next());
        const Value n1 = select.value(0);
        EXPECT_EQ(n1.isNull() ? "null" : n1.toDecimal(2).toString(), r.n1Back ? r.n1Back : "null");
        EXPECT_EQ(describe(select.value(1)), describe(r.c1));
        EXPECT_EQ(describe(select.value(2)), describe(r.s1));
        EXPECT_EQ(describe(select.value(3)), describe(r.d1));
        EXPECT_FALSE(select.next());
    }

    // One parameter given a number, a text, a null, an exact number of
    // another scale, a date and a longer text in turn.
    Query echo(db, QStringLiteral("select cast(? as varchar(40)) from rdb$database"));
    struct Echo {
        Value in;
        const char* out; // nullptr: null
    } echoes[] = {
        {std::int64_t(5), "5"},         {QStringLiteral("abc"), "abc"},
        {Value(), nullptr},             {Decimal(150, 2), "1.50"},
        {Decimal(-7, 1), "-0.7"},       {QDate(2026, 3, 4), "2026-03-04"},
        {QString(40, QLatin1Char('q')), "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
        {QStringLiteral("d"), "d"},     {true, "TRUE"},
    };
    for (const Echo& e : echoes) {
        SCOPED_TRACE(describe(e.in));
        echo.execute({e.in});
        ASSERT_TRUE(echo.next());
        EXPECT_EQ(shown(echo.value(0)), e.out ? e.out : "null");
    }
    db.rollbackRetaining();
}

// A text longer than its column is refused on every execution, not only on
// the first, and the statement goes on working after the refusal.
TEST(Query, TooLongTextIsRefusedOnAnyExecution)
{
    auto& db = vexa::test::sharedDatabase();
    Query insert(db, QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, s1) "
                                    "values (9601, '010001', 'I', 2026, ?, 0, ?)"));
    insert.execute({QStringLiteral("1"), QStringLiteral("abc")});
    EXPECT_THROW(insert.execute({QStringLiteral("2"), QStringLiteral("123456789")}), DbError);
    EXPECT_THROW(insert.execute({QStringLiteral("3"), QString(40000, QLatin1Char('x'))}), DbError);
    insert.execute({QStringLiteral("4"), QStringLiteral("12345678")});
    EXPECT_EQ(db.scalarText(QStringLiteral("select list(\"ROW\" || '=' || s1, ' ') from "
                                           "(select \"ROW\", s1 from tbl where ntbl = 9601 order by \"ROW\")"))
                  .toStdString(),
              "1=abc 4=12345678");
    db.rollbackRetaining();
}
