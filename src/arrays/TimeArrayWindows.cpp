/*
 * Windows for the two time arrays. TimeArrayWindow places the year spin box, the row combo and the
 * fit box in chooserArea and keeps them in step: a change of year or table fills the row combo
 * again and then calls the subclass's columnsRead. RowTimeArrayWindow adds a checkable column list
 * and passes the checked numbers to TimeArrays::buildRowTime. TerritoryTimeArrayWindow adds a
 * column combo and a sum-or-mean choice for buildTerritoryTime. After takeResult accepts a build,
 * finishHeading fills the heading, and the fit and mean choices are stored in bench().state()
 * under the form name.
 */
#include "arrays/TimeArrayWindows.h"

#include "arrays/ChartData.h"
#include "arrays/TableLists.h"
#include "arrays/TimeArrays.h"
#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/Settings.h"
#include "workspace/Workbench.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace vexa::arrays {

namespace {

// Keys under the form name in bench().state(); FitKey holds the fit box and MeanKey holds 1 for
// mean, 0 for sum.
const QString FitKey = QStringLiteral("cbAlign.Checked");
const QString MeanKey = QStringLiteral("rg1.ItemIndex");

} // namespace

TimeArrayWindow::TimeArrayWindow(workspace::Workbench& bench, ArrayKind kind, ArrayScope scope,
                                 const QString& formName, const QString& title, ArrayLinks links, QWidget* parent)
    : ArrayWindow(bench, kind, scope, formName, title, parent)
    , links_(std::move(links))
{
    // The array builder is made before any widget, so arrays() is ready when a build starts.
    arrays_ = std::make_unique<TimeArrays>(bench.database(), bench.prompter(),
                                           ArraySettings::from(bench.settings().startup()));
    auto* periodGroup = new QGroupBox(QStringLiteral(" Отчетный период "), this);
    auto* periodLine = new QHBoxLayout(periodGroup);
    yearBox_ = new QSpinBox(this);
    yearBox_->setObjectName(QStringLiteral("eGodPo"));
    yearBox_->setRange(2004, 2050);
    // valueChanged fires only when an edit is committed, so typing "2010" does not fill the lists
    // again for partial years.
    yearBox_->setKeyboardTracking(false);
    // Clamped into the spin box's range, so a bench year of 2003 shows as 2004. The connection is
    // made later, so this value does not trigger readLists.
    yearBox_->setValue(std::clamp(bench.year(), 2004, 2050));
    periodLine->addWidget(yearBox_);
    periodLine->addWidget(new QLabel(QStringLiteral("год"), this));
    periodLine->addStretch();
    rowBox_ = new QComboBox(this);
    rowBox_->setObjectName(QStringLiteral("CB1"));
    rowBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    rowBox_->setMinimumContentsLength(30);
    fitBox_ = new QCheckBox(QStringLiteral("Вписать таблицу в окно"), this);
    fitBox_->setObjectName(QStringLiteral("cbAlign"));
    fitBox_->setChecked(bench.state().boolValue(formName, FitKey, false));

    QGridLayout* area = chooserArea();
    // Grid row 0 holds the period and row 1 the row chooser; rows 2 to 4 are left to the
    // subclasses, and the fit box goes in row 5.
    area->addWidget(periodGroup, 0, 0, 1, 2);
    area->addWidget(new QLabel(QStringLiteral("Строка (№):"), this), 1, 0);
    area->addWidget(rowBox_, 1, 1);
    area->addWidget(fitBox_, 5, 0, 1, 2);
    area->setColumnStretch(1, 1);

    // Under the Medstat theme, a year change is also sent back through the setMainYear link when
    // one is set. Both rows and columns are then read for the new year.
    connect(yearBox_, &QSpinBox::valueChanged, this, [this] {
        if (this->bench().isMedstatTheme() && links_.setMainYear)
            links_.setMainYear(yearBox_->value());
        readLists();
    });
    // Stores the choice and applies fitting again to the result already shown.
    connect(fitBox_, &QCheckBox::toggled, this, [this](bool on) {
        this->bench().state().setValue(this->formName(), FitKey, on);
        resultShown();
    });
}

TimeArrayWindow::~TimeArrayWindow() = default;

int TimeArrayWindow::year() const
{
    return yearBox_->value();
}

QString TimeArrayWindow::row() const
{
    // With an empty combo (index -1) the row defaults to "001".
    return rowBox_->currentIndex() >= 0 ? rowBox_->currentData().toString() : QStringLiteral("001");
}

void TimeArrayWindow::readLists()
{
    // Only a multi-row table lists its rows; any other table gets the single entry "001", and the
    // combo is disabled.
    const bool multiRow = bench().tableFacts().multiRow;
    rowBox_->clear();
    if (multiRow) {
        for (const RowEntry& r : rowList(bench().database(), selectedTable().ntbl, year(), bench().prompter()))
            rowBox_->addItem(r.caption(), r.code);
    } else {
        rowBox_->addItem(QStringLiteral("001"), QStringLiteral("001"));
    }
    rowBox_->setEnabled(multiRow);
    // Columns are read after rows because both depend on the same table and year.
    columnsRead();
}

void TimeArrayWindow::setChoosersEnabled(bool on)
{
    yearBox_->setEnabled(on);
    // The row box comes back on only for a multi-row table, so enabling the choosers does not
    // unlock the fixed "001".
    rowBox_->setEnabled(on && bench().tableFacts().multiRow);
}

void TimeArrayWindow::resultShown()
{
    // Columns are fitted when the box is checked or when the result has 10 columns or fewer.
    fitColumns(fitBox_->isChecked() || result().columns.size() <= 10);
}

void TimeArrayWindow::finishHeading(ArrayGrid& grid) const
{
    ArrayHeading& h = grid.heading;
    // Fills only what the build left unset, a year of 0 or an empty subject label, and takes the
    // row text from the combo.
    if (h.year == 0)
        h.year = year();
    if (h.subjectLabel.isEmpty()) {
        h.subjectLabel = QStringLiteral("Строка: ");
        h.subjectCaption = rowBox_->currentText();
    }
}

// --- the row time array

RowTimeArrayWindow::RowTimeArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links,
                                       QWidget* parent)
    : TimeArrayWindow(bench, ArrayKind::RowTime, scope, RowTimeArrayWindowName,
                      QStringLiteral("Формирование строчного временного массива"), std::move(links), parent)
{
    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("lb1"));
    checkAll_ = new QToolButton(this);
    checkAll_->setObjectName(QStringLiteral("BitBtn1"));
    checkAll_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    checkAll_->setToolTip(QStringLiteral("Пометить все столбцы"));
    uncheckAll_ = new QToolButton(this);
    uncheckAll_->setObjectName(QStringLiteral("BitBtn2"));
    uncheckAll_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    uncheckAll_->setToolTip(QStringLiteral("Снять пометку со всех столбцов"));
    auto* checkLine = new QHBoxLayout;
    checkLine->addWidget(new QLabel(QStringLiteral("Выводить столбцы:"), this));
    checkLine->addStretch();
    checkLine->addWidget(checkAll_);
    checkLine->addWidget(uncheckAll_);
    chooserArea()->addLayout(checkLine, 2, 0, 1, 2);
    chooserArea()->addWidget(columns_, 3, 0, 1, 2);
    chooserArea()->setRowStretch(3, 1);
    // One lambda sets every item's check state and is shared by both buttons.
    auto setAll = [this](Qt::CheckState state) {
        for (int i = 0; i < columns_->count(); ++i)
            columns_->item(i)->setCheckState(state);
    };
    connect(checkAll_, &QToolButton::clicked, this, [setAll] { setAll(Qt::Checked); });
    connect(uncheckAll_, &QToolButton::clicked, this, [setAll] { setAll(Qt::Unchecked); });
    attachChart([](const ArrayGrid& g) { return rowTimeChart(g); });
    // Called after all of this window's widgets exist.
    finishSetup();
}

void RowTimeArrayWindow::columnsRead()
{
    // This guard lets columnsRead return without work if it runs before the constructor has made
    // the list.
    if (!columns_)
        return;
    columns_->clear();
    for (const ColumnEntry& c : columnList(bench().database(), selectedTable().ntbl, year())) {
        auto* item = new QListWidgetItem(c.shownCaption(), columns_);
        // The column's form number is kept in UserRole, and buildArray reads it back. Every column
        // starts checked.
        item->setData(Qt::UserRole, c.number);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void RowTimeArrayWindow::setChoosersEnabled(bool on)
{
    // The base part goes first, then this window's own widgets follow the same flag.
    TimeArrayWindow::setChoosersEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{columns_, checkAll_, uncheckAll_})
        w->setEnabled(on);
}

bool RowTimeArrayWindow::buildArray(Progress& progress, ArrayGrid& grid)
{
    RowTimeRequest r;
    r.source = {selectedTable().ntbl, selectedTable().group, selectedTable().title};
    r.territory = territoryCode();
    r.year = year();
    r.row = row();
    // Collects the checked numbers in list order; with none checked, the request carries an empty
    // column list.
    for (int i = 0; i < columns_->count(); ++i)
        if (columns_->item(i)->checkState() == Qt::Checked)
            r.columns.push_back(columns_->item(i)->data(Qt::UserRole).toInt());
    BuildOutcome outcome = arrays().buildRowTime(r, progress);
    // When takeResult rejects the outcome, the build fails and the heading is left as it is.
    if (!takeResult(outcome, grid))
        return false;
    finishHeading(grid);
    return true;
}

// --- the territorial time array

TerritoryTimeArrayWindow::TerritoryTimeArrayWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links,
                                                   QWidget* parent)
    : TimeArrayWindow(bench, ArrayKind::TerritoryTime, scope, TerritoryTimeArrayWindowName,
                      QStringLiteral("Формирование территориального временного массива"), std::move(links), parent)
{
    columnBox_ = new QComboBox(this);
    columnBox_->setObjectName(QStringLiteral("cb2"));
    columnBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    columnBox_->setMinimumContentsLength(30);
    auto* totalGroup = new QGroupBox(QStringLiteral(" гр. \"Итого\" "), this);
    totalGroup->setObjectName(QStringLiteral("rg1"));
    auto* totalLine = new QHBoxLayout(totalGroup);
    sumButton_ = new QRadioButton(QStringLiteral("как сумма"), totalGroup);
    meanButton_ = new QRadioButton(QStringLiteral("как среднее"), totalGroup);
    totalLine->addWidget(sumButton_);
    totalLine->addWidget(meanButton_);
    totalLine->addStretch();
    (bench.state().intValue(formName(), MeanKey, 0) == 1 ? meanButton_ : sumButton_)->setChecked(true);
    chooserArea()->addWidget(new QLabel(QStringLiteral("Графа (№):"), this), 2, 0);
    chooserArea()->addWidget(columnBox_, 2, 1);
    chooserArea()->addWidget(totalGroup, 3, 0, 1, 2);
    chooserArea()->setRowStretch(4, 1);
    // Only the mean button is watched, because the two radios are exclusive and its toggle covers
    // both choices.
    connect(meanButton_, &QRadioButton::toggled, this,
            [this](bool on) { this->bench().state().setValue(formName(), MeanKey, on ? 1 : 0); });
    attachChart([](const ArrayGrid& g) { return territoryTimeChart(g); });
    finishSetup();
}

void TerritoryTimeArrayWindow::columnsRead()
{
    // Returns if called before the constructor has made the combo.
    if (!columnBox_)
        return;
    columnBox_->clear();
    for (const ColumnEntry& c : columnList(bench().database(), selectedTable().ntbl, year()))
        columnBox_->addItem(c.shownCaption(), c.field);
}

void TerritoryTimeArrayWindow::setChoosersEnabled(bool on)
{
    TimeArrayWindow::setChoosersEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{columnBox_, sumButton_, meanButton_})
        w->setEnabled(on);
}

bool TerritoryTimeArrayWindow::buildArray(Progress& progress, ArrayGrid& grid)
{
    // An empty column list means there is nothing to build, so the build fails.
    if (columnBox_->currentIndex() < 0)
        return false;
    TerritoryTimeRequest r;
    r.source = {selectedTable().ntbl, selectedTable().group, selectedTable().title};
    r.territory = territoryCode();
    r.year = year();
    const workspace::ThemeInfo* theme = bench().theme();
    // Periodicity comes from the current theme and falls back to quarters when there is no theme.
    r.periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    r.row = row();
    r.field = columnBox_->currentData().toString();
    r.mean = meanButton_->isChecked();
    BuildOutcome outcome = arrays().buildTerritoryTime(r, progress);
    if (!takeResult(outcome, grid))
        return false;
    ArrayHeading& h = grid.heading;
    finishHeading(grid);
    // The combo's caption is used only when the build found no column line of its own.
    if (h.columnLine.isEmpty())
        h.columnLine = QStringLiteral("Графа: ") + columnBox_->currentText();
    return true;
}

} // namespace vexa::arrays
