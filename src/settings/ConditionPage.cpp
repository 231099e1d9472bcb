/*
 * A settings page that drives a ConditionStore through a cascade: the table list fills the range
 * grid, the range grid fills the condition grid, and the condition grid fills the edit fields.
 * Each change of selection refills the next level. The filling_ flag suppresses the selection
 * signals that a refill raises, and once the grid is filled its current row is set explicitly.
 * Store calls go through attempt, which shows ConditionError and DbError texts and reports
 * success, so a failed command leaves the grids and the edits as they were. After a successful
 * change, the affected level is reloaded and the saved range id or condition number stays
 * selected.
 */
#include "settings/ConditionPage.h"

#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "db/DbError.h"
#include "workspace/TableCatalog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::settings {

namespace {

const QString DeleteRangeQuestion = QStringLiteral("Удалить диапазон номеров условий?");
const QString DeleteConditionQuestion = QStringLiteral("Удалить условие?");

// A grid with one selectable row at a time, no in-place editing and no row numbers; the last
// column takes the spare width.
QTableWidget* makeGrid(const QStringList& headers, QWidget* parent)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Items are made non-editable on their own as well, in addition to the grid's NoEditTriggers.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ConditionPage::ConditionPage(db::Database& db, ConditionKind kind, bool administrator, Prompter& prompter,
                             const workspace::TableCatalog& catalog, const QString& themeCode, int year,
                             QWidget* parent)
    : QWidget(parent), store_(db, kind, administrator), prompter_(prompter), catalog_(catalog), theme_(themeCode),
      year_(year)
{
    // The kind decides the object name, the captions, and whether the МГ column, label and edit
    // are shown.
    const bool control = kind == ConditionKind::Control;
    setObjectName(control ? QStringLiteral("tsControl") : QStringLiteral("tsCalc"));
    auto* outer = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(split);

    tableList_ = new QListWidget(split);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    auto* rangeBox = new QGroupBox(QStringLiteral("Диапазон номеров условий"), right);
    auto* rangeLayout = new QGridLayout(rangeBox);
    rangeGrid_ = makeGrid({QStringLiteral("с"), QStringLiteral("по")}, rangeBox);
    rangeLayout->addWidget(rangeGrid_, 0, 0, 1, 6);
    // One validator serves the range bounds and the condition number: 1 to 8 digits, the same
    // limit that parseConditionNumber accepts.
    const auto numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,8}")), this);
    firstEdit_ = new QLineEdit(rangeBox);
    firstEdit_->setValidator(numbers);
    lastEdit_ = new QLineEdit(rangeBox);
    lastEdit_->setValidator(numbers);
    rangeLayout->addWidget(new QLabel(QStringLiteral("с"), rangeBox), 1, 0);
    rangeLayout->addWidget(firstEdit_, 1, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("по"), rangeBox), 1, 2);
    rangeLayout->addWidget(lastEdit_, 1, 3);
    auto* rangeButtons = new QHBoxLayout;
    addRangeButton_ = new QPushButton(QStringLiteral("Добавить"), rangeBox);
    saveRangeButton_ = new QPushButton(QStringLiteral("Сохранить"), rangeBox);
    deleteRangeButton_ = new QPushButton(QStringLiteral("Удалить"), rangeBox);
    rangeButtons->addWidget(addRangeButton_);
    rangeButtons->addWidget(saveRangeButton_);
    rangeButtons->addWidget(deleteRangeButton_);
    rangeButtons->addStretch();
    rangeLayout->addLayout(rangeButtons, 2, 0, 1, 6);
    rightLayout->addWidget(rangeBox, 1);

    auto* condBox = new QGroupBox(control ? QStringLiteral("Условия") : QStringLiteral("Формулы"), right);
    auto* condLayout = new QGridLayout(condBox);
    // The autocalc page lists formulas (POKAZC), the control page conditions (POKAZ).
    const QString numberTitle = control ? QStringLiteral("№ условия") : QStringLiteral("№ формулы");
    QStringList headers{numberTitle, control ? QStringLiteral("Условие") : QStringLiteral("Формула")};
    if (control)
        headers << QStringLiteral("МГ");
    conditionGrid_ = makeGrid(headers, condBox);
    // On the control page the МГ column comes last and is sized to its contents, while the
    // condition text column stretches instead.
    conditionGrid_->horizontalHeader()->setStretchLastSection(!control);
    conditionGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (control) {
        conditionGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        conditionGrid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    }
    condLayout->addWidget(conditionGrid_, 0, 0, 1, 4);
    numberEdit_ = new QLineEdit(condBox);
    numberEdit_->setValidator(numbers);
    numberEdit_->setMaximumWidth(110);
    textEdit_ = new QLineEdit(condBox);
    // Condition texts are limited to 254 characters and МГ to 5.
    textEdit_->setMaxLength(254);
    interYearEdit_ = new QLineEdit(condBox);
    interYearEdit_->setMaxLength(5);
    interYearEdit_->setMaximumWidth(70);
    interYearEdit_->setVisible(control);
    condLayout->addWidget(new QLabel(numberTitle, condBox), 1, 0);
    condLayout->addWidget(numberEdit_, 1, 1);
    auto* mgLabel = new QLabel(QStringLiteral("МГ"), condBox);
    mgLabel->setVisible(control);
    condLayout->addWidget(mgLabel, 1, 2);
    condLayout->addWidget(interYearEdit_, 1, 3);
    condLayout->addWidget(new QLabel(control ? QStringLiteral("Условие") : QStringLiteral("Формула"), condBox), 2, 0);
    condLayout->addWidget(textEdit_, 2, 1, 1, 3);
    auto* condButtons = new QHBoxLayout;
    addConditionButton_ = new QPushButton(QStringLiteral("Добавить"), condBox);
    saveConditionButton_ = new QPushButton(QStringLiteral("Сохранить"), condBox);
    deleteConditionButton_ = new QPushButton(QStringLiteral("Удалить"), condBox);
    condButtons->addWidget(addConditionButton_);
    condButtons->addWidget(saveConditionButton_);
    condButtons->addWidget(deleteConditionButton_);
    condButtons->addStretch();
    condLayout->addLayout(condButtons, 3, 0, 1, 4);
    rightLayout->addWidget(condBox, 2);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    // Everyone but the administrator only reads.
    const bool edits = store_.mayChange();
    // Each widget listed here is a QLineEdit, so the cast holds; for non-editors they remain
    // selectable but cannot be typed into.
    for (QWidget* w : std::initializer_list<QWidget*>{firstEdit_, lastEdit_, numberEdit_, textEdit_, interYearEdit_})
        static_cast<QLineEdit*>(w)->setReadOnly(!edits);
    // The buttons are hidden for non-editors, and each click handler checks mayChange again on its
    // own.
    for (QPushButton* b : {addRangeButton_, saveRangeButton_, deleteRangeButton_, addConditionButton_,
                           saveConditionButton_, deleteConditionButton_})
        b->setVisible(edits);

    // The lambdas drop the signal arguments; each handler reads the current row itself.
    connect(tableList_, &QListWidget::currentRowChanged, this, [this] { tableChanged(); });
    connect(rangeGrid_, &QTableWidget::currentCellChanged, this, [this] { rangeChanged(); });
    connect(conditionGrid_, &QTableWidget::currentCellChanged, this, [this] { conditionChanged(); });
    connect(addRangeButton_, &QPushButton::clicked, this, &ConditionPage::addRangeClick);
    connect(saveRangeButton_, &QPushButton::clicked, this, &ConditionPage::saveRangeClick);
    connect(deleteRangeButton_, &QPushButton::clicked, this, &ConditionPage::deleteRangeClick);
    connect(addConditionButton_, &QPushButton::clicked, this, &ConditionPage::addConditionClick);
    connect(saveConditionButton_, &QPushButton::clicked, this, &ConditionPage::saveConditionClick);
    connect(deleteConditionButton_, &QPushButton::clicked, this, &ConditionPage::deleteConditionClick);

    // Called after the connections are made, so selecting the first table raises currentRowChanged
    // and loads its ranges.
    fillTables(themeCode);
    // The list as wide as its names (within reason); the conditions take the rest.
    const int listWidth = itemViewWidth(tableList_, 420);
    split->setSizes({listWidth, right->sizeHint().width()});
    // The sum of the list width, the splitter handle, the right part's size hint and the outer
    // layout's side margins.
    preferredWidth_ = listWidth + split->handleWidth() + right->sizeHint().width() + outer->contentsMargins().left()
        + outer->contentsMargins().right();
}

// Returns true only if work finishes without a ConditionError or DbError. For a database error the
// procedure's text is shown when there is one, otherwise the plain message. Any other exception
// passes through.
template <class F>
bool ConditionPage::attempt(F&& work)
{
    try {
        work();
        return true;
    } catch (const ConditionError& e) {
        prompter_.message(caption::Error, e.text(), MessageIcon::Error);
    } catch (const db::DbError& e) {
        prompter_.message(caption::Error, e.procedureText().isEmpty() ? e.message() : e.procedureText(),
                          MessageIcon::Error);
    }
    return false;
}

// filling_ keeps clear() and addItem from loading ranges mid-fill. Afterwards the first table is
// selected, which raises the signal; an empty list raises none, so tableChanged is called directly
// to empty the grids.
void ConditionPage::fillTables(const QString& themeCode)
{
    filling_ = true;
    tableList_->clear();
    tableNumbers_.clear();
    for (const workspace::TableInfo* t : catalog_.tablesOfTheme(themeCode)) {
        tableList_->addItem(t->formText() + QLatin1Char(' ') + t->tableText() + QLatin1Char(' ') + t->title.trimmed());
        tableNumbers_.push_back(t->ntbl);
    }
    filling_ = false;
    if (!tableNumbers_.empty())
        tableList_->setCurrentRow(0);
    else
        tableChanged();
}

// Returns false and leaves the selection alone when the number is not in this theme. If the row is
// already current, setCurrentRow would emit nothing, so the ranges are reloaded directly.
bool ConditionPage::selectTable(int ntbl)
{
    const auto it = std::find(tableNumbers_.cbegin(), tableNumbers_.cend(), ntbl);
    if (it == tableNumbers_.cend())
        return false;
    const int row = int(it - tableNumbers_.cbegin());
    if (tableList_->currentRow() == row)
        tableChanged();
    else
        tableList_->setCurrentRow(row);
    return true;
}

int ConditionPage::currentTable() const
{
    const int row = tableList_->currentRow();
    // 0 stands for no table; fillRanges and addRangeClick treat it as nothing selected.
    return row >= 0 && row < int(tableNumbers_.size()) ? tableNumbers_[std::size_t(row)] : 0;
}

void ConditionPage::tableChanged()
{
    if (filling_)
        return;
    fillRanges(0);
}

// A load error is shown by attempt and leaves the grid empty. The grid is filled under filling_,
// then reset to no current cell, so that the following setCurrentCell counts as a change and
// reloads the edits and conditions. The first row is selected unless a row with keepId is found;
// with no rows, rangeChanged clears the rest.
void ConditionPage::fillRanges(int keepId)
{
    ranges_.clear();
    const int ntbl = currentTable();
    attempt([&] {
        if (ntbl > 0)
            ranges_ = store_.ranges(ntbl);
    });
    filling_ = true;
    rangeGrid_->setRowCount(int(ranges_.size()));
    int keep = ranges_.empty() ? -1 : 0;
    for (int i = 0; i < int(ranges_.size()); ++i) {
        rangeGrid_->setItem(i, 0, cell(ranges_[std::size_t(i)].first));
        rangeGrid_->setItem(i, 1, cell(ranges_[std::size_t(i)].last));
        if (ranges_[std::size_t(i)].id == keepId)
            keep = i;
    }
    filling_ = false;
    rangeGrid_->setCurrentCell(-1, -1);
    if (keep >= 0)
        rangeGrid_->setCurrentCell(keep, 0);
    else
        rangeChanged();
}

// Goes through the grid's signal, so the edits and the condition grid follow the new row.
void ConditionPage::selectRange(int index)
{
    rangeGrid_->setCurrentCell(index, 0);
}

// Copies the current range's bounds into the edits (or clears them), then reloads the conditions
// with no number to keep, which selects the first one.
void ConditionPage::rangeChanged()
{
    if (filling_)
        return;
    const int row = rangeGrid_->currentRow();
    if (row >= 0 && row < int(ranges_.size())) {
        firstEdit_->setText(ranges_[std::size_t(row)].first);
        lastEdit_->setText(ranges_[std::size_t(row)].last);
    } else {
        firstEdit_->clear();
        lastEdit_->clear();
    }
    fillConditions(QString());
}

// Conditions are loaded only while a range row is current; the МГ column is filled only on the
// control page.
void ConditionPage::fillConditions(const QString& keepNumber)
{
    conditions_.clear();
    const int row = rangeGrid_->currentRow();
    if (row >= 0 && row < int(ranges_.size()))
        attempt([&] { conditions_ = store_.conditions(ranges_[std::size_t(row)]); });
    const bool control = store_.kind() == ConditionKind::Control;
    filling_ = true;
    conditionGrid_->setRowCount(int(conditions_.size()));
    int keep = conditions_.empty() ? -1 : 0;
    for (int i = 0; i < int(conditions_.size()); ++i) {
        const Condition& c = conditions_[std::size_t(i)];
        conditionGrid_->setItem(i, 0, cell(c.number));
        conditionGrid_->setItem(i, 1, cell(c.text));
        if (control)
            conditionGrid_->setItem(i, 2, cell(c.mg));
        // save returns the normalized eight-digit number, which is also how A1 is stored, so a
        // just-saved condition is found here when it lies within the current range; otherwise the
        // first row is selected.
        if (c.number == keepNumber)
            keep = i;
    }
    filling_ = false;
    conditionGrid_->setCurrentCell(-1, -1);
    if (keep >= 0)
        conditionGrid_->setCurrentCell(keep, 0);
    else
        conditionChanged();
}

void ConditionPage::selectCondition(int index)
{
    conditionGrid_->setCurrentCell(index, 0);
}

// Copies the current condition into the three edits, or clears them when no valid row is current.
void ConditionPage::conditionChanged()
{
    if (filling_)
        return;
    const int row = conditionGrid_->currentRow();
    if (row >= 0 && row < int(conditions_.size())) {
        const Condition& c = conditions_[std::size_t(row)];
        numberEdit_->setText(c.number);
        textEdit_->setText(c.text);
        interYearEdit_->setText(c.mg);
    } else {
        numberEdit_->clear();
        textEdit_->clear();
        interYearEdit_->clear();
    }
}

// The raw edit texts go to the store, which normalizes them and throws ConditionError on a bad
// number; on success the new range is reselected by its id.
void ConditionPage::addRangeClick()
{
    const int ntbl = currentTable();
    if (!store_.mayChange() || ntbl <= 0)
        return;
    ConditionRange added;
    if (attempt([&] { added = store_.addRange(ntbl, firstEdit_->text(), lastEdit_->text()); }))
        fillRanges(added.id);
}

void ConditionPage::saveRangeClick()
{
    const int row = rangeGrid_->currentRow();
    if (!store_.mayChange() || row < 0 || row >= int(ranges_.size()))
        return;
    // The id is taken before the call because fillRanges replaces ranges_.
    const int id = ranges_[std::size_t(row)].id;
    if (attempt([&] { store_.updateRange(id, firstEdit_->text(), lastEdit_->text()); }))
        fillRanges(id);
}

void ConditionPage::deleteRangeClick()
{
    const int row = rangeGrid_->currentRow();
    if (!store_.mayChange() || row < 0 || row >= int(ranges_.size()))
        return;
    // Cancel is the default answer; anything but Ok leaves the range in place.
    if (prompter_.question(caption::Deletion, DeleteRangeQuestion, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return;
    const int id = ranges_[std::size_t(row)].id;
    if (attempt([&] { store_.deleteRange(id); }))
        fillRanges(0);
}

void ConditionPage::addConditionClick()
{
    if (!store_.mayChange())
        return;
    const Condition entered{numberEdit_->text(), textEdit_->text(), interYearEdit_->text()};
    Condition saved;
    // An empty previous number makes save insert a new row and refuse a number already in use.
    if (attempt([&] { saved = store_.save(QString(), entered, theme_, year_); }))
        fillConditions(saved.number);
}

void ConditionPage::saveConditionClick()
{
    const int row = conditionGrid_->currentRow();
    if (!store_.mayChange() || row < 0 || row >= int(conditions_.size()))
        return;
    // Passing the old number lets save update that row, and renaming it is allowed when the new
    // number is free.
    const QString previous = conditions_[std::size_t(row)].number;
    const Condition entered{numberEdit_->text(), textEdit_->text(), interYearEdit_->text()};
    Condition saved;
    if (attempt([&] { saved = store_.save(previous, entered, theme_, year_); }))
        fillConditions(saved.number);
}

void ConditionPage::deleteConditionClick()
{
    const int row = conditionGrid_->currentRow();
    if (!store_.mayChange() || row < 0 || row >= int(conditions_.size()))
        return;
    if (prompter_.question(caption::Deletion, DeleteConditionQuestion, Buttons::OkCancel, Answer::Cancel)
        != Answer::Ok)
        return;
    // The number is copied before the call because fillConditions clears conditions_.
    const QString number = conditions_[std::size_t(row)].number;
    if (attempt([&] { store_.remove(number); }))
        fillConditions(QString());
}

} // namespace vexa::settings
