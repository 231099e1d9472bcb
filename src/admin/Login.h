#pragma once
// The login of the working run: at start and for "Смена пользователя".
//
// With the password system off the run gets every right without a window.
// Otherwise the login window asks for a name and a password; each OK is one
// submit(). Three failures in one window close it without success.

#include "admin/Rights.h"

namespace vexa {
class Prompter;
}
namespace vexa::db {
class Database;
}

namespace vexa::admin {

inline const QString LoginCaption = QStringLiteral("Ввод пароля");
inline const QString UnknownUserText = QStringLiteral("Незарегистрированное имя пользователя!");
inline const QString WrongPasswordText = QStringLiteral("Неверный пароль!");
inline constexpr int MaxLoginFailures = 3;

enum class LoginField { Name, Password };

struct LoginStep {
    enum class Result {
        Accepted, // the rights are set: close with success
        Failed,   // stay open
        Refused,  // the last allowed failure: close without success
    };
    Result result = Result::Failed;
    LoginField focus = LoginField::Name;
    bool clearPassword = false;
};

class Login {
public:
    Login(db::Database& db, Session& session, Prompter& prompter);

    // With the password system off: gives the session the rights of that run
    // and returns true; no window is needed. False: show the login window.
    static bool acceptWithoutWindow(db::Database& db, Session& session);

    // A user is already logged in (a change of user).
    bool changeOfUser() const { return changeOfUser_; }
    int failures() const { return failures_; }

    // OK in the window: shows the failure messages ("Ошибка").
    LoginStep submit(const QString& name, const QString& password);
    // Cancel: true (success, the previous rights stay) during a change of
    // user, false at start.
    bool cancel() const { return changeOfUser_; }

private:
    LoginStep fail(LoginField focus, bool clearPassword, const QString& text);

    db::Database& db_;
    Session& session_;
    Prompter& prompter_;
    bool changeOfUser_;
    int failures_ = 0;
};

} // namespace vexa::admin
