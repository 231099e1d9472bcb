/*
 * Runs login attempts for a Session. submit() looks up the trimmed name, checks the password
 * against the stored hash and, on success, gives the session that user's rights. Each failure goes
 * through fail(), which counts it and shows the error. The counter belongs to one Login object, so
 * every new window starts again at zero.
 */
#include "admin/Login.h"

#include "admin/Password.h"
#include "admin/UserStore.h"
#include "common/Prompter.h"

namespace vexa::admin {

Login::Login(db::Database& db, Session& session, Prompter& prompter)
    : db_(db)
    , session_(session)
    , prompter_(prompter)
    , changeOfUser_(session.loggedIn())
{
}

bool Login::acceptWithoutWindow(db::Database& db, Session& session)
{
    if (passwordSystemOn(db))
        return false;
    session.logIn(Rights::passwordSystemOff());
    return true;
}

LoginStep Login::submit(const QString& name, const QString& password)
{
    const auto user = UserStore(db_).byName(name.trimmed());
    if (!user)
        return fail(LoginField::Name, false, UnknownUserText);
    if (!verifyPassword(password, user->passwordHash))
        return fail(LoginField::Password, true, WrongPasswordText);
    session_.logIn(Rights::ofUser(*user));
    return {LoginStep::Result::Accepted, LoginField::Password, false};
}

LoginStep Login::fail(LoginField focus, bool clearPassword, const QString& text)
{
    ++failures_;
    prompter_.message(caption::Error, text, MessageIcon::Error);
    // With MaxLoginFailures at 3, the first and second failures return Failed and the third
    // returns Refused.
    const auto result = failures_ >= MaxLoginFailures ? LoginStep::Result::Refused : LoginStep::Result::Failed;
    return {result, focus, clearPassword};
}

} // namespace vexa::admin
