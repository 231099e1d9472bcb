#pragma once
// The user of a vexa-batch run: every right without the password system,
// else the rights of the user --user names, whose password is in the
// environment variable VEXA_USER_PASSWORD (never on the command line).

#include "admin/Rights.h"

#include <QString>

namespace vexa::db {
class Database;
}

namespace vexa::admin {

inline const QString BatchPasswordVariable = QStringLiteral("VEXA_USER_PASSWORD");

// A refused login: no name given, or the name or the password is wrong.
struct BatchLoginRefused {
    QString text;
};

// Throws BatchLoginRefused.
Rights batchRights(db::Database& db, const QString& userName);

} // namespace vexa::admin
