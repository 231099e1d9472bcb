// The main window's Medstat commands on the demo database.

#include "MedstatFixture.h"

#include "admin/ServiceCode.h"
#include "app/MainWindowFixture.h"
#include "db/Query.h"
#include "outside/OutsideCommands.h"
#include "outside/YellowCellReference.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QProgressBar>

using namespace vexa;
using workspace::MainCommand;

namespace {

// Opens the main window with the outside commands installed, so that MainCommand::MedstatExport
// and MainCommand::YellowCells exist on it.
class MedstatCommands : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // If the base SetUp failed fatally there is no usable fixture, and opening the window then
        // would only add errors.
        if (HasFatalFailure())
            return;
        openWindow([](app::MainWindow& w) { outside::installOutsideCommands(w, w.workbench()); });
    }
    db::Database& db() { return dm->database(); }
};

TEST_F(MedstatCommands, ExportsTheTableShownAndSaysDone)
{
    // The DBF is created under the fixture folder at medstat/MEDCTAT.DBF, and table 102 is shown
    // first, because the command exports the table that is on screen.
    QDir(folder()).mkpath(QStringLiteral("medstat"));
    const QString dbf = file(QStringLiteral("medstat/MEDCTAT.DBF"));
    outside::createMedstatFile(dbf);
    ASSERT_TRUE(w->showTable(102));

    w->command(MainCommand::MedstatExport)->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Сделано!")});
    // The record count must equal the yearly consolidated rows of table 102, the same filter the
    // batch test uses.
    EXPECT_EQ(test::dbfRecords(dbf).size(),
              db().scalarInt(QStringLiteral("select count(*) from svod where ntbl = 102 and period = 'год'")));
    // The progress bar named Gauge1 has to be hidden again once the export is done.
    auto* gauge = w->findChild<QProgressBar*>(QStringLiteral("Gauge1"));
    ASSERT_TRUE(gauge);
    EXPECT_FALSE(gauge->isVisible());
}

TEST_F(MedstatCommands, YellowCellsNeedTheCodeAndShowAtOnce)
{
    // Removes table 400's yellow cells and clears its getcellparams, so the model starts without a
    // yellow N6 and with no cell parameters.
    db().execute(QStringLiteral("delete from cells where tblname = '400' and colorfld = 'yellow'"), {}, true);
    db().execute(QStringLiteral("update tblname set getcellparams = null where ntbl = '400'"), {}, true);
    ASSERT_TRUE(w->showTable(400));
    auto* model = w->workbench().tableModel();
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->layout().cells.isYellow(1, QStringLiteral("N6")));

    // The first entry is refused: the service code prompt was the last thing shown, no message
    // follows, and no cells of table 400 were written.
    prompter.enter(QStringLiteral("K74"));
    w->command(MainCommand::YellowCells)->trigger();
    EXPECT_EQ(prompter.shown().back().text, admin::ServiceCodePrompt);
    EXPECT_TRUE(prompter.messages().isEmpty());
    EXPECT_EQ(db().scalarInt(QStringLiteral("select count(*) from cells where tblname = '400'")), 0);

    // The second entry is accepted: the command reports done, N6 is yellow at row 7, and
    // cellParams reads N6.
    prompter.enter(QStringLiteral("k73"));
    w->command(MainCommand::YellowCells)->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(prompter.messages(), QStringList{QStringLiteral("Сделано!")});
    // The model is fetched again so the checks read the layout shown after the command, without
    // reopening the table.
    model = w->workbench().tableModel();
    EXPECT_TRUE(model->layout().cells.isYellow(7, QStringLiteral("N6")));
    EXPECT_EQ(model->layout().table.cellParams, QStringLiteral("N6"));
}

} // namespace
