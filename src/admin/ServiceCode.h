#pragma once
// The access code of the service commands (the yellow-cell reference, the
// service columns of a new table): asked in an input box and compared, in
// upper case, with the code the database keeps (NASTR SrvCode).

#include <QString>

namespace vexa {
class Prompter;
}

namespace vexa::db {
class SettingsStore;
}

namespace vexa::admin {

inline const QString ServiceCodePrompt =
    QStringLiteral("Поверьте, эта функция Вам совершенно не нужна. Нажмите кнопку \"Отмена\" и займитесь делом.");

// True when the user confirms the box with the right code; Cancel or a
// wrong code gives false and nothing more is said.
bool serviceCodeGiven(Prompter& prompter, db::SettingsStore& settings);

} // namespace vexa::admin
