// The autocalc commands of the main window on its grid's current cell:
// F11 computes the cell, Ctrl+F11 shows its formula, a cell that a formula
// only reads has "Нет данных для подсчета!", F10 opens the autocalc window;
// the grid takes edits again and shows the stored rows afterwards.

#include "admin/Rights.h"
#include "app/MainWindowFixture.h"
#include "workspace/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "control/AutocalcCommands.h"
#include "app/MainGrid.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "control/Autocalc.h"
#include "control/CheckDialog.h"
#include "control/FormulaWindow.h"
#include "db/ScriptRunner.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace vexa;
using namespace vexa::app;

namespace {

class MainAutocalc : public vexa::test::MainWindowFixture {
protected:
    // The fixture is given a fixed moment, the start of 2026-03-10, instead of the real clock.
    MainAutocalc() : MainWindowFixture(QDate(2026, 3, 10).startOfDay()) {}

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // An assertion that fails inside the base SetUp only leaves that function, so the window
        // may not exist; returning here stops the test before `w` is used.
        if (HasFatalFailure())
            return;
        // The autocalc commands are installed through the callback `openWindow` takes, so they are
        // in place before any test triggers them.
        openWindow([](MainWindow& window) { control::installAutocalcCommands(window, window.workbench()); });
        if (HasFatalFailure())
            return;
        // table 400 of the yearly theme, "Весь год" 2026, the default territory 170201
        ASSERT_TRUE(w->showTable(400));
        auto* period = w->findChild<QComboBox*>("ComboBox1");
        const int year = period->findText("Весь год");
        ASSERT_GE(year, 0);
        period->setCurrentIndex(year);
        // `setCurrentIndex` does not emit `activated`, which Qt sends only for a user's choice, so
        // it is emitted by hand to run the same handling as picking "Весь год" in the list.
        emit period->activated(year);
        w->findChild<QSpinBox*>("RxSEdit1")->setValue(2026);
        // Fails at once if the chosen table, period and year show no rows, since every lookup
        // below needs them.
        ASSERT_GT(model().rowCount(), 0);
    }

    db::Database& db() { return dm->database(); }
    workspace::TableModel& model() const { return *w->tableModel(); }
    // Scans every row for the code in the row_A column's lookup role and returns -1 when no row
    // has it; `goTo` asserts on that -1.
    int rowOf(const QString& code) const
    {
        const int c = model().layout().columnOf(QStringLiteral("row_A"));
        for (int r = 0; r < model().rowCount(); ++r)
            if (model().data(model().index(r, c), workspace::TableModel::LookupCodeRole).toString() == code)
                return r;
        return -1;
    }
    void goTo(const QString& row, const char* eng)
    {
        const int r = rowOf(row);
        ASSERT_GE(r, 0) << row.toStdString();
        w->grid()->setCurrentIndex(model().index(r, model().layout().columnOf(QString::fromLatin1(eng))));
    }
    QString shown(const QString& row, const char* eng) const
    {
        return model().data(model().index(rowOf(row), model().layout().columnOf(QString::fromLatin1(eng)))).toString();
    }
    // Reads the database directly rather than the grid, so a test can compare what was saved with
    // what is shown; the field name goes into the text, the row code is a bound parameter.
    double stored(const QString& row, const QString& field)
    {
        return db().scalarNumber(QStringLiteral("select %1 from tbl where ntbl = 400 and lpu = '170201' and period = 'год' "
                                                "and god = 2026 and \"ROW\" = ?")
                                     .arg(field),
                                 {row})
            .toDouble();
    }
    void trigger(MainCommand which)
    {
        QAction* a = w->command(which);
        // An assertion here leaves only `trigger`, so the test goes on after a hidden or disabled
        // command and its later checks fail.
        ASSERT_TRUE(a->isVisible() && a->isEnabled());
        a->trigger();
    }
    control::FormulaWindow* formulaWindow() const { return w->findChild<control::FormulaWindow*>(control::FormulaWindowName); }
};

} // namespace

TEST_F(MainAutocalc, OneCellComputesTheCurrentCellOnly)
{
    // Both rows start at 0 so that the computed row and the row left alone can be told apart
    // afterwards.
    db().execute("update tbl set n6 = 0 where ntbl = 400 and lpu = '170201' and period = 'год' and god = 2026 "
                 "and \"ROW\" in ('002', '003')",
                 {}, true);
    w->reloadTable();
    goTo("002", "N6");
    trigger(MainCommand::AutocalcCell);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(prompter.shown().empty());
    // The expected value follows the formula N6 = N5 / N4 that the formula window shows for this
    // table, within 0.01.
    EXPECT_NEAR(stored("002", "N6"), stored("002", "N5") / stored("002", "N4"), 0.01);
    EXPECT_EQ(stored("003", "N6"), 0); // another row's formula did not run
    // the grid shows the stored value on the same cell, and takes edits again
    EXPECT_NE(shown("002", "N6"), shown("003", "N6"));
    EXPECT_EQ(w->grid()->currentIndex(), model().index(rowOf("002"), model().layout().columnOf("N6")));
    EXPECT_TRUE(w->grid()->isEnabled());
    // Rolling back drops only uncommitted work, so N6 still above 0 afterwards shows the command
    // committed its result.
    db().rollbackRetaining(); // committed
    EXPECT_GT(stored("002", "N6"), 0);

    // a cell that formulas only read
    goTo("002", "N5");
    const double before = stored("002", "N5");
    trigger(MainCommand::AutocalcCell);
    // A cell that formulas only read gives a single error message and leaves its stored value
    // unchanged.
    EXPECT_EQ(prompter.transcript(), QStringList{"Сообщение: " + control::NoCalcDataText});
    EXPECT_EQ(prompter.shown().back().icon, MessageIcon::Error);
    EXPECT_EQ(stored("002", "N5"), before);
}

TEST_F(MainAutocalc, ShowFormulaOpensOneStayOnTopWindow)
{
    goTo("001", "N6");
    trigger(MainCommand::ShowFormula);
    control::FormulaWindow* f = formulaWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->windowTitle(), "формула подсчета 00030001 (030,1100,001,06)");
    EXPECT_EQ(f->formulaLine()->text(), "030,1100,001,06=030,1100,001,05/030,1100,001,04");
    EXPECT_TRUE(prompter.shown().empty());

    // the same window again, for another cell
    goTo("003", "N6");
    trigger(MainCommand::ShowFormula);
    // A second request reuses the same window object and only retitles it; Escape then hides it.
    EXPECT_EQ(formulaWindow(), f);
    EXPECT_EQ(f->windowTitle(), "формула подсчета 00030003 (030,1100,003,06)");
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());

    // formulas only read this cell
    goTo("003", "N4");
    trigger(MainCommand::ShowFormula);
    EXPECT_EQ(prompter.messages(), QStringList{control::NoCalcDataText});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainAutocalc, TableAutocalcRunsInItsWindowAndTheGridShowsTheResult)
{
    db().execute("update tbl set n6 = 0 where ntbl = 400 and lpu = '170201' and period = 'год' and god = 2026 "
                 "and \"ROW\" = '004'",
                 {}, true);
    w->reloadTable();
    const QString before = shown("004", "N6");
    bool seen = false;
    // The command opens a modal dialog that blocks inside its own event loop, so the timer fires
    // inside that loop; a different modal widget is closed so the test cannot hang, and `seen`
    // stays false.
    QTimer::singleShot(50, [&] {
        auto* window = qobject_cast<control::CheckDialog*>(QApplication::activeModalWidget());
        if (!window) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen = true;
        EXPECT_EQ(window->windowTitle(), control::CountCaption);
        EXPECT_EQ(window->selectedInstitution(), "170201");
        EXPECT_EQ(window->periodList()->currentText(), "Весь год");
        // The dialog closes itself when the run ends, which lets `trigger` return.
        window->runButton()->click();         // closes itself when done
    });
    trigger(MainCommand::Autocalc);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_NEAR(stored("004", "N6"), stored("004", "N5") / stored("004", "N4"), 0.01);
    // The grid must show the newly stored value without a manual reload.
    EXPECT_NE(shown("004", "N6"), before);
    EXPECT_TRUE(w->grid()->isEnabled());
}
