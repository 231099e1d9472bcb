#pragma once
// The rules of the user window: an administrator adds or changes a user; any
// other user changes his own password.
//
// A stored password is never shown: the new-password fields start empty, and
// for an existing user an empty new password keeps the stored one.

#include "admin/Rights.h"

#include <optional>

namespace vexa {
class Prompter;
}
namespace vexa::db {
class Database;
}

namespace vexa::admin {

inline const QString AdministratorCaption = QStringLiteral("Администратор");
inline const QString PasswordChangeCaption = QStringLiteral("Смена пароля");
inline const QString PasswordLengthHint = QStringLiteral("Длина пароля: не более 10 символов");

inline const QString EnterUserNameText = QStringLiteral("Введите имя пользователя!");
inline const QString EnterNewPasswordText = QStringLiteral("Введите новый пароль!");
inline const QString PasswordTooLongText = QStringLiteral("Длина пароля больше 10 символов!");
inline const QString ConfirmationMismatchText = QStringLiteral("Неверное подтверждение нового пароля!");
inline const QString UserNameTooLongText =
    QStringLiteral("Длина имени пользователя должна быть не более 10 символов!");
inline const QString UserExistsText = QStringLiteral("Пользователь с указанным именем уже существует!");
inline const QString WrongOldPasswordText = QStringLiteral("Неверный старый пароль!");

// What the window shows and what it gives back on OK.
struct UserForm {
    QString name;
    QString oldPassword;
    QString newPassword;
    QString confirmation;
    bool administrator = false;
    bool viewAll = true;
    bool editAll = true;
    QString editList; // F
    QString viewList; // G
};

enum class UserField { Name, OldPassword, NewPassword, Confirmation };

struct UserSaveStep {
    bool saved = false;                 // close the window
    std::optional<UserField> focus;     // the field to focus after a refusal
    bool clearOldPassword = false;
    bool clearNewPasswords = false;     // the new password and its confirmation
};

class UserEditor {
public:
    enum class Mode { Administrator, PasswordChange };

    // An administrator adds a user.
    static UserEditor newUser(db::Database& db, Session& session, Prompter& prompter);
    // An administrator changes this user.
    static UserEditor existingUser(db::Database& db, Session& session, Prompter& prompter, const UserRecord& user);
    // The user of the run changes his own password.
    static UserEditor passwordChange(db::Database& db, Session& session, Prompter& prompter);

    Mode mode() const { return mode_; }
    bool isNew() const { return !record_; }
    QString caption() const;
    // The fields on show.
    const UserForm& form() const { return form_; }

    // OK: checks in the window's order; a refusal shows its message
    // ("Ошибка") and keeps the window open.
    UserSaveStep save(const UserForm& form);
    // The AUTOINC of the saved record (0 before a save).
    int savedId() const { return savedId_; }

private:
    UserEditor(db::Database& db, Session& session, Prompter& prompter, Mode mode);
    UserSaveStep saveAsAdministrator(const UserForm& form);
    UserSaveStep changePassword(const UserForm& form);
    UserSaveStep refuse(const QString& text, UserField focus, bool clearOld = false, bool clearNew = false);

    db::Database& db_;
    Session& session_;
    Prompter& prompter_;
    Mode mode_;
    std::optional<UserRecord> record_;
    UserForm form_;
    int savedId_ = 0;
};

} // namespace vexa::admin
