/*
 * Implements the rules behind the user window. Three factories build an editor in administrator or
 * password-change mode and fill its form, and save sends the window's fields to the matching check
 * chain. Each chain stops at the first failed rule: it shows the message through the prompter and
 * returns a step that names the field to focus and the password fields to clear. Only a chain that
 * passes every check writes through UserStore and sets savedId. An administrator save also
 * refreshes the session's rights when the saved record is the running user's own.
 */
#include "admin/UserEditor.h"

#include "admin/Login.h"
#include "admin/Password.h"
#include "admin/UserStore.h"
#include "common/Prompter.h"

namespace vexa::admin {

UserEditor::UserEditor(db::Database& db, Session& session, Prompter& prompter, Mode mode)
    : db_(db)
    , session_(session)
    , prompter_(prompter)
    , mode_(mode)
{
}

UserEditor UserEditor::newUser(db::Database& db, Session& session, Prompter& prompter)
{
    return UserEditor(db, session, prompter, Mode::Administrator);
}

UserEditor UserEditor::existingUser(db::Database& db, Session& session, Prompter& prompter, const UserRecord& user)
{
    // The stored hash stays only in record_; the form's password fields start empty, so the window
    // never shows it.
    UserEditor e(db, session, prompter, Mode::Administrator);
    e.record_ = user;
    e.form_.name = user.name;
    e.form_.administrator = user.administrator;
    e.form_.viewAll = user.viewAll;
    e.form_.editAll = user.editAll;
    e.form_.editList = user.editList;
    e.form_.viewList = user.viewList;
    return e;
}

UserEditor UserEditor::passwordChange(db::Database& db, Session& session, Prompter& prompter)
{
    UserEditor e(db, session, prompter, Mode::PasswordChange);
    // Password-change mode fills the form from the session's rights, not from the table, and
    // leaves record_ empty.
    const Rights& r = session.rights();
    e.form_.name = r.userName();
    e.form_.administrator = r.isAdministrator();
    e.form_.viewAll = r.viewsAll();
    e.form_.editAll = r.editsAll();
    return e;
}

QString UserEditor::caption() const
{
    return mode_ == Mode::Administrator ? AdministratorCaption : PasswordChangeCaption;
}

UserSaveStep UserEditor::save(const UserForm& form)
{
    return mode_ == Mode::Administrator ? saveAsAdministrator(form) : changePassword(form);
}

// The returned step keeps saved false, so the window stays open with the chosen field focused.
UserSaveStep UserEditor::refuse(const QString& text, UserField focus, bool clearOld, bool clearNew)
{
    prompter_.message(caption::Error, text, MessageIcon::Error);
    UserSaveStep step;
    step.focus = focus;
    step.clearOldPassword = clearOld;
    step.clearNewPasswords = clearNew;
    return step;
}

UserSaveStep UserEditor::saveAsAdministrator(const UserForm& form)
{
    const QString name = form.name.trimmed();
    // An existing user keeps his password unless a new one is typed.
    const bool keepPassword = !isNew() && form.newPassword.trimmed().isEmpty();

    if (name.isEmpty())
        return refuse(EnterUserNameText, UserField::Name);
    if (isNew() && form.newPassword.trimmed().isEmpty())
        return refuse(EnterNewPasswordText, UserField::NewPassword);
    // The length check comes before the confirmation check, so a too-long password is reported
    // even when the confirmation also differs.
    if (typedLength(form.newPassword) > MaxPasswordLength)
        return refuse(PasswordTooLongText, UserField::NewPassword);
    // On a mismatch, such as "abc" against "abd", both new-password fields are cleared and the
    // old-password field is left as typed.
    if (form.newPassword != form.confirmation)
        return refuse(ConfirmationMismatchText, UserField::NewPassword, false, true);
    if (typedLength(name) > MaxUserNameLength)
        return refuse(UserNameTooLongText, UserField::Name);
    UserStore store(db_);
    // The record's own id is excluded, so saving a user under his current name is not refused; a
    // new user excludes no id.
    if (store.nameTaken(name, record_ ? std::optional<int>(record_->id) : std::nullopt))
        return refuse(UserExistsText, UserField::Name);

    // A new user starts from an empty UserRecord; UserStore::save inserts whenever no row with its
    // id is updated.
    UserRecord user = record_.value_or(UserRecord{});
    user.name = name;
    if (!keepPassword)
        user.passwordHash = hashPassword(form.newPassword);
    user.administrator = form.administrator;
    user.viewAll = form.viewAll;
    user.editAll = form.editAll;
    user.editList = form.editList;
    user.viewList = form.viewList;
    // The id is written back to the editor, so a later save through the same editor updates this
    // row and isNew() turns false.
    user.id = store.save(user);
    savedId_ = user.id;
    record_ = user;

    // The run's own rights follow only its own record.
    const Rights& current = session_.rights();
    // Only when the run's user id equals the saved id are the table rights copied into a new
    // Rights and set on the session; otherwise the session is untouched.
    if (current.userId() && *current.userId() == user.id) {
        Rights r = current;
        r.takeTableRights(user);
        session_.setRights(r);
    }
    UserSaveStep step;
    step.saved = true;
    return step;
}

UserSaveStep UserEditor::changePassword(const UserForm& form)
{
    UserStore store(db_);
    // The record is looked up by the session's exact user name; if it is missing, the refusal
    // focuses the old-password field.
    const auto user = store.byName(session_.userName());
    if (!user)
        return refuse(UnknownUserText, UserField::OldPassword);
    // A wrong old password clears only the old-password field.
    if (!verifyPassword(form.oldPassword, user->passwordHash))
        return refuse(WrongOldPasswordText, UserField::OldPassword, true);
    if (form.newPassword.trimmed().isEmpty())
        return refuse(EnterNewPasswordText, UserField::NewPassword);
    if (typedLength(form.newPassword) > MaxPasswordLength)
        return refuse(PasswordTooLongText, UserField::NewPassword);
    if (form.newPassword != form.confirmation)
        return refuse(ConfirmationMismatchText, UserField::NewPassword, false, true);
    // Only the hash column changes; the name and the rights stay as stored.
    store.setPasswordHash(user->id, hashPassword(form.newPassword));
    savedId_ = user->id;
    UserSaveStep step;
    step.saved = true;
    return step;
}

} // namespace vexa::admin
