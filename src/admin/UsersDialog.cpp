#include "admin/UsersDialog.h"

#include "admin/UserDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::admin {

UsersDialog::UsersDialog(db::Database& db, Session& session, Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , session_(session)
    , prompter_(prompter)
    , model_(db, prompter)
{
    setObjectName(QStringLiteral("TFAdmin"));
    setWindowTitle(AdministratorCaption);
    setModal(true);

    list_ = new QListWidget(this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    add_ = new QPushButton(QStringLiteral("&Добавить"), this);
    delete_ = new QPushButton(QStringLiteral("&Удалить"), this);
    change_ = new QPushButton(QStringLiteral("&Изменить"), this);
    change_->setDefault(true);
    exit_ = new QPushButton(QStringLiteral("Вы&ход"), this);
    switch_ = new QCheckBox(PasswordSystemSwitchText, this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    buttons->addWidget(change_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(switch_);
    resize(360, 300);

    runUserWindow_ = [this](UserEditor editor) {
        UserDialog w(db_, std::move(editor), this);
        return w.exec() == QDialog::Accepted ? w.editor().savedId() : 0;
    };

    connect(add_, &QPushButton::clicked, this, &UsersDialog::addClick);
    connect(change_, &QPushButton::clicked, this, &UsersDialog::changeClick);
    connect(list_, &QListWidget::itemDoubleClicked, this, &UsersDialog::changeClick);
    connect(delete_, &QPushButton::clicked, this, &UsersDialog::deleteClick);
    connect(exit_, &QPushButton::clicked, this, &UsersDialog::reject);

    showUsers();
    applyState(model_.initialState());
}

void UsersDialog::showUsers(int selectId)
{
    list_->clear();
    int row = 0;
    const auto& users = model_.users();
    for (int i = 0; i < int(users.size()); ++i) {
        auto* item = new QListWidgetItem(users[size_t(i)].name, list_);
        item->setData(Qt::UserRole, users[size_t(i)].id);
        if (users[size_t(i)].id == selectId)
            row = i;
    }
    if (list_->count() > 0)
        list_->setCurrentRow(row);
}

void UsersDialog::applyState(const AdminButtons& state)
{
    change_->setEnabled(state.changeEnabled);
    delete_->setEnabled(state.deleteEnabled);
    switch_->setChecked(state.switchChecked);
    switch_->setEnabled(state.switchEnabled);
}

void UsersDialog::addClick()
{
    const int id = runUserWindow_(UserEditor::newUser(db_, session_, prompter_));
    if (id == 0)
        return;
    model_.reload();
    showUsers(id);
    applyState(model_.state(switch_->isChecked()));
}

void UsersDialog::changeClick()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= int(model_.users().size()))
        return;
    const int id = runUserWindow_(UserEditor::existingUser(db_, session_, prompter_, model_.users()[size_t(row)]));
    if (id == 0)
        return;
    model_.reload();
    showUsers(id);
    applyState(model_.state(switch_->isChecked()));
}

void UsersDialog::deleteClick()
{
    const int row = list_->currentRow();
    if (!model_.removeUser(row))
        return;
    showUsers();
    if (list_->count() > 0)
        list_->setCurrentRow(std::min(row, list_->count() - 1));
    applyState(model_.state(switch_->isChecked()));
}

void UsersDialog::reject()
{
    model_.exit(switch_->isChecked());
    QDialog::reject();
}

bool UsersDialog::passwordSystemOn() const
{
    return switch_->isChecked();
}

} // namespace vexa::admin
