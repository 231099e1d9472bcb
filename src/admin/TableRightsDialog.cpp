#include "admin/TableRightsDialog.h"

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
    setObjectName(QStringLiteral("TfChoiceTblSecNst"));
    setWindowTitle(caption);
    setModal(true);

    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto& item : choice_.items()) {
        auto* row = new QListWidgetItem(item.text, list_);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    showChoice();

    checkAll_ = new QPushButton(QStringLiteral("Выбрать все"), this);
    uncheckAll_ = new QPushButton(QStringLiteral("Отменить все"), this);
    checkGroup_ = new QPushButton(QStringLiteral("гр"), this);
    checkGroup_->setToolTip(QStringLiteral("Выбрать группу"));
    uncheckGroup_ = new QPushButton(QStringLiteral("гр"), this);
    uncheckGroup_->setToolTip(QStringLiteral("Отменить группу"));
    close_ = new QPushButton(QStringLiteral("&Закрыть"), this);

    auto* checks = new QHBoxLayout;
    checks->addWidget(checkAll_);
    checks->addWidget(checkGroup_);
    checks->addSpacing(12);
    checks->addWidget(uncheckAll_);
    checks->addWidget(uncheckGroup_);
    checks->addStretch();
    checks->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(checks);
    resize(520, 480);

    connect(checkAll_, &QPushButton::clicked, this, [this] {
        syncFromList();
        choice_.setAll(true);
        showChoice();
    });
    connect(uncheckAll_, &QPushButton::clicked, this, [this] {
        syncFromList();
        choice_.setAll(false);
        showChoice();
    });
    connect(checkGroup_, &QPushButton::clicked, this, [this] { setGroup(true); });
    connect(uncheckGroup_, &QPushButton::clicked, this, [this] { setGroup(false); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

void TableRightsDialog::syncFromList() const
{
    for (int i = 0; i < list_->count(); ++i)
        choice_.setChecked(i, list_->item(i)->checkState() == Qt::Checked);
}

void TableRightsDialog::showChoice()
{
    const auto& items = choice_.items();
    for (int i = 0; i < list_->count() && i < int(items.size()); ++i)
        list_->item(i)->setCheckState(items[size_t(i)].checked ? Qt::Checked : Qt::Unchecked);
}

void TableRightsDialog::setGroup(bool checked)
{
    const int row = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
    if (row < 0)
        return;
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
