/*
 * Shows a TableChoice as a check list whose rows line up with its items by index. The list widget
 * holds the user's clicks and the choice holds the model. syncFromList copies the checks into the
 * choice before any bulk change or read, and showChoice copies the result back afterwards. Close
 * accepts the window, after which list() reads the checks as they stand.
 */
#include "admin/TableRightsDialog.h"

#include "common/WindowPlacement.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::admin {

TableRightsDialog::TableRightsDialog(db::Database& db, TableChoice::Purpose purpose, const QString& list,
                                     QWidget* parent)
    : TableRightsDialog(db, TableChoice::caption(purpose), list, parent)
{
}

TableRightsDialog::TableRightsDialog(db::Database& db, const QString& caption, const QString& list, QWidget* parent)
    : QDialog(parent)
    , choice_(db, list)
{
    setObjectName(TableRightsDialogName);
    setWindowTitle(caption);
    setModal(true);

    tableList_ = new QListWidget(this);
    tableList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are made in item order, so a row number is also an index into choice_.items();
    // showChoice below sets their check states.
    for (const auto& item : choice_.items()) {
        auto* row = new QListWidgetItem(item.text, tableList_);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    showChoice();

    checkAllButton_ = new QPushButton(QStringLiteral("Выбрать все"), this);
    uncheckAllButton_ = new QPushButton(QStringLiteral("Отменить все"), this);
    checkGroupButton_ = new QPushButton(QStringLiteral("гр"), this);
    checkGroupButton_->setToolTip(QStringLiteral("Выбрать группу"));
    uncheckGroupButton_ = new QPushButton(QStringLiteral("гр"), this);
    uncheckGroupButton_->setToolTip(QStringLiteral("Отменить группу"));
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);

    auto* checks = new QHBoxLayout;
    checks->addWidget(checkAllButton_);
    checks->addWidget(checkGroupButton_);
    checks->addSpacing(12);
    checks->addWidget(uncheckAllButton_);
    checks->addWidget(uncheckGroupButton_);
    checks->addStretch();
    checks->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableList_);
    layout->addLayout(checks);
    // The window is at least 520 wide, or the width itemViewWidth reports for the list plus 24,
    // and 480 high.
    resize(defaultWindowSize(this, QSize(std::max(520, itemViewWidth(tableList_, 1000) + 24), 480)));

    connect(checkAllButton_, &QPushButton::clicked, this, [this] {
        // Syncing first keeps the model in step with checks the user changed by hand.
        syncFromList();
        choice_.setAll(true);
        showChoice();
    });
    connect(uncheckAllButton_, &QPushButton::clicked, this, [this] {
        syncFromList();
        choice_.setAll(false);
        showChoice();
    });
    connect(checkGroupButton_, &QPushButton::clicked, this, [this] { setGroup(true); });
    connect(uncheckGroupButton_, &QPushButton::clicked, this, [this] { setGroup(false); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

// This is const because list() is const, which is why choice_ is mutable.
void TableRightsDialog::syncFromList() const
{
    for (int i = 0; i < tableList_->count(); ++i)
        choice_.setChecked(i, tableList_->item(i)->checkState() == Qt::Checked);
}

void TableRightsDialog::showChoice()
{
    const auto& items = choice_.items();
    for (int i = 0; i < tableList_->count() && i < int(items.size()); ++i)
        tableList_->item(i)->setCheckState(items[size_t(i)].checked ? Qt::Checked : Qt::Unchecked);
}

void TableRightsDialog::setGroup(bool checked)
{
    const QListWidgetItem* current = tableList_->currentItem();
    // Only a selected current row counts; with none, the group buttons do nothing.
    const int row = current && current->isSelected() ? tableList_->currentRow() : -1;
    if (row < 0)
        return;
    // Without this sync, showChoice would undo hand-made checks in other themes.
    syncFromList();
    choice_.setGroup(row, checked);
    showChoice();
}

QString TableRightsDialog::list() const
{
    syncFromList();
    return choice_.list();
}

} // namespace vexa::admin
