#include "exchange/ThemeTablesDialog.h"

#include "common/WindowPlacement.h"

#include "common/Prompter.h"
#include "exchange/ExchangeFormat.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::exchange {

ThemeTablesDialog::ThemeTablesDialog(db::Database& db, db::SettingsStore& settings, const QString& themeCode, Prompter& prompter,
                         QWidget* parent)
    : QDialog(parent)
    , choice_(db, settings, themeCode)
    , prompter_(prompter)
{
    setObjectName(ThemeTablesDialogName);
    setWindowTitle(QStringLiteral("Выбор таблиц"));
    setModal(true);

    tableList_ = new QListWidget(this);
    for (const ThemeTable& t : choice_.items()) {
        auto* item = new QListWidgetItem(t.caption, tableList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(t.checked ? Qt::Checked : Qt::Unchecked);
    }
    checkAllButton_ = new QPushButton(QStringLiteral("+"), this);
    checkAllButton_->setToolTip(QStringLiteral("Выбрать все"));
    uncheckAllButton_ = new QPushButton(QStringLiteral("-"), this);
    uncheckAllButton_->setToolTip(QStringLiteral("Отменить все"));
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAllButton_);
    buttons->addWidget(uncheckAllButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableList_);
    layout->addLayout(buttons);
    resize(defaultWindowSize(this, QSize(std::max(520, itemViewWidth(tableList_, 1000) + 24), 420)));

    connect(checkAllButton_, &QPushButton::clicked, this, [this] { show(true); });
    connect(uncheckAllButton_, &QPushButton::clicked, this, [this] { show(false); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void ThemeTablesDialog::show(bool checked)
{
    for (int i = 0; i < tableList_->count(); ++i)
        tableList_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ThemeTablesDialog::done(int r)
{
    // However the window is closed, the choice is taken as it stands.
    if (!closed_) {
        closed_ = true;
        for (int i = 0; i < tableList_->count(); ++i)
            choice_.setChecked(i, tableList_->item(i)->checkState() == Qt::Checked);
        result_ = choice_.close();
        if (result_.outcome == ThemeTableChoice::Outcome::Refused)
            prompter_.message(caption::Error, text::ChooseTable, MessageIcon::Error);
    }
    QDialog::done(r);
}

ThemeTableChoice::Result ThemeTablesDialog::choose(db::Database& db, db::SettingsStore& settings, const QString& themeCode,
                                             Prompter& prompter, QWidget* parent)
{
    ThemeTablesDialog dialog(db, settings, themeCode, prompter, parent);
    dialog.exec();
    return dialog.result();
}

} // namespace vexa::exchange
