/*
 * Exercises SettingsStore over the NASTR table of a fresh test database. It covers the defaults
 * when the table is empty, how each key's stored text becomes a StartupSettings field, and when a
 * write reaches the table. set may hold a key back, while setNow writes it at once.
 */
#include "db/Settings.h"

#include "db/Database.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vexa::db;

TEST(Settings, EmptyTableGivesTheDefaults)
{
    auto t = vexa::test::makeDatabase(false);
    // With every NASTR row deleted, startup() and the accessors below can only give their built-in
    // defaults.
    t.db->execute(QStringLiteral("delete from nastr"));
    SettingsStore store(*t.db);
    StartupSettings s = store.startup();
    EXPECT_FALSE(s.passwordSystem);
    EXPECT_FALSE(s.quarterMonthNames);
    EXPECT_TRUE(s.showNstr);
    EXPECT_TRUE(s.showPerLpu);
    EXPECT_FALSE(s.colorCells);
    EXPECT_FALSE(s.zdravVer);
    EXPECT_TRUE(s.medVersion);
    EXPECT_TRUE(s.dotUsed);
    EXPECT_EQ(store.value(key::RgMsOo, QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(s.kodZelmObl, QStringLiteral("170598"));
    EXPECT_EQ(s.kodRF, QStringLiteral("019988"));
    EXPECT_EQ(s.cellsColor, 0xC0DCC0);
    EXPECT_EQ(store.structureVersion(), QStringLiteral("2.00"));
    EXPECT_EQ(store.lpuDefa(QStringLiteral("010001")), QStringLiteral("010001"));
    EXPECT_EQ(store.serviceCode(), QStringLiteral("K73"));
    // serviceCode() trims and upper-cases the stored text, so " x9 " reads back as "X9".
    store.setNow(key::ServiceCode, QStringLiteral(" x9 "));
    EXPECT_EQ(store.serviceCode(), QStringLiteral("X9"));
}

TEST(Settings, ValuesAreReadByTheirRules)
{
    auto t = vexa::test::makeDatabase(false);
    SettingsStore store(*t.db);
    // A freshly made database stores the current structure version, unlike the "2.00" read from an
    // emptied table.
    EXPECT_EQ(store.structureVersion(), CurrentStructureVersion);
    struct Case {
        QString key, value;
        bool (*check)(const StartupSettings&);
    };
    // For flags on by default, "N", "y" and even an empty text turn them off, while an empty
    // ZdravVer turns its flag on. "зелёный" is not a number and gives 12639424, the value of the
    // 0xC0DCC0 default.
    const Case cases[] = {
        {key::ShowNstr, QStringLiteral("N"), [](const StartupSettings& s) { return !s.showNstr; }},
        {key::ShowPerLpu, QStringLiteral(""), [](const StartupSettings& s) { return !s.showPerLpu; }},
        {key::MedVersion, QStringLiteral("y"), [](const StartupSettings& s) { return !s.medVersion; }},
        {key::CellsColor, QStringLiteral("зелёный"), [](const StartupSettings& s) { return s.cellsColor == 12639424; }},
        {key::CellsColor, QStringLiteral("255"), [](const StartupSettings& s) { return s.cellsColor == 255; }},
        {key::ZdravVer, QStringLiteral(""), [](const StartupSettings& s) { return s.zdravVer; }},
        {key::Ust3, QStringLiteral("2"), [](const StartupSettings& s) { return !s.passwordSystem; }},
        {key::Ust3, QStringLiteral("1"), [](const StartupSettings& s) { return s.passwordSystem; }},
        {key::NazvPer, QStringLiteral("1"), [](const StartupSettings& s) { return s.quarterMonthNames; }},
        {key::LPUyn, QStringLiteral("1"), [](const StartupSettings& s) { return s.lpuYn; }},
    };
    for (const auto& c : cases) {
        store.setNow(c.key, c.value);
        EXPECT_TRUE(c.check(store.startup())) << c.key.toStdString() << "=" << c.value.toStdString();
    }
}

TEST(Settings, PostingRulesAndSingleRows)
{
    auto t = vexa::test::makeDatabase(false);
    SettingsStore store(*t.db);
    auto rowsOf = [&](const QString& k) {
        return t.db->scalarInt(QStringLiteral("select count(*) from nastr where a = ?"), {k});
    };
    // LPUDefa is not posted at once: it waits for the next read or write.
    store.set(key::LPUDefa, QStringLiteral("010001"));
    EXPECT_TRUE(store.hasPending());
    EXPECT_EQ(rowsOf(key::LPUDefa), 0);
    store.set(key::LPUDefa, QStringLiteral("170598"));
    // The write posts what was pending, so the row exists now.
    EXPECT_EQ(rowsOf(key::LPUDefa), 1);
    EXPECT_EQ(store.value(key::LPUDefa, QString()), QStringLiteral("170598"));
    EXPECT_FALSE(store.hasPending());
    // Posting the newer value updated the same row rather than adding a second one.
    EXPECT_EQ(rowsOf(key::LPUDefa), 1);
    EXPECT_EQ(t.db->scalarText(QStringLiteral("select b from nastr where a = 'LPUDefa'")), QStringLiteral("170598"));

    // Keys posted at once are in the table immediately, and committed.
    store.set(key::RgMsOo, QStringLiteral("1"));
    EXPECT_FALSE(store.hasPending());
    // A second connection sees only committed rows, so finding rgMS_OO there shows that set
    // committed it; LPUDefa, posted by the earlier read, is committed by now too.
    ConnectionParams p;
    p.database = t.path;
    auto other = Database::connect(p);
    EXPECT_EQ(other->scalarText(QStringLiteral("select b from nastr where a = 'rgMS_OO'")), QStringLiteral("1"));
    EXPECT_EQ(other->scalarText(QStringLiteral("select b from nastr where a = 'LPUDefa'")), QStringLiteral("170598"));

    // Keys are compared exactly.
    EXPECT_FALSE(store.value(QStringLiteral("lpudefa")).has_value());
}
