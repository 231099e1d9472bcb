// The reference of institutions and consolidated territories as the
// settings window lists and maintains it.

#include "db/BatchScope.h"
#include "db/Database.h"
#include "settings/ConditionStore.h"
#include "settings/TerritoryReference.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::settings;

namespace {

class TerritoryReferenceTest : public ::testing::Test {
protected:
    db::Database& db = test::sharedDemoDatabase();

    // Counts every kodif row; the tests use it to show that the two lists cover the table and that
    // a refused change removed nothing.
    int count() { return int(db.scalarInt(QStringLiteral("select count(*) from kodif"))); }

    // Codes in list order, so two orders can be compared as plain string lists.
    static QStringList codes(const std::vector<consolidation::Territory>& list)
    {
        QStringList out;
        for (const auto& t : list)
            out << t.c;
        return out;
    }
};

TEST_F(TerritoryReferenceTest, InstitutionsAndUnitsAreListedApartInTheChosenOrder)
{
    // The second argument is the administrator right; a reader is enough for listing.
    TerritoryReference ref(db, false);
    const auto byCode = ref.institutions(TerritoryOrder::ByCode, false);
    const auto units = ref.units(TerritoryOrder::ByCode, false);
    ASSERT_FALSE(byCode.empty());
    ASSERT_FALSE(units.empty());
    for (const auto& t : byCode)
        EXPECT_FALSE(t.isUnit()) << t.c.toStdString();
    for (const auto& t : units)
        EXPECT_TRUE(t.isUnit()) << t.c.toStdString();
    // Institutions and units together account for every kodif row, each listed once.
    EXPECT_EQ(int(byCode.size() + units.size()), count());
    QStringList sorted = codes(byCode);
    sorted.sort();
    // Ordered by code means the codes come out already sorted.
    EXPECT_EQ(codes(byCode), sorted);

    // By name: B, or B1 with full names (the orders differ in the demo).
    for (bool full : {false, true}) {
        const auto byName = ref.institutions(TerritoryOrder::ByName, full);
        QStringList names;
        for (const auto& t : byName)
            names << t.displayName(full);
        QStringList expected = names;
        // QString::compare without a locale compares UTF-16 code units, so this is the order the
        // reference must produce by name.
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return a.compare(b) < 0; });
        EXPECT_EQ(names, expected) << "full names " << full;
        EXPECT_NE(codes(byName), codes(byCode)) << "full names " << full;
    }
    // The prefix is 14 characters long, its trailing space included; any unit's text starts with
    // it.
    EXPECT_EQ(ref.compositionText(units.front(), false).left(14), QStringLiteral("Состав свода: "));
}

TEST_F(TerritoryReferenceTest, CompositionNamesTheMembers)
{
    TerritoryReference ref(db, false);
    // Only a3 is set, so the composition text is built from that field alone.
    consolidation::Territory unit;
    unit.a3 = QStringLiteral("03010302");
    // The expected texts show a3 read as a run of member codes: known codes become names joined by
    // "; " and ended by a period.
    EXPECT_EQ(ref.compositionText(unit, false),
              QStringLiteral("Состав свода: Озерская ЦРБ; Луговская врачебная амбулатория."));
    unit.a3 = QStringLiteral("0301    7777");
    // A blank slot adds nothing, and a code with no kodif record is shown as the code itself.
    EXPECT_EQ(ref.compositionText(unit, false), QStringLiteral("Состав свода: Озерская ЦРБ; 7777."));
}

TEST_F(TerritoryReferenceTest, ChangesNeedTheAdministratorRight)
{
    TerritoryReference reader(db, false);
    const int before = count();
    EXPECT_THROW(reader.remove(QStringLiteral("170101")), ConditionError);
    EXPECT_THROW(reader.removeAll(), ConditionError);
    EXPECT_THROW(reader.rename(QStringLiteral("170101"), QStringLiteral("x"), false), ConditionError);
    // None of the refused calls deleted or renamed anything: the count and the name are unchanged.
    EXPECT_EQ(count(), before);
    EXPECT_EQ(db.scalarText(QStringLiteral("select b from kodif where a = '170101'")),
              QStringLiteral("Областная клиническая больница"));
}

TEST(TerritoryDeletionTest, DeleteAllIsAllOrNothing)
{
    // A private database, because this test deletes every territory and the shared demo must stay
    // whole.
    test::TempDatabase t = test::makeDatabase(true);
    db::Database& db = *t.db;
    auto count = [&db] { return int(db.scalarInt(QStringLiteral("select count(*) from kodif"))); };
    TerritoryReference admin(db, true);
    // With the last argument true the full name is renamed, which lands in b1 rather than b.
    admin.rename(QStringLiteral("170101"), QStringLiteral("Новое название"), true);
    EXPECT_EQ(db.scalarText(QStringLiteral("select b1 from kodif where a = '170101'")), QStringLiteral("Новое название"));

    // A record that cannot go stops the whole deletion: nothing is deleted.
    const int before = count();
    // A referencing table makes one kodif row impossible to delete, so removeAll has to fail part
    // way.
    db.execute(QStringLiteral("create table kodif_ref (a varchar(8) references kodif (a))"));
    // The new table is committed before rows are inserted into it.
    db.commitRetaining();
    db.execute(QStringLiteral("insert into kodif_ref (a) values ('170402')"), {}, true);
    // The server's refusal surfaces as DbError, and the unchanged count shows the rows deleted
    // before it were put back.
    EXPECT_THROW(admin.removeAll(), db::DbError);
    EXPECT_EQ(count(), before);
    db.execute(QStringLiteral("delete from kodif_ref"), {}, true);
    // Once the reference is gone, removeAll returns how many rows it deleted, here all of them.
    EXPECT_EQ(admin.removeAll(), before);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(admin.isEmpty());
}

} // namespace
