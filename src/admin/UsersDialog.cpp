/*
 * Builds the administrator window and ties its buttons to the AdminModel. The model holds the user
 * list and decides the button and switch states, and the window mirrors them. Add and change run
 * the user window through a replaceable runner that returns the saved id. On a nonzero id the
 * model is reloaded, the list is rebuilt with that user selected, and the state is recomputed from
 * the switch. Delete goes through the model and keeps the selection near the removed row, and
 * every way of closing hands the switch's state to the model.
 */
#include "admin/UsersDialog.h"

#include "common/WindowPlacement.h"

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
    setObjectName(UsersDialogName);
    setWindowTitle(AdministratorCaption);
    setModal(true);

    userList_ = new QListWidget(this);
    userList_->setSelectionMode(QAbstractItemView::SingleSelection);
    userList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    userList_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    addButton_ = new QPushButton(QStringLiteral("&Добавить"), this);
    deleteButton_ = new QPushButton(QStringLiteral("&Удалить"), this);
    changeButton_ = new QPushButton(QStringLiteral("&Изменить"), this);
    changeButton_->setDefault(true);
    exitButton_ = new QPushButton(QStringLiteral("Вы&ход"), this);
    passwordSystemBox_ = new QCheckBox(PasswordSystemSwitchText, this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(deleteButton_);
    buttons->addWidget(changeButton_);
    buttons->addStretch();
    buttons->addWidget(exitButton_);
    auto* top = new QHBoxLayout;
    top->addWidget(userList_, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(passwordSystemBox_);
    resize(defaultWindowSize(this, QSize(360, 300)));

    // The default runner shows a modal UserDialog and gives the saved id only when it is accepted;
    // setUserWindowRunner can replace it.
    runUserWindow_ = [this](UserEditor editor) {
        UserDialog w(db_, std::move(editor), this);
        return w.exec() == QDialog::Accepted ? w.editor().savedId() : 0;
    };

    connect(addButton_, &QPushButton::clicked, this, &UsersDialog::addClick);
    connect(changeButton_, &QPushButton::clicked, this, &UsersDialog::changeClick);
    connect(userList_, &QListWidget::itemDoubleClicked, this, &UsersDialog::changeClick);
    connect(deleteButton_, &QPushButton::clicked, this, &UsersDialog::deleteClick);
    connect(exitButton_, &QPushButton::clicked, this, &UsersDialog::reject);

    // The list is filled from the model before the first state is applied.
    showUsers();
    applyState(model_.initialState());
}

// List row i is model_.users()[i], which changeClick relies on; when selectId is 0 or not found,
// the first row is selected.
void UsersDialog::showUsers(int selectId)
{
    userList_->clear();
    int row = 0;
    const auto& users = model_.users();
    for (int i = 0; i < int(users.size()); ++i) {
        auto* item = new QListWidgetItem(users[size_t(i)].name, userList_);
        item->setData(Qt::UserRole, users[size_t(i)].id);
        if (users[size_t(i)].id == selectId)
            row = i;
    }
    // An empty list leaves no current row, so currentRow() is -1 and changeClick returns at once.
    if (userList_->count() > 0)
        userList_->setCurrentRow(row);
}

void UsersDialog::applyState(const AdminButtons& state)
{
    changeButton_->setEnabled(state.changeEnabled);
    deleteButton_->setEnabled(state.deleteEnabled);
    passwordSystemBox_->setChecked(state.switchChecked);
    passwordSystemBox_->setEnabled(state.switchEnabled);
}

void UsersDialog::addClick()
{
    const int id = runUserWindow_(UserEditor::newUser(db_, session_, prompter_));
    if (id == 0)
        return;
    model_.reload();
    showUsers(id);
    applyState(model_.state(passwordSystemBox_->isChecked()));
}

void UsersDialog::changeClick()
{
    const int row = userList_->currentRow();
    if (row < 0 || row >= int(model_.users().size()))
        return;
    const int id = runUserWindow_(UserEditor::existingUser(db_, session_, prompter_, model_.users()[size_t(row)]));
    if (id == 0)
        return;
    model_.reload();
    showUsers(id);
    applyState(model_.state(passwordSystemBox_->isChecked()));
}

void UsersDialog::deleteClick()
{
    const int row = userList_->currentRow();
    // The model decides whether the row can be removed; on false, the list and the buttons stay as
    // they are.
    if (!model_.removeUser(row))
        return;
    showUsers();
    // With three users, deleting row 2 leaves two, and min(2, 1) selects the new last row.
    if (userList_->count() > 0)
        userList_->setCurrentRow(std::min(row, userList_->count() - 1));
    applyState(model_.state(passwordSystemBox_->isChecked()));
}

void UsersDialog::reject()
{
    // The model gets the switch's state before the dialog closes.
    model_.exit(passwordSystemBox_->isChecked());
    QDialog::reject();
}

bool UsersDialog::passwordSystemOn() const
{
    return passwordSystemBox_->isChecked();
}

} // namespace vexa::admin
