// "Контроль" (F2) of the main window and of the consolidation window on a
// demo database in a program folder: the window opens on the main window's
// choices, its run leaves the main grid as it was (also when the run
// fails), and the consolidation window's control reads the consolidated
// data.

#include "admin/Rights.h"
#include "app/MainWindowFixture.h"
#include "workspace/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "app/ConsolidationLinks.h"
#include "control/ControlCommands.h"
#include "app/MainGrid.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "consolidation/ConsolidationWindow.h"
#include "control/ControlLog.h"
#include "control/CheckDialog.h"
#include "control/ControlLogDialog.h"
#include "db/ScriptRunner.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::app;

namespace {

class MainControl : public test::MainWindowFixture {
protected:
    MainControl() : MainWindowFixture(QDateTime(QDate(2026, 3, 10), QTime(9, 0))) {}

    bool shownOnce = false;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        openWindow();
        if (HasFatalFailure())
            return;
        w->setErrorHandler([this](std::exception_ptr e) {
            errors << describe(e, true).text;
            // what the grid allowed while the error was shown
            heldTriggers = w->grid()->editTriggers();
        });
        control::installControlCommands(*w, w->workbench());
        // table 020 of the monthly theme, March 2026
        ASSERT_TRUE(w->showTable(20));
        auto* period = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        const int march = period->findText(QStringLiteral("Март"));
        ASSERT_GE(march, 0);
        period->setCurrentIndex(march);
        emit period->activated(march);
        ASSERT_EQ(w->year(), 2026);
    }

    // Runs `f` on the control window once it is shown, then closes it.
    void whenShown(std::function<void(control::CheckDialog&)> f)
    {
        QTimer::singleShot(0, w.get(), [this, f] {
            auto* check = w->findChild<control::CheckDialog*>();
            if (!check || !check->isVisible()) {
                ADD_FAILURE() << "no control window";
                return;
            }
            shownOnce = true;
            f(*check);
            check->reject();
        });
    }

    QAbstractItemView::EditTriggers heldTriggers;
};

} // namespace

TEST_F(MainControl, F2OpensOnTheMainWindowsChoicesAndGivesTheGridBack)
{
    const auto triggers = w->grid()->editTriggers();
    ASSERT_NE(triggers, QAbstractItemView::NoEditTriggers);
    QAbstractItemView::EditTriggers during = triggers;
    whenShown([&](control::CheckDialog& c) {
        EXPECT_EQ(c.selectedTable()->ntbl, 20);
        EXPECT_EQ(c.periodList()->currentText(), QStringLiteral("Март"));
        EXPECT_EQ(c.yearBox()->value(), 2026);
        EXPECT_EQ(c.selectedInstitution(), QStringLiteral("170201")); // LPUDefa
        QObject::connect(c.numberBar(), &QProgressBar::valueChanged, &c,
                         [&] { during = w->grid()->editTriggers(); });
        c.runClick();
        EXPECT_TRUE(c.errorsIcon()->isVisible());
    });
    w->command(MainCommand::Control)->trigger();
    ASSERT_TRUE(shownOnce);
    EXPECT_EQ(during, QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w->grid()->editTriggers(), triggers);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(control::readLogLines(file(control::LogFileName)).contains(QStringLiteral("1260 = 1248")));
}

TEST_F(MainControl, AFailingRunGivesTheGridBackToo)
{
    // the log cannot be recreated: a folder stands in its place
    ASSERT_TRUE(QDir(folder()).mkdir(control::LogFileName));
    const auto triggers = w->grid()->editTriggers();
    whenShown([&](control::CheckDialog& c) {
        c.runClick();
        EXPECT_FALSE(c.detailsButton()->isVisible());
        EXPECT_EQ(c.closeButton()->text(), QStringLiteral("&Закрыть"));
        EXPECT_FALSE(c.isRunning());
    });
    w->command(MainCommand::Control)->trigger();
    ASSERT_TRUE(shownOnce);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(control::LogFileName)) << errors[0].toStdString();
    EXPECT_EQ(heldTriggers, QAbstractItemView::NoEditTriggers); // held while it failed
    EXPECT_EQ(w->grid()->editTriggers(), triggers);             // and given back
    EXPECT_TRUE(w->tableModel()->mayEdit());
}

TEST_F(MainControl, NoEditRightOpensNothing)
{
    admin::UserRecord user;
    user.name = QStringLiteral("оператор");
    user.viewAll = true;
    user.editAll = false;
    admin::Session::shared().logIn(admin::Rights::ofUser(user));
    w->command(MainCommand::Control)->trigger();
    EXPECT_EQ(errors, QStringList{admin::NoEditRightText});
    EXPECT_EQ(w->findChild<control::CheckDialog*>(), nullptr);
}

TEST_F(MainControl, ConsolidationWindowsControlReadsTheConsolidatedData)
{
    consolidation::SvodContext context{dm->database(), shared.settings(), shared.lookups(), prompter,
                                       w->catalog(),   shared.periods(),  *state};
    linkConsolidationWindow(*w, w->workbench(), context);
    consolidation::ConsolidatedKey key;
    key.table = *w->catalog().table(20);
    key.territory = QStringLiteral("170201");
    key.period = QStringLiteral("03");
    key.year = 2026;

    // the same key that shows the violation in TBL has no consolidated rows in SVOD
    whenShown([&](control::CheckDialog& c) {
        EXPECT_EQ(c.selectedInstitution(), QStringLiteral("170201"));
        EXPECT_EQ(c.periodList()->currentText(), QStringLiteral("Март"));
        c.runClick();
        EXPECT_EQ(c.infoLabel()->text(), control::logtext::NoData);
    });
    context.openControl(consolidation::ControlKind::Control, key);
    ASSERT_TRUE(shownOnce);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}
