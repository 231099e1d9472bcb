// The rules that show, enable and hint the main window's commands, decided
// by the Workbench from the table shown, the rights, the theme, the two
// check boxes and the password system, on the demo database.

#include "admin/Rights.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "support/TestDatabase.h"
#include "workspace/SharedData.h"
#include "workspace/Workbench.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::workspace;

namespace {

// Fixture that builds a Workbench on the shared demo database with every command from Control to
// StrayRecords attached, theme "010" chosen, a loaded and viewable table with three rows, and both
// filter check boxes ticked, so each test changes only the fact it checks.
class WorkbenchRules : public ::testing::Test {
protected:
    // The order of the members matters: dir_ is declared before state_ and bench_, so the
    // temporary directory exists when the window-state file path and the Workbench's directory are
    // taken from it.
    WorkbenchRules()
        : state_(dir_.filePath(QStringLiteral("windows.ini")))
        , bench_([]() -> db::Database& { return test::sharedDemoDatabase(); }, shared_, session_, prompter_, state_,
                 dir_.path())
    {
        shared_.open(test::sharedDemoDatabase());
        // The catalog must be loaded before chooseTheme runs, because that search reads the
        // catalog's themes.
        bench_.catalog().load(test::sharedDemoDatabase());
        session_.logIn(admin::Rights::passwordSystemOff());
        // Attaches each command by walking the enum values from Control through StrayRecords; the
        // bare Workbench in CommandsWithoutWorkStayHidden skips this step.
        for (int c = int(MainCommand::Control); c <= int(MainCommand::StrayRecords); ++c)
            bench_.setAttached(MainCommand(c));
        chooseTheme(QStringLiteral("010"));
        bench_.setTableFacts({true, true, 3, 4, 1});
        bench_.setFilters({true, true, false});
    }

    // Picks the theme whose trimmed code equals the given code; if none matches, the earlier index
    // stays, and if several match, the last one wins.
    void chooseTheme(const QString& code)
    {
        const auto& themes = bench_.catalog().themes();
        for (std::size_t i = 0; i < themes.size(); ++i)
            if (themes[i].code.trimmed() == code)
                bench_.setThemeIndex(int(i));
    }
    CommandState state(MainCommand c) const { return bench_.commandStates().at(c); }

    QTemporaryDir dir_;
    WindowState state_;
    SharedData shared_;
    admin::Session session_;
    ScriptedPrompter prompter_;
    Workbench bench_;
};

// Clear stays visible in every case and is enabled only with both boxes ticked and rows > 0; the
// boxes hint outranks the rows hint, so (false, false, 0) gets NeedsBoxesHint; ClearTable follows
// the row count alone.
TEST_F(WorkbenchRules, DeleteDataNeedsBothBoxesAndARow)
{
    struct Case {
        bool period, territory;
        int rows;
        bool enabled;
        const QString& hint;
    };
    const Case cases[] = {
        {true, true, 3, true, ClearEnabledHint},
        {true, true, 0, false, NeedsRowsHint},
        {false, true, 3, false, NeedsBoxesHint},
        {true, false, 3, false, NeedsBoxesHint},
        {false, false, 0, false, NeedsBoxesHint},
    };
    for (const Case& c : cases) {
        // Prints the period, territory and row values so a failing iteration can be told apart
        // from the others.
        SCOPED_TRACE(testing::Message() << c.period << c.territory << c.rows);
        bench_.setFilters({c.period, c.territory, false});
        bench_.setTableFacts({true, true, c.rows, 4, 1});
        EXPECT_EQ(state(MainCommand::Clear), (CommandState{true, c.enabled, c.hint}));
        EXPECT_EQ(state(MainCommand::ClearTable).enabled, c.rows > 0);
    }
    // No table: nothing to fill or clear.
    bench_.setTableFacts({false, false, 0, 0, -1});
    EXPECT_FALSE(state(MainCommand::Fill).enabled);
    EXPECT_FALSE(state(MainCommand::Clear).enabled);
}

// The export commands stay visible but are disabled while one box is clear; after that, losing the
// view right disables Excel, Control and Autocalc, while SvodCurrent stays enabled.
TEST_F(WorkbenchRules, DocumentsNeedTheViewRightAndBothBoxes)
{
    EXPECT_TRUE(state(MainCommand::ExportWord).enabled);
    bench_.setFilters({true, false, false});
    for (MainCommand c : {MainCommand::ExportWord, MainCommand::ExportExcel, MainCommand::ExportHtml}) {
        EXPECT_TRUE(state(c).visible);
        EXPECT_FALSE(state(c).enabled);
    }
    EXPECT_EQ(state(MainCommand::ExportWord).hint, NeedsBoxesHint);
    // The page keeps its own hint.
    EXPECT_EQ(state(MainCommand::ExportHtml).hint, QStringLiteral("Выгрузка текущей таблицы в Internet Explorer"));

    bench_.setFilters({true, true, false});
    bench_.setTableFacts({true, false, 3, 4, 1}); // no view right on the table
    for (MainCommand c : {MainCommand::ExportExcel, MainCommand::Control, MainCommand::Autocalc})
        EXPECT_FALSE(state(c).enabled);
    EXPECT_TRUE(state(MainCommand::SvodCurrent).enabled); // the window itself checks its right
}

// The four commands in only999 are hidden under theme "010" and are both visible and enabled once
// the theme numbered MedstatThemeNumber is chosen, while Control is visible either way.
TEST_F(WorkbenchRules, TheCrossChecksAndTheOneCellCommandsBelongToTheme999)
{
    const MainCommand only999[] = {MainCommand::InterFormControl, MainCommand::InterYearControl,
                                   MainCommand::AutocalcCell, MainCommand::ShowFormula};
    for (MainCommand c : only999)
        EXPECT_FALSE(state(c).visible) << int(c);
    EXPECT_TRUE(state(MainCommand::Control).visible);

    chooseTheme(MedstatThemeNumber);
    ASSERT_TRUE(bench_.isMedstatTheme());
    for (MainCommand c : only999) {
        EXPECT_TRUE(state(c).visible) << int(c);
        EXPECT_TRUE(state(c).enabled) << int(c);
    }
    // The inter-form and inter-year control need no table.
    bench_.setTableFacts({false, false, 0, 0, -1});
    EXPECT_TRUE(state(MainCommand::InterFormControl).enabled);
    EXPECT_FALSE(state(MainCommand::AutocalcCell).enabled);
}

// Uses the fixture's shared objects but never attaches a command, so only commands up to NextTable
// in enum order are expected to be visible and each later one is hidden.
TEST_F(WorkbenchRules, CommandsWithoutWorkStayHidden)
{
    Workbench bare([]() -> db::Database& { return test::sharedDemoDatabase(); }, shared_, session_, prompter_, state_,
                   dir_.path());
    bare.setTableFacts({true, true, 3, 4, 1});
    const CommandStates s = bare.commandStates();
    for (const auto& [command, st] : s) {
        // Relies on the enum order: each command declared after NextTable counts as one that needs
        // attached work.
        const bool own = command <= MainCommand::NextTable;
        EXPECT_EQ(st.visible, own) << int(command);
    }
}

// Under theme "010" copy and move need at least one row; under "999" a loaded table is enough even
// with zero rows, but an unloaded one still disables them; a disabled command shows NeedsRowsHint
// instead of its own hint.
TEST_F(WorkbenchRules, CopyAndMoveNeedARowOutsideTheme999)
{
    const QString copyHint =
        QStringLiteral("Копирование данных текущей таблицы на другую территорию или на другой отчетный период");
    const QString moveHint =
        QStringLiteral("Перенос данных текущей таблицы на другую территорию или на друой отчетный период");
    struct Case {
        const char* theme;
        bool loaded;
        int rows;
        bool enabled;
    };
    const Case cases[] = {
        {"010", true, 3, true},
        {"010", true, 0, false},
        {"999", true, 0, true},
        {"999", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.theme << c.loaded << c.rows);
        // Each case sets its theme again, so the cases do not depend on their order.
        chooseTheme(QString::fromLatin1(c.theme));
        bench_.setTableFacts({c.loaded, c.loaded, c.rows, 4, 1});
        EXPECT_EQ(state(MainCommand::CopyData), (CommandState{true, c.enabled, c.enabled ? copyHint : NeedsRowsHint}));
        EXPECT_EQ(state(MainCommand::MoveData), (CommandState{true, c.enabled, c.enabled ? moveHint : NeedsRowsHint}));
    }
    // The search for stray records has no visible menu.
    EXPECT_FALSE(state(MainCommand::StrayRecords).visible);
    EXPECT_TRUE(state(MainCommand::FilledTablesList).visible);
}

TEST_F(WorkbenchRules, GroupTablesTurnTheConsolidationIntoItsVariants)
{
    // The demo catalog must have group tables, or the checks on the consolidation variants would
    // mean nothing, so the test stops here without them.
    ASSERT_FALSE(bench_.catalog().groupTables().empty());
    EXPECT_FALSE(state(MainCommand::Svod).visible);
    EXPECT_TRUE(state(MainCommand::SvodMenu).visible);
    EXPECT_TRUE(state(MainCommand::SvodCurrent).enabled);
    bench_.setTableFacts({false, false, 0, 0, -1});
    EXPECT_FALSE(state(MainCommand::SvodMenu).enabled);
    EXPECT_FALSE(state(MainCommand::SvodCurrent).enabled);
}

// Administrator follows the administrator flag whatever the password system; ChangeUser is enabled
// only while the password system is on; ChangePassword is enabled for the plain user in both
// states and never for the administrator.
TEST_F(WorkbenchRules, TheUsersCommandsFollowTheRightsAndThePasswordSystem)
{
    admin::UserRecord administrator;
    administrator.name = QStringLiteral("sa");
    administrator.administrator = true;
    admin::UserRecord user;
    user.name = QStringLiteral("оператор");
    struct Case {
        const admin::UserRecord* who;
        bool passwordSystemOn;
        bool administrator, changeUser, changePassword;
    };
    const Case cases[] = {
        {&administrator, true, true, true, false},
        {&administrator, false, true, false, false},
        {&user, true, false, true, true},
        {&user, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.who->name.toStdString() << c.passwordSystemOn);
        // Each case logs in afresh before switching the password system, so the rights of an
        // earlier case never carry into a later one.
        session_.logIn(admin::Rights::ofUser(*c.who));
        bench_.setPasswordSystemOn(c.passwordSystemOn);
        EXPECT_EQ(state(MainCommand::Administrator).enabled, c.administrator);
        EXPECT_EQ(state(MainCommand::ChangeUser).enabled, c.changeUser);
        EXPECT_EQ(state(MainCommand::ChangePassword).enabled, c.changePassword);
    }
    // The hints are checked with the password system on, after the loop has left the plain user
    // logged in.
    bench_.setPasswordSystemOn(true);
    EXPECT_EQ(state(MainCommand::ChangePassword).hint,
              QStringLiteral("Изменение пароля на вход в программу"));
    EXPECT_EQ(state(MainCommand::ChangeUser).hint, QStringLiteral("Вход в программу под другим именем"));
}

} // namespace
