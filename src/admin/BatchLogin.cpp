/*
 * Decides the rights of a batch run. While the password system is off, the run gets every right.
 * Otherwise it gets the named user's rights once the password in VEXA_USER_PASSWORD matches that
 * user's hash. Every refusal is thrown as BatchLoginRefused.
 */
#include "admin/BatchLogin.h"

#include "admin/Password.h"
#include "admin/UserStore.h"

namespace vexa::admin {

Rights batchRights(db::Database& db, const QString& userName)
{
    if (!passwordSystemOn(db))
        return Rights::passwordSystemOff();
    // The name is trimmed, so a name made only of spaces counts as no name and is refused.
    const QString name = userName.trimmed();
    if (name.isEmpty())
        throw BatchLoginRefused{QStringLiteral("Включена система паролей: укажите --user ИМЯ, а пароль - в переменной "
                                               "окружения ") +
                                BatchPasswordVariable};
    const auto user = UserStore(db).byName(name);
    // An unknown name and a wrong password give the same text.
    if (!user || !verifyPassword(qEnvironmentVariable("VEXA_USER_PASSWORD"), user->passwordHash))
        throw BatchLoginRefused{QStringLiteral("Неверное имя пользователя или пароль.")};
    return Rights::ofUser(*user);
}

} // namespace vexa::admin
