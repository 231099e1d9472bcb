// The transfer windows on the main window of a demo database: copy and
// move from the grid's row, the yearly theme's copy, the filled tables'
// "Перейти", the stray-record search; every window in Russian, its texts
// whole.

#include "app/MainGrid.h"
#include "app/MainWindowFixture.h"
#include "db/Query.h"
#include "transfer/ColumnChoiceDialog.h"
#include "transfer/FilledTablesWindow.h"
#include "transfer/MoveDialog.h"
#include "transfer/ReportersWindow.h"
#include "transfer/StrayRecordsDialog.h"
#include "transfer/TransferCommands.h"
#include "transfer/TransferWidgets.h"
#include "transfer/YearlyMoveDialog.h"
#include "workspace/TableModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::transfer;
using workspace::MainCommand;

namespace {

// Texts of labels and buttons that do not fit their widget.
QStringList cutTexts(QWidget* window)
{
    // Returns the texts of visible, non-empty labels and buttons whose current size is smaller
    // than their content needs.
    QStringList cut;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        // A wrapped label fits if its height covers heightForWidth at its current width; an
        // unwrapped one fits if its width reaches its size hint.
        const bool fits = l->wordWrap() ? l->height() >= l->heightForWidth(l->width())
                                        : l->width() >= l->sizeHint().width();
        if (!fits)
            cut << l->text();
    }
    // Buttons are checked by width only.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            cut << b->text();
    return cut;
}

class TransferWindows : public test::MainWindowFixture {
protected:
    TransferWindows() : MainWindowFixture(QDateTime(QDate(2026, 3, 10), QTime(9, 0))) {}

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // If the base SetUp already failed fatally, no window is opened.
        if (HasFatalFailure())
            return;
        // Adds the transfer commands to the window before the tests trigger them.
        openWindow([](app::MainWindow& w) { installTransferCommands(w, w.workbench()); });
    }

    db::Database& db() { return dm->database(); }

    // Selects a period by its shown text and fails the test if that text is missing.
    void choosePeriod(const QString& name)
    {
        auto* period = w->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        const int at = period->findText(name);
        ASSERT_GE(at, 0);
        period->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to make the
        // window react as it would to a user's choice.
        emit period->activated(at);
    }

    // Runs f on the modal window of type T once it shows, then closes it.
    template <typename T>
    void whenShown(std::function<void(T&)> f)
    {
        // A zero-delay timer runs only once the event loop turns, which happens inside the modal
        // dialog's own loop; so whenShown must be called before the command that opens the dialog
        // is triggered.
        QTimer::singleShot(0, w.get(), [this, f] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window) {
                ADD_FAILURE() << "no window";
                return;
            }
            // shown lets the test assert that the dialog actually opened.
            shown = true;
            f(*window);
            // Rejects the window if f left it open, so the command's exec returns and the test
            // continues.
            if (window->isVisible())
                window->reject();
        });
    }

    std::int64_t count(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    bool shown = false;
};

} // namespace

TEST_F(TransferWindows, CopyFromTheGridsRowThenMoveItBack)
{
    ASSERT_TRUE(w->showTable(2));
    choosePeriod(QStringLiteral("I квартал"));
    ASSERT_GT(w->tableModel()->recordCount(), 0);
    // Key of the current grid row, or of row 0 when no cell is current; element 1 holds the
    // institution code.
    const std::vector<db::Value> key = w->tableModel()->rowKey(w->currentCell().isValid() ? w->currentCell().row() : 0);
    const QString lpu = key[1].toString().trimmed();
    const std::int64_t rows = count(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu = ? and period = 'I' "
                                                   "and god = 2026"),
                                    {lpu});
    ASSERT_GT(rows, 0);

    // The grid's edit triggers are recorded before the dialog opens and captured while it is open:
    // they must be off during the dialog and restored afterwards.
    const auto triggers = w->grid()->editTriggers();
    QAbstractItemView::EditTriggers during = triggers;
    whenShown<MoveDialog>([&](MoveDialog& d) {
        during = w->grid()->editTriggers();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Копирование данных"));
        EXPECT_EQ(d.institutions()->currentCode(), lpu);
        EXPECT_EQ(d.periods()->currentText(), QStringLiteral("I квартал"));
        EXPECT_EQ(d.year()->value(), 2026);
        EXPECT_TRUE(d.allColumns()->isChecked());
        EXPECT_FALSE(d.chooseColumnsButton()->isEnabled());
        EXPECT_TRUE(cutTexts(&d).isEmpty()) << cutTexts(&d).join(QStringLiteral(" | ")).toStdString();
        d.periods()->setCurrentIndex(d.periods()->findText(QStringLiteral("II квартал")));
        // Target becomes 170402 / II / 2030, a key the demo database leaves empty, so the copied
        // count must equal the source count.
        d.year()->setValue(2030);
        ASSERT_TRUE(d.institutions()->select(QStringLiteral("170402")));
        d.run();
    });
    w->command(MainCommand::CopyData)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(during, QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w->grid()->editTriggers(), triggers);
    EXPECT_EQ(prompter.messages(), QStringList{text::CopyDone});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu = '170402' and period = 'II' "
                                   "and god = 2030")),
              rows);

    // A successor takes the move without a question, and the window closes.
    const std::vector<db::Value> again = w->tableModel()->rowKey(w->currentCell().isValid() ? w->currentCell().row() : 0);
    ASSERT_EQ(again.size(), key.size());
    ASSERT_EQ(again[1].toString().trimmed(), lpu);
    // Sets a2 of the source institution's kodif row to 170402. The move dialog then defaults to
    // 170402, moves without asking a question and offers no column choice.
    db().execute(QStringLiteral("update kodif set a2 = '170402' where a = ?"), {lpu}, true);
    prompter.clear();
    shown = false;
    whenShown<MoveDialog>([&](MoveDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Перенос данных"));
        EXPECT_EQ(d.institutions()->currentCode(), QStringLiteral("170402"));
        EXPECT_EQ(d.allColumns(), nullptr);
        d.periods()->setCurrentIndex(d.periods()->findText(QStringLiteral("II квартал")));
        d.year()->setValue(2030);
        d.run();
        EXPECT_FALSE(d.isVisible());
    });
    w->command(MainCommand::MoveData)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompter.messages(), QStringList{text::MoveDone});
    // The move empties the source key.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu = ? and period = 'I' and god = 2026"),
                    {lpu}),
              0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
}

TEST_F(TransferWindows, ColumnChoiceRefusesToCloseWithNothingChecked)
{
    // Built directly with the test's prompter, so its messages can be read without the main
    // window.
    ColumnChoiceDialog d(db(), w->workbench().settings(), 2, 2026, prompter, w.get());
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Выбор граф"));
    EXPECT_EQ(d.columns()->item(0)->text(), QStringLiteral("Коек на конец периода 1"));
    EXPECT_TRUE(cutTexts(&d).isEmpty()) << cutTexts(&d).join(QStringLiteral(" | ")).toStdString();
    d.uncheckAllButton()->click();
    // With no column checked, Close shows ChooseColumn and leaves the window open.
    d.closeButton()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompter.messages(), QStringList{text::ChooseColumn});
    d.columns()->item(2)->setCheckState(Qt::Checked);
    d.closeButton()->click();
    EXPECT_FALSE(d.isVisible());
    // Item 2 corresponds to field N3, which becomes the only chosen field.
    EXPECT_EQ(d.result().fields, QStringList{QStringLiteral("N3")});
}

TEST_F(TransferWindows, YearlyThemeCopiesToATerritory)
{
    ASSERT_TRUE(w->showTable(400));
    w->setYear(2026);
    whenShown<YearlyMoveDialog>([&](YearlyMoveDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Копирование данных"));
        EXPECT_TRUE(cutTexts(&d).isEmpty()) << cutTexts(&d).join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(d.chooseTablesButton()->isEnabled());
        // Both lists start on the same territory, so the test picks different codes for source and
        // target.
        EXPECT_EQ(d.sources()->currentCode(), d.targets()->currentCode()); // both on the default territory
        ASSERT_TRUE(d.sources()->select(QStringLiteral("170101")));
        ASSERT_TRUE(d.targets()->select(QStringLiteral("010100")));
        d.chosenTables()->setChecked(true);
        EXPECT_TRUE(d.chooseTablesButton()->isEnabled());
        // With "chosen tables" selected but no table chosen, run only shows ChooseTable.
        d.run(); // nothing chosen yet
        EXPECT_EQ(prompter.messages(), QStringList{text::ChooseTable});
        prompter.clear();
        // Copying just the current table works, and the window stays open for another run.
        d.currentTable()->setChecked(true);
        d.run();
        EXPECT_TRUE(d.isVisible()); // the window stays open
    });
    w->command(MainCommand::CopyData)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(prompter.messages(), QStringList{text::YearlyDone});
    // Yearly copies go from tbl at the source to svod at the target, so the two counts must match.
    EXPECT_EQ(count(QStringLiteral("select count(*) from svod where ntbl = 400 and lpu = '010100' and god = 2026 "
                                   "and period = 'год'")),
              count(QStringLiteral("select count(*) from tbl where ntbl = 400 and lpu = '170101' and god = 2026 "
                                   "and period = 'год'")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
}

TEST_F(TransferWindows, ListsShowTheirCountsAndGoToATable)
{
    ASSERT_TRUE(w->showTable(2));
    choosePeriod(QStringLiteral("I квартал"));
    w->setYear(2026);

    w->command(MainCommand::ReportersList)->trigger();
    // This list window is not modal, so it is found as a child after the trigger instead of
    // through whenShown.
    auto* reporters = w->findChild<ReportersWindow*>();
    ASSERT_NE(reporters, nullptr);
    EXPECT_EQ(reporters->windowTitle(), QStringLiteral("Список отчитавшихся ЛПУ"));
    const std::int64_t expected = count(QStringLiteral("select count(distinct lpu) from tbl where ntbl = 2 "
                                                       "and period = 'I' and god = 2026"));
    // The total is the distinct-institution count for table 2, period I, 2026, also equal to the
    // number of name rows.
    EXPECT_EQ(reporters->total()->text(), text::ReportersTotal + QString::number(expected));
    EXPECT_EQ(reporters->names()->rowCount(), expected);
    EXPECT_TRUE(cutTexts(reporters).isEmpty()) << cutTexts(reporters).join(QStringLiteral(" | ")).toStdString();
    reporters->close();

    w->command(MainCommand::FilledTablesList)->trigger();
    auto* filled = w->findChild<FilledTablesWindow*>();
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->windowTitle(), QStringLiteral("Список заполненных таблиц в разрезе периода и территории"));
    EXPECT_TRUE(filled->parameters()->text().startsWith(QStringLiteral("Параметры: ")));
    // The parameters text must end with the institution code without padding, followed by the
    // period and year.
    EXPECT_TRUE(filled->parameters()->text().endsWith(QStringLiteral(", I, 2026"))) // the code without its padding
        << filled->parameters()->text().toStdString();
    EXPECT_TRUE(filled->width() >= 550 && filled->height() >= 150);
    EXPECT_TRUE(cutTexts(filled).isEmpty()) << cutTexts(filled).join(QStringLiteral(" | ")).toStdString();
    ASSERT_GT(filled->tables()->count(), 0);
    // Picks a table other than the current one, so a working Go button must visibly change the
    // main window's current table.
    int other = -1;
    for (int i = 0; i < filled->tables()->count(); ++i)
        if (filled->tables()->item(i)->text() != w->currentTable()->title)
            other = i;
    ASSERT_GE(other, 0);
    const QString title = filled->tables()->item(other)->text();
    filled->tables()->setCurrentRow(other);
    filled->goButton()->click();
    EXPECT_EQ(w->currentTable()->title, title);
    filled->close();
}

TEST_F(TransferWindows, StrayRecordsAreFoundAndDeleted)
{
    // A row left behind by an institution removed from the reference.
    db().execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) "
                                "values (21, '170106', '01', 2026, '001', 0, 120)"),
                 {}, true);
    whenShown<StrayRecordsDialog>([&](StrayRecordsDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Поиск \"лишних\" записей"));
        EXPECT_TRUE(cutTexts(&d).isEmpty()) << cutTexts(&d).join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(d.deleteButton()->isEnabled());
        // Table 21 is chosen by its title because the inserted stray row belongs to it.
        const int t021 = d.tables()->findText(QStringLiteral("Иммунизация населения против гриппа"));
        ASSERT_GE(t021, 0);
        d.tables()->setCurrentIndex(t021);
        d.search();
        EXPECT_EQ(prompter.messages(), QStringList{text::StrayRecordsFound.arg(1)});
        ASSERT_EQ(d.findings()->rowCount(), 1);
        EXPECT_EQ(d.findings()->item(0, 0)->text(), QStringLiteral("170106"));
        EXPECT_EQ(d.count()->text(), QStringLiteral("Записей: 1"));
        // Confirms the deletion question in advance, so the click deletes at once and clears the
        // findings.
        prompter.answer(Answer::Ok);
        d.deleteButton()->click();
        EXPECT_EQ(d.findings()->rowCount(), 0);
    });
    w->command(MainCommand::StrayRecords)->trigger();
    ASSERT_TRUE(shown);
    // After the dialog closes, the StrayRecords command is expected to be hidden.
    EXPECT_FALSE(w->command(MainCommand::StrayRecords)->isVisible());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where lpu = '170106'")), 0);
    // Deleting stray records also leaves the temp table empty.
    EXPECT_EQ(count(QStringLiteral("select count(*) from temp")), 0);
}
