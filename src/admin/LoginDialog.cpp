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
const QString WindowName = QStringLiteral("TFSecret");
const QString NameControl = QStringLiteral("Edit2.Text");
} // namespace

LoginDialog::LoginDialog(db::Database& db, Session& session, Prompter& prompter, WindowState& state, QWidget* parent)
    : QDialog(parent)
    , login_(db, session, prompter)
    , state_(state)
{
    setObjectName(WindowName);
    setWindowTitle(LoginCaption);
    setModal(true);

    edit2_ = new QLineEdit(this);
    edit2_->setObjectName(QStringLiteral("Edit2"));
    edit2_->setText(state_.value(WindowName, NameControl).toString());
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setEchoMode(QLineEdit::Password);

    auto* form = new QVBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Введите имя пользователя:"), this));
    form->addWidget(edit2_);
    form->addWidget(new QLabel(QStringLiteral("Введите пароль:"), this));
    form->addWidget(edit1_);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    connect(ok_, &QPushButton::clicked, this, &LoginDialog::okClick);
    connect(cancel_, &QPushButton::clicked, this, &LoginDialog::reject);

    if (edit2_->text().isEmpty())
        edit2_->setFocus();
    else
        edit1_->setFocus();
}

void LoginDialog::okClick()
{
    const LoginStep step = login_.submit(edit2_->text(), edit1_->text());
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
    if (step.clearPassword)
        edit1_->clear();
    QLineEdit* focus = step.focus == LoginField::Name ? edit2_ : edit1_;
    focus->setFocus();
    focus->selectAll();
}

void LoginDialog::reject()
{
    success_ = login_.cancel();
    done(success_ ? Accepted : Rejected);
}

void LoginDialog::done(int result)
{
    state_.setValue(WindowName, NameControl, edit2_->text());
    state_.sync();
    edit1_->clear();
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
