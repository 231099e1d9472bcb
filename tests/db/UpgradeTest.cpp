/*
 * Drives StructureUpgrade against a throwaway database whose Version row in nastr decides where
 * the chain of upgrade steps starts. Fixture bundles the database, a SettingsStore over it, and
 * scripted prompter and progress doubles. A test sets the stored version, seeds rows the steps
 * touch, and calls run(). It then checks the result code, the version left behind, which rows
 * survived and what the prompter recorded. The fixup tests skip run() and call
 * ensureStructureFixups directly, reading column lengths and the table format number from the
 * system tables to show that a second call changes nothing.
 */
#include "db/StructureUpgrade.h"

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::db;

namespace {

// Members are initialised in declaration order, so t must stay first: settings is built over the
// connection t already holds.
struct Fixture {
    test::TempDatabase t = test::makeDatabase(false);
    SettingsStore settings{*t.db};
    ScriptedPrompter prompter;
    ScriptedProgress progress;

    // Replaces the Version row, or leaves none at all when v is empty, then reloads settings so
    // the store does not keep the version it loaded earlier.
    void setVersion(const QString& v)
    {
        // Deleting first keeps at most one Version row, whatever the database held before.
        t.db->execute(QStringLiteral("delete from nastr where a = 'Version'"));
        if (!v.isEmpty())
            t.db->execute(QStringLiteral("insert into nastr (autoinc, a, b) values (gen_id(GEN_COLUMNS_ID,1), 'Version', ?)"), {v});
        // Committed before the reload, so the new row is durable before the upgrade or a second
        // connection reads it.
        t.db->commitRetaining();
        settings.reload();
    }
    // Reads the row straight from the table, not through settings, so a test sees what the upgrade
    // actually stored.
    QString version() { return t.db->scalarText(QStringLiteral("select b from nastr where a = 'Version'")); }
    std::int64_t count(const QString& sql) { return t.db->scalarInt(sql); }
    // Builds a new StructureUpgrade for each call, with the database's temporary folder as its
    // folder; the reference-file test creates upg/sprav.xml under that same path.
    UpgradeResult run() { return StructureUpgrade(*t.db, settings, prompter, progress, t.dir->path()).run(); }
};

// The announcement that the first prompter message must begin with when an upgrade goes ahead.
const QString AnnounceStart = QStringLiteral("Необходимо произвести обновление структуры БД.");

} // namespace

// Starting at 3.104.7, only the later steps up to 3.106 may run; the seeded rows show which ones
// did.
TEST(StructureUpgrade, RunsOnlyTheStepsFromTheStoredVersion)
{
    Fixture f;
    f.setVersion(QStringLiteral("3.104.7"));
    // Table 171 data would be removed by 3.104.3, which must not run again.
    f.t.db->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\") values (171, '010001', 'I', 2026, '001')"));
    // The counts below expect the run to remove this table-171 formula but keep the other pokazc
    // row, and to clear pokaz and uslk entirely.
    f.t.db->execute(QStringLiteral("insert into pokazc (a1, a2) values ('17100001', 'x')"));
    f.t.db->execute(QStringLiteral("insert into pokazc (a1, a2) values ('03000001', 'y')"));
    f.t.db->execute(QStringLiteral("insert into pokaz (a1, a2) values ('03000001', 'z')"));
    f.t.db->execute(QStringLiteral("insert into uslk (autoinc, forma, usl1, usl2) values (gen_id(GEN_COLUMNS_ID,1), '030', '1', '2')"));
    f.t.db->commitRetaining();

    EXPECT_EQ(f.run(), UpgradeResult::Upgraded);
    EXPECT_EQ(f.version(), QStringLiteral("3.106"));
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from tbl where ntbl = 171")), 1);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from pokazc")), 1); // only the 171 formula went
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from pokaz")), 0);
    EXPECT_EQ(f.count(QStringLiteral("select count(*) from uslk")), 0);
    // Asserted rather than expected: first() on an empty list is undefined, so the test stops here
    // if nothing was shown.
    ASSERT_FALSE(f.prompter.messages().isEmpty());
    EXPECT_TRUE(f.prompter.messages().first().startsWith(AnnounceStart));
    // The progress double records every text it was given; the wait text must be among them.
    EXPECT_TRUE(f.progress.texts().contains(QStringLiteral("Идет обновление программы.    Ждите...")));
}

// The fresh database already stores the current version, so run() reports UpToDate without a
// single prompt.
TEST(StructureUpgrade, UpToDateAsksNothing)
{
    Fixture f;
    EXPECT_EQ(f.run(), UpgradeResult::UpToDate);
    EXPECT_TRUE(f.prompter.shown().empty());
}

// Both a missing Version row and a version absent from the upgrade chain make the run fail. Each
// case also deletes upg/sprav.xml and shows one message naming the version and the target 3.106.
TEST(StructureUpgrade, VersionOffTheChainFailsAndDropsTheReferenceFile)
{
    struct Case {
        QString stored; // empty: no Version row
        QString shown;
    };
    // With no row the message names 2.00, so a database without a Version row is treated as that
    // version.
    const Case cases[] = {{QString(), QStringLiteral("2.00")}, {QStringLiteral("3.102"), QStringLiteral("3.102")}};
    for (const auto& c : cases) {
        // A fresh Fixture per case, so one case's deleted file or version cannot leak into the
        // next.
        Fixture f;
        f.setVersion(c.stored);
        // An empty sprav.xml is enough: the test only checks that the failed run removes it.
        QDir(f.t.dir->path()).mkpath(QStringLiteral("upg"));
        QFile sprav(f.t.dir->filePath(QStringLiteral("upg/sprav.xml")));
        ASSERT_TRUE(sprav.open(QIODevice::WriteOnly));
        sprav.close();

        EXPECT_EQ(f.run(), UpgradeResult::Failed);
        // exists() asks the file system again, so it reflects the deletion done inside run().
        EXPECT_FALSE(sprav.exists());
        EXPECT_EQ(f.prompter.messages(),
                  QStringList{QStringLiteral("На версию ") + c.shown +
                              QStringLiteral(" нельзя установить версию 3.106. Порядок обновления версий - в файле history.txt.")});
    }
}

// From 3.103.3 the step to 3.103.4 succeeds, then the step to 3.103.5 hits the refusing trigger.
// The stored version must stop at 3.103.4, and the second message names the version that could not
// be reached.
TEST(StructureUpgrade, FailingStepStopsAtTheLastCompletedVersion)
{
    Fixture f;
    f.setVersion(QStringLiteral("3.103.3"));
    // Step 3.103.4 -> 3.103.5 deletes these rows; a trigger refuses it.
    f.t.db->execute(QStringLiteral("create exception VEXA_NO_DELETE 'refused'"));
    // The exception is committed before the trigger that raises it is created, and the trigger
    // before the row goes in, so each statement finds the object it refers to.
    f.t.db->commit();
    f.t.db->execute(QStringLiteral("create trigger SVOD_NO_DELETE for SVOD before delete as begin exception VEXA_NO_DELETE; end"));
    f.t.db->commit();
    // One svod row for the step's delete to hit; with no row the per-row trigger would never fire.
    f.t.db->execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\") values (152, '010001', 'I', 2026, '001')"));
    f.t.db->commitRetaining();
    EXPECT_EQ(f.run(), UpgradeResult::Failed);
    EXPECT_EQ(f.version(), QStringLiteral("3.103.4"));
    // Exactly two messages; the second carries the failure report.
    ASSERT_EQ(f.prompter.messages().size(), 2);
    EXPECT_TRUE(f.prompter.messages()[1].startsWith(QStringLiteral("Проблемы при переходе на версию 3.103.5.\r")));
}

namespace {

// Closes the other workstation's connection after the first question.
class ClosingPrompter : public ScriptedPrompter {
public:
    // Called once, after the first question is answered, then cleared, so later questions behave
    // as in ScriptedPrompter.
    std::function<void()> onQuestion;
    Answer question(const QString& caption, const QString& text, Buttons buttons, Answer def, MessageIcon icon) override
    {
        // The scripted answer is taken first and the callback runs after it, as if the other user
        // left while the question was on screen.
        Answer a = ScriptedPrompter::question(caption, text, buttons, def, icon);
        if (onQuestion) {
            onQuestion();
            onQuestion = nullptr;
        }
        return a;
    }
};

} // namespace

TEST(StructureUpgrade, AsksWhileOtherUsersAreConnected)
{
    // The user gives up: nothing is upgraded.
    {
        Fixture f;
        f.setVersion(QStringLiteral("3.105"));
        ConnectionParams p;
        p.database = f.t.path;
        // A second connection to the same file acts as another workstation; it stays open for the
        // whole block.
        auto other = Database::connect(p);
        // Yes brings the same question back while the other connection is still there, and No then
        // gives up. The transcript therefore holds four entries: one before the two identical
        // questions, then the closing message.
        f.prompter.answer(Answer::Yes).answer(Answer::No);
        EXPECT_EQ(f.run(), UpgradeResult::Refused);
        EXPECT_EQ(f.version(), QStringLiteral("3.105"));
        QStringList t = f.prompter.transcript();
        ASSERT_EQ(t.size(), 4);
        EXPECT_TRUE(t[1].startsWith(QStringLiteral("Запрос: Обновление невозможно")));
        EXPECT_TRUE(t[2].startsWith(QStringLiteral("Запрос: Обновление невозможно")));
        EXPECT_EQ(t[3], QStringLiteral("Сообщение: Обновление не произведено, приложение будет закрыто!"));
    }
    // The other workstation closes after the first question: the upgrade goes on.
    {
        // Built by hand instead of through Fixture, because the prompter here must be a
        // ClosingPrompter.
        test::TempDatabase t = test::makeDatabase(false);
        ConnectionParams p;
        p.database = t.path;
        auto other = Database::connect(p);
        // An update, not an insert: the fresh database already has a Version row.
        t.db->execute(QStringLiteral("update nastr set b = '3.105' where a = 'Version'"));
        t.db->commitRetaining();
        SettingsStore settings(*t.db);
        ClosingPrompter prompter;
        // One Yes is enough, because the callback closes the other connection while that first
        // question is being answered.
        prompter.answer(Answer::Yes);
        // Resetting the handle closes the second connection from inside the first question.
        prompter.onQuestion = [&] { other.reset(); };
        ScriptedProgress progress;
        EXPECT_EQ(StructureUpgrade(*t.db, settings, prompter, progress, t.dir->path()).run(), UpgradeResult::Upgraded);
        EXPECT_EQ(settings.structureVersion(), QStringLiteral("3.106"));
    }
}

// Recreates UST3 with the old narrow user columns. The fixups must widen B to 128 and F and G to
// 4000 characters and leave A at 10. A second call must not alter the structure or the stored
// data.
TEST(StructureUpgrade, FixupsWidenTheUserColumns)
{
    Fixture f;
    // A database made before the passwords were hashed.
    f.t.db->execute(QStringLiteral("drop table UST3"));
    f.t.db->commit();
    f.t.db->execute(QStringLiteral("create table UST3 (AUTOINC integer not null primary key, A varchar(10), "
                                   "B varchar(10), C varchar(1), D varchar(1), E varchar(1), F varchar(500), G varchar(500))"));
    f.t.db->commit();
    // Declared character length of one UST3 column, read from the system tables; the column name
    // is spliced in with arg().
    auto length = [&](const char* column) {
        return f.count(QStringLiteral("select f.rdb$character_length from rdb$relation_fields r join rdb$fields f on "
                                      "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = 'UST3' "
                                      "and r.rdb$field_name = '%1'").arg(QLatin1String(column)));
    };
    // Every change of a table's structure gives it a new format number.
    auto format = [&] { return f.count(QStringLiteral("select rdb$format from rdb$relations where rdb$relation_name = 'UST3'")); };
    // Format number before the fixups, to show that they did change the table.
    const std::int64_t before = format();
    ensureStructureFixups(*f.t.db);
    EXPECT_EQ(length("B"), 128);
    EXPECT_EQ(length("F"), 4000);
    EXPECT_EQ(length("G"), 4000);
    EXPECT_EQ(length("A"), 10);
    EXPECT_GT(format(), before);
    // Values at the new widths: 100 characters fit B's 128, 2000 fit F, and G is filled to exactly
    // 4000, which the old 500 could not hold.
    const QString hash(100, QLatin1Char('x')), edit(2000, QLatin1Char('1')), view(4000, QLatin1Char('2'));
    f.t.db->execute(QStringLiteral("insert into ust3 (autoinc, a, b, f, g) values (1, 'user', ?, ?, ?)"), {hash, edit, view});
    f.t.db->commitRetaining();

    // A second run changes nothing: neither the structure nor the record.
    const std::int64_t widened = format();
    ensureStructureFixups(*f.t.db);
    EXPECT_EQ(format(), widened);
    EXPECT_EQ(length("B"), 128);
    EXPECT_EQ(f.t.db->scalarText(QStringLiteral("select b from ust3 where autoinc = 1")), hash);
    EXPECT_EQ(f.t.db->scalarText(QStringLiteral("select f from ust3 where autoinc = 1")), edit);
    EXPECT_EQ(f.t.db->scalarText(QStringLiteral("select g from ust3 where autoinc = 1")), view);
}

// Dropping KEYLOCK lets the fixups recreate it. The second call must find the table and do
// nothing, leaving exactly one relation of that name.
TEST(StructureUpgrade, FixupsAddTheKeyLockTable)
{
    Fixture f;
    f.t.db->execute(QStringLiteral("drop table KEYLOCK"));
    f.t.db->commit();
    ensureStructureFixups(*f.t.db);
    ensureStructureFixups(*f.t.db); // there already: nothing to do
    EXPECT_EQ(f.t.db->scalarInt(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'KEYLOCK'")), 1);
}

// The fixups must add WORKKEY back when it is missing, and do nothing the next time.
TEST(StructureUpgrade, FixupsGiveTheColumnArrayItsWorkKey)
{
    Fixture f;
    f.t.db->execute(QStringLiteral("alter table GRARRAY drop WORKKEY"));
    f.t.db->commit();
    const QString present = QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = "
                                           "'GRARRAY' and rdb$field_name = 'WORKKEY'");
    ASSERT_EQ(f.t.db->scalarInt(present), 0);
    ensureStructureFixups(*f.t.db);
    ensureStructureFixups(*f.t.db); // there already: nothing to do
    EXPECT_EQ(f.t.db->scalarInt(present), 1);
    // An insert naming WORKKEY shows the restored column is usable, not merely listed.
    f.t.db->execute(QStringLiteral("insert into GRARRAY (AUTOINC, WORKKEY) values (1, 7)"));
}
