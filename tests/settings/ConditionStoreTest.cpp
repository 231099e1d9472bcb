// The condition tables as the settings window edits them: which conditions
// a range lists, the keys and the stored form of new ranges, and the check
// that refuses a broken text before anything is written.

#include "db/BatchScope.h"
#include "db/Database.h"
#include "settings/ConditionStore.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::settings;

namespace {

// Demo table 001 (form 017, table 1000) lies in theme "010".
const QString Theme = QStringLiteral("010");
// The ntbl passed to addRange and ranges, matching the demo table named in the comment above.
constexpr int Table = 1;
constexpr int Year = 2024;

class ConditionStoreTest : public ::testing::Test {
protected:
    // The demo database is shared across tests, so every change must stay inside the BatchScope
    // opened in SetUp.
    db::Database& db = test::sharedDemoDatabase();
    std::unique_ptr<db::BatchScope> scope;

    // The scope is opened before the five inserts so that these seeded conditions are undone as
    // well. They are 00000100..00000104, all with the same control text.
    void SetUp() override
    {
        // Every test's changes are undone at its end.
        scope = std::make_unique<db::BatchScope>(db);
        for (const char* a1 : {"00000100", "00000101", "00000102", "00000103", "00000104"})
            db.execute(QStringLiteral("insert into pokaz (a1, a2) values (?, ?)"),
                       {QString::fromLatin1(a1), QStringLiteral("017,1000,001,01 >= 0")});
    }
    void TearDown() override { scope.reset(); }

    // The numbers are collected in list order, so comparisons against it also check the order in
    // which the store returns conditions.
    QStringList numbers(const std::vector<Condition>& list)
    {
        QStringList out;
        for (const Condition& c : list)
            out << c.number;
        return out;
    }
};

TEST_F(ConditionStoreTest, RangeListsTheConditionsItsNumbersName)
{
    struct Case {
        const char* first;
        const char* last;
        QStringList expected;
    };
    const QStringList three{QStringLiteral("00000101"), QStringLiteral("00000102"), QStringLiteral("00000103")};
    // Bounds with and without zeros give the same three conditions. Reversed or non-numeric bounds
    // give an empty list. 200..300 matches none of the seeded numbers.
    const Case cases[] = {
        {"101", "103", three},            // typed without the zeros: walked as integers
        {"00000101", "00000103", three},  // stored with the zeros
        {"103", "101", {}},               // reversed: empty
        {"102", "102", {QStringLiteral("00000102")}},
        {"1a", "103", {}},                // not a number
        {"200", "300", {}},
    };
    // With the last argument false, listing still works. OnlyTheAdministratorChangesConditions
    // shows that every change is then refused.
    ConditionStore store(db, ConditionKind::Control, false);
    for (const Case& c : cases) {
        // The fields are id 1, forma "001", and the two bounds under test.
        const ConditionRange range{1, QStringLiteral("001"), QString::fromLatin1(c.first), QString::fromLatin1(c.last)};
        EXPECT_EQ(numbers(store.conditions(range)), c.expected) << c.first << ".." << c.last;
    }
}

TEST_F(ConditionStoreTest, NumbersThatAreNotEightDigitsAreNotListed)
{
    // '102' falls inside 100..200 as an integer and '000001:0' is not all digits. Neither is
    // listed, only the five eight-digit numbers seeded in SetUp.
    db.execute(QStringLiteral("insert into pokaz (a1, a2) values ('102', '017,1000,001,01 >= 0')"));
    db.execute(QStringLiteral("insert into pokaz (a1, a2) values ('000001:0', '017,1000,001,01 >= 0')"));
    ConditionStore store(db, ConditionKind::Control, false);
    EXPECT_EQ(numbers(store.conditions({1, QStringLiteral("001"), QStringLiteral("100"), QStringLiteral("200")})),
              (QStringList{QStringLiteral("00000100"), QStringLiteral("00000101"), QStringLiteral("00000102"),
                           QStringLiteral("00000103"), QStringLiteral("00000104")}));
}

TEST_F(ConditionStoreTest, NewRangeTakesItsKeyFromTheGeneratorAndIsStoredAsEightDigits)
{
    ConditionStore store(db, ConditionKind::Autocalc, true);
    // The leading space in " 103" is accepted, and both bounds come back zero-padded to eight
    // digits.
    const ConditionRange r = store.addRange(Table, QStringLiteral("101"), QStringLiteral(" 103"));
    // gen_id with step 0 reads the generator's current value without advancing it. Equality
    // therefore means the new range took the latest value that generator gave.
    EXPECT_EQ(r.id, db.scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID, 0) from rdb$database")));
    EXPECT_EQ(r.forma, QStringLiteral("001"));
    const auto ranges = store.ranges(Table);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back().id, r.id); // in AUTOINC order
    EXPECT_EQ(ranges.back().first, QStringLiteral("00000101"));
    EXPECT_EQ(ranges.back().last, QStringLiteral("00000103"));
    // An Autocalc range writes no uslk row with its key. uslk is the table whose count
    // OnlyTheAdministratorChangesConditions watches for Control ranges.
    EXPECT_EQ(db.scalarInt(QStringLiteral("select count(*) from uslk where autoinc = ?"), {r.id}), 0);

    // Bounds that are not integers, or that need more than eight digits, are refused before
    // anything is written.
    EXPECT_THROW(store.addRange(Table, QStringLiteral("12x"), QStringLiteral("200")), ConditionError);
    EXPECT_THROW(store.addRange(Table, QStringLiteral("123456789"), QStringLiteral("200")), ConditionError);
}

TEST_F(ConditionStoreTest, BrokenTextsAreRefusedAndNothingIsWritten)
{
    struct Case {
        ConditionKind kind;
        const char* text;
    };
    const Case cases[] = {
        {ConditionKind::Control, "017,1000,001,01 >= "},                   // operand missing
        {ConditionKind::Control, "017,9999,001,01 >= 0"},                  // no such table
        {ConditionKind::Control, "017,1000,001,01 >= 0; delete from kodif"}, // not the language
        {ConditionKind::Control, "(017,1000,001,01 >= 0"},                 // parenthesis
        {ConditionKind::Autocalc, "017,1000,001,*=017,1000,001,02"},       // target is not one cell
        // beyond what the procedures can evaluate and report
        {ConditionKind::Control, "017,1000,001,01 >= 1234567890123456789012345"},
        {ConditionKind::Autocalc, "017,1000,001,01=1234567890123456789012345"},
        {ConditionKind::Control, "0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1|0=1"},
    };
    // The kodif count is taken once and compared after all cases, so no refused save may touch
    // that table either.
    const int kodif = int(db.scalarInt(QStringLiteral("select count(*) from kodif")));
    for (const Case& c : cases) {
        ConditionStore store(db, c.kind, true);
        const QString text = QString::fromUtf8(c.text);
        try {
            // An empty first argument means a new condition. The braces give number, text and the
            // third field, which the next test reads back as mg.
            store.save(QString(), {QStringLiteral("201"), text, QString()}, Theme, Year);
            ADD_FAILURE() << "saved: " << c.text;
        } catch (const ConditionError& e) {
            // The message prefix carries the number already padded to eight digits, even though
            // "201" was typed.
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Ошибка в условии 00000201: "))) << e.text().toStdString();
        }
        // The refused number must not exist afterwards, whether the check or a later write step
        // raised the error.
        EXPECT_FALSE(store.condition(QStringLiteral("00000201"))) << c.text;
    }
    EXPECT_EQ(db.scalarInt(QStringLiteral("select count(*) from kodif")), kodif);
}

TEST_F(ConditionStoreTest, SoundTextIsSavedRenumberedAndRemoved)
{
    ConditionStore store(db, ConditionKind::Control, true);
    // Spaces around the text are trimmed before storing, as the read-back below shows.
    const Condition saved = store.save(QString(), {QStringLiteral("201"), QStringLiteral(" 017,1000,001,02 <= 017,1000,001,01 "),
                                                    QStringLiteral("01700")},
                                       Theme, Year);
    EXPECT_EQ(saved.number, QStringLiteral("00000201"));
    auto stored = store.condition(QStringLiteral("00000201"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, QStringLiteral("017,1000,001,02 <= 017,1000,001,01"));
    EXPECT_EQ(stored->mg, QStringLiteral("01700"));

    // Another number that is taken is refused; a free one renumbers.
    EXPECT_THROW(store.save(saved.number, {QStringLiteral("101"), saved.text, QString()}, Theme, Year), ConditionError);
    // A free new number moves the record, so the old number no longer exists.
    store.save(saved.number, {QStringLiteral("202"), saved.text, QString()}, Theme, Year);
    EXPECT_FALSE(store.condition(QStringLiteral("00000201")));
    ASSERT_TRUE(store.condition(QStringLiteral("00000202")));

    store.remove(QStringLiteral("00000202"));
    EXPECT_FALSE(store.condition(QStringLiteral("00000202")));

    ConditionStore formulas(db, ConditionKind::Autocalc, true);
    // The Autocalc store accepts a single-cell target and an operand written with a ':' suffix.
    formulas.save(QString(), {QStringLiteral("201"), QStringLiteral("017,1000,001,01=017,1000,001,02:03"), QString()},
                  Theme, Year);
    EXPECT_TRUE(formulas.condition(QStringLiteral("00000201")));
}

TEST_F(ConditionStoreTest, OnlyTheAdministratorChangesConditions)
{
    // A non-administrator store refuses addRange, save and remove. The uslk count and the existing
    // 00000101 show that nothing changed.
    ConditionStore store(db, ConditionKind::Control, false);
    const int before = int(db.scalarInt(QStringLiteral("select count(*) from uslk")));
    EXPECT_THROW(store.addRange(Table, QStringLiteral("1"), QStringLiteral("2")), ConditionError);
    EXPECT_THROW(store.save(QString(), {QStringLiteral("201"), QStringLiteral("017,1000,001,01 >= 0"), QString()},
                            Theme, Year),
                 ConditionError);
    EXPECT_THROW(store.remove(QStringLiteral("00000101")), ConditionError);
    EXPECT_EQ(db.scalarInt(QStringLiteral("select count(*) from uslk")), before);
    EXPECT_FALSE(store.condition(QStringLiteral("00000201")));
    EXPECT_TRUE(store.condition(QStringLiteral("00000101")));
}

} // namespace
