/*
 * Lists report tables with their titles and lets the user set one number of decimals for every
 * column of the selected table. The list and the spin box come from Precision: precisionTables
 * fills the list, and each item holds its table number in Qt::UserRole. Moving to another row
 * reads that table's decimals into the spin box. "Изменить" stores the spin box value through
 * setTablePrecision and emits precisionChanged only when the value was stored.
 */
#include "structure/PrecisionDialog.h"

#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "structure/Precision.h"
#include "structure/StructureErrors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexa::structure {

PrecisionDialog::PrecisionDialog(db::Database& db, Prompter& prompter, PrecisionTables which, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , prompter_(prompter)
{
    setObjectName(PrecisionDialogName);
    setWindowTitle(text::PrecisionCaption);
    setModal(true);

    tables_ = new QListWidget(this);
    tables_->setObjectName(QStringLiteral("DBGrid1"));
    digits_ = new QSpinBox(this);
    digits_->setObjectName(QStringLiteral("edit"));
    // The range keeps the spin box within 0 to MaxDigits, so the range check in setTablePrecision
    // is never reached from this dialog.
    digits_->setRange(0, MaxDigits);
    // 2 shows only until a table's value is loaded, or when the list is empty.
    digits_->setValue(2);
    auto* digitsLabel = new QLabel(QStringLiteral("Количество знаков после запятой: "), this);
    digitsLabel->setBuddy(digits_);
    change_ = new QPushButton(QStringLiteral("Изменить"), this);
    change_->setObjectName(QStringLiteral("Button1"));
    close_ = new QPushButton(QStringLiteral("Закрыть"), this);
    close_->setObjectName(QStringLiteral("btnClose"));

    auto* digitsRow = new QHBoxLayout;
    digitsRow->addWidget(digitsLabel);
    digitsRow->addWidget(digits_);
    digitsRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(change_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tables_, 1);
    layout->addLayout(digitsRow);
    layout->addLayout(buttons);

    for (const PrecisionTable& t : precisionTables(db_, which)) {
        auto* item = new QListWidgetItem(t.title, tables_);
        item->setData(Qt::UserRole, t.ntbl);
        item->setToolTip(t.title);
    }
    setMinimumSize(QSize(402, 250).expandedTo(minimumSizeHint()));
    // The width fits the widest title, capped at 900, plus 24, and is never less than 402;
    // defaultWindowSize gets the measured size of 350 high.
    resize(defaultWindowSize(this, QSize(qMax(402, itemViewWidth(tables_, 900) + 24), 350)));

    connect(tables_, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
    connect(change_, &QPushButton::clicked, this, [this] { change(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // With an empty list the button stays disabled and no row is selected.
    change_->setEnabled(tables_->count() > 0);
    if (tables_->count() > 0)
        tables_->setCurrentRow(0);
}

int PrecisionDialog::currentTable() const
{
    const QListWidgetItem* item = tables_->currentItem();
    // 0 is the marker for no selection, which showCurrent and change both check.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void PrecisionDialog::showCurrent()
{
    const int table = currentTable();
    if (table == 0)
        return;
    try {
        digits_->setValue(tablePrecision(db_, table));
    } catch (...) {
        prompter_.message(caption::Error, text::PrecisionFailed + QLatin1Char('\n') + failureCause(std::current_exception()),
                          MessageIcon::Error);
    }
}

void PrecisionDialog::change()
{
    const int table = currentTable();
    if (table == 0)
        return;
    // precisionChanged is emitted only when the value was stored; a refusal or a failure has
    // already been reported by setTablePrecision.
    if (setTablePrecision(db_, prompter_, table, digits_->value()))
        emit precisionChanged(table);
}

} // namespace vexa::structure
