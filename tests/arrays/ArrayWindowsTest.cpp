// The array windows on the main window of a demo database: the frame's
// build, its stop request and its document buttons, with an array that
// makes a small grid of its own.

#include "app/MainWindowFixture.h"
#include "arrays/ArrayWindow.h"
#include "arrays/ColumnArrayWindow.h"
#include "arrays/RowArrayWindow.h"
#include "common/Progress.h"
#include "db/Database.h"
#include "workspace/Workbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::arrays;

namespace {

// An array of `rows` rows; `during` runs at the first item.
class SmallArrayWindow final : public ArrayWindow {
public:
    // The array is a row kind with its own name and title.
    SmallArrayWindow(workspace::Workbench& bench, ArrayScope scope, QWidget* parent)
        : ArrayWindow(bench, ArrayKind::Row, scope, QStringLiteral("TfTestArray"), QStringLiteral("Проба"), parent)
    {
        // finishSetup is called from this constructor, once the derived object exists. Any virtual
        // call it makes then reaches the overrides here. The group test expects one
        // selectedTableChanged by the time construction ends.
        finishSetup();
    }
    int rows = 3;
    std::function<void(SmallArrayWindow&)> during;
    int tablesSeen = 0;

protected:
    // Fills the heading's period, year and subject, two columns, and rows "Район n" holding 10·n.
    // The stop is checked before each row, and true is returned even after a stop. A stop asked in
    // `during` at the first row is seen at the second, so that part holds one row.
    bool buildArray(Progress& progress, ArrayGrid& grid) override
    {
        grid.heading.periodText = QStringLiteral("I квартал");
        grid.heading.year = 2025;
        grid.heading.subjectLabel = QStringLiteral("Строка: ");
        grid.heading.subjectCaption = QStringLiteral("Всего (001)");
        grid.columns = {{QStringLiteral("Территория"), -1, 120}, {QStringLiteral("Коек|1"), 0, 60}};
        for (int i = 0; i < rows; ++i) {
            if (progress.isStopRequested())
                return true;
            if (i == 0 && during)
                during(*this);
            grid.rows.push_back({QStringLiteral("Район %1").arg(i + 1), QString::number(10 * (i + 1))});
        }
        return true;
    }
    // Counts the frame's notices that the selected table changed.
    void selectedTableChanged() override { ++tablesSeen; }
};

class ArrayWindows : public test::MainWindowFixture {
protected:
    // Each test starts with the main window open on table 2. Nothing more is done if the base
    // setup already failed.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        openWindow();
        ASSERT_TRUE(w->showTable(2));
    }
    // A missing child records a failure but still returns null, so the caller's next use of it
    // stops the test.
    template <class T>
    T* child(QWidget* window, const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // True only when all three document buttons are enabled.
    bool documentsOn(QWidget* window)
    {
        return child<QPushButton>(window, "btnToWord")->isEnabled() && child<QPushButton>(window, "btnToExcel")->isEnabled()
            && child<QPushButton>(window, "btnToHtml")->isEnabled();
    }
};

} // namespace

TEST_F(ArrayWindows, FrameBuildsStopsAndExportsOnlyAWholeResult)
{
    // The current scope shows the fixed table label and hides the group chooser.
    SmallArrayWindow window(w->workbench(), ArrayScope::Current, w.get());
    window.show();
    EXPECT_TRUE(child<QLabel>(&window, "lblT")->isVisible());
    EXPECT_EQ(child<QLabel>(&window, "lblF")->text(), QStringLiteral("Форма: ") + window.selectedTable().formText());
    EXPECT_FALSE(child<QComboBox>(&window, "cbSomeTbl")->isVisible());
    EXPECT_TRUE(child<QCheckBox>(&window, "cbShowLpu")->isChecked());
    EXPECT_FALSE(window.territoryCode().isEmpty());
    EXPECT_FALSE(documentsOn(&window)) << "nothing built yet";
    EXPECT_GE(window.minimumWidth(), 800);

    // A stop asked during the build: the message, and no documents of the part.
    auto* close = child<QPushButton>(&window, "btnClose");
    QString captionDuring;
    bool choosersLocked = false;
    // The build is read in flight: the close button's caption and the territory grid's state. Then
    // the stop is asked through the same button.
    window.during = [&](SmallArrayWindow& w) {
        captionDuring = close->text();
        choosersLocked = !w.findChild<QTableWidget*>(QStringLiteral("DBGrid2"))->isEnabled();
        close->click();
    };
    window.build();
    EXPECT_EQ(captionDuring, QStringLiteral("Прервать"));
    EXPECT_TRUE(choosersLocked);
    EXPECT_TRUE(window.isVisible()) << "the stop does not close the window";
    EXPECT_EQ(close->text(), QStringLiteral("Закрыть"));
    // A stop shows BuildStoppedText once. The part that was built enables no documents.
    EXPECT_EQ(prompter.messages(), QStringList{BuildStoppedText});
    EXPECT_FALSE(documentsOn(&window));

    // A whole build enables the documents; the page goes to the browser.
    window.during = nullptr;
    prompter.clear();
    window.build();
    EXPECT_TRUE(prompter.shown().empty());
    // buildArray never sets the table name, so the frame fills it in from the selected table.
    EXPECT_EQ(window.result().rows.size(), 3u);
    EXPECT_EQ(window.result().heading.tableName, window.selectedTable().title);
    EXPECT_TRUE(documentsOn(&window));
    QTest::mouseClick(child<QPushButton>(&window, "btnToHtml"), Qt::LeftButton);
    ASSERT_EQ(launcher.calls().size(), 1u);
    QFile page(launcher.calls()[0].target);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QStringLiteral("Строка: Всего (001)")));

    // A build without rows leaves them off.
    window.rows = 0;
    window.build();
    EXPECT_FALSE(documentsOn(&window));

    // Alt+Enter gives the whole window to the grid and back.
    auto* territories = child<QTableWidget>(&window, "DBGrid2");
    // Alt+Enter toggles the territory grid's visibility, and a second press restores it.
    QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(territories->isVisible());
    QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(territories->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(ArrayWindows, GroupScopeChoosesAGroupTableAndKeepsTheBoxes)
{
    {
        // The group scope shows the group chooser in place of the label and starts on its first
        // group. By then selectedTableChanged has run once.
        SmallArrayWindow window(w->workbench(), ArrayScope::Group, w.get());
        window.show();
        auto* groups = child<QComboBox>(&window, "cbSomeTbl");
        EXPECT_TRUE(groups->isVisible());
        EXPECT_FALSE(child<QLabel>(&window, "lblT")->isVisible());
        ASSERT_GT(groups->count(), 0);
        EXPECT_EQ(window.selectedTable().title, groups->itemText(0));
        EXPECT_TRUE(window.selectedTable().group);
        EXPECT_EQ(window.tablesSeen, 1);

        auto* institutions = child<QCheckBox>(&window, "cbShowLpu");
        auto* territories = child<QTableWidget>(&window, "DBGrid2");
        const int all = territories->rowCount();
        // Clearing the institutions box shortens the territory list and renames its header to
        // "Своды".
        institutions->setChecked(false);
        EXPECT_LT(territories->rowCount(), all);
        EXPECT_EQ(territories->horizontalHeaderItem(0)->text(), QStringLiteral("Своды"));
        window.build();
        EXPECT_EQ(window.result().heading.tableName, groups->itemText(0));
        window.reject();
    }
    // A new window, after the first was rejected, starts with the box cleared and the header as
    // the last window left them.
    SmallArrayWindow again(w->workbench(), ArrayScope::Current, w.get());
    EXPECT_FALSE(child<QCheckBox>(&again, "cbShowLpu")->isChecked()) << "kept from the last window";
    EXPECT_EQ(child<QTableWidget>(&again, "DBGrid2")->horizontalHeaderItem(0)->text(), QStringLiteral("Своды"));
}

TEST_F(ArrayWindows, RowArrayOfADistrictListsItsInstitutionsAndTheTotal)
{
    RowArrayWindow window(w->workbench(), ArrayScope::Current, {}, w.get());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Формирование строчного массива"));
    auto* period = child<QComboBox>(&window, "ComboBox1");
    auto* year = child<QSpinBox>(&window, "RxSEdit1");
    auto* row = child<QComboBox>(&window, "CB1");
    auto* columns = child<QListWidget>(&window, "lb1");
    ASSERT_GT(row->count(), 1);
    ASSERT_GT(columns->count(), 0);
    EXPECT_EQ(columns->item(0)->checkState(), Qt::Checked);
    // BitBtn2 clears the column checks and BitBtn1 sets them, as seen on the first and last items.
    QTest::mouseClick(child<QToolButton>(&window, "BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(columns->item(0)->checkState(), Qt::Unchecked);
    QTest::mouseClick(child<QToolButton>(&window, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(columns->item(columns->count() - 1)->checkState(), Qt::Checked);

    period->setCurrentIndex(period->findText(QStringLiteral("I квартал")));
    year->setValue(2025);
    // The territory must be found by its code. The result ends with a total row and carries the
    // code, and the row chooser's text is its caption.
    ASSERT_TRUE(window.chooseTerritory(QStringLiteral("010200")));
    window.build();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    const ArrayGrid& grid = window.result();
    ASSERT_GE(grid.rows.size(), 2u) << prompter.transcript().join("; ").toStdString();
    EXPECT_TRUE(grid.lastRowIsTotal);
    EXPECT_EQ(grid.heading.territoryCode, QStringLiteral("010200"));
    EXPECT_EQ(grid.heading.subjectLabel, QStringLiteral("Строка: "));
    EXPECT_EQ(grid.heading.subjectCaption, row->currentText());
    EXPECT_TRUE(documentsOn(&window));
}

TEST_F(ArrayWindows, ColumnArrayPutsTheMembersAcrossAndKeepsItsBoxes)
{
    {
        ColumnArrayWindow window(w->workbench(), ArrayScope::Current, {}, w.get());
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Формирование графного массива"));
        auto* column = child<QComboBox>(&window, "CB1");
        auto* rows = child<QListWidget>(&window, "lb1");
        ASSERT_GT(column->count(), 0);
        ASSERT_GT(rows->count(), 1);
        child<QComboBox>(&window, "ComboBox1")->setCurrentIndex(0);
        child<QSpinBox>(&window, "RxSEdit1")->setValue(2025);
        // One row is unchecked, so the grid gets one row fewer than the list.
        rows->item(1)->setCheckState(Qt::Unchecked);
        ASSERT_TRUE(window.chooseTerritory(QStringLiteral("010200")));
        window.build();
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
        const ArrayGrid& grid = window.result();
        EXPECT_EQ(grid.rows.size(), size_t(rows->count() - 1)) << "an unchecked row is left out";
        // The three institutions of the district and the district itself.
        EXPECT_EQ(grid.columns.size(), 2u + 4u);
        EXPECT_EQ(grid.heading.subjectLabel, QStringLiteral("Графа: "));
        EXPECT_TRUE(documentsOn(&window));

        auto* vertical = child<QCheckBox>(&window, "cbVertCapt");
        auto* fit = child<QCheckBox>(&window, "cbAlign");
        // Alt+Enter hides the choosers; the two boxes stay in the grid's corner, and come back.
        auto* view = child<QTableView>(&window, "DBGrid1");
        // The first press hides the choosers and moves both boxes into the grid view, stacked with
        // the vertical box above. The second press shows the choosers and moves the boxes back
        // out.
        for (bool hidden : {true, false}) {
            SCOPED_TRACE(hidden ? "panel hidden" : "panel shown");
            QTest::keyClick(&window, Qt::Key_Return, Qt::AltModifier);
            EXPECT_EQ(child<QComboBox>(&window, "CB1")->isVisible(), !hidden);
            for (QCheckBox* box : {vertical, fit}) {
                EXPECT_TRUE(box->isVisible());
                EXPECT_EQ(box->parentWidget() == view, hidden);
            }
            if (hidden)
                EXPECT_LT(vertical->geometry().bottom(), fit->geometry().top() + 1);
        }
        // Switching vertical titles off clears the fit box that was just set.
        fit->setChecked(true);
        vertical->setChecked(false);
        EXPECT_FALSE(fit->isChecked()) << "horizontal titles take their own width";
        window.reject();
    }
    // A new window starts with vertical titles off, as the rejected window left them.
    ColumnArrayWindow again(w->workbench(), ArrayScope::Current, {}, w.get());
    EXPECT_FALSE(child<QCheckBox>(&again, "cbVertCapt")->isChecked());
}

// Table 901 reads the structure of 2024 from 2024 on, and the year's own
// before: a year of another structure brings its own rows and captions.
TEST_F(ArrayWindows, ColumnArrayReadsItsListsAgainForAYearOfAnotherStructure)
{
    db::Database& db = w->workbench().database();
    db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda) "
                              "values ('010', '0160000', '090100', '901', 'Таблица по годам', 'свод:_сумма')"));
    for (int god : {2022, 2024}) {
        db.execute(QStringLiteral("insert into \"ROWS\" (a, b, c, item, tbl, god) values ('001', ?, '0000000000000', 1, 901, ?)"),
                   {QStringLiteral("Строка %1 года").arg(god), god});
        db.execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus, next, god) values "
                                  "(gen_id(gen_columns_id, 1), 901, 'N1', ?, 1, ?)"),
                   {QStringLiteral("Графа %1 года|1=70").arg(god), god});
    }
    // The inserts are committed before the lists are refreshed, so the main window can show table
    // 901.
    db.commitRetaining();
    w->refreshLists();
    ASSERT_TRUE(w->showTable(901));
    // At 2022 the window reads the 2022 structure. The caption's "|1=70" suffix appears as " 1".
    w->setYear(2022);

    ColumnArrayWindow window(w->workbench(), ArrayScope::Current, {}, w.get());
    window.show();
    auto* year = child<QSpinBox>(&window, "RxSEdit1");
    auto* column = child<QComboBox>(&window, "CB1");
    auto* rows = child<QListWidget>(&window, "lb1");
    ASSERT_EQ(year->value(), 2022);
    EXPECT_EQ(column->currentText(), QStringLiteral("Графа 2022 года 1"));
    rows->item(0)->setCheckState(Qt::Unchecked);

    // 2030 moves to the 2024 structure, so the lists are read again and the earlier uncheck is
    // lost. 2031 has the same structure as 2030, so the uncheck made before it stays.
    const struct {
        int year;
        const char* caption;
        const char* row;
        Qt::CheckState check;
    } steps[] = {
        {2030, "Графа 2024 года 1", "Строка 2024 года (001)", Qt::Checked},
        {2031, "Графа 2024 года 1", "Строка 2024 года (001)", Qt::Unchecked}, // same structure: the checks stay
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.year);
        if (s.check == Qt::Unchecked)
            rows->item(0)->setCheckState(Qt::Unchecked);
        year->setValue(s.year);
        // setValue does not emit editingFinished, so the signal is sent by hand for the window to
        // reread its lists.
        emit year->editingFinished();
        EXPECT_EQ(column->currentText(), QString::fromUtf8(s.caption));
        ASSERT_EQ(rows->count(), 1);
        EXPECT_EQ(rows->item(0)->text(), QString::fromUtf8(s.row));
        EXPECT_EQ(rows->item(0)->checkState(), s.check);
    }
}
