/*
 * Builds a window that picks one cell of the selected table (a period, a year, a row and a column)
 * and compares its value across the members of the chosen territory with a regional or federal
 * reference. It also lets the user append, correct, delete or browse the indicator that matches
 * the current choice. Every chooser change goes through lookUp, which asks AnalyticTable for the
 * indicator that matches request() and repaints the label and the buttons in showIndicator.
 * readLists refills the row and column choosers when the year or the selected table changes, then
 * looks up again. buildArray runs the build and keeps the reference and region values it returns;
 * the chart and the indicator commands read them later.
 */
#include "arrays/AnalyticTableWindow.h"

#include "arrays/ArrayPeriods.h"
#include "arrays/ChartData.h"
#include "arrays/TableLists.h"
#include "common/Prompter.h"
#include "db/Settings.h"
#include "workspace/Workbench.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexa::arrays {

namespace {

// The legend name of the chart's reference line: the federal text when the last build compared
// with the federation, the regional text otherwise.
QString referenceName(bool federal)
{
    return federal ? QStringLiteral("Показатель по РФ") : QStringLiteral("Показатель по области");
}

// Opens the indicator list on a double click of the indicator's label.
class DoubleClickFilter final : public QObject {
public:
    // The action is held by value and runs on each double click of any object this filter is
    // installed on.
    DoubleClickFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , action_(std::move(action))
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A double click is consumed by returning true, so the watched object does not handle it
        // further; every other event passes through unchanged.
        if (e->type() == QEvent::MouseButtonDblClick) {
            action_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

AnalyticTableWindow::AnalyticTableWindow(workspace::Workbench& bench, ArrayScope scope, ArrayLinks links,
                                         QWidget* parent)
    : ArrayWindow(bench, ArrayKind::Analytic, scope, AnalyticTableWindowName,
                  QStringLiteral("Формирование аналитических таблиц"), parent)
    , links_(std::move(links))
{
    const db::StartupSettings startup = bench.settings().startup();
    // Both helpers are owned by the window: table_ builds arrays and finds indicators, and store_
    // changes the indicator list.
    table_ = std::make_unique<AnalyticTable>(bench.database(), bench.prompter(), ArraySettings::from(startup));
    store_ = std::make_unique<IndicatorStore>(bench.database(), bench.rights());

    periodBox_ = new QComboBox(this);
    periodBox_->setObjectName(QStringLiteral("ComboBox1"));
    yearBox_ = new QSpinBox(this);
    yearBox_->setObjectName(QStringLiteral("RxSEdit1"));
    // The same bounds clamp the workbench year further down, so a workbench year of 1999 shows as
    // 2002.
    yearBox_->setRange(2002, 2099);
    // With keyboard tracking off, valueChanged fires only when editing finishes, so typing a
    // four-digit year rereads the lists once rather than once per keystroke.
    yearBox_->setKeyboardTracking(false);
    rowBox_ = new QComboBox(this);
    rowBox_->setObjectName(QStringLiteral("CB1"));
    rowBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    rowBox_->setMinimumContentsLength(30);
    columnList_ = new QListWidget(this);
    columnList_->setObjectName(QStringLiteral("lb1"));
    columnList_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* compare = new QGroupBox(QStringLiteral(" Ср. показатель по "), this);
    compare->setObjectName(QStringLiteral("rgPok"));
    auto* compareLine = new QHBoxLayout(compare);
    regionButton_ = new QRadioButton(QStringLiteral("области"), compare);
    federalButton_ = new QRadioButton(QStringLiteral("РФ"), compare);
    // Region is the default side. Only federalButton_'s toggled signal is connected; it fires on
    // both check and uncheck, so switching either way triggers a lookup.
    regionButton_->setChecked(true);
    compareLine->addWidget(regionButton_);
    compareLine->addWidget(federalButton_);
    compareLine->addStretch();

    auto* indicatorGroup = new QGroupBox(QStringLiteral(" Показатель "), this);
    auto* indicatorBox = new QVBoxLayout(indicatorGroup);
    indicatorLabel_ = new QLabel(indicatorGroup);
    indicatorLabel_->setObjectName(QStringLiteral("Lbl1"));
    indicatorLabel_->setWordWrap(true);
    // The filter is parented to the window, so it lives as long as the window does.
    // Double-clicking the label does the same as the choose button.
    indicatorLabel_->installEventFilter(new DoubleClickFilter(this, [this] { browseIndicators(); }));
    indicatorBox->addWidget(indicatorLabel_);
    auto* indicatorButtons = new QHBoxLayout;
    appendButton_ = new QPushButton(QStringLiteral("Добавить в список"), indicatorGroup);
    appendButton_->setObjectName(QStringLiteral("btnAppend"));
    chooseButton_ = new QToolButton(indicatorGroup);
    chooseButton_->setObjectName(QStringLiteral("BitBtn1"));
    chooseButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    chooseButton_->setToolTip(QStringLiteral("Выбор показателя"));
    correctButton_ = new QPushButton(QStringLiteral("Исправить"), indicatorGroup);
    correctButton_->setObjectName(QStringLiteral("btnIspr"));
    deleteButton_ = new QPushButton(QStringLiteral("Удалить"), indicatorGroup);
    deleteButton_->setObjectName(QStringLiteral("btnDel"));
    settingsButton_ = new QToolButton(indicatorGroup);
    settingsButton_->setObjectName(QStringLiteral("BtnConfig"));
    settingsButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    settingsButton_->setToolTip(QStringLiteral("Настройки программы"));
    settingsButton_->setVisible(bool(links_.openSettings));
    // Turning autoDefault off keeps these buttons from becoming the button that Enter activates
    // while they have focus.
    for (QPushButton* b : {appendButton_, correctButton_, deleteButton_})
        b->setAutoDefault(false);
    indicatorButtons->addWidget(appendButton_);
    indicatorButtons->addWidget(chooseButton_);
    indicatorButtons->addWidget(correctButton_);
    indicatorButtons->addWidget(deleteButton_);
    indicatorButtons->addStretch();
    indicatorButtons->addWidget(settingsButton_);
    indicatorBox->addLayout(indicatorButtons);
    // Correction starts disabled. buildArray enables it only when the outcome reports a mismatch,
    // and each indicator command disables it again.
    correctButton_->setEnabled(false);

    QGridLayout* area = chooserArea();
    auto* first = new QHBoxLayout;
    first->addWidget(new QLabel(QStringLiteral("Отчетный период:"), this));
    first->addWidget(periodBox_, 1);
    first->addWidget(new QLabel(QStringLiteral("Год:"), this));
    first->addWidget(yearBox_);
    area->addLayout(first, 0, 0, 1, 2);
    area->addWidget(new QLabel(QStringLiteral("Строка (№):"), this), 1, 0);
    area->addWidget(rowBox_, 1, 1);
    area->addWidget(new QLabel(QStringLiteral("Столбец:"), this), 2, 0, 1, 2);
    area->addWidget(columnList_, 3, 0, 1, 2);
    area->addWidget(compare, 4, 0, 1, 2);
    area->addWidget(indicatorGroup, 5, 0, 1, 2);
    // Row 3 holds the column list, so that row takes the spare height.
    area->setRowStretch(3, 1);
    area->setColumnStretch(1, 1);

    const workspace::ThemeInfo* theme = bench.theme();
    // Without a theme, Quarter is assumed; request() uses the same fallback, so the period texts
    // offered here match the periodicity sent with them.
    const workspace::PeriodClass periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    periodBox_->addItems(periodChoices(periodicity, startup.quarterMonthNames));
    periodBox_->setCurrentIndex(initialPeriodChoice(periodicity, bench.periodPosition()));
    yearBox_->setValue(std::clamp(bench.year(), 2002, 2099));

    // A new year changes which rows and columns exist, so the lists are reread. Under the Medstat
    // theme the year is also passed to the main window when that link is set.
    connect(yearBox_, &QSpinBox::valueChanged, this, [this] {
        if (this->bench().isMedstatTheme() && links_.setMainYear)
            links_.setMainYear(yearBox_->value());
        readLists();
    });
    // Each of these changes alters request(), so the indicator shown must be looked up again.
    connect(periodBox_, &QComboBox::currentIndexChanged, this, [this] { lookUp(); });
    connect(rowBox_, &QComboBox::currentIndexChanged, this, [this] { lookUp(); });
    connect(columnList_, &QListWidget::currentRowChanged, this, [this] { lookUp(); });
    connect(federalButton_, &QRadioButton::toggled, this, [this] { lookUp(); });
    connect(appendButton_, &QPushButton::clicked, this, &AnalyticTableWindow::appendIndicator);
    connect(correctButton_, &QPushButton::clicked, this, &AnalyticTableWindow::correctIndicator);
    connect(deleteButton_, &QPushButton::clicked, this, &AnalyticTableWindow::removeIndicator);
    connect(chooseButton_, &QToolButton::clicked, this, &AnalyticTableWindow::browseIndicators);
    connect(settingsButton_, &QToolButton::clicked, this, [this] {
        if (links_.openSettings)
            links_.openSettings();
    });
    // The choose button works only when the indicator list link exists; setChoosersEnabled applies
    // the same rule.
    chooseButton_->setEnabled(bool(links_.openIndicators));
    // The callback reads valueColumn_, builtReference_ and builtFederal_ as the last buildArray
    // left them. Before any build the reference is empty, so no reference line is drawn.
    attachChart([this](const ArrayGrid& g) {
        // The reference and total rows are not members: the chart shows the
        // rows as the grid has them, with the reference as its line.
        return analyticChart(g, valueColumn_,
                             builtReference_ ? std::optional<double>(builtReference_->toDouble()) : std::nullopt,
                             referenceName(builtFederal_));
    });
    finishSetup();
}

AnalyticTableWindow::~AnalyticTableWindow() = default;

void AnalyticTableWindow::readLists()
{
    const int year = yearBox_->value();
    const bool multiRow = bench().tableFacts().multiRow;
    {
        // Signals are blocked while both lists are cleared and refilled, so lookUp does not run
        // for every entry added; it runs once at the end.
        const QSignalBlocker rows(rowBox_);
        const QSignalBlocker columns(columnList_);
        rowBox_->clear();
        // A table without multiple rows gets one fixed "001" entry, and the row box is disabled.
        if (multiRow) {
            for (const RowEntry& r : rowList(bench().database(), selectedTable().ntbl, year, bench().prompter()))
                rowBox_->addItem(r.caption(), r.code);
        } else {
            rowBox_->addItem(QStringLiteral("001"), QStringLiteral("001"));
        }
        rowBox_->setEnabled(multiRow);
        columnList_->clear();
        for (const ColumnEntry& c : columnList(bench().database(), selectedTable().ntbl, year)) {
            auto* item = new QListWidgetItem(c.shownCaption(), columnList_);
            item->setData(Qt::UserRole, c.field);
        }
        // The first column is selected so that request() has a field. If the table has no columns,
        // nothing is selected and buildArray refuses to build.
        if (columnList_->count() > 0)
            columnList_->setCurrentRow(0);
    }
    lookUp();
}

AnalyticRequest AnalyticTableWindow::request() const
{
    AnalyticRequest r;
    r.source = {selectedTable().ntbl, selectedTable().group, selectedTable().title};
    r.territory = territoryCode();
    r.periodText = periodBox_->currentText();
    const workspace::ThemeInfo* theme = bench().theme();
    r.periodicity = theme ? theme->periodClass() : workspace::PeriodClass::Quarter;
    r.year = yearBox_->value();
    // With no current row entry the row falls back to "001". The field stays at its default when
    // no column is selected. The federation code is set only when the startup setting is non-blank
    // after trimming.
    r.row = rowBox_->currentIndex() >= 0 ? rowBox_->currentData().toString() : QStringLiteral("001");
    if (QListWidgetItem* c = columnList_->currentItem())
        r.field = c->data(Qt::UserRole).toString();
    r.federal = federalButton_->isChecked();
    const QString rf = bench().settings().startup().kodRF.trimmed();
    if (!rf.isEmpty())
        r.federationCode = rf;
    return r;
}

void AnalyticTableWindow::lookUp()
{
    // lookup_ is what indicator(), browseIndicators and removeIndicator read afterwards.
    lookup_ = table_->lookup(request());
    showIndicator();
}

void AnalyticTableWindow::showIndicator()
{
    // A found indicator shows in navy and enables delete; a missing one shows in red and enables
    // append. Both buttons stay off while building. The correct button is left as it is.
    const bool found = lookup_.indicator.has_value();
    indicatorLabel_->setText(lookup_.text);
    indicatorLabel_->setStyleSheet(found ? QStringLiteral("color: navy") : QStringLiteral("color: red"));
    appendButton_->setEnabled(!found && !isBuilding());
    deleteButton_->setEnabled(found && !isBuilding());
}

void AnalyticTableWindow::setChoosersEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{periodBox_, yearBox_, columnList_, regionButton_,
                                                      federalButton_, chooseButton_, settingsButton_})
        w->setEnabled(on);
    // The row box and the choose button override the loop's value: the row box also needs a
    // multi-row table, and the choose button needs the indicator list link.
    rowBox_->setEnabled(on && bench().tableFacts().multiRow);
    chooseButton_->setEnabled(on && links_.openIndicators);
    // Turning the choosers back on does not re-enable the three commands; showIndicator sets
    // append and delete again on the next lookup.
    if (!on) {
        appendButton_->setEnabled(false);
        correctButton_->setEnabled(false);
        deleteButton_->setEnabled(false);
    }
}

bool AnalyticTableWindow::buildArray(Progress& progress, ArrayGrid& grid)
{
    // Without a selected column there is no field to build, so the build is refused silently.
    if (columnList_->currentRow() < 0)
        return false;
    correctButton_->setEnabled(false);
    // The old heading is copied before the grid is replaced, so empty fields of the new heading
    // can be filled from it.
    const ArrayHeading frame = grid.heading;
    const AnalyticRequest r = request();
    AnalyticOutcome outcome = table_->build(r, progress);
    if (outcome.cancelled)
        return false;
    if (!outcome.started()) {
        bench().prompter().message(caption::Error, outcome.refusal, MessageIcon::Warning);
        return false;
    }
    // When the build moved to the region, the territory chooser follows it and the region side is
    // checked. Both buttons' signals are blocked so no lookup runs here; the lookUp below covers
    // it.
    if (outcome.switchedToRegion) {
        chooseTerritory(outcome.territory);
        const QSignalBlocker block(regionButton_);
        const QSignalBlocker block2(federalButton_);
        regionButton_->setChecked(true);
    }
    // These values feed the chart callback, appendIndicator and correctIndicator until the next
    // build.
    builtReference_ = outcome.reference;
    regionValue_ = outcome.regionValue;
    builtFederal_ = outcome.federal;
    valueColumn_ = outcome.valueColumn;
    grid = std::move(outcome.grid);
    ArrayHeading& h = grid.heading;
    if (h.tableName.isEmpty())
        h.tableName = frame.tableName;
    // After a switch, the heading takes the newly chosen territory; otherwise it takes the one
    // from the previous heading.
    if (h.territoryCode.isEmpty())
        h.territoryCode = outcome.switchedToRegion ? territoryCode() : frame.territoryCode;
    if (h.territoryName.isEmpty())
        h.territoryName = outcome.switchedToRegion ? territoryName() : frame.territoryName;
    if (h.periodText.isEmpty())
        h.periodText = r.periodText;
    // A year of 0 is treated as unset.
    if (h.year == 0)
        h.year = r.year;
    if (h.subjectLabel.isEmpty()) {
        h.subjectLabel = QStringLiteral("Строка: ");
        h.subjectCaption = rowBox_->currentText();
    }
    if (h.columnLine.isEmpty() && columnList_->currentItem())
        h.columnLine = QStringLiteral("Графа: ") + columnList_->currentItem()->text();
    lookUp();
    // lookUp runs first because showIndicator resets the delete button. Enabling both buttons
    // afterwards keeps correct and delete available for the mismatch.
    if (outcome.mismatch) {
        correctButton_->setEnabled(true);
        deleteButton_->setEnabled(true);
        bench().prompter().message(caption::Error, MismatchText, MessageIcon::Warning);
    }
    return true;
}

void AnalyticTableWindow::resultShown()
{
    const workspace::TableInfo* shown = bench().table();
    // Columns are fitted when the shown table's alignGr is "+" or the result has at most 10
    // columns. For example, 12 columns with a blank alignGr are not fitted.
    fitColumns((shown && shown->alignGr.trimmed() == QLatin1String("+")) || result().columns.size() <= 10);
    // Repainting re-evaluates append and delete now that isBuilding() may have changed.
    showIndicator();
}

void AnalyticTableWindow::appendIndicator()
{
    AnalyticRequest r = request();
    // The value recorded is regionValue_ when present, otherwise builtReference_. If newIndicator
    // yields nothing, the command ends with no message.
    std::optional<Indicator> indicator = table_->newIndicator(r, regionValue_ ? regionValue_ : builtReference_);
    if (!indicator)
        return;
    // When the new indicator belongs to another territory than the trimmed request territory, the
    // chooser is moved to it before saving.
    if (indicator->territory != r.territory.trimmed())
        chooseTerritory(indicator->territory);
    if (const QString refusal = store_->append(*indicator); !refusal.isEmpty()) {
        bench().prompter().message(caption::Error, refusal, MessageIcon::Warning);
        return;
    }
    // On success, the list opens at the new indicator, and the lookup makes the label show it.
    if (links_.openIndicators)
        links_.openIndicators(indicator->id);
    lookUp();
}

void AnalyticTableWindow::browseIndicators()
{
    if (!links_.openIndicators)
        return;
    // The list opens at the current indicator, or at id 0 when none is found. The lookup
    // afterwards reflects any change made there.
    links_.openIndicators(lookup_.indicator ? lookup_.indicator->id : 0);
    lookUp();
}

void AnalyticTableWindow::correctIndicator()
{
    const std::optional<IndicatorKey> key = table_->keyOf(request());
    const std::optional<db::Decimal> value = regionValue_ ? regionValue_ : builtReference_;
    // The store is written only when both a key and a value exist. The button is disabled and the
    // lookup rerun either way.
    if (key && value) {
        if (const QString refusal = store_->correct(*key, *value); !refusal.isEmpty())
            bench().prompter().message(caption::Error, refusal, MessageIcon::Warning);
    }
    correctButton_->setEnabled(false);
    lookUp();
}

void AnalyticTableWindow::removeIndicator()
{
    if (!lookup_.indicator)
        return;
    // Cancel is the default answer, and only Ok goes on to delete.
    if (bench().prompter().question(caption::Deletion, DeleteIndicatorQuestion, Buttons::OkCancel, Answer::Cancel)
        != Answer::Ok)
        return;
    if (const QString refusal = store_->remove(lookup_.indicator->id); !refusal.isEmpty())
        bench().prompter().message(caption::Error, refusal, MessageIcon::Warning);
    correctButton_->setEnabled(false);
    lookUp();
}

} // namespace vexa::arrays
