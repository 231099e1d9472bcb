// The analytic arrays' commands on the main window of a demo database:
// which are shown and enabled for which table, the sub-menus of the group
// variants, and the checks of a launch.

#include "admin/Rights.h"
#include "app/MainWindowFixture.h"
#include "arrays/ArrayCommands.h"
#include "db/Database.h"
#include "workspace/Workbench.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::arrays;
using workspace::MainCommand;

namespace {

// One call to the test's opener, recording the kind and the scope that the command asked for.
struct Launch {
    ArrayKind kind;
    ArrayScope scope;
};

class ArrayCommands : public test::MainWindowFixture {
protected:
    std::vector<Launch> launches;

    // An optional change is applied to the database and committed before the window opens, so the
    // commands are set up on the changed data.
    void openWith(const std::function<void(db::Database&)>& change = {})
    {
        if (change) {
            change(dm->database());
            dm->database().commitRetaining();
        }
        openWindow([this](app::MainWindow& w) {
            // The opener only records launches, so triggering a command opens no array.
            installArrayCommands(w, w.workbench(), [this](ArrayKind k, ArrayScope s) { launches.push_back({k, s}); });
        });
    }
    QAction* command(MainCommand c) const { return w->command(c); }
    // Sub-menus are found by object name, since the tests name them as the window does.
    QMenu* menu(const char* name) const { return w->findChild<QMenu*>(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(ArrayCommands, EnabledForMultiRowSumTablesWithGroupVariants)
{
    openWith();
    struct Case {
        int ntbl;
        bool enabled;     // the row and column arrays, the analytic tables
        bool timeEnabled; // the two time arrays
    };
    // Table 2 is a multi-row sum table and enables every array. One-line table 1 enables only the
    // two time arrays. Tables 10 and 11 are other kinds and enable none.
    const Case cases[] = {
        {2, true, true},    // "свод:_сумма", multi-row
        {1, false, true},   // "свод:_сумма", one line
        {10, false, false}, // "свод:список"
        {11, false, false}, // "свод:крДолж"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ntbl);
        ASSERT_TRUE(w->showTable(c.ntbl));
        // The demo has group tables: the sub-menus stand for the plain commands.
        for (MainCommand m : {MainCommand::RowArray, MainCommand::ColumnArray, MainCommand::AnalyticTable,
                              MainCommand::RowTimeArray, MainCommand::TerritoryTimeArray})
            EXPECT_FALSE(command(m)->isVisible());
        const struct {
            const char* menu;
            MainCommand current, group;
            bool time;
        } items[] = {
            {"menuStrArray", MainCommand::RowArrayCurrent, MainCommand::RowArrayGroup, false},
            {"menuGrArray", MainCommand::ColumnArrayCurrent, MainCommand::ColumnArrayGroup, false},
            {"menuCompare", MainCommand::AnalyticTableCurrent, MainCommand::AnalyticTableGroup, false},
            {"menuStrArrTime", MainCommand::RowTimeArrayCurrent, MainCommand::RowTimeArrayGroup, true},
            {"menuStrTerrTime", MainCommand::TerritoryTimeArrayCurrent, MainCommand::TerritoryTimeArrayGroup, true},
        };
        for (const auto& i : items) {
            SCOPED_TRACE(i.menu);
            // Each sub-menu follows the flag that applies to it, the time flag for the two time
            // arrays and the main flag for the rest.
            const bool enabled = i.time ? c.timeEnabled : c.enabled;
            ASSERT_NE(menu(i.menu), nullptr);
            EXPECT_TRUE(menu(i.menu)->menuAction()->isVisible());
            EXPECT_EQ(menu(i.menu)->menuAction()->isEnabled(), enabled);
            for (MainCommand m : {i.current, i.group}) {
                EXPECT_TRUE(command(m)->isVisible());
                EXPECT_EQ(command(m)->isEnabled(), enabled);
                // A disabled command explains itself in its status tip, with a separate hint for
                // the time arrays.
                if (!enabled) {
                    EXPECT_EQ(command(m)->statusTip(),
                              i.time ? workspace::TimeArraysNeedSumTableHint : workspace::ArraysNeedSumTableHint);
                }
            }
        }
    }
    ASSERT_TRUE(w->showTable(2));
    EXPECT_EQ(command(MainCommand::RowArrayGroup)->statusTip(),
              QStringLiteral("Формирование выборок по конкретной строке для таблиц, полученных на основе других таблиц"));
    // The Current items take the shortcuts that the plain commands carry when there are no group
    // tables.
    EXPECT_EQ(command(MainCommand::RowArrayCurrent)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(command(MainCommand::AnalyticTableCurrent)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    command(MainCommand::ColumnArrayGroup)->trigger();
    command(MainCommand::AnalyticTableCurrent)->trigger();
    command(MainCommand::RowTimeArrayGroup)->trigger();
    command(MainCommand::TerritoryTimeArrayCurrent)->trigger();
    // The four triggers are recorded in order, each with its kind and scope.
    ASSERT_EQ(launches.size(), 4u);
    EXPECT_EQ(launches[0].kind, ArrayKind::Column);
    EXPECT_EQ(launches[0].scope, ArrayScope::Group);
    EXPECT_EQ(launches[1].kind, ArrayKind::Analytic);
    EXPECT_EQ(launches[1].scope, ArrayScope::Current);
    EXPECT_EQ(launches[2].kind, ArrayKind::RowTime);
    EXPECT_EQ(launches[2].scope, ArrayScope::Group);
    EXPECT_EQ(launches[3].kind, ArrayKind::TerritoryTime);
    // A one-line table of the kind opens the time arrays.
    ASSERT_TRUE(w->showTable(1));
    command(MainCommand::RowTimeArrayCurrent)->trigger();
    ASSERT_EQ(launches.size(), 5u);
    EXPECT_EQ(launches[4].kind, ArrayKind::RowTime);
    // errors must stay empty for the whole run, with no message raised by the window.
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(ArrayCommands, WithoutGroupTablesThePlainCommandsOpenTheCurrentTable)
{
    // With tblnames empty there are no group tables, so the plain commands replace the sub-menus.
    openWith([](db::Database& db) { db.execute(QStringLiteral("delete from tblnames")); });
    ASSERT_TRUE(w->showTable(2));
    EXPECT_FALSE(menu("menuStrArray")->menuAction()->isVisible());
    EXPECT_FALSE(menu("menuGrArray")->menuAction()->isVisible());
    EXPECT_TRUE(command(MainCommand::RowArray)->isVisible());
    EXPECT_TRUE(command(MainCommand::RowArray)->isEnabled());
    EXPECT_EQ(command(MainCommand::RowArray)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(command(MainCommand::ColumnArray)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // The key click reaches ColumnArray through its shortcut and opens the current table.
    QTest::keyClick(w.get(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].kind, ArrayKind::Column);
    EXPECT_EQ(launches[0].scope, ArrayScope::Current);
}

TEST_F(ArrayCommands, LaunchWarnsForOtherTablesAndRefusesWithoutTheRight)
{
    openWith();
    // The same recording opener as in openWith, passed straight to launchArray.
    auto opener = [this](ArrayKind k, ArrayScope s) { launches.push_back({k, s}); };
    struct Case {
        int ntbl;
        ArrayKind kind;
        QString warning;
    };
    // Each case pairs a table that does not fit the kind with the warning expected for it.
    // One-line table 1 only has row and column warnings, because it fits the time arrays.
    const Case cases[] = {
        {1, ArrayKind::Row, RowArrayOneLineText},
        {1, ArrayKind::Column, ColumnArrayOneLineText},
        {10, ArrayKind::Row, RowArrayKindText},
        {10, ArrayKind::Column, ColumnArrayKindText},
        {10, ArrayKind::Analytic, AnalyticKindText},
        {10, ArrayKind::RowTime, RowTimeKindText},
        {10, ArrayKind::TerritoryTime, TerritoryTimeKindText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        ASSERT_TRUE(w->showTable(c.ntbl));
        prompter.clear();
        // A warning makes launchArray return false after showing exactly one message, without
        // calling the opener.
        EXPECT_FALSE(launchArray(*w, w->workbench(), c.kind, ArrayScope::Current, opener));
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].caption, caption::Message);
        EXPECT_EQ(prompter.shown()[0].text, c.warning);
    }
    EXPECT_TRUE(launches.empty());

    // A user who may view table 1 only is refused table 2 before any check.
    admin::UserRecord user;
    user.name = QStringLiteral("reader");
    user.viewAll = false;
    user.editAll = false;
    user.viewList = QStringLiteral("1;");
    // Logs in a user who may view only table 1 and may edit nothing.
    admin::Session::shared().logIn(admin::Rights::ofUser(user));
    ASSERT_TRUE(w->showTable(2));
    prompter.clear();
    try {
        launchArray(*w, w->workbench(), ArrayKind::Row, ArrayScope::Current, opener);
        // Reached only when launchArray returns without throwing.
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), admin::NoViewRightText);
    }
    // The refusal comes before the opener, so nothing is recorded.
    EXPECT_TRUE(launches.empty());
}
