#pragma once
// The administrator window's rules and the state of the main window's three
// commands "&Администратор", "Смена поль&зователя", "Смена паро&ля".

#include "admin/Rights.h"

#include <vector>

namespace vexa {
class Prompter;
}
namespace vexa::db {
class Database;
}

namespace vexa::admin {

inline const QString PasswordSystemSwitchText = QStringLiteral("Включить систему паролей");
inline const QString ReservedUserDeleteText = QStringLiteral("Нельзя удалить зарезервированного пользователя \"sa\"!");
inline const QString DeleteUserQuestion = QStringLiteral("Удалить выбранного пользователя?");
// NASTR Ust3 values.
inline const QString PasswordSystemOnValue = QStringLiteral("1");
inline const QString PasswordSystemOffValue = QStringLiteral("2");

// The buttons and the switch of the administrator window.
struct AdminButtons {
    bool changeEnabled = false;
    bool deleteEnabled = false;
    bool switchEnabled = false;
    bool switchChecked = false;
};

// The switch can be on only while some user is an administrator.
AdminButtons adminButtons(int userCount, bool anyAdministrator, bool switchChecked);

class AdminModel {
public:
    AdminModel(db::Database& db, Prompter& prompter);

    // Reads the users again (after every add, change and delete).
    void reload();
    const std::vector<UserRecord>& users() const { return users_; }
    // The state on show: the switch as Ust3 says, then the rule.
    AdminButtons initialState();
    // The state after a change of the user list.
    AdminButtons state(bool switchChecked) const;

    // "&Удалить" for the user at index: refuses "sa", asks, deletes.
    // Returns true when the user was deleted.
    bool removeUser(int index);
    // "Вы&ход": writes Ust3 "1" when the switch is checked, "2" otherwise.
    void exit(bool switchChecked);

private:
    db::Database& db_;
    Prompter& prompter_;
    std::vector<UserRecord> users_;
};

// One command of the main window: enabled, and its hint.
struct CommandState {
    bool enabled = false;
    QString hint;
};

struct AdminCommandStates {
    CommandState administrator;  // "&Администратор"
    CommandState changeUser;     // "Смена поль&зователя"
    CommandState changePassword; // "Смена паро&ля"
};

AdminCommandStates adminCommandStates(const Rights& rights, bool passwordSystemOn);

} // namespace vexa::admin
