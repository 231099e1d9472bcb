#pragma once
// The login window "Ввод пароля": a user name (kept between runs) and a
// masked password. It succeeds only when the login accepts the user; three
// failures close it without success; Cancel succeeds only during a change of
// user (the previous rights stay).

#include "admin/Login.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vexa {
class WindowState;
}

namespace vexa::admin {

// The form name: the object name and the window-state key.
inline const QString LoginDialogName = QStringLiteral("TFSecret");

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(db::Database& db, Session& session, Prompter& prompter, WindowState& state, QWidget* parent = nullptr);

    bool success() const { return success_; }

    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* passwordEdit() const { return passwordEdit_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void reject() override;
    void done(int result) override;

private:
    void okClick();

    Login login_;
    WindowState& state_;
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool success_ = false;
};

// The login of the working run, at start and for "Смена поль&зователя": with
// the password system off the run gets every right without a window;
// otherwise the login window decides. Returns whether the login succeeded
// (at start a refusal ends the program).
bool runLogin(db::Database& db, Session& session, Prompter& prompter, WindowState& state, QWidget* parent = nullptr);

} // namespace vexa::admin
