#include "admin/Administration.h"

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
    if (user.name == ReservedUserName) {
        prompter_.message(caption::Attention, ReservedUserDeleteText, MessageIcon::Warning);
        return false;
    }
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
    AdminCommandStates s;
    s.administrator.enabled = rights.isAdministrator();
    s.administrator.hint = s.administrator.enabled
                               ? QStringLiteral("Изменение уровней прав доступа, имен пользователей, паролей")
                               : QStringLiteral("У Вас нет прав администратора");
    s.changeUser.enabled = passwordSystemOn;
    s.changeUser.hint = passwordSystemOn
                            ? QStringLiteral("Вход в программу под другим именем")
                            : QStringLiteral("Для входа в программу под другим именем включите систему паролей");
    s.changePassword.enabled = !rights.isAdministrator();
    if (s.changePassword.enabled)
        s.changePassword.hint = QStringLiteral("Изменение пароля на вход в программу");
    else if (passwordSystemOn)
        s.changePassword.hint = QStringLiteral("Для изменения пароля воспользуйтесь пунктом \"Администратор\"");
    else
        s.changePassword.hint = QStringLiteral("Для изменения пароля на вход в программу включите систему паролей");
    return s;
}

} // namespace vexa::admin
