/*
 * Builds the two hand-correction dialogs of the generation. RowsEditorDialog shows the rows of the
 * table chosen in its combo box, writes each cell edit through GenerationCorrections at once and
 * then reloads. ConditionBindingDialog opens a BatchScope when constructed, edits PKZ conditions
 * in place, and adds USLK ranges either by marking a start and an end condition or by pasting a
 * copied range. Its changes stay in the scope until closing asks whether to save them. Both
 * dialogs set filling_ while they fill a table, so cellChanged signals raised by setItem are not
 * taken for user edits.
 */
#include "structure/GenerationDialogs.h"

#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "structure/GenerationStages.h"
#include "structure/GenerationWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vexa::structure {

namespace {
QTableWidgetItem* cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    // Read-only cells lose only the editable flag and stay selectable.
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
} // namespace

// ---- stage V ----

RowsEditorDialog::RowsEditorDialog(db::Database& db, int structureYear, QWidget* parent)
    : QDialog(parent), db_(db), god_(structureYear), work_(db, structureYear)
{
    setObjectName(RowsEditorName);
    setWindowTitle(GenerationCaption);
    tables_ = new QComboBox(this);
    for (const ThemeTable& t : themeTables(db_, god_, true))
        tables_->addItem(QStringLiteral("%1  %2").arg(t.ntbl).arg(t.title), t.ntbl);
    rows_ = new QTableWidget(0, 4, this);
    rows_->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("NEXT"),
                                      QStringLiteral("ITEM")});
    rows_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    rows_->verticalHeader()->hide();
    count_ = new QLabel(this);
    refresh_ = new QPushButton(QStringLiteral("Изменить"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_);
    bottom->addStretch();
    bottom->addWidget(refresh_);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tables_);
    layout->addWidget(rows_, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    // The table is reloaded both when another table is chosen and when "Изменить" is pressed.
    connect(tables_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { reload(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(rows_, &QTableWidget::cellChanged, this, &RowsEditorDialog::cellEdited);
    reload();
}

void RowsEditorDialog::reload()
{
    // setItem below emits cellChanged; filling_ makes cellEdited ignore those signals.
    filling_ = true;
    const int ntbl = tables_->currentData().toInt();
    // With no table chosen, currentData converts to 0 and the grid is emptied.
    const auto rows = ntbl ? work_.rows(ntbl) : std::vector<GeneratedRow>{};
    rows_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        rows_->setItem(i, 0, cell(rows[i].a, false));
        rows_->setItem(i, 1, cell(rows[i].b, true));
        rows_->setItem(i, 2, cell(rows[i].next, true));
        // An ITEM of 0 is shown as an empty cell.
        rows_->setItem(i, 3, cell(rows[i].item ? QString::number(rows[i].item) : QString(), true));
    }
    rows_->resizeColumnToContents(0);
    count_->setText(QStringLiteral("Строк: %1").arg(rows.size()));
    filling_ = false;
}

void RowsEditorDialog::cellEdited(int row, int)
{
    if (filling_)
        return;
    GeneratedRow r;
    // reload always sets column A, so only the other columns are checked for null.
    r.a = rows_->item(row, 0)->text();
    r.b = rows_->item(row, 1) ? rows_->item(row, 1)->text() : QString();
    r.next = rows_->item(row, 2) ? rows_->item(row, 2)->text().trimmed() : QString();
    // Non-numeric ITEM text becomes 0, which updateRow stores as NULL, e.g. "abc" gives 0 and then
    // NULL.
    r.item = rows_->item(row, 3) ? rows_->item(row, 3)->text().trimmed().toInt() : 0;
    // The whole row is written, B, NEXT and ITEM together, even when only one cell changed; B is
    // trimmed later by textOrNull.
    work_.updateRow(tables_->currentData().toInt(), r);
    // Read again once the edit has left the cell.
    QTimer::singleShot(0, this, [this] { reload(); });
}

// ---- stage IX ----

ConditionBindingDialog::ConditionBindingDialog(db::Database& db, Prompter& prompter, int structureYear,
                                               QWidget* parent)
    : QDialog(parent), db_(db), prompter_(prompter), work_(db, structureYear),
      scope_(std::make_unique<db::BatchScope>(db))
{
    setObjectName(ConditionBindingName);
    setWindowTitle(GenerationCaption);

    conditions_ = new QTableWidget(0, 2, this);
    conditions_->setHorizontalHeaderLabels({QStringLiteral("№ условия"), QStringLiteral("Условие")});
    conditions_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    conditions_->verticalHeader()->hide();
    conditions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The caption order must follow ConditionFilter, because index i is cast to that enum when
    // clicked.
    const char* filterCaptions[] = {"Все", "((...", "...(...", "...))"};
    auto* filters = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        filters_[i] = new QPushButton(QString::fromUtf8(filterCaptions[i]), this);
        filters->addWidget(filters_[i]);
        connect(filters_[i], &QPushButton::clicked, this, [this, i] { showConditions(ConditionFilter(i)); });
    }
    filters->addStretch();
    correction_ = new QRadioButton(QStringLiteral("Корректировка"), this);
    binding_ = new QRadioButton(QStringLiteral("Привязка"), this);
    // Correction is the default, so the binding part starts hidden until "Привязка" is checked.
    correction_->setChecked(true);
    filters->addWidget(correction_);
    filters->addWidget(binding_);

    bindingPart_ = new QGroupBox(this);
    tables_ = new QListWidget(bindingPart_);
    for (const ThemeTable& t : themeTables(db_, structureYear, false)) {
        auto* item = new QListWidgetItem(QStringLiteral("%1  %2").arg(t.ntbl).arg(t.title), tables_);
        item->setData(Qt::UserRole, t.ntbl);
    }
    ranges_ = new QTableWidget(0, 2, bindingPart_);
    ranges_->setHorizontalHeaderLabels({QStringLiteral("С"), QStringLiteral("По")});
    ranges_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ranges_->verticalHeader()->hide();
    from_ = new QPushButton(QStringLiteral("С"), bindingPart_);
    to_ = new QPushButton(QStringLiteral("По"), bindingPart_);
    copy_ = new QPushButton(QStringLiteral("Copy с-по"), bindingPart_);
    paste_ = new QPushButton(QStringLiteral("Размножаем с-по"), bindingPart_);
    pending_ = new QLabel(bindingPart_);
    auto* bindButtons = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(from_), static_cast<QWidget*>(to_), static_cast<QWidget*>(copy_),
                       static_cast<QWidget*>(paste_), static_cast<QWidget*>(pending_)})
        bindButtons->addWidget(w);
    bindButtons->addStretch();
    auto* bind = new QHBoxLayout(bindingPart_);
    bind->addWidget(tables_, 2);
    bind->addWidget(ranges_, 1);
    bind->addLayout(bindButtons);

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(conditions_, 2);
    layout->addWidget(bindingPart_, 1);
    layout->addLayout(bottom);
    resize(820, 560);
    bindingPart_->setVisible(false);

    // The two radio buttons share a parent and are exclusive, so checking "Корректировка" unchecks
    // binding and hides the part again.
    connect(binding_, &QRadioButton::toggled, bindingPart_, &QWidget::setVisible);
    // Close rejects, but done still asks whether to keep the changes.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(conditions_, &QTableWidget::cellChanged, this, &ConditionBindingDialog::conditionEdited);
    connect(tables_, &QListWidget::currentRowChanged, this, [this] { showRanges(); });
    connect(from_, &QPushButton::clicked, this, [this] {
        // "С" needs a current table and a selected condition; that condition's number is
        // remembered and shown in pending_.
        if (currentTable() && !currentCondition().isEmpty()) {
            start_ = currentCondition();
            pending_->setText(QStringLiteral("С ") + *start_);
        }
    });
    connect(to_, &QPushButton::clicked, this, [this] {
        // "По" without an earlier "С" does nothing; after adding, the start is cleared, so every
        // range needs a fresh "С".
        if (!start_ || !currentTable() || currentCondition().isEmpty())
            return;
        work_.addRange(currentTable(), *start_, currentCondition());
        start_.reset();
        pending_->clear();
        showRanges();
    });
    connect(copy_, &QPushButton::clicked, this, [this] {
        const int r = ranges_->currentRow();
        // The copied pair stays available for pasting into other tables until another copy
        // replaces it.
        if (r >= 0)
            copied_ = std::make_pair(ranges_->item(r, 0)->text(), ranges_->item(r, 1)->text());
    });
    connect(paste_, &QPushButton::clicked, this, [this] {
        if (copied_ && currentTable()) {
            // Each press adds the copied pair as a new range of the current table.
            work_.addRange(currentTable(), copied_->first, copied_->second);
            showRanges();
        }
    });
    // Selecting the first table fires currentRowChanged, which fills the ranges.
    if (tables_->count())
        tables_->setCurrentRow(0);
    showConditions(ConditionFilter::All);
}

ConditionBindingDialog::~ConditionBindingDialog() = default;

void ConditionBindingDialog::showConditions(ConditionFilter filter)
{
    filling_ = true;
    // shown_ keeps the values as listed; conditionEdited uses them as the old values that locate
    // the PKZ row.
    shown_ = work_.conditions(filter);
    conditions_->setRowCount(int(shown_.size()));
    for (int i = 0; i < int(shown_.size()); ++i) {
        conditions_->setItem(i, 0, cell(shown_[i].a1, true));
        conditions_->setItem(i, 1, cell(shown_[i].a2, true));
    }
    conditions_->resizeColumnToContents(0);
    filling_ = false;
}

void ConditionBindingDialog::conditionEdited(int row, int)
{
    // Signals from filling, or for a row beyond the listed conditions, are ignored.
    if (filling_ || row >= int(shown_.size()))
        return;
    const WorkCondition now{conditions_->item(row, 0)->text().trimmed(),
                            conditions_->item(row, 1) ? conditions_->item(row, 1)->text().trimmed() : QString()};
    try {
        work_.updateCondition(shown_[row], now);
        // shown_ changes only after a successful update, so after an error the stored values still
        // identify the row; the cell keeps the typed text.
        shown_[row] = now;
    } catch (const db::DbError& e) {
        prompter_.error(e.message());
    }
}

void ConditionBindingDialog::showRanges()
{
    // With no table selected the ranges grid is emptied.
    const auto ranges = currentTable() ? work_.ranges(currentTable()) : std::vector<ConditionRange>{};
    ranges_->setRowCount(int(ranges.size()));
    for (int i = 0; i < int(ranges.size()); ++i) {
        ranges_->setItem(i, 0, cell(ranges[i].usl1, false));
        ranges_->setItem(i, 1, cell(ranges[i].usl2, false));
    }
}

int ConditionBindingDialog::currentTable() const
{
    const QListWidgetItem* item = tables_->currentItem();
    // 0 stands for no selected table, and every caller treats it that way.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QString ConditionBindingDialog::currentCondition() const
{
    const int r = conditions_->currentRow();
    // The condition number is column A1, trimmed; an empty string means no condition is selected.
    return r >= 0 && conditions_->item(r, 0) ? conditions_->item(r, 0)->text().trimmed() : QString();
}

void ConditionBindingDialog::done(int r)
{
    // asked_ makes the question come only once, and scope_ is reset after the answer, so a later
    // call to done goes straight to QDialog::done.
    if (!asked_ && scope_) {
        asked_ = true;
        const Answer a = prompter_.question(caption::Request, QStringLiteral("Сохранить изменения?"), Buttons::YesNo,
                                            Answer::Yes);
        // Yes commits every condition edit and added range made in this dialog; No rolls them all
        // back.
        if (a == Answer::Yes)
            scope_->commit();
        else
            scope_->rollback();
        scope_.reset();
    }
    QDialog::done(r);
}

} // namespace vexa::structure
