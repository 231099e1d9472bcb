// The correction procedures of composite periods, called as the database
// offers them: stored member periods of a territory, the members' own data
// when those are not stored, an institution's periods in TBL, and the
// column names they accept.

#include "SvodFixture.h"

#include "db/DbError.h"
#include "db/Query.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::test::svod;

namespace {

class Procedures : public ::testing::Test {
protected:
    Fixture f = makeFixture();
    db::Database& db = *f.db;

    // A territory's stored row of table 101 (and its work line for "год").
    void stored(const char* lpu, const char* period, int n2, int n3, int n4)
    {
        db.execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2, n3, n4) "
                                  "values (101, ?, ?, 2025, '001', 0, ?, ?, ?)"),
                   {QString::fromUtf8(lpu), QString::fromUtf8(period), n2, n3, n4});
    }
    void yearRows(const char* lpu)
    {
        stored(lpu, "год", 999, 999, 999);
        db.execute(QStringLiteral("insert into temp (ntbl, lpu, period, god, \"ROW\", tipsvoda, autoinc, n2, n3, n4) "
                                  "values (101, ?, 'год', 2025, '001', 1, 1, 999, 999, 999)"),
                   {QString::fromUtf8(lpu)});
    }
    void updatesvod(int ntbl, const char* lpu, const char* eng, const char* onesome, const char* period,
                    const char* tblYear, int numper = 4)
    {
        db.execute(QStringLiteral("execute procedure updatesvod(?, '2025', ?, ?, ?, ?, ?, '', ?)"),
                   {QString::number(ntbl), QString::fromUtf8(lpu), QString::fromUtf8(eng), QString::fromUtf8(onesome),
                    QString::fromUtf8(period), QString::fromUtf8(tblYear), numper});
    }
    QString value(const char* table, int ntbl, const char* lpu, const char* period, int col, const char* row = "001")
    {
        return cell(db, QString::fromUtf8(table), ntbl, QString::fromUtf8(lpu), QString::fromUtf8(period),
                    QString::fromUtf8(row), col)
            .toString();
    }
};

} // namespace

TEST_F(Procedures, OneLineTerritoryFromStoredPeriodsOrFromItsMembers)
{
    struct Case {
        const char* what;
        bool storeThird; // the territory's quarter III is stored
        int col;
        const char* expected;
    };
    const Case cases[] = {
        {"end, stored", true, 2, "181.00"},
        {"avg, stored", true, 3, "8.00"},       // (6 + 8 + 10) / 3
        {"beg, stored", true, 4, "11.00"},
        // quarter III is not stored but the members have it: their rows count
        {"end, members", false, 2, "180.00"},   // 120 + 60
        {"avg, members", false, 3, "8.00"},     // (6 + 8 + 10) / 3 from TBL
        {"beg, members", false, 4, "10.00"},    // 7 + 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.execute(QStringLiteral("delete from svod"));
        db.execute(QStringLiteral("delete from temp"));
        stored("010100", "I", 150, 6, 11);
        stored("010100", "II", 165, 8, 12);
        if (c.storeThird)
            stored("010100", "III", 181, 10, 14);
        yearRows("010100");
        updatesvod(101, "010100", QStringLiteral("N%1").arg(c.col).toUtf8().constData(), "one", "год", " ");
        EXPECT_EQ(value("svod", 101, "010100", "год", c.col), QString::fromUtf8(c.expected));
        EXPECT_EQ(value("temp", 101, "010100", "год", c.col), QString::fromUtf8(c.expected));
    }
}

TEST_F(Procedures, InstitutionAndEmptyMembersAndOtherNumper)
{
    // "+" reads the institution's own quarters in TBL: data in I and III of "1-3"
    stored("170201", "1-3", 999, 999, 999);
    updatesvod(101, "170201", "n3", "one", "1-3", "+");
    updatesvod(101, "170201", "N2", "one", "1-3", "+");
    EXPECT_EQ(value("svod", 101, "170201", "1-3", 3), QStringLiteral("2.00"));
    EXPECT_EQ(value("svod", 101, "170201", "1-3", 2), QStringLiteral("12.00"));

    // no member period has data: "end" changes nothing
    stored("010300", "IIп", 999, 999, 999);
    updatesvod(101, "010300", "N2", "one", "IIп", " ");
    EXPECT_EQ(value("svod", 101, "010300", "IIп", 2), QStringLiteral("999.00"));

    // a half-yearly NUMPER forms no member periods
    updatesvod(101, "170201", "N3", "one", "1-3", "+", 2);
    EXPECT_EQ(value("svod", 101, "170201", "1-3", 3), QStringLiteral("2.00"));
}

TEST_F(Procedures, MultiRowRowsTakeTheirOwnPeriodValues)
{
    for (const char* row : {"001", "002", "003"})
        db.execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                                  "values (102, '010100', 'Iп', 2025, ?, 0, 99)"),
                   {QString::fromUtf8(row)});
    updatesvod(102, "010100", "N2", "some", "Iп", " ");
    EXPECT_EQ(svodRows(db, 102, "010100", "Iп", {2}), (QStringList{"001:14", "002:6", "003:8"}));

    // the averages read their member set as given
    db.execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                              "values (102, '170101', 'Iп', 2025, '003', 0, 0)"));
    db.execute(QStringLiteral("execute procedure avgupdate2('N2', '102', '2025', '170101', 'Iп', 4, "
                              "'I', 'II', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ')"));
    EXPECT_EQ(value("svod", 102, "170101", "Iп", 2, "003"), QStringLiteral("7.50")); // (7 + 8) / 2
}

// The rule of a table with several structure years is the one of the
// year's columns; such a table never makes the lookup fail.
TEST_F(Procedures, RuleComesFromTheStructureYear)
{
    db.execute(QStringLiteral("insert into columns (tbl, eng, rus, god, countas) values (400, 'N2', 'x', 2023, 'avg')"));
    db.execute(QStringLiteral("insert into columns (tbl, eng, rus, god, countas) values (400, 'N2', 'x', 2024, 'end')"));
    for (const char* p : {"I", "II"})
        db.execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                                  "values (400, '010100', ?, 2025, '001', 0, ?)"),
                   {QString::fromUtf8(p), QString::fromUtf8(p) == QStringLiteral("I") ? 5 : 7});
    db.execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                              "values (400, '010100', 'год', 2025, '001', 0, 12)"));
    updatesvod(400, "010100", "N2", "one", "год", " ");
    EXPECT_EQ(value("svod", 400, "010100", "год", 2), QStringLiteral("7.00"));
}

TEST_F(Procedures, ColumnNamesOtherThanN1ToN30AreRefused)
{
    for (const char* eng : {"C1", "N31", "N0", "N1 = 0 --", "S1"}) {
        SCOPED_TRACE(eng);
        try {
            updatesvod(101, "010100", eng, "one", "год", " ");
            ADD_FAILURE() << "accepted";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::ProcedureException) << e.message().toStdString();
        }
        try {
            db.execute(QStringLiteral("execute procedure avgoneupdate(?, '101', '2025', '010100', 'год', 4, "
                                      "'I', 'II', 'III', 'IV', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ')"),
                       {QString::fromUtf8(eng)});
            ADD_FAILURE() << "accepted by avgoneupdate";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::ProcedureException);
        }
    }
}
