#include "transfer/ColumnChoiceDialog.h"

#include "common/Prompter.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::transfer {

ColumnChoiceDialog::ColumnChoiceDialog(db::Database& db, db::SettingsStore& settings, int table, int year,
                                       Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , choice_(db, settings, table, year)
    , prompter_(prompter)
{
    setObjectName(ColumnChoiceDialogName);
    setWindowTitle(QStringLiteral("Выбор граф"));
    setModal(true);

    columnList_ = new QListWidget(this);
    for (const ChoiceColumn& c : choice_.items()) {
        auto* item = new QListWidgetItem(QString(c.caption).replace(QLatin1Char('|'), QLatin1Char(' ')), columnList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
    }
    checkAllButton_ = new QPushButton(QStringLiteral("Выбрать все"), this);
    uncheckAllButton_ = new QPushButton(QStringLiteral("Отменить все"), this);
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    closeButton_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAllButton_);
    buttons->addWidget(uncheckAllButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(columnList_);
    layout->addLayout(buttons);
    resize(qMax(sizeHint().width(), 480), 400);

    connect(checkAllButton_, &QPushButton::clicked, this, [this] { showAll(true); });
    connect(uncheckAllButton_, &QPushButton::clicked, this, [this] { showAll(false); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void ColumnChoiceDialog::showAll(bool checked)
{
    for (int i = 0; i < columnList_->count(); ++i)
        columnList_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ColumnChoiceDialog::done(int r)
{
    // However the window is closed, the choice is taken as it stands; with
    // nothing checked it stays open.
    for (int i = 0; i < columnList_->count(); ++i)
        choice_.setChecked(i, columnList_->item(i)->checkState() == Qt::Checked);
    result_ = choice_.close();
    if (result_.outcome == ColumnChoice::Outcome::Refused && !choice_.items().empty()) {
        prompter_.message(caption::Error, text::ChooseColumn, MessageIcon::Error);
        return;
    }
    QDialog::done(r);
}

} // namespace vexa::transfer
