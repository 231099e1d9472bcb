// vexa-batch medstat and yellow-cells on the demo database.

#include "MedstatFixture.h"

#include "db/Query.h"
#include "outside/MedstatBatch.h"
#include "support/BatchRun.h"

namespace vexa::test {
namespace {

// Builds on the demo database (makeDatabase(true)), registers the Medstat batch commands, makes
// the medstat folder and creates the DBF at the path that medstatFilePath derives from the
// database path, in that order before any test runs.
class MedstatBatchTest : public ::testing::Test {
protected:
    MedstatBatchTest() : t_(makeDatabase(true))
    {
        outside::addMedstatCommands(commands_);
        QDir(t_.dir->path()).mkpath(QStringLiteral("medstat"));
        file_ = outside::medstatFilePath(t_.path);
        outside::createMedstatFile(file_);
    }

    // The database path is always the single positional argument, and options and flags are handed
    // to runBatch as given, so each test names only the command and its switches.
    BatchOutcome run(const QString& command, const QMap<QString, QString>& options = {}, const QStringList& flags = {})
    {
        return runBatch(commands_, command, {t_.path}, options, flags);
    }

    TempDatabase t_;
    batch::Registry commands_;
    QString file_;
};

TEST_F(MedstatBatchTest, AppendsATableOnceUnlessAskedAgain)
{
    // The expected count uses the same filter the export applies, table 102 with period 'год', so
    // both the printed total and the DBF record count can be checked against it.
    const auto rows = t_.db->scalarInt(QStringLiteral("select count(*) from svod where ntbl = 102 and period = 'год'"));
    ASSERT_GT(rows, 0) << "the demo has yearly consolidated rows of table 102";

    BatchOutcome o = run(QStringLiteral("medstat"), {{QStringLiteral("table"), QStringLiteral("102")}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_EQ(o.out.trimmed(), QStringLiteral("Добавлено записей: %1").arg(rows));
    EXPECT_EQ(dbfRecords(file_).size(), rows);
    const QByteArray once = fileBytes(file_);

    // A second run for the same table, without the flag, is refused with rc 1, and the error names
    // --append-again; the bytes compared below show that nothing was appended.
    o = run(QStringLiteral("medstat"), {{QStringLiteral("table"), QStringLiteral("102")}});
    EXPECT_EQ(o.rc, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("--append-again"))) << o.err.toStdString();
    EXPECT_EQ(fileBytes(file_), once);

    // With append-again the same rows go in once more, so the file holds twice the count, for
    // example 2 × rows.
    o = run(QStringLiteral("medstat"), {{QStringLiteral("table"), QStringLiteral("102")}},
            {QStringLiteral("append-again")});
    EXPECT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_EQ(dbfRecords(file_).size(), 2 * rows);

    // Table 400 has no Medstat mapping, so the run fails with exactly the MedstatNotExported text.
    o = run(QStringLiteral("medstat"), {{QStringLiteral("table"), QStringLiteral("400")}});
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.err.trimmed(), outside::MedstatNotExported);

    // The dbf option points into a folder that was never made, and the error names that folder.
    const QString other = t_.dir->path() + QStringLiteral("/elsewhere/MEDCTAT.DBF");
    o = run(QStringLiteral("medstat"), {{QStringLiteral("table"), QStringLiteral("102")}, {QStringLiteral("dbf"), other}});
    EXPECT_EQ(o.rc, 1);
    EXPECT_TRUE(o.err.contains(t_.dir->path() + QStringLiteral("/elsewhere"))) << o.err.toStdString();
}

TEST_F(MedstatBatchTest, YellowCellsAreRebuiltFromTheDemoFormulas)
{
    // Every yellow cell is deleted first, so the value checked below can only come from the
    // rebuild: cell N6 of table 400 must list rows 1 to 7.
    t_.db->execute(QStringLiteral("delete from cells where colorfld = 'yellow'"), {}, true);
    const BatchOutcome o = run(QStringLiteral("yellow-cells"));
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    t_.db->commitRetaining();
    EXPECT_EQ(t_.db->scalarText(QStringLiteral("select \"ROWS\" from cells where tblname = '400' and col = 'N6'")),
              QStringLiteral("1,2,3,4,5,6,7"));
}

} // namespace
} // namespace vexa::test
