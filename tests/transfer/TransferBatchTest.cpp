// The vexa-batch commands copy, move, reporters, filled-tables and stray
// on the demo database: the round trip a new user makes, and the refusals.

#include "TransferFixture.h"
#include "admin/Password.h"
#include "admin/UserStore.h"
#include "db/Settings.h"
#include "transfer/DataLists.h"
#include "transfer/DataTransfer.h"
#include "support/BatchRun.h"
#include "transfer/TransferBatch.h"

using namespace vexa;
using namespace vexa::test;

using Outcome = BatchOutcome;

// Fixture for the transfer batch commands. It registers them once into commands_ and runs each one
// against the temporary database, so every test exercises the same command-line path that a user
// of the batch tool takes.
class TransferBatchTest : public TransferFixture {
protected:
    // addTransferCommands must fill commands_ before any test body calls run(); without it the
    // copy, move and stray commands would not be in the registry.
    TransferBatchTest() { transfer::addTransferCommands(commands_); }

    // The temporary database path is the only positional argument. The tests read these return
    // codes: 0 for success, 1 for a refusal while running, and 2 for a command line that is
    // rejected before any work.
    Outcome run(const QString& command, const QMap<QString, QString>& options, const QStringList& flags = {})
    {
        return runBatch(commands_, command, {t_.path}, options, flags);
    }

    // Builds a complete source and target key for table 2 in the fixture Year. For example,
    // key("170101","I","170201","II") addresses 170101/I/2030 as the source and 170201/II/2030 as
    // the target; both table options are fixed at "2".
    static QMap<QString, QString> key(const QString& lpu, const QString& period, const QString& toLpu,
                                      const QString& toPeriod)
    {
        return {{QStringLiteral("table"), QStringLiteral("2")},   {QStringLiteral("lpu"), lpu},
                {QStringLiteral("period"), period},               {QStringLiteral("year"), QString::number(Year)},
                {QStringLiteral("to-table"), QStringLiteral("2")}, {QStringLiteral("to-lpu"), toLpu},
                {QStringLiteral("to-period"), toPeriod},          {QStringLiteral("to-year"), QString::number(Year)}};
    }

    batch::Registry commands_;
};

TEST_F(TransferBatchTest, CopyToAnotherInstitutionAndPeriodThenMoveBack)
{
    // Two source rows, so the copy's message must report a count of 2.
    addRow(2, QStringLiteral("170101"), QStringLiteral("I"), Year, QStringLiteral("001"), 30, 3);
    addRow(2, QStringLiteral("170101"), QStringLiteral("I"), Year, QStringLiteral("002"), 30, 3);
    // The sorted row texts are the reference: later checks compare content, not just row counts.
    const QStringList source = rows(2, QStringLiteral("170101"), QStringLiteral("I"), Year);

    Outcome o = run(QStringLiteral("copy"), key(QStringLiteral("170101"), QStringLiteral("I"), QStringLiteral("170201"),
                                                QStringLiteral("II")));
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Скопировано записей: 2"))) << o.out.toStdString();
    // The batch run writes through its own connection; commitRetaining gives this connection a
    // fresh view so rows() sees the copied data.
    db().commitRetaining(); // see the other connection's work
    EXPECT_EQ(rows(2, QStringLiteral("170201"), QStringLiteral("II"), Year), source);

    // The same copy again meets the rows it wrote: refused unless --replace yes.
    o = run(QStringLiteral("copy"),
            key(QStringLiteral("170101"), QStringLiteral("I"), QStringLiteral("170201"), QStringLiteral("II")));
    // Rows already at the target make the copy stop with rc 1 rather than duplicate them.
    EXPECT_EQ(o.rc, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("уже присутствуют в базе"))) << o.err.toStdString();

    // Move back over the source, replacing it.
    QMap<QString, QString> back =
        key(QStringLiteral("170201"), QStringLiteral("II"), QStringLiteral("170101"), QStringLiteral("I"));
    // The target 170101/I still holds the original rows, so the move needs replace=yes to
    // overwrite them.
    back.insert(QStringLiteral("replace"), QStringLiteral("yes"));
    o = run(QStringLiteral("move"), back);
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(transfer::text::MoveDone));
    db().commitRetaining();
    // After the move the target equals the first snapshot and the intermediate key is empty, so
    // nothing was left behind.
    EXPECT_EQ(rows(2, QStringLiteral("170101"), QStringLiteral("I"), Year), source);
    EXPECT_TRUE(rows(2, QStringLiteral("170201"), QStringLiteral("II"), Year).isEmpty());
}

TEST_F(TransferBatchTest, RefusesABadCommandLineAndAMissingUser)
{
    QMap<QString, QString> columns =
        key(QStringLiteral("170101"), QStringLiteral("I"), QStringLiteral("170201"), QStringLiteral("II"));
    // X9 is not a column of the table, so the command line is rejected with rc 2 before any data
    // is touched.
    columns.insert(QStringLiteral("columns"), QStringLiteral("N1,X9"));
    EXPECT_EQ(run(QStringLiteral("copy"), columns).rc, 2);
    // An empty to-lpu is likewise a command-line error (rc 2), not a run-time refusal.
    QMap<QString, QString> noTarget = key(QStringLiteral("170101"), QStringLiteral("I"), QString(), QStringLiteral("II"));
    EXPECT_EQ(run(QStringLiteral("move"), noTarget).rc, 2);

    // With a stored user and the Ust3 setting at "1", stray without --user is refused with rc 1,
    // and the error names the missing option.
    admin::UserRecord u;
    u.name = QStringLiteral("ivanova");
    u.passwordHash = admin::hashPassword(QStringLiteral("Secret12"));
    admin::UserStore(db()).save(u);
    db::SettingsStore(db()).setNow(db::key::Ust3, QStringLiteral("1"));
    const Outcome o = run(QStringLiteral("stray"), {{QStringLiteral("table"), QStringLiteral("2")}});
    EXPECT_EQ(o.rc, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("--user"))) << o.err.toStdString();
}

TEST_F(TransferBatchTest, ListsAndStrayRecords)
{
    addRow(2, QStringLiteral("170101"), QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    // A second institution's row; the test expects it listed as stray and left out of the
    // reporters list.
    addRow(2, QStringLiteral("990001"), QStringLiteral("I"), Year, QStringLiteral("001"), 1);

    Outcome o = run(QStringLiteral("reporters"), {{QStringLiteral("table"), QStringLiteral("2")},
                                                  {QStringLiteral("period"), QStringLiteral("I")},
                                                  {QStringLiteral("year"), QString::number(Year)}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    // Output is one "code TAB name" line per reporting institution plus a total line; only 170101
    // appears, so 990001 is not counted.
    EXPECT_EQ(o.out, QStringLiteral("170101\tОбластная клиническая больница\nВсего территорий: 1\n"));

    o = run(QStringLiteral("filled-tables"), {{QStringLiteral("theme"), QStringLiteral("010")},
                                              {QStringLiteral("lpu"), QStringLiteral("170101")},
                                              {QStringLiteral("period"), QStringLiteral("I")},
                                              {QStringLiteral("year"), QString::number(Year)}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_EQ(o.out, QStringLiteral("002\tКоечный фонд и движение больных круглосуточного стационара\nВсего таблиц: 1\n"));

    o = run(QStringLiteral("stray"), {{QStringLiteral("table"), QStringLiteral("2")}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    // Each stray row is printed as lpu, period, year and row code separated by tabs.
    EXPECT_TRUE(o.out.contains(QStringLiteral("990001\tI\t2030\t001"))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Найдены \"лишние\" записи (1)!")));

    // The delete flag removes what a plain stray run only lists.
    o = run(QStringLiteral("stray"), {{QStringLiteral("table"), QStringLiteral("2")}}, {QStringLiteral("delete")});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Удалено записей: 1")));
    db().commitRetaining();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where lpu = '990001'")), 0);
    // The temp table must also be empty after the delete.
    EXPECT_EQ(count(QStringLiteral("select count(*) from temp")), 0);
    o = run(QStringLiteral("stray"), {{QStringLiteral("table"), QStringLiteral("2")}});
    EXPECT_TRUE(o.out.contains(transfer::text::NoStrayRecords));
}
