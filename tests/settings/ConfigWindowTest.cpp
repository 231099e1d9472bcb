// The settings window on a fresh demo database: the two ways of opening it
// (through the main window), the rights, the office and template choice,
// the generator box, the condition pages and the closing question.

#include "admin/Rights.h"
#include "app/MainWindowFixture.h"
#include "workspace/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "control/ControlCommands.h"
#include "settings/SettingsCommands.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "consolidation/NewUnitDialog.h"
#include "control/ControlLog.h"
#include "control/CheckDialog.h"
#include "control/ControlLogDialog.h"
#include "db/ScriptRunner.h"
#include "db/Settings.h"
#include "settings/ConditionPage.h"
#include "settings/Generator.h"
#include "settings/SettingsDialog.h"
#include "settings/TerritoryReference.h"
#include "support/TestDatabase.h"
#include "workspace/TableCatalog.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace vexa;
using namespace vexa::settings;

namespace {

// Runs `step` on the modal window once it is shown (the command that opens
// it waits in its own event loop).
void whenModal(std::function<void(QWidget*)> step)
{
    // The timer polls every 10 ms for the active modal widget. whenModal must be called before the
    // command that opens the window, because that command blocks in the window's own event loop
    // and the timer fires from inside it. If no modal window ever shows, the timer keeps polling.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The timer stops and is queued for deletion before step runs. step may open or close
        // windows, and the timer must not fire for them. With no parent, deleteLater is what frees
        // it.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

QStringList numbers(const std::vector<Condition>& list)
{
    QStringList out;
    for (const Condition& c : list)
        out << c.number;
    return out;
}

// ------------------------------------------------------------ the window alone

class ConfigWindowTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so db refers to t, settings to db, and state
    // to a file in dir. Each test gets a fresh database.
    test::TempDatabase t = test::makeDatabase(true);
    db::Database& db = *t.db;
    db::SettingsStore settings{db};
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    WindowState state{dir.filePath(QStringLiteral("windows.ini"))};
    workspace::TableCatalog catalog;

    void SetUp() override { catalog.load(db); }

    std::unique_ptr<SettingsDialog> open(ConfigMode mode, bool administrator)
    {
        // The context carries theme "010", table 1 and year 2024, with the administrator flag
        // taken from the caller.
        ConfigContext c{db, settings, prompter, state, catalog, QStringLiteral("010"), 1, 2024, administrator, {}};
        auto w = std::make_unique<SettingsDialog>(c, mode);
        // The dialog is shown so that the isVisible checks in the tests reflect real visibility.
        w->show();
        return w;
    }
    std::optional<QString> stored(const QString& key)
    {
        // The store is reloaded so values the dialog wrote to the database are read, not a cached
        // copy.
        settings.reload();
        return settings.value(key);
    }
    int kodifCount() { return int(db.scalarInt(QStringLiteral("select count(*) from kodif"))); }
    static QToolButton* navButton(QWidget* navigator, const char* name)
    {
        return navigator->findChild<QToolButton*>(QString::fromLatin1(name));
    }
};

TEST_F(ConfigWindowTest, OnlyTheAdministratorChangesTheReference)
{
    // The same checks run for both roles. A reader keeps navigation but loses insert, delete,
    // delete-all, grid editing, the add-condition button and the generator button.
    for (bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "reader");
        auto w = open(ConfigMode::Full, administrator);
        w->showTab(QStringLiteral("Территория"));
        QWidget* nav = w->institutionNavigator();
        EXPECT_TRUE(navButton(nav, "Next")->isVisible());
        EXPECT_EQ(navButton(nav, "Insert")->isVisible(), administrator);
        EXPECT_EQ(navButton(nav, "Delete")->isVisible(), administrator);
        EXPECT_EQ(w->deleteAllButton()->isVisible(), administrator);
        EXPECT_EQ(w->institutionGrid()->editTriggers() != QAbstractItemView::NoEditTriggers, administrator);
        // isHidden is checked rather than isVisible because the control page is not the shown tab.
        // isVisible would be false for both roles.
        EXPECT_EQ(!w->controlPage()->addConditionButton()->isHidden(), administrator);
        EXPECT_EQ(w->controlPage()->textEdit()->isReadOnly(), !administrator);
        EXPECT_EQ(w->generatorButton()->isEnabled(), administrator);
        w->showTab(QStringLiteral("Своды"));
        EXPECT_EQ(navButton(w->unitNavigator(), "Insert")->isVisible(), administrator);

        // The reader's commands do nothing: no question, no deletion.
        const int before = kodifCount();
        if (administrator) {
            // Cancel is queued so the question is shown and recorded, but the reference is not
            // emptied.
            prompter.answer(Answer::Cancel);
            w->deleteAllClick();
            ASSERT_FALSE(prompter.shown().empty());
            EXPECT_EQ(prompter.shown().back().text, DeleteAllQuestion);
            EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("Удаление"));
            EXPECT_EQ(prompter.shown().back().defaultButton, Answer::Cancel);
        } else {
            // A reader's delete, insert and generator commands all return without asking anything,
            // and the generator box stays read-only.
            w->deleteAllClick();
            w->deleteInstitutionClick();
            w->deleteUnitClick();
            w->insertInstitutionClick();
            w->generatorClick();
            EXPECT_TRUE(prompter.shown().empty());
            EXPECT_TRUE(w->generatorEdit()->isReadOnly());
        }
        EXPECT_EQ(kodifCount(), before);
        w->reject();
    }
}

TEST_F(ConfigWindowTest, DeleteAllEmptiesTheReference)
{
    auto w = open(ConfigMode::Full, true);
    // With Ok, kodif and both grids become empty, and delete-all is disabled since nothing is
    // left.
    prompter.answer(Answer::Ok);
    w->deleteAllClick();
    EXPECT_EQ(kodifCount(), 0);
    EXPECT_EQ(w->institutionGrid()->rowCount(), 0);
    EXPECT_EQ(w->unitGrid()->rowCount(), 0);
    EXPECT_FALSE(w->deleteAllButton()->isEnabled());
}

TEST_F(ConfigWindowTest, OpenOfficeHidesAndResetsTheTemplateChoice)
{
    auto w = open(ConfigMode::Full, true);
    EXPECT_TRUE(w->templateGroup()->isVisible());
    // Choosing office 1 hides the template group and resets the template to choice 0. Choosing
    // office 0 shows the group again.
    w->templateChoice(1)->click();
    w->officeChoice(1)->click();
    EXPECT_FALSE(w->templateGroup()->isVisible());
    EXPECT_TRUE(w->templateChoice(0)->isChecked());
    w->officeChoice(0)->click();
    EXPECT_TRUE(w->templateGroup()->isVisible());
    w->templateChoice(1)->click();
    w->officeChoice(1)->click();
    // The choices are written when the dialog closes, so they are read back only after reject.
    w->reject();
    EXPECT_EQ(stored(db::key::RgMsOo), QStringLiteral("1"));
    EXPECT_EQ(stored(db::key::DotUsed), QStringLiteral("Y"));
}

TEST_F(ConfigWindowTest, RegionalModeBoxShowsTheValueInForceAndClosingKeepsIt)
{
    struct Case {
        std::optional<QString> stored;
        bool shown;
        bool toggle;
        std::optional<QString> after;
    };
    // An absent key shows as checked and stays absent if untouched. Toggling writes the opposite
    // value, so absent becomes N and N becomes Y.
    const Case cases[] = {
        {std::nullopt, true, false, std::nullopt}, // absent counts as "Y"
        {QStringLiteral("N"), false, false, QStringLiteral("N")},
        {QStringLiteral("Y"), true, false, QStringLiteral("Y")},
        {std::nullopt, true, true, QStringLiteral("N")},
        {QStringLiteral("N"), false, true, QStringLiteral("Y")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString() + (c.toggle ? " toggled" : ""));
        // The key is deleted first, so each case starts from its own stored value; setNow writes
        // immediately.
        db.execute(QStringLiteral("delete from nastr where a = ?"), {db::key::MedVersion});
        if (c.stored)
            settings.setNow(db::key::MedVersion, *c.stored);
        settings.reload();
        auto w = open(ConfigMode::Full, true);
        EXPECT_EQ(w->medicalVersionBox()->isChecked(), c.shown);
        if (c.toggle)
            w->medicalVersionBox()->click();
        // Escape closes the dialog, and the value is already in the database when isVisible turns
        // false.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored(db::key::MedVersion), c.after);
        // startup().medVersion follows the stored value and treats an absent one as Y.
        EXPECT_EQ(settings.startup().medVersion, c.after.value_or(QStringLiteral("Y")) == QLatin1String("Y"));
    }
}

TEST_F(ConfigWindowTest, GeneratorBox)
{
    // The value is read before opening, since the box is expected to show it.
    const std::int64_t current = generatorValue(db);
    auto w = open(ConfigMode::Full, true);
    EXPECT_EQ(w->generatorEdit()->text(), QString::number(current));
    EXPECT_TRUE(w->generatorEdit()->isReadOnly());
    EXPECT_FALSE(w->maxPlusOneButton()->isEnabled());

    // "Изменить" then "Установить" without a change: the current value again.
    w->generatorButton()->click();
    EXPECT_EQ(w->generatorButton()->text(), QStringLiteral("Установить"));
    EXPECT_FALSE(w->generatorEdit()->isReadOnly());
    w->generatorButton()->click();
    EXPECT_EQ(generatorValue(db), current);
    EXPECT_EQ(w->generatorButton()->text(), QStringLiteral("Изменить"));
    EXPECT_TRUE(w->generatorEdit()->isReadOnly());
    EXPECT_TRUE(prompter.shown().empty());

    // Not an integer: refused, the box stays open, the generator unchanged.
    w->generatorButton()->click();
    // A non-integer text gives exactly one message, leaves the generator as it was, and keeps the
    // box editable.
    w->generatorEdit()->setText(QStringLiteral("12a"));
    w->generatorButton()->click();
    EXPECT_EQ(prompter.messages(), QStringList{BadGeneratorText});
    EXPECT_EQ(generatorValue(db), current);
    EXPECT_FALSE(w->generatorEdit()->isReadOnly());

    // Max+1 only fills the box with generatorMaxPlusOne. The value set afterwards is current+100,
    // applied by the button.
    w->maxPlusOneButton()->click();
    EXPECT_EQ(w->generatorEdit()->text(), QString::number(generatorMaxPlusOne(db)));
    w->generatorEdit()->setText(QString::number(current + 100));
    w->generatorButton()->click();
    EXPECT_EQ(generatorValue(db), current + 100);
}

TEST_F(ConfigWindowTest, RangesListTheirConditions)
{
    for (const char* a1 : {"00000100", "00000101", "00000102", "00000103", "00000104"})
        db.execute(QStringLiteral("insert into pokaz (a1, a2) values (?, '017,1000,001,01 >= 0')"),
                   {QString::fromLatin1(a1)}, true);
    auto w = open(ConfigMode::Full, true);
    ConditionPage& page = *w->controlPage();
    // The page opens on table 1, taken from the context.
    EXPECT_EQ(page.currentTable(), 1); // the main window's table
    ASSERT_EQ(page.ranges().size(), 1u);
    // The six conditions come from the demo's existing range, before any of those inserted above
    // fall into a range.
    EXPECT_EQ(page.conditions().size(), 6u); // the demo's 00100001 .. 00100006

    page.firstEdit()->setText(QStringLiteral("101"));
    page.lastEdit()->setText(QStringLiteral("103"));
    // Adding a range selects it as the second row and lists the conditions between its bounds.
    page.addRangeClick();
    ASSERT_EQ(page.ranges().size(), 2u);
    EXPECT_EQ(page.rangeGrid()->currentRow(), 1);
    EXPECT_EQ(numbers(page.conditions()),
              (QStringList{QStringLiteral("00000101"), QStringLiteral("00000102"), QStringLiteral("00000103")}));
    EXPECT_EQ(page.conditionGrid()->rowCount(), 3);

    // Reversed: an empty list.
    page.lastEdit()->setText(QStringLiteral("100"));
    // Reversed bounds are saved without a message and simply list nothing.
    page.saveRangeClick();
    EXPECT_TRUE(page.conditions().empty());
    EXPECT_EQ(page.conditionGrid()->rowCount(), 0);
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(ConfigWindowTest, BrokenConditionTextIsRefusedWithAMessage)
{
    auto w = open(ConfigMode::Full, true);
    ConditionPage& page = *w->controlPage();
    // A range 201..202 is created first so the condition about to be added lies in a listed range.
    page.firstEdit()->setText(QStringLiteral("201"));
    page.lastEdit()->setText(QStringLiteral("202"));
    page.addRangeClick();

    page.numberEdit()->setText(QStringLiteral("201"));
    // An operand that is not a cell or number is refused with one message. Nothing reaches pokaz,
    // and the list stays empty.
    page.textEdit()->setText(QStringLiteral("017,1000,001,01 >= abc"));
    page.addConditionClick();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().front().startsWith(QStringLiteral("Ошибка в условии 00000201")))
        << prompter.messages().front().toStdString();
    EXPECT_EQ(db.scalarInt(QStringLiteral("select count(*) from pokaz where a1 = '00000201'")), 0);
    EXPECT_TRUE(page.conditions().empty());

    // A correct text then saves with no new message and appears in the list.
    page.textEdit()->setText(QStringLiteral("017,1000,001,01 >= 017,1000,001,02"));
    page.addConditionClick();
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(numbers(page.conditions()), QStringList{QStringLiteral("00000201")});
}

TEST_F(ConfigWindowTest, ClosingAsksAboutAPendingDefaultTerritory)
{
    struct Case {
        Answer answer;
        bool closes;
        bool written;
    };
    // Cancel keeps the dialog open and writes nothing. No closes without writing. Yes closes and
    // stores the chosen territory.
    const Case cases[] = {{Answer::Cancel, false, false}, {Answer::No, true, false}, {Answer::Yes, true, true}};
    for (const Case& c : cases) {
        // LPUDefa is reset before each case, so the grid opens on 170101 with apply disabled.
        settings.setNow(db::key::LPUDefa, QStringLiteral("170101"));
        auto w = open(ConfigMode::TerritoryOnly, true);
        QTableWidget* grid = w->institutionGrid();
        ASSERT_EQ(grid->item(grid->currentRow(), 0)->data(Qt::UserRole).toString(), QStringLiteral("170101"));
        EXPECT_FALSE(w->applyButton()->isEnabled());
        // Moving to another row creates a pending default, which enables apply and makes closing
        // ask about it.
        grid->setCurrentCell(grid->currentRow() + 1, 0);
        EXPECT_TRUE(w->applyButton()->isEnabled());
        const QString chosen = w->pendingDefault();
        // The prompter is cleared so that only the closing question is counted.
        prompter.clear();
        prompter.answer(c.answer);
        w->reject();
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_EQ(prompter.shown()[0].caption, SaveCaption);
        EXPECT_EQ(prompter.shown()[0].text, SaveTerritoryQuestion);
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(stored(db::key::LPUDefa), c.written ? chosen : QStringLiteral("170101"));
    }
    // Opened for the territory alone, the window keeps nothing.
    EXPECT_FALSE(state.value(SettingsDialogName, QStringLiteral("cbSort.Checked")).isValid());
}

TEST_F(ConfigWindowTest, AlphabeticOrderKeepsTheCurrentRecordAndIsKept)
{
    auto w = open(ConfigMode::Full, true);
    w->showTab(QStringLiteral("Территория"));
    EXPECT_TRUE(w->alphabeticBox()->isVisible());
    QTableWidget* grid = w->institutionGrid();
    // Row 3's code is remembered, because sorting reorders the rows and the same record must stay
    // current.
    grid->setCurrentCell(3, 0);
    const QString current = grid->item(3, 0)->data(Qt::UserRole).toString();
    w->alphabeticBox()->setChecked(true);
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->data(Qt::UserRole).toString(), current);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Березовская ЦРБ"));
    // The answer is No because the moved current row is treated as a pending default and closing
    // asks about it.
    prompter.answer(Answer::No);
    w->reject();
    // The sort choice is kept in the window state, restored on reopening, and its box is hidden
    // outside the territory tab.
    EXPECT_TRUE(state.boolValue(SettingsDialogName, QStringLiteral("cbSort.Checked"), false));
    w = open(ConfigMode::Full, true);
    EXPECT_TRUE(w->alphabeticBox()->isChecked());
    w->showTab(QStringLiteral("Общие"));
    EXPECT_FALSE(w->alphabeticBox()->isVisible());
}

TEST_F(ConfigWindowTest, NewInstitutionBecomesCurrent)
{
    auto w = open(ConfigMode::Full, true);
    w->showTab(QStringLiteral("Территория"));
    const int before = w->institutionGrid()->rowCount();
    QString caption;
    // The step is armed before the click because insertInstitutionClick blocks until the wizard
    // closes.
    whenModal([&](QWidget* modal) {
        auto* wizard = qobject_cast<consolidation::NewUnitDialog*>(modal);
        ASSERT_NE(wizard, nullptr);
        caption = wizard->windowTitle();
        wizard->nameEdit()->setText(QStringLiteral("Новая амбулатория"));
        // After creating, the wizard is rejected. The new record still becomes current in the
        // settings grid and its code becomes the pending default.
        wizard->createClick();
        wizard->reject();
    });
    w->insertInstitutionClick();
    EXPECT_EQ(caption, QStringLiteral("Новая территория"));
    QTableWidget* grid = w->institutionGrid();
    EXPECT_EQ(grid->rowCount(), before + 1);
    ASSERT_GE(grid->currentRow(), 0);
    EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("Новая амбулатория"));
    EXPECT_EQ(w->pendingDefault(), grid->item(grid->currentRow(), 0)->data(Qt::UserRole).toString());
}

TEST_F(ConfigWindowTest, TheRecordTheWizardCreatedBecomesCurrentNotOneAddedMeanwhile)
{
    struct Case {
        const char* tab;
        bool unit;
        const char* othersCode; // of a record another workstation adds while the wizard is open
    };
    // Each tab gets its own code for the foreign record, so the two runs do not collide in kodif.
    for (const Case& c : {Case{"Территория", false, "9998"}, Case{"Своды", true, "9999"}}) {
        SCOPED_TRACE(c.tab);
        auto w = open(ConfigMode::Full, true);
        w->showTab(QString::fromUtf8(c.tab));
        QTableWidget* grid = c.unit ? w->unitGrid() : w->institutionGrid();
        const auto insert = [&] { c.unit ? w->insertUnitClick() : w->insertInstitutionClick(); };
        const auto currentA = [grid] { return grid->item(grid->currentRow(), 0)->data(Qt::UserRole).toString(); };

        QString created;
        whenModal([&](QWidget* modal) {
            auto* wizard = qobject_cast<consolidation::NewUnitDialog*>(modal);
            ASSERT_NE(wizard, nullptr);
            EXPECT_TRUE(wizard->created().isEmpty());
            // For a unit, the member with code 0101 is selected before creating.
            for (int i = 0; c.unit && i < wizard->members()->rowCount(); ++i)
                if (wizard->members()->item(i, 1)->text() == QStringLiteral("0101"))
                    wizard->members()->selectRow(i);
            wizard->nameEdit()->setText(QStringLiteral("Созданная запись"));
            wizard->createClick();
            created = wizard->created();
            const QString code = QString::fromLatin1(c.othersCode);
            // A foreign record is inserted while the wizard is open, so the refreshed grid holds
            // two new rows. The current row must be the wizard's own record, matched by created().
            db.execute(QStringLiteral("insert into kodif (a, b, b1, c, a3, raion) values (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("00") + code, QStringLiteral("Чужая запись"), QStringLiteral("Чужая запись"),
                        code, c.unit ? db::Value(QStringLiteral("0101")) : db::Value(), QStringLiteral("99")});
            wizard->reject();
        });
        insert();
        ASSERT_FALSE(created.isEmpty());
        ASSERT_GE(grid->currentRow(), 0);
        EXPECT_EQ(currentA(), created);
        EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("Созданная запись"));

        // A wizard closed without creating anything leaves the current record.
        whenModal([](QWidget* modal) { modal->close(); });
        insert();
        EXPECT_EQ(currentA(), created);
    }
}

TEST_F(ConfigWindowTest, PeriodNamesAreRewrittenAtOnceAndTheSchemeKept)
{
    auto w = open(ConfigMode::Full, true);
    // Choosing scheme 1 rewrites the period names in the database at once. The scheme itself is
    // stored on close and shown again on reopening.
    w->periodNamesChoice(1)->click();
    EXPECT_EQ(db.scalarText(QStringLiteral("select b from period where a = 'III'")), QStringLiteral("За 9 месяцев"));
    w->reject();
    EXPECT_EQ(stored(db::key::NazvPer), QStringLiteral("1"));
    w = open(ConfigMode::Full, true);
    EXPECT_TRUE(w->periodNamesChoice(1)->isChecked());
    w->periodNamesChoice(0)->click();
    EXPECT_EQ(db.scalarText(QStringLiteral("select b from period where a = 'III'")), QStringLiteral("III квартал"));
}

// ------------------------------------------------------------ through the main window

class MainConfigTest : public test::MainWindowFixture {
protected:
    // The base SetUp may fail fatally. In that case the main window is not opened. Otherwise it is
    // opened with the settings commands installed.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        openWindow([](app::MainWindow& window) { settings::installSettingsCommands(window, window.workbench()); });
    }
    // The label is found by object name. The tests click it to open the territory-only dialog.
    QLabel* territoryLabel() const { return w->findChild<QLabel*>(QStringLiteral("lblLPUDefa")); }
};

TEST_F(MainConfigTest, TerritoryLabelOpensTheTerritoryTabAloneAndADoubleClickChooses)
{
    const QString before = territoryLabel()->text();
    QStringList tabs;
    bool navigatorShown = true;
    QString chosen;
    // Inside the dialog the step records its tabs and navigator visibility, then picks a row other
    // than the current one. A click followed by a double click chooses that row.
    whenModal([&](QWidget* modal) {
        auto* config = qobject_cast<SettingsDialog*>(modal);
        ASSERT_NE(config, nullptr);
        tabs = config->visibleTabs();
        navigatorShown = config->institutionNavigator()->isVisible();
        QTableWidget* grid = config->institutionGrid();
        const int row = grid->currentRow() == 0 ? 1 : 0;
        chosen = grid->item(row, 0)->data(Qt::UserRole).toString();
        const QRect r = grid->visualItemRect(grid->item(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    });
    // The click blocks until the double click has closed the dialog. By then the choice is stored
    // without any question, the label and territory follow it, and no window state is saved.
    QTest::mouseClick(territoryLabel(), Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(tabs, QStringList{QStringLiteral("Территория")});
    EXPECT_FALSE(navigatorShown);
    shared.settings().reload();
    EXPECT_EQ(shared.settings().value(db::key::LPUDefa), chosen);
    EXPECT_NE(territoryLabel()->text(), before);
    EXPECT_EQ(w->territory(), chosen);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(state->value(SettingsDialogName, QStringLiteral("PageControl1.ActivePage")).isValid());
}

TEST_F(MainConfigTest, RowCodeColumnFollowsTheViewTabAtOnce)
{
    // Table 2 has several rows, so it has a visible ROW_A code column to toggle.
    ASSERT_TRUE(w->showTable(2)); // a multi-row table
    workspace::TableModel& model = *w->tableModel();
    const int rowCode = model.layout().columnOf(QStringLiteral("ROW_A"));
    ASSERT_GE(rowCode, 0);
    ASSERT_TRUE(model.layout().columns[std::size_t(rowCode)].visible);
    bool hiddenAtOnce = false;
    whenModal([&](QWidget* modal) {
        auto* config = qobject_cast<SettingsDialog*>(modal);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->pages()->currentIndex(), 0);
        // Unchecking the box hides ROW_A in the main window's model while the dialog is still
        // open. hiddenAtOnce checks this before closing.
        config->rowCodeBox()->setChecked(false);
        const int c = w->tableModel()->layout().columnOf(QStringLiteral("ROW_A"));
        hiddenAtOnce = c >= 0 && !w->tableModel()->layout().columns[std::size_t(c)].visible;
        config->reject();
    });
    w->command(app::MainCommand::Settings)->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(hiddenAtOnce);
    shared.settings().reload();
    // On close, ShowNstr is stored as N, and the main window keeps table 2 with the column hidden.
    EXPECT_EQ(shared.settings().value(db::key::ShowNstr), QStringLiteral("N"));
    ASSERT_NE(w->currentTable(), nullptr);
    EXPECT_EQ(w->currentTable()->ntbl, 2); // the table stays
    const int c = w->tableModel()->layout().columnOf(QStringLiteral("ROW_A"));
    ASSERT_GE(c, 0);
    EXPECT_FALSE(w->tableModel()->layout().columns[std::size_t(c)].visible);
}

// The way a new user goes: the territory chosen in the settings becomes the
// main window's, and a condition added there to the shown table is checked
// by "Контроль".
TEST_F(MainConfigTest, AConditionAddedInTheSettingsIsCheckedByTheControl)
{
    // The control commands are added so that the Control command used below exists.
    control::installControlCommands(*w, w->workbench());
    ASSERT_NE(w->currentTable(), nullptr);
    ASSERT_EQ(w->currentTable()->ntbl, 2); // form 016, table 2000
    whenModal([&](QWidget* modal) {
        auto* config = qobject_cast<SettingsDialog*>(modal);
        ASSERT_NE(config, nullptr);
        ConditionPage& page = *config->controlPage();
        EXPECT_EQ(page.currentTable(), 2);
        page.firstEdit()->setText(QStringLiteral("301"));
        page.lastEdit()->setText(QStringLiteral("301"));
        page.addRangeClick();
        page.numberEdit()->setText(QStringLiteral("301"));
        // The condition is expected to fail on the demo data, which is what makes the errors icon
        // appear.
        page.textEdit()->setText(QStringLiteral("016,2000,001,01 >= 1000000"));
        page.addConditionClick();
        EXPECT_EQ(page.conditions().size(), 1u);
        config->reject();
    });
    // The first modal step expects a SettingsDialog, so this key opens the settings window on the
    // shown table.
    QTest::keyClick(w.get(), Qt::Key_F9);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    bool checked = false;
    whenModal([&](QWidget* modal) {
        auto* check = qobject_cast<control::CheckDialog*>(modal);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->selectedTable()->ntbl, 2);
        EXPECT_EQ(check->selectedInstitution(), w->territory());
        // After the run, a visible errors icon means the new condition was evaluated and failed.
        check->runClick();
        checked = check->errorsIcon()->isVisible();
        check->reject();
    });
    w->command(app::MainCommand::Control)->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(checked);
    // The log lists the condition with its number and text, then the line with the evaluated
    // operand.
    const QStringList log = control::readLogLines(file(control::LogFileName));
    EXPECT_TRUE(log.contains(QStringLiteral("301:  016,2000,001,01 >= 1000000"))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("160 >= 1000000"))) << log.join('\n').toStdString();
}

} // namespace

TEST_F(ConfigWindowTest, ConditionPagesNameWhatTheyListAndNavigateWithTheMainWindowsIcons)
{
    auto w = open(ConfigMode::Full, true);
    // These are the expected column headers of the condition grid on each page: the control page
    // has three columns and the formula page two.
    const struct {
        ConditionPage* page;
        QStringList titles;
    } pages[] = {
        {w->controlPage(), {"№ условия", "Условие", "МГ"}},
        {w->calcPage(), {"№ формулы", "Формула"}},
    };
    for (const auto& p : pages) {
        QStringList titles;
        for (int c = 0; c < p.page->conditionGrid()->columnCount(); ++c)
            titles << p.page->conditionGrid()->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles, p.titles);
    }
    // the record navigators show pictures, not characters standing in for them
    for (const char* name : {"First", "Prior", "Next", "Last", "Insert", "Delete"}) {
        QToolButton* b = navButton(w->institutionNavigator(), name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->icon().isNull()) << name;
        EXPECT_FALSE(b->icon().pixmap(16, 16).isNull()) << name;
    }
}
