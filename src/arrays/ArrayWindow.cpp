/*
 * A dialog that builds and shows one analytic array. The upper panel chooses the territory and, in
 * group scope, the group table; the build button calls buildArray into grid_ under a
 * WidgetProgress, and ArrayGridModel shows that grid, optionally beside a chart made from the
 * selected rows. grid_ and complete_ are the state everything shares: build clears both, the model
 * holds a pointer to grid_, and the export, buttons and chart use the grid only when complete_ is
 * set. finishSetup does the filling the constructor leaves out. During a build, closing the window
 * only asks the build to stop.
 */
#include "arrays/ArrayWindow.h"

#include "arrays/ArrayChartWidget.h"
#include "arrays/ArrayTerritories.h"
#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "common/WidgetProgress.h"
#include "common/WindowPlacement.h"
#include "common/WindowState.h"
#include "db/ErrorReport.h"
#include "db/Settings.h"
#include "documents/ExportRules.h"
#include "workspace/AccessRights.h"
#include "workspace/Workbench.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::arrays {

namespace {

// Keys under which the two list boxes' states are kept per form name in the workbench state; when
// unset, institutions are shown and the order is by code.
const QString AlphabeticKey = QStringLiteral("cbSort.Checked");
const QString ShowInstitutionsKey = QStringLiteral("cbShowLpu.Checked");

} // namespace

// The result grid as the view shows it: titles broken at "|", numbers
// aligned right.
class ArrayGridModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Titles of the columns from `column` on are written word under word.
    void stackTitlesFrom(int column)
    {
        // -1 turns stacking off. The header is told to re-read every title, but not when there are
        // no columns, since the range would end at -1.
        stackFrom_ = column;
        if (grid_ && !grid_->columns.empty())
            emit headerDataChanged(Qt::Horizontal, 0, int(grid_->columns.size()) - 1);
    }
    void show(const ArrayGrid* grid)
    {
        // The reset surrounds the pointer swap, so the view never reads the old grid after it
        // changes; the model keeps only a pointer, so the grid must outlive it or be replaced with
        // show(nullptr).
        beginResetModel();
        grid_ = grid;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: a valid parent has no children, and no grid means an empty model.
        return parent.isValid() || !grid_ ? 0 : int(grid_->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !grid_ ? 0 : int(grid_->columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!grid_ || !index.isValid())
            return {};
        if (role == Qt::DisplayRole) {
            const QStringList& cells = grid_->rows[size_t(index.row())];
            // A row may hold fewer texts than there are columns; the missing cells show empty.
            return index.column() < cells.size() ? cells[index.column()] : QString();
        }
        // Only numeric columns (decimals 0 or above) are aligned right.
        if (role == Qt::TextAlignmentRole && grid_->columns[size_t(index.column())].decimals >= 0)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Vertical headers and sections past the columns fall back to the base class.
        if (!grid_ || orientation != Qt::Horizontal || section >= int(grid_->columns.size()))
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole) {
            QString title = grid_->columns[size_t(section)].title;
            if (stackFrom_ >= 0 && section >= stackFrom_)
                return title.simplified().replace(QLatin1Char(' '), QLatin1Char('\n'));
            return title.replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        if (role == Qt::ToolTipRole)
            return grid_->columns[size_t(section)].title;
        return {};
    }

private:
    const ArrayGrid* grid_ = nullptr;
    int stackFrom_ = -1;
};

ArrayWindow::ArrayWindow(workspace::Workbench& bench, ArrayKind kind, ArrayScope scope, const QString& formName,
                         const QString& title, QWidget* parent)
    : QDialog(parent)
    , bench_(bench)
    , kind_(kind)
    , scope_(scope)
    , formName_(formName)
{
    setObjectName(formName);
    setWindowTitle(title);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // selected_ starts as the workbench's current table when there is one; in group scope
    // finishSetup replaces it.
    if (const workspace::TableInfo* t = bench.table())
        selected_ = *t;

    auto* layout = new QVBoxLayout(this);
    upper_ = new QWidget(this);
    auto* upper = new QHBoxLayout(upper_);
    upper->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(upper_);

    // The territory list with its two boxes.
    auto* left = new QVBoxLayout;
    territories_ = new QTableWidget(this);
    territories_->setObjectName(QStringLiteral("DBGrid2"));
    territories_->setColumnCount(2);
    territories_->setSelectionBehavior(QAbstractItemView::SelectRows);
    territories_->setSelectionMode(QAbstractItemView::SingleSelection);
    territories_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    territories_->verticalHeader()->hide();
    territories_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    territories_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    territories_->setWordWrap(false);
    // Rows are a little taller than the font, so the names are not clipped.
    territories_->verticalHeader()->setDefaultSectionSize(territories_->fontMetrics().height() + 6);
    territories_->setMinimumWidth(300);
    left->addWidget(territories_);
    showInstitutionsBox_ = new QCheckBox(QStringLiteral("Показывать учреждения в списке"), this);
    showInstitutionsBox_->setObjectName(QStringLiteral("cbShowLpu"));
    alphabeticBox_ = new QCheckBox(QStringLiteral("По алфавиту"), this);
    alphabeticBox_->setObjectName(QStringLiteral("cbSort"));
    left->addWidget(showInstitutionsBox_);
    left->addWidget(alphabeticBox_);
    // The territory side and the table side share the width 2 : 3.
    upper->addLayout(left, 2);

    // The table: the group table chosen here, or the labels of the current one.
    auto* right = new QVBoxLayout;
    groupLabel_ = new QLabel(QStringLiteral("Выберите сводную таблицу:"), this);
    groupBox_ = new QComboBox(this);
    groupBox_->setObjectName(QStringLiteral("cbSomeTbl"));
    groupBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    groupBox_->setMinimumContentsLength(30);
    formLabel_ = new QLabel(this);
    formLabel_->setObjectName(QStringLiteral("lblF"));
    tableLabel_ = new QLabel(this);
    tableLabel_->setObjectName(QStringLiteral("lblT"));
    tableLabel_->setWordWrap(true);
    right->addWidget(groupLabel_);
    right->addWidget(groupBox_);
    right->addWidget(formLabel_);
    right->addWidget(tableLabel_);
    choosers_ = new QGridLayout;
    right->addLayout(choosers_, 1);
    upper->addLayout(right, 3);

    // The buttons, the wait label and the gauge.
    auto* buttons = new QHBoxLayout;
    buildButton_ = new QPushButton(QStringLiteral("Сформировать"), this);
    buildButton_->setObjectName(QStringLiteral("btnSvod"));
    // Enter builds; the document buttons turn auto-default off so they never take Enter from it.
    buildButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    // Each entry writes the button it creates back through its member pointer, so the three
    // members are set before the connections below use them.
    const struct {
        QPushButton** button;
        const char* name;
        const char* text;
        const char* hint;
        QStyle::StandardPixmap icon;
    } documentButtons[] = {
        {&wordButton_, "btnToWord", "Word", "Экспорт выбранной таблицы в MS Word", QStyle::SP_FileDialogDetailedView},
        {&excelButton_, "btnToExcel", "Excel", "Экспорт выбранной таблицы в MS Excel", QStyle::SP_FileDialogListView},
        {&htmlButton_, "btnToHtml", "HTML", "Экспорт выбранной таблицы в Internet Explorer", QStyle::SP_DriveNetIcon},
    };
    buttons->addWidget(buildButton_);
    for (const auto& d : documentButtons) {
        auto* b = new QPushButton(style()->standardIcon(d.icon), QString::fromUtf8(d.text), this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setToolTip(QString::fromUtf8(d.hint));
        b->setStatusTip(QString::fromUtf8(d.hint));
        b->setAutoDefault(false);
        *d.button = b;
        buttons->addWidget(b);
    }
    waitLabel_ = new QLabel(WaitText, this);
    waitLabel_->setObjectName(QStringLiteral("lWait"));
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("Gauge"));
    gauge_->setRange(0, 100);
    buttons->addWidget(waitLabel_);
    buttons->addWidget(gauge_, 1);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons);
    // The wait label and the gauge stay hidden until setBusy(true).
    waitLabel_->hide();
    gauge_->hide();

    resultView_ = new QTableView(this);
    resultView_->setObjectName(QStringLiteral("DBGrid1"));
    resultView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultView_->verticalHeader()->hide();
    // Long captions and row names wrap rather than lose their ends.
    resultView_->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    resultView_->setWordWrap(true);
    model_ = new ArrayGridModel(this);
    resultView_->setModel(model_);
    // A wrapped title's height depends on its column's width, so every resize recomputes the title
    // row.
    connect(resultView_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitTitleHeight(); });
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("ChartSplitter"));
    // The chart, when attachChart adds one, goes to the splitter's right, and neither side can be
    // collapsed away.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(resultView_);
    layout->addWidget(splitter_, 1);

    // The saved states are restored before the toggled signals are connected, so restoring them
    // does not refill the list before finishSetup.
    showInstitutionsBox_->setChecked(bench_.state().boolValue(formName_, ShowInstitutionsKey, true));
    alphabeticBox_->setChecked(bench_.state().boolValue(formName_, AlphabeticKey, false));

    connect(buildButton_, &QPushButton::clicked, this, &ArrayWindow::build);
    connect(closeButton_, &QPushButton::clicked, this, &ArrayWindow::reject);
    connect(wordButton_, &QPushButton::clicked, this, [this] { exportDocument(documents::DocumentKind::Text); });
    connect(excelButton_, &QPushButton::clicked, this,
            [this] { exportDocument(documents::DocumentKind::Spreadsheet); });
    connect(htmlButton_, &QPushButton::clicked, this, [this] { exportDocument(documents::DocumentKind::Html); });
    connect(showInstitutionsBox_, &QCheckBox::toggled, this, [this] { fillTerritories(territoryCode()); });
    connect(alphabeticBox_, &QCheckBox::toggled, this, [this] { fillTerritories(territoryCode()); });
    // Choosing a group table replaces selected_ and calls selectedTableChanged.
    connect(groupBox_, &QComboBox::currentIndexChanged, this, &ArrayWindow::chooseGroupTable);
}

ArrayWindow::~ArrayWindow()
{
    // The views outlive the grid they show while the dialog goes.
    model_->show(nullptr);
}

void ArrayWindow::finishSetup()
{
    // Group scope shows the table chooser; otherwise the form and table labels of the current
    // table are shown.
    const bool group = scope_ == ArrayScope::Group;
    groupLabel_->setVisible(group);
    groupBox_->setVisible(group);
    formLabel_->setVisible(!group);
    tableLabel_->setVisible(!group);
    formLabel_->setText(QStringLiteral("Форма: ") + selected_.formText());
    tableLabel_->setText(QStringLiteral("Таблица: ") + selected_.tableText() + QLatin1Char(' ') + selected_.title);
    if (group) {
        groups_ = bench_.catalog().groupTables();
        // The signal blocker keeps filling the box and setting its index from calling
        // chooseGroupTable; selected_ is set here directly. With an empty catalog, selected_ stays
        // the current table.
        const QSignalBlocker block(groupBox_);
        for (const workspace::TableInfo& t : groups_)
            groupBox_->addItem(t.title);
        if (!groups_.empty()) {
            groupBox_->setCurrentIndex(0);
            selected_ = groups_.front();
        }
    }
    // selectedTableChanged runs once, after selected_ holds its final table.
    selectedTableChanged();
    // The workbench's territory becomes the selected row when it is in the list.
    fillTerritories(bench_.territory());
    updateDocumentButtons();
    // The default size applies first, and a saved placement then overrides it.
    resize(defaultWindowSize(this, QSize(1000, 720)));
    restorePlacement(this, bench_.state(), formName_, QSize(800, 400));
    territories_->setFocus();
}

void ArrayWindow::chooseGroupTable(int index)
{
    // An index of -1 (an empty box) or one past the list is ignored.
    if (index < 0 || index >= int(groups_.size()))
        return;
    selected_ = groups_[size_t(index)];
    selectedTableChanged();
}

void ArrayWindow::fillTerritories(const QString& keep)
{
    // The list is read from the database on each call, so toggling either box sees current data.
    const bool full = bench_.settings().startup().newLpuB;
    const bool institutions = showInstitutionsBox_->isChecked();
    const std::vector<ArrayTerritory> list =
        readArrayTerritories(bench_.database(), institutions, alphabeticBox_->isChecked(), full);
    territories_->setHorizontalHeaderLabels(
        {institutions ? QStringLiteral("Своды/Территории") : QStringLiteral("Своды"), QStringLiteral("Код")});
    territories_->setRowCount(int(list.size()));
    // The first row is chosen when `keep` is empty or not found; an empty list selects nothing.
    int current = list.empty() ? -1 : 0;
    for (int i = 0; i < int(list.size()); ++i) {
        const ArrayTerritory& t = list[size_t(i)];
        auto* name = new QTableWidgetItem(t.displayName(full));
        // Each name item carries the trimmed KODIF.A, which territoryCode and chooseTerritory read
        // back.
        name->setData(Qt::UserRole, t.a);
        territories_->setItem(i, 0, name);
        territories_->setItem(i, 1, new QTableWidgetItem(t.c));
        if (!keep.isEmpty() && t.a == keep.trimmed())
            current = i;
    }
    if (current >= 0) {
        territories_->setCurrentCell(current, 0);
        territories_->selectRow(current);
    }
    // The box states are saved on each fill, so a toggle persists without waiting for the window
    // to close.
    bench_.state().setValue(formName_, ShowInstitutionsKey, institutions);
    bench_.state().setValue(formName_, AlphabeticKey, alphabeticBox_->isChecked());
}

QString ArrayWindow::territoryCode() const
{
    const int r = territories_->currentRow();
    // Empty when no row is current; build does nothing then.
    return r >= 0 && territories_->item(r, 0) ? territories_->item(r, 0)->data(Qt::UserRole).toString() : QString();
}

bool ArrayWindow::chooseTerritory(const QString& code)
{
    // Matches the trimmed code exactly; when nothing matches, the selection stays as it was and
    // false is returned.
    for (int i = 0; i < territories_->rowCount(); ++i)
        if (territories_->item(i, 0)->data(Qt::UserRole).toString() == code.trimmed()) {
            territories_->setCurrentCell(i, 0);
            territories_->selectRow(i);
            return true;
        }
    return false;
}

QString ArrayWindow::territoryName() const
{
    const int r = territories_->currentRow();
    return r >= 0 && territories_->item(r, 0) ? territories_->item(r, 0)->text() : QString();
}

ArrayDocumentOptions ArrayWindow::documentOptions() const
{
    // exportDocument takes the row-number column and transpose from what this returns and
    // overwrites the other fields; here no row-number column is set and transpose is left unset.
    return {};
}

void ArrayWindow::setBusy(bool busy)
{
    // building_ guards build, the exports and closing, while the controls below lock out any
    // change of the inputs during the build.
    building_ = busy;
    buildButton_->setEnabled(!busy);
    territories_->setEnabled(!busy);
    alphabeticBox_->setEnabled(!busy);
    showInstitutionsBox_->setEnabled(!busy);
    groupBox_->setEnabled(!busy);
    setChoosersEnabled(!busy);
    waitLabel_->setVisible(busy);
    gauge_->setVisible(busy);
    updateDocumentButtons();
}

void ArrayWindow::updateDocumentButtons()
{
    // The documents need a finished build with at least one row.
    const bool on = !building_ && complete_ && !grid_.rows.empty();
    for (QPushButton* b : {wordButton_, excelButton_, htmlButton_})
        b->setEnabled(on);
}

void ArrayWindow::showResult()
{
    // The model gets the grid first, so the sections exist before they are resized.
    model_->show(&grid_);
    QHeaderView* h = resultView_->horizontalHeader();
    for (int c = 0; c < int(grid_.columns.size()); ++c) {
        const int w = grid_.columns[size_t(c)].width;
        // The preferred width when set, otherwise the size hint capped at 150, but never below
        // widestWord: width 0, hint 200 and widest word 90 give 150.
        h->resizeSection(c, std::max(w > 0 ? w : std::min(150, h->sectionSizeHint(c)), widestWord(c)));
    }
    resultShown();
    // Rows and the title height are measured after resultShown, which may change the widths.
    resultView_->resizeRowsToContents();
    fitTitleHeight();
    refreshChart();
}

void ArrayWindow::attachChart(std::function<ChartData(const ArrayGrid&)> make)
{
    makeChart_ = std::move(make);
    chart_ = new ArrayChartWidget(bench_.prompter(), this);
    splitter_->addWidget(chart_);
    // The grid and the chart share the width 3 : 2.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    // Each change of selection redraws the chart from the selected rows.
    connect(resultView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { refreshChart(); });
}

void ArrayWindow::refreshChart()
{
    if (!chart_ || !makeChart_)
        return;
    const std::vector<int> rows = selectedRows();
    // With no selection the chart takes the whole grid; before a finished build it gets an empty
    // grid, so it clears.
    if (rows.empty() || !complete_) {
        chart_->show(complete_ ? makeChart_(grid_) : makeChart_(ArrayGrid{}));
        return;
    }
    ArrayGrid part;
    part.heading = grid_.heading;
    part.columns = grid_.columns;
    for (int r : rows)
        part.rows.push_back(grid_.rows[size_t(r)]);
    // rows is sorted, so back() is the highest row: with 10 rows and a total row, the selection
    // {2, 9} keeps the total flag and {2, 5} drops it.
    part.lastRowIsTotal = grid_.lastRowIsTotal && rows.back() == int(grid_.rows.size()) - 1;
    chart_->show(makeChart_(part));
}

std::vector<int> ArrayWindow::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : resultView_->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    // selectedIndexes gives one index per cell; sorting and unique leave each row once, in
    // ascending order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ArrayWindow::selectRows(const std::vector<int>& rows)
{
    QItemSelection s;
    for (int r : rows)
        s.select(model_->index(r, 0), model_->index(r, std::max(0, model_->columnCount() - 1)));
    // The new rows replace any earlier selection.
    resultView_->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
}

// The titles' row is as high as the title that wraps into most lines at its
// column's width (a stretched grid narrows its columns with the window).
void ArrayWindow::fitTitleHeight()
{
    QHeaderView* h = resultView_->horizontalHeader();
    const QFontMetrics fm(h->font());
    const int margin = resultView_->style()->pixelMetric(QStyle::PM_HeaderMargin);
    int height = fm.height();
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Width less the margins, at least 1; the tall rectangle lets boundingRect report the full
        // wrapped height.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, h->sectionSize(c) - 2 * margin), 100000),
                                        Qt::AlignCenter | Qt::TextWordWrap, title);
        height = std::max(height, r.height());
    }
    // Fixed height: the tallest title plus margins and a few pixels.
    h->setFixedHeight(height + 2 * margin + 4);
}

// The width below which a column of the result would cut a word of its
// title or of a value (its own width may be set narrower than that).
int ArrayWindow::widestWord(int column) const
{
    const QFontMetrics cells(resultView_->font());
    const QFontMetrics titles(resultView_->horizontalHeader()->font());
    int widest = 0;
    // Words are split at spaces only; a "|"-joined title counts as one word.
    for (const QString& word : grid_.columns[size_t(column)].title.simplified().split(QLatin1Char(' ')))
        widest = std::max(widest, titles.horizontalAdvance(word));
    for (const QStringList& row : grid_.rows)
        for (const QString& word : row.value(column).simplified().split(QLatin1Char(' ')))
            widest = std::max(widest, cells.horizontalAdvance(word));
    return widest + 2 * resultView_->style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
}

void ArrayWindow::fitColumns(bool fit)
{
    // Stretch fits the columns into the window; Interactive lets the user size them. Either way
    // rows and titles are measured again.
    resultView_->horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
    resultView_->resizeRowsToContents();
    fitTitleHeight();
}

void ArrayWindow::arrangeMemberColumns(bool stacked, bool fit)
{
    // Columns from index 2 on are stacked and sized here; the first two are left as they are.
    model_->stackTitlesFrom(stacked ? 2 : -1);
    QHeaderView* h = resultView_->horizontalHeader();
    h->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
    // Stretched columns take their widths from the window, so no widths are set.
    if (fit)
        return;
    const QFontMetrics fm(h->font());
    for (int c = 2; c < int(grid_.columns.size()); ++c) {
        int widest = 0;
        for (const QString& word : grid_.columns[size_t(c)].title.simplified().split(QLatin1Char(' ')))
            widest = std::max(widest, fm.horizontalAdvance(word));
        const int full = fm.horizontalAdvance(grid_.columns[size_t(c)].title.simplified());
        // Stacked: the widest title word plus 12; otherwise the whole title plus 12; never below
        // widestWord.
        h->resizeSection(c, std::max((stacked ? widest : full) + 12, widestWord(c)));
    }
    resultView_->resizeRowsToContents();
    fitTitleHeight();
}

void ArrayWindow::build()
{
    // A second click during a build is ignored, and nothing is built without a chosen territory.
    if (building_)
        return;
    if (territoryCode().isEmpty())
        return;
    // The model lets go before grid_ is cleared, so the view never sees the rows change without a
    // reset.
    model_->show(nullptr);
    grid_ = ArrayGrid{};
    complete_ = false;
    gauge_->setValue(0);
    setBusy(true);
    bool stopped = false;
    {
        WidgetProgress progress(gauge_, waitLabel_, closeButton_);
        progress.setText(WaitText);
        // close and reject reach the progress through progress_ to ask for a stop; it is cleared
        // before the progress leaves its scope.
        progress_ = &progress;
        try {
            // The user's right on a group table chosen here is checked as on
            // the current table when the window opened.
            bench_.rights().requireView(selected_.ntbl);
            // These heading fields are set before the build; takeResult puts them back into a
            // built grid that leaves them empty.
            grid_.heading.tableName = selected_.title;
            grid_.heading.territoryCode = territoryCode();
            grid_.heading.territoryName = territoryName();
            const bool started = buildArray(progress, grid_);
            // A stop counts only for a build that started; complete_ stays false after a refusal,
            // a stop or an exception.
            stopped = started && progress.isStopRequested();
            complete_ = started && !stopped;
        } catch (...) {
            // Any exception, a missing right included, is reported, and the window stays open with
            // complete_ false.
            reportError(std::current_exception(), bench_.prompter(), bench_.programFolder(), true, bench_.clock());
        }
        progress_ = nullptr;
    }
    // The close button was handed to the progress; it gets its caption back once the progress is
    // gone.
    closeButton_->setText(QStringLiteral("Закрыть"));
    gauge_->setValue(stopped ? 0 : 100);
    setBusy(false);
    // The result is shown after every build, so a stopped or failed one shows what grid_ holds.
    showResult();
    if (stopped)
        bench_.prompter().message(caption::Message, BuildStoppedText, MessageIcon::Information);
}

std::optional<GridSelection> ArrayWindow::selection() const
{
    // The selection is reduced to its bounding rectangle: cells (1,2) and (3,0) give rows 1–3 and
    // columns 0–2.
    const QModelIndexList cells = resultView_->selectionModel()->selectedIndexes();
    // One cell is where the cursor stands, not a choice of a part.
    if (cells.size() <= 1)
        return std::nullopt;
    GridSelection s{cells[0].row(), cells[0].row(), cells[0].column(), cells[0].column()};
    for (const QModelIndex& i : cells) {
        s.firstRow = std::min(s.firstRow, i.row());
        s.lastRow = std::max(s.lastRow, i.row());
        s.firstColumn = std::min(s.firstColumn, i.column());
        s.lastColumn = std::max(s.lastColumn, i.column());
    }
    // Selecting the whole grid is the same as selecting no part.
    if (s.firstRow == 0 && s.firstColumn == 0 && s.lastRow == int(grid_.rows.size()) - 1
        && s.lastColumn == int(grid_.columns.size()) - 1)
        return std::nullopt;
    return s;
}

void ArrayWindow::exportDocument(documents::DocumentKind kind)
{
    // The same conditions as the document buttons, kept here as well.
    if (building_ || !complete_ || grid_.rows.empty())
        return;
    ArrayDocumentOptions options = documentOptions();
    options.kind = kind_;
    const documents::ExportSettings settings = documents::ExportSettings::read(bench_.settings());
    options.family = settings.family;
    options.showNstr = settings.showNstr;
    options.selection = selection();
    // An array document is written at once, so its progress goes nowhere.
    NullProgress progress;
    documents::ExportContext context(bench_.programFolder(), bench_.prompter(), progress, bench_.clock());
    context.launcher = &bench_.launcher();
    context.hasApplication = [](const QString& type) { return documents::desktopHasApplication(type); };
    // The wait cursor lasts until the export returns; its result is not used here.
    BusyCursor busy;
    exportArrayDocument(grid_, kind, options, context);
}

void ArrayWindow::togglePanel()
{
    // Hiding the upper panel leaves the grid the whole window; panelShown is told the new state.
    upper_->setVisible(!upper_->isVisible());
    panelShown(upper_->isVisible());
    resultView_->setFocus();
}

bool ArrayWindow::takeResult(BuildOutcome& outcome, ArrayGrid& grid)
{
    // A refusal is shown as an error, and the grid is left untouched.
    if (!outcome.started()) {
        bench_.prompter().message(caption::Error, outcome.refusal, MessageIcon::Warning);
        return false;
    }
    // The heading that build set is copied before the move overwrites the grid, so any field the
    // build left empty is filled from it.
    const ArrayHeading frame = grid.heading;
    grid = std::move(outcome.grid);
    ArrayHeading& h = grid.heading;
    if (h.tableName.isEmpty())
        h.tableName = frame.tableName;
    if (h.territoryCode.isEmpty())
        h.territoryCode = frame.territoryCode;
    if (h.territoryName.isEmpty())
        h.territoryName = frame.territoryName;
    return true;
}

QWidget* ArrayWindow::resultGrid() const
{
    return resultView_;
}

void ArrayWindow::keyPressEvent(QKeyEvent* event)
{
    // Alt+Enter toggles the panel; a plain Enter goes on to the dialog and its default button,
    // Сформировать.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::AltModifier)) {
        togglePanel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ArrayWindow::closeEvent(QCloseEvent* event)
{
    // During a build the window stays open, and its placement is saved only on a real close.
    if (building_) {
        // The close box asks the build to stop; the window stays.
        if (progress_)
            progress_->requestStop();
        event->ignore();
        return;
    }
    savePlacement(this, bench_.state(), formName_);
    QDialog::closeEvent(event);
}

void ArrayWindow::reject()
{
    // The Закрыть button and Esc both come here; during a build they ask the build to stop and the
    // dialog stays open.
    if (building_) {
        if (progress_)
            progress_->requestStop();
        return;
    }
    savePlacement(this, bench_.state(), formName_);
    QDialog::reject();
}

} // namespace vexa::arrays
