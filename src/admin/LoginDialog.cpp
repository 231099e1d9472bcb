/*
 * Runs the login window. The user name comes from the window state and the password is masked. OK
 * hands both to Login::submit, and the step it returns either closes the window (accepted or
 * refused) or keeps it open with a field focused. Cancel, Escape and closing the window go through
 * reject(), where Login::cancel decides the outcome. Every close passes through done(), which
 * saves the typed name and wipes the password. runLogin skips the window when
 * Login::acceptWithoutWindow already admits the run.
 */
#include "admin/LoginDialog.h"

#include "common/WindowState.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexa::admin {

namespace {
// The user name is kept under its control's name.
const QString NameKey = QStringLiteral("Edit2.Text");
} // namespace

LoginDialog::LoginDialog(db::Database& db, Session& session, Prompter& prompter, WindowState& state, QWidget* parent)
    : QDialog(parent)
    , login_(db, session, prompter)
    , state_(state)
{
    setObjectName(LoginDialogName);
    setWindowTitle(LoginCaption);
    setModal(true);

    nameEdit_ = new QLineEdit(this);
    // The object name matches the first part of NameKey, so the stored name stays tied to this
    // field.
    nameEdit_->setObjectName(QStringLiteral("Edit2"));
    nameEdit_->setText(state_.value(LoginDialogName, NameKey).toString());
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setEchoMode(QLineEdit::Password);

    auto* form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Введите имя пользователя:"), this));
    form->addWidget(nameEdit_);
    form->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
    form->addWidget(passwordEdit_);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumSize(QSize(300, 0).expandedTo(minimumSizeHint()));

    connect(okButton_, &QPushButton::clicked, this, &LoginDialog::okClick);
    connect(cancelButton_, &QPushButton::clicked, this, &LoginDialog::reject);

    // When a name is remembered, the cursor starts in the password field, so a returning user only
    // types the password.
    if (nameEdit_->text().isEmpty())
        nameEdit_->setFocus();
    else
        passwordEdit_->setFocus();
}

void LoginDialog::okClick()
{
    const LoginStep step = login_.submit(nameEdit_->text(), passwordEdit_->text());
    switch (step.result) {
    case LoginStep::Result::Accepted:
        success_ = true;
        done(Accepted);
        return;
    case LoginStep::Result::Refused:
        success_ = false;
        done(Rejected);
        return;
    case LoginStep::Result::Failed:
        break;
    }
    // On a failed step the window stays open, and selecting the focused text lets the next
    // keystroke replace it.
    if (step.clearPassword)
        passwordEdit_->clear();
    QLineEdit* focus = step.focus == LoginField::Name ? nameEdit_ : passwordEdit_;
    focus->setFocus();
    focus->selectAll();
}

// QDialog also calls this for Escape and for closing the window, so every way out except OK asks
// the login whether the run may go on.
void LoginDialog::reject()
{
    success_ = login_.cancel();
    done(success_ ? Accepted : Rejected);
}

void LoginDialog::done(int result)
{
    // This is saved and synced on every close, refusals included, so the next window offers the
    // last typed name.
    state_.setValue(LoginDialogName, NameKey, nameEdit_->text());
    state_.sync();
    passwordEdit_->clear();
    QDialog::done(result);
}

bool runLogin(db::Database& db, Session& session, Prompter& prompter, WindowState& state, QWidget* parent)
{
    if (Login::acceptWithoutWindow(db, session))
        return true;
    LoginDialog window(db, session, prompter, state, parent);
    window.exec();
    return window.success();
}

} // namespace vexa::admin
