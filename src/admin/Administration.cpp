/*
 * Decides the button states of the administrator window and the main window's user-command states,
 * and holds the user list that the window edits. AdminModel reads every user when it is built and
 * again after each deletion. state() derives the buttons from that list, and exit() writes the
 * switch back to Ust3.
 */
#include "admin/Administration.h"

#include "workspace/Workbench.h"

#include "admin/UserStore.h"
#include "common/Prompter.h"
#include "db/Settings.h"

#include <algorithm>

namespace vexa::admin {

AdminButtons adminButtons(int userCount, bool anyAdministrator, bool switchChecked)
{
    AdminButtons b;
    b.changeEnabled = userCount > 0;
    b.deleteEnabled = userCount > 0;
    b.switchEnabled = userCount > 0 && anyAdministrator;
    // The switch shows as checked only while it is enabled. For example, adminButtons(3, false,
    // true) gives switchChecked false, because no user is an administrator.
    b.switchChecked = b.switchEnabled && switchChecked;
    return b;
}

AdminModel::AdminModel(db::Database& db, Prompter& prompter)
    : db_(db)
    , prompter_(prompter)
{
    reload();
}

void AdminModel::reload()
{
    users_ = UserStore(db_).all();
}

AdminButtons AdminModel::initialState()
{
    return state(passwordSystemOn(db_));
}

AdminButtons AdminModel::state(bool switchChecked) const
{
    const bool anyAdministrator =
        std::any_of(users_.begin(), users_.end(), [](const UserRecord& u) { return u.administrator; });
    return adminButtons(int(users_.size()), anyAdministrator, switchChecked);
}

bool AdminModel::removeUser(int index)
{
    if (index < 0 || index >= int(users_.size()))
        return false;
    const UserRecord& user = users_[size_t(index)];
    // The reserved user is refused with a warning before any question is asked.
    if (user.name == ReservedUserName) {
        prompter_.message(caption::Attention, ReservedUserDeleteText, MessageIcon::Warning);
        return false;
    }
    // Cancel is the default answer, and any answer other than Ok keeps the user.
    if (prompter_.question(caption::Deletion, DeleteUserQuestion, Buttons::OkCancel, Answer::Cancel) != Answer::Ok)
        return false;
    UserStore(db_).remove(user.id);
    reload();
    return true;
}

void AdminModel::exit(bool switchChecked)
{
    db::SettingsStore(db_).set(db::key::Ust3, switchChecked ? PasswordSystemOnValue : PasswordSystemOffValue);
}

AdminCommandStates adminCommandStates(const Rights& rights, bool passwordSystemOn)
{
    const workspace::UserCommandStates u = workspace::userCommandStates(rights.isAdministrator(), passwordSystemOn);
    // A missing hint becomes an empty string, so every CommandState carries a QString.
    const auto state = [](const workspace::CommandState& c) { return CommandState{c.enabled, c.hint.value_or(QString())}; };
    return {state(u.administrator), state(u.changeUser), state(u.changePassword)};
}

} // namespace vexa::admin
