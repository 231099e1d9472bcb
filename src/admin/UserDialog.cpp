/*
 * Edits one user record through a UserEditor. The constructor fills the fields from the editor's
 * form and enables them according to its mode. OK gathers the fields into a UserForm and hands it
 * to UserEditor::save, whose step either accepts the window or says which fields to clear and
 * where to put the cursor. The two table lists have no widget of their own: they live in viewList_
 * and editList_ and change only through the table choice window opened by the restrict buttons.
 */
#include "admin/UserDialog.h"

#include "admin/TableRightsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vexa::admin {

namespace {

// Creates one line edit, masked when it is to hold a password.
QLineEdit* makeEdit(QWidget* parent, bool masked)
{
    auto* e = new QLineEdit(parent);
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

UserDialog::UserDialog(db::Database& db, UserEditor editor, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , editor_(std::move(editor))
{
    setObjectName(UserDialogName);
    setWindowTitle(editor_.caption());
    setModal(true);
    const bool administrator = editor_.mode() == UserEditor::Mode::Administrator;
    const UserForm& f = editor_.form();

    nameEdit_ = makeEdit(this, false);
    oldPasswordEdit_ = makeEdit(this, true);
    newPasswordEdit_ = makeEdit(this, true);
    confirmationEdit_ = makeEdit(this, true);
    nameEdit_->setText(f.name);
    // In administrator mode the name, the three flags and the restrict buttons can be changed and
    // the old password is not asked; in the other mode only the passwords can be typed.
    nameEdit_->setEnabled(administrator);
    oldPasswordEdit_->setEnabled(!administrator);

    administratorBox_ = new QCheckBox(QStringLiteral("Права администратора"), this);
    viewAllBox_ = new QCheckBox(QStringLiteral("Доступ ко всем таблицам (просмотр)"), this);
    editAllBox_ = new QCheckBox(QStringLiteral("Доступ ко всем таблицам (редактирование)"), this);
    administratorBox_->setChecked(f.administrator);
    viewAllBox_->setChecked(f.viewAll);
    editAllBox_->setChecked(f.editAll);
    administratorBox_->setEnabled(administrator);
    viewAllBox_->setEnabled(administrator);
    editAllBox_->setEnabled(administrator);
    // These copies are what form() returns, whether or not a table choice is ever opened.
    viewList_ = f.viewList;
    editList_ = f.editList;

    restrictViewButton_ = new QPushButton(QStringLiteral("Ограничить..."), this);
    restrictEditButton_ = new QPushButton(QStringLiteral("Ограничить..."), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Имя пользователя:"), this), 0, 0);
    grid->addWidget(nameEdit_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Введите старый пароль:"), this), 1, 0);
    grid->addWidget(oldPasswordEdit_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Введите новый пароль:"), this), 2, 0);
    grid->addWidget(newPasswordEdit_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Подтвердите новый пароль:"), this), 3, 0);
    grid->addWidget(confirmationEdit_, 3, 1);
    grid->addWidget(administratorBox_, 4, 0, 1, 2);
    grid->addWidget(viewAllBox_, 5, 0);
    grid->addWidget(restrictViewButton_, 5, 1, Qt::AlignRight);
    grid->addWidget(editAllBox_, 6, 0);
    grid->addWidget(restrictEditButton_, 6, 1, Qt::AlignRight);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(PasswordLengthHint, status));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // Runs the table window modally and returns its list as the checks stand, however the window
    // was closed, so every opening replaces the list.
    chooser_ = [this](TableChoice::Purpose purpose, const QString& list) -> std::optional<QString> {
        TableRightsDialog w(db_, purpose, list, this);
        w.exec();
        return w.list();
    };

    // Each box re-evaluates both buttons.
    connect(viewAllBox_, &QCheckBox::toggled, this, &UserDialog::updateRestrictButtons);
    connect(editAllBox_, &QCheckBox::toggled, this, &UserDialog::updateRestrictButtons);
    connect(restrictViewButton_, &QPushButton::clicked, this, [this] { restrict(TableChoice::Purpose::View); });
    connect(restrictEditButton_, &QPushButton::clicked, this, [this] { restrict(TableChoice::Purpose::Edit); });
    connect(okButton_, &QPushButton::clicked, this, &UserDialog::okClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Called once so the buttons match the initial boxes before any toggle.
    updateRestrictButtons();

    (administrator ? nameEdit_ : oldPasswordEdit_)->setFocus();
}

void UserDialog::updateRestrictButtons()
{
    const bool administrator = editor_.mode() == UserEditor::Mode::Administrator;
    // A restrict button works only in administrator mode and while its "all" box is unchecked; for
    // example, with the view-all box checked the view list cannot be edited.
    restrictViewButton_->setEnabled(administrator && !viewAllBox_->isChecked());
    restrictEditButton_->setEnabled(administrator && !editAllBox_->isChecked());
}

void UserDialog::restrict(TableChoice::Purpose purpose)
{
    // Takes a reference to the member so the chosen list replaces it in place; an empty optional
    // leaves it unchanged.
    QString& list = purpose == TableChoice::Purpose::View ? viewList_ : editList_;
    if (auto chosen = chooser_(purpose, list))
        list = *chosen;
}

UserForm UserDialog::form() const
{
    UserForm f;
    f.name = nameEdit_->text();
    f.oldPassword = oldPasswordEdit_->text();
    f.newPassword = newPasswordEdit_->text();
    f.confirmation = confirmationEdit_->text();
    f.administrator = administratorBox_->isChecked();
    f.viewAll = viewAllBox_->isChecked();
    f.editAll = editAllBox_->isChecked();
    f.editList = editList_;
    f.viewList = viewList_;
    return f;
}

QLineEdit* UserDialog::field(UserField f) const
{
    switch (f) {
    case UserField::Name:
        return nameEdit_;
    case UserField::OldPassword:
        return oldPasswordEdit_;
    case UserField::NewPassword:
        return newPasswordEdit_;
    case UserField::Confirmation:
        return confirmationEdit_;
    }
    // Reached only for a value outside the enum, so the name field serves as the fallback.
    return nameEdit_;
}

void UserDialog::okClick()
{
    // save() decides whether the record is saved; the dialog only applies the step it returns.
    const UserSaveStep step = editor_.save(form());
    if (step.saved) {
        accept();
        return;
    }
    if (step.clearOldPassword)
        oldPasswordEdit_->clear();
    if (step.clearNewPasswords) {
        newPasswordEdit_->clear();
        confirmationEdit_->clear();
    }
    // The focused text is selected so the user can retype it at once.
    if (step.focus) {
        QLineEdit* e = field(*step.focus);
        e->setFocus();
        e->selectAll();
    }
}

} // namespace vexa::admin
