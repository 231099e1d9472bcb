/*
 * Runs the start-up steps on a real database file built in the fixture folder, with a scripted
 * prompter and progress so no window is shown. makeDatabase creates the database, stamps its
 * Version setting and writes a vexa.ini that points at the folder. The tests build the
 * DatabaseSession only after that, and call installStartupSteps before start. The cases cover an
 * old database that is upgraded while a shipped archive is unpacked, a current one that asks
 * nothing, and one too old to upgrade, which ends the start.
 */
#include "ProgramFolderFixture.h"
#include "workspace/SharedData.h"
#include "app/StartupSteps.h"
#include "app/DatabaseSession.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/ScriptRunner.h"

using namespace vexa;
using namespace vexa::app;

class StartupStepsTest : public vexa::test::ProgramFolderFixture {
protected:
    ScriptedPrompter prompter;
    ScriptedProgress wait;
    SharedData shared;

    void makeDatabase(const QString& version)
    {
        db::createDatabase(file("vexa.gdb"), QString(), false, /*forcedWrites=*/false);
        db::ConnectionParams p;
        p.database = file("vexa.gdb");
        auto db = db::Database::connect(p);
        db->execute("update nastr set b = ? where a = 'Version'", {version});
        db->commitRetaining();
        // dbPath is the folder with a trailing slash, and the Password line is left empty.
        put("vexa.ini", ("dbPath=" + folder() + "/\nPassword=\n").toUtf8());
    }
    QString version(DatabaseSession& dm) { return dm.database().scalarText("select b from nastr where a = 'Version'"); }
};

TEST_F(StartupStepsTest, AnOldDatabaseIsUpgradedAndShippedCommentsUnpacked)
{
    makeDatabase("3.104.7");
    QDir().mkpath(file("upg"));
    // The archive is laid under upg, and a successful start is expected to unpack it into txts and
    // delete it.
    ASSERT_TRUE(QFile::copy(VEXA_FIXTURES_DIR "/archives/good.rar", file("upg/upg_txt.___")));

    DatabaseSession dm(folder(), prompter);
    installStartupSteps(dm, shared, prompter, wait, folder());
    ASSERT_TRUE(dm.start());
    EXPECT_EQ(version(dm), "3.106");
    EXPECT_TRUE(has("txts/045.txt"));
    EXPECT_FALSE(has("upg/upg_txt.___"));
    ASSERT_FALSE(prompter.messages().isEmpty());
    EXPECT_TRUE(prompter.messages()[0].startsWith("Необходимо произвести обновление структуры БД."));
    EXPECT_TRUE(shared.isOpen());
    EXPECT_EQ(shared.periods().all().size(), 27u);
}

TEST_F(StartupStepsTest, CurrentDatabaseAsksNothingAndAFailedUpgradeEndsTheStart)
{
    {
        makeDatabase("3.106");
        DatabaseSession dm(folder(), prompter);
        installStartupSteps(dm, shared, prompter, wait, folder());
        ASSERT_TRUE(dm.start());
        EXPECT_TRUE(prompter.shown().empty());
    }
    // The database file is removed and the shared data closed, so the second session starts from a
    // fresh, closed state.
    QFile::remove(file("vexa.gdb"));
    shared.close();
    makeDatabase("2.50");
    DatabaseSession dm(folder(), prompter);
    installStartupSteps(dm, shared, prompter, wait, folder());
    EXPECT_FALSE(dm.start());
    EXPECT_TRUE(dm.terminateRequested());
    EXPECT_EQ(prompter.messages().back(),
              "На версию 2.50 нельзя установить версию 3.106. Порядок обновления версий - в файле history.txt.");
}
