// The main window on a fresh demo database: choosing a theme and a table,
// typing figures, leaving a table with a pending edit, the rights, moving
// between tables, the kept values; and the window's small rules (holiday
// pictures, the About lines, comments).

#include "MainWindowFixture.h"
#include "admin/Rights.h"
#include "workspace/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "app/HelpCommands.h"
#include "consolidation/ConsolidationCommands.h"
#include "consolidation/ConsolidationWindow.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentExport.h"
#include "app/MainGrid.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "db/ScriptRunner.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

using namespace vexa;
using namespace vexa::app;

namespace {

// In March a quarterly theme opens on the first quarter, a monthly one on
// February, and the year is the current one; no holiday picture is shown.
const QDate Today(2025, 3, 10);
// The period box text of the first quarter: the default period on Today, and also the choice that
// must come back when a period that does not fit the theme is refused.
const QString Q1 = QStringLiteral("I квартал");

// Every test runs on the fixed day Today and finds the window's parts by object name, driving the
// grid, lists and boxes with real key and mouse events, so a renamed object breaks the lookups.
class MainWindowTest : public vexa::test::MainWindowFixture {
protected:
    // The fixture's clock stands still at the start of Today, so the default period, the year box
    // and the holiday panel never depend on the machine's date.
    MainWindowTest() : MainWindowFixture(Today.startOfDay()) {}

    // Each call builds a new window over the same session, shared data and WindowState; calling it
    // again after a close is how a test checks what the window keeps.
    void open() { openWindow(); }

    // Searches all descendants of the window by object name; a missing object records a non-fatal
    // failure naming it but still returns nullptr, so callers that dereference the result at once
    // depend on the object existing.
    template <class T>
    T* child(const char* name) const
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QAction* action(const char* name) const { return child<QAction>(name); }
    // Dereferences the window's table model, so it is only usable after open().
    workspace::TableModel& model() const { return *w->tableModel(); }
    MainGrid& grid() const { return *w->grid(); }
    // The caption of the current table, as shown in the lblTbl label.
    QString title() const { return child<QLabel>("lblTbl")->text(); }

    // Finds the theme by its code stored as item data, not by the visible text.
    void chooseTheme(const QString& code)
    {
        auto* box = child<QComboBox>("cbGrp");
        const int i = box->findData(code);
        ASSERT_GE(i, 0) << code.toStdString();
        // setCurrentIndex alone does not emit activated, which Qt sends only on user interaction,
        // so the signal is emitted by hand to run the window's theme change.
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // Clicks first so the row is selected, then double-clicks its centre; the events go to the
    // viewport, which is where a list view takes its mouse input.
    void doubleClickTable(int row)
    {
        auto* list = child<QListWidget>("DBGridEh1");
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // The grid row of a row code (multi-row tables).
    int rowOf(const QString& code) const
    {
        const int c = model().layout().columnOf(QStringLiteral("row_A"));
        for (int r = 0; r < model().rowCount(); ++r)
            if (model().data(model().index(r, c), workspace::TableModel::LookupCodeRole).toString() == code)
                return r;
        return -1;
    }
    QModelIndex cell(int row, const char* eng) const
    {
        // The column is found through the layout by its field name, such as "N2", so the test does
        // not depend on column order.
        return model().index(row, model().layout().columnOf(QString::fromLatin1(eng)));
    }
    // Opens the cell's editor and types; the editor stays open.
    QWidget* type(const QModelIndex& index, const QString& text)
    {
        grid().setFocus();
        grid().setCurrentIndex(index);
        grid().edit(index);
        QWidget* editor = QApplication::focusWidget();
        EXPECT_NE(editor, &grid()) << "no editor opened";
        if (!editor || editor == &grid())
            return nullptr;
        // Ctrl+A selects the editor's old text so the typed text replaces it: typing "4321" over a
        // stored figure leaves exactly "4321" in the editor.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        return editor;
    }
    db::Value stored(const QString& column, const QString& where)
    {
        // The query is built by pasting column and condition in, so callers pass only fixed
        // literals from the tests.
        return dm->database().scalar("select " + column + " from tbl where " + where);
    }
};

TEST_F(MainWindowTest, OpensOnTheFirstTableOfTheFirstThemeForTheDefaultPeriodAndYear)
{
    open();
    // The first theme is 010, a quarterly one.
    EXPECT_EQ(child<QComboBox>("cbGrp")->currentData().toString(), "010");
    EXPECT_EQ(child<QLabel>("lblPeriod")->text(), "квартал");
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), Q1);
    EXPECT_EQ(child<QSpinBox>("RxSEdit1")->value(), 2025);
    EXPECT_EQ(title(), "Коечный фонд и движение больных круглосуточного стационара");
    EXPECT_EQ(child<QLineEdit>("leForm")->text(), "01600");
    EXPECT_EQ(child<QLineEdit>("leTbl")->text(), "2000");
    EXPECT_EQ(child<QLabel>("lblLPUDefa")->text(), "Березовская ЦРБ");
    // The status bar counts the rows of the opened table: 6 in the demo.
    EXPECT_EQ(child<QLabel>("StatusPanel0")->text(), "Количество записей: 6");
    EXPECT_EQ(child<QLabel>("StatusPanel1")->text(), "База: " + folder() + "/vexa.gdb");
    // A multi-row table: one period, year and territory, the boxes say so.
    EXPECT_TRUE(child<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CheckBox1")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("cbLpu")->isChecked());
    // The first five columns stand still; the rows have figures, so data may be deleted.
    EXPECT_EQ(grid().fixedColumns(), 5);
    // Clear is enabled because the table has figures; Previous is off because this is the first
    // table of the theme.
    EXPECT_TRUE(action("actClear")->isEnabled());
    EXPECT_FALSE(action("actPrevious")->isEnabled());
    EXPECT_TRUE(action("actNext")->isEnabled());
    EXPECT_FALSE(child<QLabel>("Panel8")->isVisible()); // no holiday on 10 March
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(prompter.shown().empty());
}

// Checks that nothing reaches the database while the editor is open, and that Tab both stores the
// figure and moves one column right.
TEST_F(MainWindowTest, AFigureTypedIntoAChosenTableIsSavedWhenTheColumnIsLeft)
{
    open();
    chooseTheme("030");
    // Theme 030 is monthly, so on 10 March it opens on February.
    EXPECT_EQ(child<QLabel>("lblPeriod")->text(), "месяц");
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "Февраль");
    ASSERT_EQ(child<QListWidget>("DBGridEh1")->count(), 2);
    // Opens the second table and then the first, so the title checked belongs to a table reached
    // by double click, not to the one the theme opened on.
    doubleClickTable(1);
    doubleClickTable(0);
    EXPECT_EQ(title(), "Заболеваемость ОРВИ, гриппом и внебольничными пневмониями");
    EXPECT_EQ(child<QLabel>("StatusPanel0")->text(), "Количество записей: 4");

    const int flu = rowOf("003");
    ASSERT_GE(flu, 0);
    QWidget* editor = type(cell(flu, "N2"), "4321");
    ASSERT_NE(editor, nullptr);
    // The record's key: table 20, the default territory, February as '02', the fixed year and row
    // 003.
    const QString key = "ntbl = 20 and lpu = '170201' and period = '02' and god = 2025 and \"ROW\" = '003'";
    EXPECT_NE(stored("n2", key).toInt(), 4321); // nothing is written while the cell is typed in
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(stored("n2", key).toInt(), 4321);
    EXPECT_FALSE(model().isEditing());
    // After Tab the current cell is N3 of the same row, one column past N2.
    EXPECT_EQ(grid().currentIndex().column(), cell(flu, "N3").column());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Each handler reads the stored figure at the moment its command runs, so a match proves the open
// editor's text was posted before the command, not after it.
TEST_F(MainWindowTest, WindowCommandKeysWorkFromAnOpenCellEditorAfterPostingIt)
{
    open();
    ASSERT_EQ(model().table().ntbl, 2);
    struct Case {
        MainCommand command;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
    };
    const Case cases[] = {
        {MainCommand::ExportExcel, Qt::Key_E, Qt::ControlModifier, "701"}, // a line edit's "end of line"
        {MainCommand::ExportWord, Qt::Key_W, Qt::ControlModifier, "702"},
        {MainCommand::ExportHtml, Qt::Key_I, Qt::ControlModifier, "703"},
        {MainCommand::ExportData, Qt::Key_F4, Qt::NoModifier, "704"},
    };
    // The key of row 002 of table 2 in the first quarter of 2025; all four cases write into this
    // one cell, each over the last.
    const QString key = "ntbl = 2 and lpu = '170201' and period = 'I' and god = 2025 and \"ROW\" = '002'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<int> seen; // the figure stored when the command ran
        // Each pass attaches a different command, so only the key of the current case can set
        // seen.
        w->attach(c.command, [&] { seen = stored("n3", key).toInt(); });
        QWidget* editor = type(cell(rowOf("002"), "N3"), c.typed);
        ASSERT_NE(editor, nullptr);
        // The command key is sent to the editor, not to the window, so it must work while focus is
        // inside the cell.
        QTest::keyClick(editor, c.key, c.modifiers);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, QString::fromLatin1(c.typed).toInt());
        EXPECT_FALSE(model().isEditing());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(MainWindowTest, ACellOfAFixedColumnIsEditedInPlace)
{
    open();
    // Theme 020 opens on table 10, whose first four columns are frozen.
    chooseTheme("020"); // the staff list: period, year, institution and name stand still
    ASSERT_EQ(model().table().ntbl, 10);
    ASSERT_EQ(grid().fixedColumns(), 4);
    const QModelIndex name = cell(0, "C1");
    // The name column is shown in the frozen view, not hidden there.
    ASSERT_FALSE(grid().frozenView()->isColumnHidden(name.column()));
    const QString before = model().data(name).toString();
    const QString sameName = "select count(*) from tbl where ntbl = 10 and c1 = ?";
    // Counts records with the old name before the edit, so the check after it needs no fixed name
    // from the demo.
    const auto namesakes = dm->database().scalarInt(sameName, {before});

    QWidget* editor = type(name, "Petrov");
    ASSERT_NE(editor, nullptr);
    // The editor lives in the frozen view's viewport, so the fixed column is edited where it is
    // shown.
    EXPECT_EQ(editor->parentWidget(), grid().frozenView()->viewport());
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(dm->database().scalarInt("select count(*) from tbl where ntbl = 10 and c1 = 'Petrov'"), 1);
    EXPECT_EQ(dm->database().scalarInt(sameName, {before}), namesakes - 1);
    // Tab from the name moves to the s1_ column and gives focus back to the grid, not to a stray
    // editor.
    EXPECT_EQ(grid().currentIndex().column(), cell(0, "s1_").column());
    EXPECT_EQ(QApplication::focusWidget(), &grid());
}

TEST_F(MainWindowTest, InsStartsARecordOfAOneLineTableAndCtrlDelDeletesIt)
{
    open();
    chooseTheme("020");
    // The third table of theme 020 is table 12, a half-year table.
    doubleClickTable(2);
    ASSERT_EQ(model().table().ntbl, 12);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), "I полугодие");
    // The demo has no records for 2024 here, so the table starts empty.
    child<QSpinBox>("RxSEdit1")->setValue(2024); // a year without records
    EXPECT_EQ(model().rowCount(), 0);
    // Keys are sent only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));

    grid().setFocus();
    // Insert on an empty one-line table makes one new row and makes it current.
    QTest::keyClick(&grid(), Qt::Key_Insert);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(grid().currentIndex().row(), 0);
    QWidget* editor = type(cell(0, "N1"), "12");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    // The new record is stored with row code 001 and the half-year period code of the box.
    const QString key = "ntbl = 12 and lpu = '170201' and period = 'Iп' and god = 2024 and \"ROW\" = '001'";
    EXPECT_EQ(stored("n1", key).toInt(), 12);
    EXPECT_EQ(child<QLabel>("StatusPanel0")->text(), "Количество записей: 1");

    // The answer is queued before Ctrl+Del; the prompter hands it to the confirmation box and
    // records what was shown.
    prompter.answer(Answer::Ok);
    QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, workspace::DeleteRecordText);
    EXPECT_EQ(dm->database().scalarInt("select count(*) from tbl where " + key), 0);
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Either answer lets the window move on to the next table; the answer only decides whether the
// edit is stored.
TEST_F(MainWindowTest, LeavingATableWithAnEditAsksWhetherToSaveIt)
{
    struct Case {
        Answer answer;
        bool saved;
    };
    const QString key = "ntbl = 2 and lpu = '170201' and period = 'I' and god = 2025 and \"ROW\" = '004'";
    open();
    const db::Value before = stored("n3", key);
    // Cancel runs first and leaves the window on table 3, so the Ok case first goes back to table
    // 2; prompts add up over both cases, 1 and then 2.
    for (const Case c : {Case{Answer::Cancel, false}, Case{Answer::Ok, true}}) {
        SCOPED_TRACE(c.saved);
        if (c.saved)
            action("actPrevious")->trigger();
        ASSERT_EQ(model().table().ntbl, 2);
        // The editor is left open so that leaving the table meets an edit that is still pending.
        ASSERT_NE(type(cell(rowOf("004"), "N3"), "777"), nullptr); // the editor is still open
        prompter.answer(c.answer);
        action("actNext")->trigger();
        ASSERT_EQ(prompter.shown().size(), c.saved ? 2u : 1u);
        EXPECT_EQ(prompter.shown().back().caption, "Запрос");
        EXPECT_EQ(prompter.shown().back().text, workspace::LeaveQuestionText);
        EXPECT_EQ(model().table().ntbl, 3);
        EXPECT_EQ(stored("n3", key).toInt(), c.saved ? 777 : before.toInt());
    }
}

TEST_F(MainWindowTest, WithoutTheViewRightTheGridGivesWayToTheRightsCaption)
{
    // A user who may view only the tables of the list; the first table opened is not among them.
    admin::UserRecord user;
    user.name = "nurse";
    user.viewAll = false;
    user.viewList = "003;";
    admin::Session::shared().logIn(admin::Rights::ofUser(user));
    open();

    ASSERT_EQ(model().table().ntbl, 2);
    auto* caption = child<QLabel>("Panel2");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_FALSE(grid().isVisible());
    // Instead of the grid the panel shows the rights caption, and the tables menu hides too.
    EXPECT_EQ(caption->text(), admin::NoViewRightText);
    EXPECT_FALSE(w->tablesMenu()->menuAction()->isVisible());

    // A table the user may see brings everything back.
    action("actNext")->trigger();
    EXPECT_EQ(model().table().ntbl, 3);
    EXPECT_TRUE(grid().isVisible());
    EXPECT_FALSE(caption->isVisible());
    EXPECT_TRUE(w->tablesMenu()->menuAction()->isVisible());
    EXPECT_GT(model().rowCount(), 0);
}

TEST_F(MainWindowTest, WithoutTheEditRightTheGridIsReadOnly)
{
    // The user sees every table but may edit only the table of the edit list, not the first one.
    admin::UserRecord user;
    user.name = "auditor";
    user.viewAll = true;
    user.editAll = false;
    user.editList = "003;";
    admin::Session::shared().logIn(admin::Rights::ofUser(user));
    open();

    ASSERT_EQ(model().table().ntbl, 2);
    const QModelIndex figure = cell(rowOf("002"), "N3");
    const QString key = "ntbl = 2 and lpu = '170201' and period = 'I' and god = 2025 and \"ROW\" = '002'";
    const db::Value before = stored("n3", key);
    grid().setFocus();
    grid().setCurrentIndex(figure);
    // edit() opens nothing on a read-only cell, so keys typed after it go to the grid and the
    // stored figure stays.
    grid().edit(figure);
    EXPECT_EQ(QApplication::focusWidget(), &grid()); // no editor
    QTest::keyClicks(&grid(), "55");
    QTest::keyClick(&grid(), Qt::Key_Tab);
    EXPECT_EQ(stored("n3", key), before);

    // F3 refuses with the rights message.
    grid().setCurrentIndex(figure);
    // F3 does not edit either: it raises an error that goes to the fixture's handler, which
    // collects its text in errors.
    QTest::keyClick(&grid(), Qt::Key_F3);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), admin::NoEditRightText);

    // The table of the edit list takes figures.
    action("actNext")->trigger();
    ASSERT_EQ(model().table().ntbl, 3);
    // On the table of the edit list an editor opens.
    EXPECT_NE(type(cell(rowOf("002"), "N3"), "1"), nullptr);
}

TEST_F(MainWindowTest, GoToPreviousAndNextMoveWithinTheThemesTables)
{
    open();
    auto* form = child<QLineEdit>("leForm");
    auto* table = child<QLineEdit>("leTbl");
    // Form 016 and table 21 are the table whose FORMKOD is 0160000 and TBLKOD 002100.
    form->setText("016");
    table->setText("21");
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    EXPECT_EQ(model().table().ntbl, 3);
    EXPECT_EQ(child<QListWidget>("DBGridEh1")->currentRow(), 1);
    // leTbl2 shows the full code of the table found.
    EXPECT_EQ(child<QLineEdit>("leTbl2")->text(), "2100");
    // A key that names no table of the theme changes nothing.
    form->setText("999");
    QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
    EXPECT_EQ(model().table().ntbl, 3);

    // Within theme 010 the list order is table 2, table 3, table 1; Previous and BtnUp are off on
    // the first, Next on the last.
    action("actPrevious")->trigger();
    EXPECT_EQ(model().table().ntbl, 2);
    EXPECT_FALSE(action("actPrevious")->isEnabled());
    EXPECT_FALSE(child<QToolButton>("BtnUp")->isEnabled());
    action("actNext")->trigger();
    action("actNext")->trigger();
    EXPECT_EQ(model().table().ntbl, 1);
    EXPECT_FALSE(action("actNext")->isEnabled());
    EXPECT_TRUE(action("actPrevious")->isEnabled());

    // A period that does not fit the theme is refused: the previous one comes back.
    auto* period = child<QComboBox>("ComboBox1");
    // Index 6 is a period outside the quarterly theme; the window puts the previous choice back.
    period->setCurrentIndex(6);
    emit period->activated(6);
    EXPECT_EQ(period->currentText(), Q1);

    // Another subsystem shows a table of another theme by its number.
    EXPECT_TRUE(w->showTable(21));
    EXPECT_EQ(child<QComboBox>("cbGrp")->currentData().toString(), "030");
    EXPECT_EQ(child<QListWidget>("DBGridEh1")->currentRow(), 1);
    EXPECT_EQ(period->currentText(), "Февраль");
    EXPECT_FALSE(w->showTable(777));
}

TEST_F(MainWindowTest, AnotherTableStartsAtItsFirstColumn)
{
    open();
    // Narrow enough that every table needs the horizontal scroll bar; processEvents lets the
    // layout update its range.
    w->resize(420, 480); // narrow: every table scrolls sideways
    QApplication::processEvents();
    QScrollBar* bar = w->grid()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolled to the far right before the switch, so a value of 0 afterwards shows the new table
    // was reset to its first column.
    bar->setValue(bar->maximum());
    action("actNext")->trigger();
    QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(MainWindowTest, ViewTogglesAndThePeriodBoxAreKeptForTheNextRun)
{
    open();
    action("actNext")->trigger();
    // On a one-line table the period box is enabled for the user, unlike on multi-row tables.
    action("actNext")->trigger(); // table 001, one-line: the period box is the user's
    auto* box = child<QCheckBox>("CheckBox1");
    ASSERT_TRUE(box->isEnabled());
    // Unchecking the box drops the period and year filter, so more than one record shows.
    box->click();
    EXPECT_GT(model().rowCount(), 1); // every period and year of the territory
    // N18 turns the tool bar off; full screen hides Panel1 and shows the compact Panel9.
    action("N18")->trigger();         // no tool bar
    action("actFullScreen")->trigger();
    EXPECT_FALSE(child<QWidget>("Panel1")->isVisible());
    EXPECT_TRUE(child<QWidget>("Panel9")->isVisible());
    // one navigator on the rows, the compact panel's
    EXPECT_TRUE(child<QWidget>("DBNavigator2")->isVisible());
    EXPECT_FALSE(child<QWidget>("DBNavigator1")->isVisible());
    // Closing the window stores these settings in the WindowState shared with the next window.
    w->close();

    // The new window reads the kept toggles: the tool bar stays off and full screen stays on.
    open();
    EXPECT_FALSE(action("N18")->isChecked());
    EXPECT_TRUE(action("actFullScreen")->isChecked());
    EXPECT_FALSE(child<QWidget>("Panel1")->isVisible());
    EXPECT_TRUE(child<QWidget>("Panel9")->isVisible());
    // Leaving full screen brings back Panel1 and its navigator; Panel6 stays hidden because the
    // tool bar toggle is still off.
    action("actFullScreen")->trigger();
    EXPECT_TRUE(child<QWidget>("Panel1")->isVisible());
    EXPECT_TRUE(child<QWidget>("DBNavigator1")->isVisible());
    EXPECT_FALSE(child<QToolBar>("Panel6")->isVisible());
    action("actNext")->trigger();
    action("actNext")->trigger();
    // Back on table 001 the period box is still unchecked, as it was left.
    EXPECT_FALSE(child<QCheckBox>("CheckBox1")->isChecked());
}

TEST_F(MainWindowTest, CommentsOfATableOpenInTheEditorWhenTheirFileExists)
{
    // The comments file is named after the number of the table reached by Next, 3.
    put("txts/3.txt", "Заполняется по данным журнала учета.");
    open();
    auto* button = child<QToolButton>("SpeedButton2");
    // The comments button is hidden when the table has no file.
    EXPECT_FALSE(button->isVisible()); // table 002 has none
    action("actNext")->trigger();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    // The launcher only records the call: the file is passed to the editor, nothing is run.
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].kind, RecordingLauncher::Kind::Editor);
    EXPECT_EQ(launcher.calls()[0].target, file("txts/3.txt"));

    // "Что нового" without history.txt says so.
    action("actHistory")->trigger();
    // Without the history file the command only reports it through the prompter.
    EXPECT_EQ(prompter.messages(), QStringList({"Файл \"history.txt\" не найден!"}));
}

// Other subsystems' commands: placed by the window, hidden until attached,
// shown and enabled by the window's rules.
TEST_F(MainWindowTest, SubsystemCommandsShowWhenAttachedAndFollowTheThemeAndTheBoxes)
{
    open();
    // The exchange menu and its command are hidden while nothing is attached.
    auto* exchange = child<QMenu>("menuExchange");
    EXPECT_FALSE(exchange->menuAction()->isVisible());
    EXPECT_FALSE(w->command(MainCommand::ExportData)->isVisible());
    int exports = 0;
    w->attach(MainCommand::ExportData, [&] { ++exports; });
    EXPECT_TRUE(exchange->menuAction()->isVisible());
    EXPECT_TRUE(w->command(MainCommand::ExportData)->isVisible());
    // F4 sent to the window runs the attached handler once.
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_EQ(exports, 1);

    // Inter-form control and the one-cell commands belong to theme "999".
    for (MainCommand c : {MainCommand::Control, MainCommand::InterFormControl, MainCommand::AutocalcCell})
        w->attach(c, [] {});
    // Control shows in any theme, while the other two need theme 999.
    EXPECT_TRUE(w->command(MainCommand::Control)->isVisible());
    EXPECT_FALSE(w->command(MainCommand::InterFormControl)->isVisible());
    EXPECT_FALSE(w->command(MainCommand::AutocalcCell)->isVisible());
    chooseTheme("999");
    EXPECT_TRUE(w->command(MainCommand::InterFormControl)->isVisible());
    EXPECT_TRUE(w->command(MainCommand::AutocalcCell)->isVisible());

    // The demo has a group table: "&Своды" offers its two variants.
    for (MainCommand c : {MainCommand::Svod, MainCommand::SvodCurrent, MainCommand::SvodGroup})
        w->attach(c, [] {});
    EXPECT_TRUE(child<QMenu>("menuSvod")->menuAction()->isVisible());
    // With a group table in the demo the consolidation menu shows, but its plain command stays
    // hidden.
    EXPECT_FALSE(w->command(MainCommand::Svod)->isVisible());

    // Documents need both boxes of the period and territory panels.
    w->attach(MainCommand::ExportHtml, [] {});
    chooseTheme("010");
    ASSERT_EQ(model().table().ntbl, 2); // multi-row: both boxes checked
    EXPECT_TRUE(w->command(MainCommand::ExportHtml)->isEnabled());
    auto* lpuBox = child<QCheckBox>("cbLpu");
    // The third table of theme 010 is table 1, a one-line table, so the territory box may be
    // unchecked.
    doubleClickTable(2);
    ASSERT_EQ(model().table().ntbl, 1);
    ASSERT_TRUE(lpuBox->isEnabled()); // a one-line table lets the box go
    if (lpuBox->isChecked())
        QTest::mouseClick(lpuBox, Qt::LeftButton);
    // With the territory box unchecked the document command is disabled.
    EXPECT_FALSE(w->command(MainCommand::ExportHtml)->isEnabled());
    // ExportWord, though never attached here, carries the hint as its status tip.
    EXPECT_EQ(w->command(MainCommand::ExportWord)->statusTip(), workspace::NeedsBoxesHint);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// "Служебные функции" is the reserved user's; of its items only the yellow
// cells ever show, the others work when triggered.
TEST_F(MainWindowTest, TheServiceSubMenuIsTheReservedUsersAndShowsOnlyTheYellowCells)
{
    // The same check runs for an ordinary user and for sa; only sa sees the service menu.
    for (const char* name : {"nurse", "sa"}) {
        SCOPED_TRACE(name);
        admin::UserRecord user;
        user.name = QString::fromLatin1(name);
        admin::Session::shared().logIn(admin::Rights::ofUser(user));
        open();
        int runs = 0;
        for (MainCommand c : {MainCommand::YellowCells, MainCommand::MedstatExport, MainCommand::AddSection,
                              MainCommand::ReportForms, MainCommand::CheckForms14})
            w->attach(c, [&] { ++runs; });
        const bool sa = user.name == "sa";
        EXPECT_EQ(child<QMenu>("menuServiceFunctions")->menuAction()->isVisible(), sa);
        EXPECT_TRUE(w->command(MainCommand::YellowCells)->isVisible());
        EXPECT_FALSE(w->command(MainCommand::MedstatExport)->isVisible());
        EXPECT_FALSE(w->command(MainCommand::AddSection)->isVisible());
        EXPECT_TRUE(w->command(MainCommand::ReportForms)->isVisible());
        EXPECT_TRUE(child<QMenu>("menuCheckF")->menuAction()->isVisible());
        // A hidden command still runs its handler when triggered.
        w->command(MainCommand::MedstatExport)->trigger();
        EXPECT_EQ(runs, 1);
        // The window is dropped so the next pass opens a new one under the next user's rights.
        w.reset();
    }
}

TEST_F(MainWindowTest, TheHtmlCommandWritesThePageOfTheShownTerritoryAndOpensIt)
{
    open();
    // Attaches the real document commands in place of test handlers.
    documents::installDocumentCommands(*w, w->workbench());
    ASSERT_EQ(model().table().ntbl, 2);
    QTest::keyClick(w.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_EQ(launcher.calls().size(), 1u);
    QFile page(launcher.calls()[0].target);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << launcher.calls()[0].target.toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Березовская ЦРБ")));
    EXPECT_TRUE(html.contains(QStringLiteral("2025")));
    // The caption of the command comes back after the run.
    EXPECT_EQ(w->command(MainCommand::ExportHtml)->text(), QStringLiteral("Экспорт таблицы в &Internet Explorer"));
}

TEST_F(MainWindowTest, AViewOnlyUserOpensTheConsolidationWindow)
{
    admin::UserRecord user;
    user.name = "reader";
    user.viewAll = true;
    user.editAll = false;
    // A user with the view right everywhere and no edit right.
    admin::Session::shared().logIn(admin::Rights::ofUser(user));
    open();
    // Attaches the real consolidation commands.
    consolidation::installConsolidationCommands(*w, w->workbench(), {});
    chooseTheme("010");
    for (MainCommand command : {MainCommand::SvodCurrent, MainCommand::SvodGroup}) {
        SCOPED_TRACE(int(command));
        bool shown = false;
        // The consolidation window is modal, so trigger() returns only once it is closed; this
        // timer fires every 10 ms inside the window's own event loop, finds it as the active modal
        // widget and rejects it.
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* svod = qobject_cast<consolidation::ConsolidationWindow*>(QApplication::activeModalWidget())) {
                shown = true;
                svod->reject();
            }
        });
        closer.start();
        // Returns only after the timer has closed the window; shown tells whether it opened at
        // all.
        w->command(command)->trigger();
        EXPECT_TRUE(shown);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(MainWindowTest, DocumentsOfAGroupTableConsolidationReadTheGroupTable)
{
    open();
    // The group table of table 9 in the catalog.
    const workspace::TableInfo* group = w->workbench().catalog().groupTable(9);
    ASSERT_NE(group, nullptr);
    workspace::ReportKey key;
    // A consolidated report of that group table for territory 170598, the first quarter of 2025.
    key.consolidated = true;
    key.table = *group;
    key.territory = "170598";
    key.period = "I";
    key.year = 2025;
    // The page is written and handed to the launcher without a window.
    documents::exportConsolidated(w->workbench(), documents::DocumentKind::Html, key);
    ASSERT_EQ(launcher.calls().size(), 1u);
    QFile page(launcher.calls()[0].target);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << launcher.calls()[0].target.toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    // The page holds text of the group table, not only of the table it is built on.
    EXPECT_TRUE(html.contains(QStringLiteral("Коечный фонд стационаров всех типов")));
    EXPECT_TRUE(html.contains(QStringLiteral("Коек (мест) на конец")));
}

// ---------------------------------------------------------------- small rules

TEST(MainWindowRules, HolidayPictureOfADay)
{
    struct Case {
        QDate day;
        const char* greeting; // nullptr: no picture
    };
    // Edge days: the New Year picture runs from 25 to 31 December and not on 1 January; 1 May and
    // 4 November have a picture, the next days do not.
    const Case cases[] = {
        {{2025, 1, 1}, nullptr},
        {{2025, 12, 24}, nullptr},
        {{2025, 12, 25}, "С Новым Годом!"},
        {{2025, 12, 31}, "С Новым Годом!"},
        {{2025, 2, 23}, "С Днем защитника Отечества!"},
        {{2025, 3, 8}, "С 8 Марта!"},
        {{2025, 4, 25}, "С Праздником!"},
        {{2025, 5, 1}, "С Праздником!"},
        {{2025, 5, 2}, nullptr},
        {{2025, 5, 9}, "Помним! Гордимся!"},
        {{2025, 6, 12}, "С Праздником!"},
        {{2025, 10, 29}, "С Праздником!"},
        {{2025, 11, 4}, "С Праздником!"},
        {{2025, 11, 5}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const auto picture = holidayPictureOn(c.day);
        ASSERT_EQ(picture.has_value(), c.greeting != nullptr);
        if (!picture)
            continue;
        EXPECT_EQ(picture->greeting, QString::fromUtf8(c.greeting));
        // The picture's resource must load as a pixmap.
        EXPECT_FALSE(QPixmap(picture->resource).isNull()) << picture->resource.toStdString();
    }
}

using MainWindowAids = vexa::test::ProgramFolderFixture;

TEST_F(MainWindowAids, AboutLinesReadTheFirstLineOfEachVersionFile)
{
    // The first line is trimmed, so the spaces around the date do not reach the About line.
    put("Dots/version.txt", "  12.03.2024  \nsecond line\n");
    put("txts/version.txt", "7\n");
    // A missing version file gives "не определена"; the comments line reads txts/version.txt.
    EXPECT_EQ(aboutVersionLines(folder(), "2024.1"),
              QStringList({"версия справочников: 2024.1", "версия dot-шаблонов: 12.03.2024",
                           "версия xlt-шаблонов: не определена", "версия комментариев: 7",
                           "версия xls-файлов: не определена"}));
    // An empty version string of the reference data reads as not determined too.
    EXPECT_EQ(aboutVersionLines(folder(), "").front(), "версия справочников: не определена");
}

TEST_F(MainWindowAids, MissingManualMayBeLookedFor)
{
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    put("docs/manual.doc", "x");
    // The first answer confirms the question, then the file dialog picks docs/manual.doc.
    prompter.answer(Answer::Ok).chooseFile(file("docs/manual.doc"));
    // The manual is not beside the program, so the user is asked and then shown the file dialog.
    openManual(folder(), launcher, prompter);
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[0].caption, "Запрос");
    // The dialog's filter names the manual's file.
    EXPECT_EQ(prompter.shown()[1].dialog.filter, "Руководство пользователя|Вексарий_Руководство.doc");
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].target, file("docs/manual.doc"));

    // Present beside the program: opened at once, nothing asked.
    put(ManualFileName, "x");
    // With the manual in the program folder it opens at once, and the prompter's count stays at 2.
    openManual(folder(), launcher, prompter);
    EXPECT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(launcher.calls().back().target, file(ManualFileName));
    EXPECT_EQ(launcher.calls().back().kind, RecordingLauncher::Kind::Document);
}

} // namespace
