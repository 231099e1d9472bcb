/*
 * Drives DatabaseSession against real database files created in the program folder. watch routes
 * each session hook through the fixture, which records the connection parameters and the order of
 * steps, while the connector still opens the real database. This lets the tests check that start
 * runs connect, structure upgrade, content update and dataset opening in that order. They also
 * check which outcomes end the program, and how choosing another database file closes the
 * datasets, reconnects and rewrites vexa.ini.
 */
#include "ProgramFolderFixture.h"
#include "app/DatabaseSession.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"

#include <QSignalSpy>

using namespace vexa;
using namespace vexa::app;

namespace {

// Creates vexa.gdb in the given folder through db::Database::create, so both locate and a real
// connect find it.
void createDatabaseIn(const QString& folder)
{
    db::ConnectionParams p;
    p.database = folder + "/vexa.gdb";
    db::Database::create(p, /*forcedWrites=*/false);
}

} // namespace

class DatabaseSessionTest : public vexa::test::ProgramFolderFixture {
protected:
    ScriptedPrompter prompter;
    std::vector<db::ConnectionParams> seen;
    QStringList steps;

    // Must be called before start so that every step is recorded. A test may replace a single hook
    // afterwards, as the stopped-upgrade test does.
    void watch(DatabaseSession& dm)
    {
        dm.setConnector([this](const db::ConnectionParams& p) {
            seen.push_back(p);
            steps << "connect";
            return db::Database::connect(p);
        });
        dm.setStructureUpgrade([this](db::Database&) { steps << "upgrade"; return true; });
        dm.setContentUpdate([this](db::Database&) { steps << "content"; });
        dm.setOpenDatasets([this](db::Database&) { steps << "open"; });
        dm.setCloseDatasets([this] { steps << "close"; });
    }
};

// With no vexa.ini, locate finds the database beside the program and creates a one-line dbPath
// file. The password is then missing, so the prompt runs and the queued "typed" wins over the
// vexa.conf default. That answer lands in the first empty slot, and the file is padded to five
// lines.
TEST_F(DatabaseSessionTest, StartFindsTheDatabaseBesideTheProgramAndConnects)
{
    createDatabaseIn(folder());
    put("vexa.conf", "[database]\ndefaultPassword=quillbrog\n");
    prompter.enter("typed");

    DatabaseSession dm(folder(), prompter);
    watch(dm);
    QSignalSpy connected(&dm, &DatabaseSession::connectedChanged);
    ASSERT_TRUE(dm.start());

    EXPECT_TRUE(dm.isConnected());
    EXPECT_FALSE(dm.terminateRequested());
    EXPECT_EQ(steps, QStringList({"connect", "upgrade", "content", "open"}));
    ASSERT_EQ(connected.count(), 1);
    EXPECT_TRUE(connected.at(0).at(0).toBool());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].database, folder() + "/vexa.gdb");
    EXPECT_EQ(seen[0].user, "SYSDBA");
    EXPECT_EQ(seen[0].password, "typed");
    EXPECT_EQ(dm.database().scalarInt("select 1 from rdb$database"), 1);
    EXPECT_EQ(get("vexa.ini"), ("dbPath=" + folder() + "/\nPassword=typed\n\n\n\n").toUtf8());
    EXPECT_TRUE(ownerOnly("vexa.ini"));
    EXPECT_TRUE(dm.runLogin()); // no login hook: accepted
}

// An upgrade hook returning false stops start before the content update and datasets, and emits
// quitRequested once. Nothing is asked, because vexa.ini already holds a password.
TEST_F(DatabaseSessionTest, StoppedUpgradeLeavesTheFlagClearAndEndsTheProgram)
{
    createDatabaseIn(folder());
    put("vexa.ini", ("dbPath=" + folder() + "\nPassword=p\n").toUtf8());
    DatabaseSession dm(folder(), prompter);
    watch(dm);
    dm.setStructureUpgrade([this](db::Database&) { steps << "upgrade"; return false; });
    QSignalSpy quit(&dm, &DatabaseSession::quitRequested);

    EXPECT_FALSE(dm.start());
    EXPECT_FALSE(dm.isConnected());
    EXPECT_TRUE(dm.terminateRequested());
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(steps, QStringList({"connect", "upgrade"}));
    EXPECT_TRUE(prompter.shown().empty());
}

// Without vexa.ini or a database, no hook runs, and the only message shown is NoIniText.
TEST_F(DatabaseSessionTest, NoConfigurationAndNoDatabaseEndsTheProgram)
{
    DatabaseSession dm(folder(), prompter);
    watch(dm);
    EXPECT_FALSE(dm.start());
    EXPECT_TRUE(dm.terminateRequested());
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(prompter.messages(), QStringList({NoIniText}));
}

// The configured folder lacks the database and none lies beside the program, so the path is kept.
// The connect then fails, and db::DbError leaves start with no hooks set.
TEST_F(DatabaseSessionTest, AFailedConnectionIsThrownWithTheFlagClear)
{
    put("vexa.ini", ("dbPath=" + folder() + "/missing\nPassword=p\n").toUtf8());
    DatabaseSession dm(folder(), prompter);
    EXPECT_THROW(dm.start(), db::DbError);
    EXPECT_FALSE(dm.isConnected());
    EXPECT_EQ(dm.databaseIfOpen(), nullptr);
}

TEST_F(DatabaseSessionTest, ChoosingTheDatabasePath)
{
    createDatabaseIn(folder());
    QTemporaryDir other;
    createDatabaseIn(other.path());
    const QByteArray ini = ("Password=p\ndbPath=" + folder() + "/\n").toUtf8();
    put("vexa.ini", ini);

    DatabaseSession dm(folder(), prompter);
    watch(dm);
    ASSERT_TRUE(dm.start());
    // The spy is attached after start, so only path changes made by choosePath are counted.
    QSignalSpy changed(&dm, &DatabaseSession::databasePathChanged);

    // Cancelled.
    steps.clear();
    // A cancelled dialog makes choosePath return false. The dialog shown is an open-file dialog
    // that starts in the current database folder with vexa.gdb preselected, and its filter is
    // written as description|pattern.
    prompter.cancelDialog();
    EXPECT_FALSE(dm.choosePath());
    const ShownPrompt dialog = prompter.shown().back();
    EXPECT_EQ(dialog.kind, PromptKind::OpenFile);
    EXPECT_EQ(dialog.dialog.title, PathDialogTitle);
    EXPECT_EQ(dialog.dialog.folder, folder() + "/");
    EXPECT_EQ(dialog.dialog.fileName, "vexa.gdb");
    EXPECT_EQ(dialog.dialog.filter, "Главная таблица базы данных (vexa.gdb)|vexa.gdb");

    // A network share is refused; the old connection stays.
    prompter.chooseFile("//server/share/vexa.gdb");
    EXPECT_FALSE(dm.choosePath());
    EXPECT_EQ(prompter.shown().back().text, NetworkShareText);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(dm.isConnected());
    EXPECT_EQ(get("vexa.ini"), ini);
    EXPECT_EQ(changed.count(), 0);

    // Another file: datasets closed, vexa.ini rewritten, connected again there.
    prompter.chooseFile(other.path() + "/vexa.gdb");
    EXPECT_TRUE(dm.choosePath());
    EXPECT_EQ(steps, QStringList({"close", "connect", "upgrade", "content", "open"}));
    EXPECT_TRUE(dm.isConnected());
    EXPECT_EQ(dm.databaseFolder(), other.path() + "/");
    EXPECT_EQ(seen.back().database, other.path() + "/vexa.gdb");
    EXPECT_EQ(get("vexa.ini"), ("Password=p\ndbPath=" + other.path() + "/\n\n\n\n").toUtf8());
    EXPECT_EQ(changed.count(), 1);
}

// This five-line vexa.ini has no dbPath line and no empty slot to take one. choosePath therefore
// connects to the chosen file for this run only and leaves the file as it was.
TEST_F(DatabaseSessionTest, PathChoiceWithoutDbPathLineServesThisRunOnly)
{
    createDatabaseIn(folder());
    QTemporaryDir other;
    createDatabaseIn(other.path());
    // No dbPath line and no empty slot: the program folder is used, nothing written in.
    const QByteArray ini = "Password=p\n2\n3\n4\n5\n";
    put("vexa.ini", ini);
    DatabaseSession dm(folder(), prompter);
    ASSERT_TRUE(dm.start());

    prompter.chooseFile(other.path() + "/vexa.gdb");
    EXPECT_TRUE(dm.choosePath());
    EXPECT_EQ(dm.database().databaseName(), other.path() + "/vexa.gdb");
    EXPECT_EQ(get("vexa.ini"), ini);
}

// runLogin returns the login hook's result and keeps it as loginAccepted; start is not needed for
// this.
TEST_F(DatabaseSessionTest, LoginHookDecides)
{
    DatabaseSession dm(folder(), prompter);
    dm.setLoginHook([] { return false; });
    EXPECT_FALSE(dm.runLogin());
    EXPECT_FALSE(dm.loginAccepted());
}
