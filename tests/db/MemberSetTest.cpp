// Selecting data rows by a set of member codes: each member's rows once,
// sets side by side, and databases made before the work table existed.

#include "db/Database.h"
#include "db/MemberSet.h"
#include "db/Query.h"
#include "db/StructureUpgrade.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa::db;

namespace {

// Institutions 0101, 0102, 0103 with one TBL row each, and a row whose LPU
// has no KODIF record (ending in a member's code all the same).
vexa::test::TempDatabase region()
{
    auto t = vexa::test::makeDatabase(false);
    for (const char* c : {"0101", "0102", "0103"}) {
        const QString code = QString::fromLatin1(c);
        t.db->execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values (?, ?, ?, ?, '01')"),
                      {QStringLiteral("17") + code, code, code, code});
        t.db->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\") values (1, ?, 'I', 2025, '001')"),
                      {QStringLiteral("17") + code});
    }
    t.db->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\") values (1, '550101', 'I', 2025, '001')"));
    t.db->commit();
    return t;
}

QStringList lpus(Database& db, const MemberSet& set)
{
    Statement on(QStringLiteral("r.god = "));
    on.bind(2025);
    Statement st(QStringLiteral("select r.lpu from "));
    set.rowsOf(st, QStringLiteral("TBL"), QStringLiteral("r"), on);
    st << QStringLiteral(" order by r.lpu");
    Query q(db, st.text());
    q.execute(st.params());
    QStringList out;
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

std::int64_t workRows(Database& db)
{
    return db.scalarInt(QStringLiteral("select count(*) from MEMBER_SET"));
}

} // namespace

TEST(MemberSet, SelectsTheRowsOfEachMemberOnce)
{
    auto t = region();
    struct Case {
        QStringList codes;
        QStringList rows;
    } cases[] = {
        {{QStringLiteral("0102"), QStringLiteral("0101")}, {QStringLiteral("170101"), QStringLiteral("170102")}},
        // a code named twice, once with a trailing blank, counts once
        {{QStringLiteral("0101"), QStringLiteral("0103"), QStringLiteral("0101 "), QStringLiteral("0101")},
         {QStringLiteral("170101"), QStringLiteral("170103")}},
        // blank codes, codes longer than any KODIF.C and unknown codes match nothing
        {{QString(), QStringLiteral("    "), QStringLiteral("01010101"), QStringLiteral("7777")}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.join(QLatin1Char(',')).toStdString());
        {
            const MemberSet set(*t.db, c.codes);
            EXPECT_EQ(lpus(*t.db, set), c.rows);
        }
        EXPECT_EQ(workRows(*t.db), 0); // the set is emptied when it goes
    }
}

TEST(MemberSet, SetsSideBySideKeepTheirOwnCodes)
{
    auto t = region();
    const MemberSet a(*t.db, {QStringLiteral("0101")});
    const MemberSet b(*t.db, {QStringLiteral("0101"), QStringLiteral("0102")});
    EXPECT_EQ(lpus(*t.db, a), QStringList{QStringLiteral("170101")});
    EXPECT_EQ(lpus(*t.db, b), (QStringList{QStringLiteral("170101"), QStringLiteral("170102")}));
    // committed or not, the codes are this attachment's own
    t.db->commitRetaining();
    EXPECT_EQ(workRows(*t.db), 3);
    ConnectionParams p;
    p.database = t.path;
    EXPECT_EQ(workRows(*Database::connect(p)), 0);
}

TEST(MemberSet, OlderDatabaseGetsTheTable)
{
    auto t = region();
    t.db->execute(QStringLiteral("drop table MEMBER_SET"));
    t.db->commit();
    {
        const MemberSet set(*t.db, {QStringLiteral("0103")});
        EXPECT_EQ(lpus(*t.db, set), QStringList{QStringLiteral("170103")});
    }

    auto old = vexa::test::makeDatabase(false);
    old.db->execute(QStringLiteral("drop table MEMBER_SET"));
    old.db->commit();
    ensureStructureFixups(*old.db);
    ensureStructureFixups(*old.db); // there already: nothing to do
    EXPECT_EQ(old.db->scalarInt(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'MEMBER_SET'")), 1);
}
