/*
 * A standalone table picker built as a check list filled from a TableChoice. Its buttons check or
 * uncheck all rows or the group of the current row, and "Закрыть" accepts. The widget and the
 * TableChoice each hold check states. Every button first copies the widget's states into the
 * choice with sync, lets the choice change them, then copies them back with show, so checks made
 * by hand are not lost. checkedTables also syncs first, which is why choice_ is mutable.
 */
#include "exchange/TfChoiceTblImpExp.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::exchange {

TfChoiceTblImpExp::TfChoiceTblImpExp(db::Database& db, QWidget* parent)
    : QDialog(parent)
    , choice_(db, QString())
{
    setObjectName(QStringLiteral("TfChoiceTblImpExp"));
    setWindowTitle(QStringLiteral("Выбор таблиц"));
    setModal(true);
    list_ = new QListWidget(this);
    // Single selection gives the group buttons exactly one current row to act on.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& item : choice_.items()) {
        auto* row = new QListWidgetItem(item.text, list_);
        // Items are not editable; only the check box and the selection can change.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    checkAll_ = new QPushButton(QStringLiteral("+"), this);
    checkAll_->setToolTip(QStringLiteral("Выбрать все"));
    uncheckAll_ = new QPushButton(QStringLiteral("-"), this);
    uncheckAll_->setToolTip(QStringLiteral("Отменить все"));
    checkGroup_ = new QPushButton(QStringLiteral("гр"), this);
    checkGroup_->setToolTip(QStringLiteral("Выбрать группу"));
    uncheckGroup_ = new QPushButton(QStringLiteral("гр"), this);
    uncheckGroup_->setToolTip(QStringLiteral("Отменить группу"));
    close_ = new QPushButton(QStringLiteral("&Закрыть"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAll_);
    buttons->addWidget(checkGroup_);
    buttons->addSpacing(12);
    buttons->addWidget(uncheckAll_);
    buttons->addWidget(uncheckGroup_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(560, 480);

    connect(checkAll_, &QPushButton::clicked, this, [this] {
        sync();
        choice_.setAll(true);
        show();
    });
    connect(uncheckAll_, &QPushButton::clicked, this, [this] {
        sync();
        choice_.setAll(false);
        show();
    });
    connect(checkGroup_, &QPushButton::clicked, this, [this] { setGroup(true); });
    connect(uncheckGroup_, &QPushButton::clicked, this, [this] { setGroup(false); });
    // Closing accepts the dialog; the caller reads checkedTables afterwards.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void TfChoiceTblImpExp::sync() const
{
    for (int i = 0; i < list_->count(); ++i)
        choice_.setChecked(i, list_->item(i)->checkState() == Qt::Checked);
}

void TfChoiceTblImpExp::show()
{
    const auto& items = choice_.items();
    // Both bounds are checked, so a choice with fewer items than the list leaves the extra rows as
    // they are.
    for (int i = 0; i < list_->count() && i < int(items.size()); ++i)
        list_->item(i)->setCheckState(items[size_t(i)].checked ? Qt::Checked : Qt::Unchecked);
}

void TfChoiceTblImpExp::setGroup(bool checked)
{
    // currentRow is read only when an item is current, so with no current item row stays -1.
    const int row = list_->currentItem() ? list_->currentRow() : -1;
    if (row < 0)
        return; // nothing happens without a current item
    sync();
    // The choice decides which rows form the group of the given row.
    choice_.setGroup(row, checked);
    show();
}

QStringList TfChoiceTblImpExp::checkedTables() const
{
    sync();
    return choice_.list().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace vexa::exchange
