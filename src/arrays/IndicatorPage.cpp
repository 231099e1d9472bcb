/*
 * Shows the indicator list in a five-column grid, with four detail labels below it and a sort
 * check box, and writes each cell edit through IndicatorStore. reload() reads the list into list_,
 * which mirrors the grid row for row, and fill() builds the items of each row. The flag filling_
 * is raised around every programmatic fill, so the grid's cellChanged signal reaches edit() only
 * for the user's own typing. Moving the current cell refreshes the labels from the store's details
 * of the current indicator. Toggling the box saves its state and reloads in the new order.
 */
#include "arrays/IndicatorPage.h"

#include "arrays/ArrayValues.h"
#include "common/Prompter.h"
#include "common/WindowState.h"
#include "db/Settings.h"
#include "workspace/Workbench.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::arrays {

namespace {

// The alphabetic order is kept with the settings window's own box.
const QString StateWindow = QStringLiteral("TFConfig");
const QString AlphabeticKey = QStringLiteral("cbSortAnalytic.Checked");

// Grid column positions; the header labels, fill() and edit() all rely on this order.
enum Column { NameColumn, PeriodColumn, YearColumn, RegionColumn, FederationColumn };

// An absent value shows as an empty cell, which edit() reads back as clearing the value.
QString decimalText(const std::optional<db::Decimal>& d)
{
    return d ? QString::fromStdString(d->toString()) : QString();
}

} // namespace

IndicatorPage::IndicatorPage(db::Database& db, const workspace::AccessRights& rights, Prompter& prompter,
                             WindowState& state, bool fullNames, QWidget* parent)
    : QWidget(parent)
    , store_(std::make_unique<IndicatorStore>(db, rights))
    , prompter_(prompter)
    , state_(state)
    , fullNames_(fullNames)
{
    setObjectName(QStringLiteral("tsAnalytic"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("DBGridAnalytic"));
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Показатель"), QStringLiteral("Период"), QStringLiteral("Год"),
                                      QStringLiteral("Область"), QStringLiteral("РФ")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    for (int c = PeriodColumn; c <= FederationColumn; ++c)
        grid_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    layout->addWidget(grid_, 1);

    auto* details = new QFormLayout;
    tableLabel_ = new QLabel(this);
    territoryLabel_ = new QLabel(this);
    rowLabel_ = new QLabel(this);
    columnLabel_ = new QLabel(this);
    for (QLabel* l : {tableLabel_, territoryLabel_, rowLabel_, columnLabel_})
        l->setWordWrap(true);
    details->addRow(QStringLiteral("Таблица:"), tableLabel_);
    details->addRow(QStringLiteral("Территория:"), territoryLabel_);
    details->addRow(QStringLiteral("Строка:"), rowLabel_);
    details->addRow(QStringLiteral("Графа:"), columnLabel_);
    layout->addLayout(details);
    alphabeticBox_ = new QCheckBox(QStringLiteral("По алфавиту"), this);
    alphabeticBox_->setObjectName(QStringLiteral("cbSortAnalytic"));
    // The box starts from the saved state, or false when nothing is saved; setChecked runs before
    // the toggled connection below, so this first setting neither saves nor reloads.
    alphabeticBox_->setChecked(state_.boolValue(StateWindow, AlphabeticKey, false));
    layout->addWidget(alphabeticBox_);

    connect(alphabeticBox_, &QCheckBox::toggled, this, [this](bool on) {
        state_.setValue(StateWindow, AlphabeticKey, on);
        reload();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { showDetails(); });
    // Items set by fill() also emit cellChanged; filling_ screens those out so only user edits
    // reach edit().
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!filling_)
            edit(row, column, grid_->item(row, column)->text());
    });
    // First fill: no row is current yet, so the first row becomes current.
    reload();
}

IndicatorPage::~IndicatorPage() = default;

void IndicatorPage::fill(int row, const Indicator& i)
{
    const QString texts[] = {i.name, i.period, QString::number(i.year), decimalText(i.region),
                             decimalText(i.federation)};
    for (int c = 0; c < 5; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        // Period and year are shown but cannot be edited; edit() refuses those columns as well.
        if (c == PeriodColumn || c == YearColumn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // Year, region and federation, the columns from YearColumn on, are right-aligned as
        // numbers.
        if (c >= YearColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, c, item);
    }
}

void IndicatorPage::reload(int id)
{
    // With no id given, the indicator that was current keeps its place by id, so it stays current
    // after a change of sort order.
    if (id == 0)
        if (const std::optional<Indicator> c = current())
            id = c->id;
    list_ = store_->list(alphabeticBox_->isChecked());
    filling_ = true;
    grid_->setRowCount(int(list_.size()));
    for (int r = 0; r < int(list_.size()); ++r)
        fill(r, list_[size_t(r)]);
    filling_ = false;
    // An id no longer in the list falls back to the first row; an empty list leaves no row
    // current.
    if (!makeCurrent(id) && !list_.empty())
        grid_->setCurrentCell(0, 0);
    // Called directly because no currentCellChanged is emitted when the current cell stays the
    // same, and an empty list still needs its labels cleared.
    showDetails();
}

std::optional<Indicator> IndicatorPage::current() const
{
    // currentRow() is -1 when no row is current, which the range check turns into no indicator.
    const int r = grid_->currentRow();
    if (r < 0 || r >= int(list_.size()))
        return std::nullopt;
    return list_[size_t(r)];
}

bool IndicatorPage::makeCurrent(int id)
{
    for (int r = 0; r < int(list_.size()); ++r)
        if (list_[size_t(r)].id == id) {
            grid_->setCurrentCell(r, 0);
            return true;
        }
    return false;
}

void IndicatorPage::showDetails()
{
    const std::optional<Indicator> i = current();
    // With no current indicator, an empty IndicatorDetails clears all four labels.
    const IndicatorDetails d = i ? store_->details(*i, fullNames_) : IndicatorDetails{};
    tableLabel_->setText(d.table);
    territoryLabel_->setText(d.territory);
    rowLabel_->setText(d.row);
    columnLabel_->setText(d.column);
}

bool IndicatorPage::edit(int row, int column, const QString& text)
{
    if (row < 0 || row >= int(list_.size()))
        return false;
    // Works on a copy, so list_ keeps the stored state until the store accepts the change.
    Indicator changed = list_[size_t(row)];
    QString refusal;
    switch (column) {
    case NameColumn: changed.name = text.trimmed(); break;
    case RegionColumn:
    case FederationColumn: {
        std::optional<db::Decimal> value;
        // A decimal comma is accepted: " 1,5 " becomes "1.5". An empty text leaves value empty and
        // so clears the stored value.
        const QString t = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        if (!t.isEmpty()) {
            value = db::Decimal::parse(t.toStdString());
            if (!value)
                refusal = WrongIndicatorValueText.arg(text.trimmed());
        }
        (column == RegionColumn ? changed.region : changed.federation) = value;
        break;
    }
    // The period, the year or any other column cannot be edited.
    default: return false;
    }
    // Only a value that parsed goes to the store; a non-empty answer from the store is a refusal
    // text.
    if (refusal.isEmpty())
        refusal = store_->update(changed);
    if (!refusal.isEmpty()) {
        prompter_.message(caption::Error, refusal, MessageIcon::Warning);
        // The refused row is redrawn from list_, undoing the typed text; filling_ keeps that
        // redraw from re-entering edit().
        filling_ = true;
        fill(row, list_[size_t(row)]);
        filling_ = false;
        return false;
    }
    list_[size_t(row)] = changed;
    filling_ = true;
    // Redrawn so the grid shows the stored form, such as the trimmed name.
    fill(row, changed);
    filling_ = false;
    return true;
}

settings::ConfigPage indicatorConfigPage(workspace::Workbench& bench, int currentId)
{
    // bench is captured by reference, so it must outlive the page factory.
    return {IndicatorPageCaption, [&bench, currentId](QWidget* parent) {
                auto* page = new IndicatorPage(bench.database(), bench.rights(), bench.prompter(), bench.state(),
                                               bench.settings().startup().newLpuB, parent);
                if (currentId)
                    page->reload(currentId);
                return page;
            }};
}

} // namespace vexa::arrays
