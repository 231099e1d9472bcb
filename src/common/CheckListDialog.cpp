/*
 * Builds the checklist window and hands its checks to the subclass when it closes. The constructor
 * lays out the list above a row of check-all, uncheck-all and close buttons. fill() adds checkable
 * items and sizes the window to them. done() reads each item's state, in list order, into a vector
 * for takeChoice() before letting the dialog close.
 */
#include "common/CheckListDialog.h"

#include "common/WindowPlacement.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexa {

CheckListDialog::CheckListDialog(const QString& objectName, const QString& title, bool signs, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);

    list_ = new QListWidget(this);
    const QString all = QStringLiteral("Выбрать все");
    const QString none = QStringLiteral("Отменить все");
    checkAllButton_ = new QPushButton(signs ? QStringLiteral("+") : all, this);
    uncheckAllButton_ = new QPushButton(signs ? QStringLiteral("-") : none, this);
    if (signs) {
        checkAllButton_->setToolTip(all);
        uncheckAllButton_->setToolTip(none);
    }
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    closeButton_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAllButton_);
    buttons->addWidget(uncheckAllButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(checkAllButton_, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(uncheckAllButton_, &QPushButton::clicked, this, [this] { checkAll(false); });
    // Close accepts, but done() hands over the checks the same way whatever the result code.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void CheckListDialog::fill(const std::vector<Item>& items)
{
    for (const Item& i : items) {
        auto* item = new QListWidgetItem(i.caption, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(i.checked ? Qt::Checked : Qt::Unchecked);
    }
    // The width is the measured item width plus 24, never below 520: a measured 300 gives max(520,
    // 324) = 520, a measured 700 gives 724.
    resize(defaultWindowSize(this, QSize(std::max(520, itemViewWidth(list_, 1000) + 24), 420)));
}

void CheckListDialog::checkAll(bool checked)
{
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Every way of closing (Close, Escape, the window's close box) ends here. A false answer from
// takeChoice() returns before QDialog::done(), so the window stays open. After one accepted choice
// taken_ lets a later done() close without asking again.
void CheckListDialog::done(int r)
{
    if (!taken_) {
        std::vector<bool> checked;
        for (int i = 0; i < list_->count(); ++i)
            checked.push_back(list_->item(i)->checkState() == Qt::Checked);
        if (!takeChoice(checked))
            return;
        taken_ = true;
    }
    QDialog::done(r);
}

} // namespace vexa
