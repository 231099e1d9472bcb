#pragma once
// The users of the password system: the table UST3. Every saved or deleted
// record is committed at once (commit-retaining).

#include "admin/Rights.h"

#include <optional>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::admin {

class UserStore {
public:
    explicit UserStore(db::Database& db) : db_(db) {}

    // Every user, ordered by name.
    std::vector<UserRecord> all();
    // The user whose name is exactly this one.
    std::optional<UserRecord> byName(const QString& name);
    std::optional<UserRecord> byId(int id);
    // Whether a user other than exceptId already has this name.
    bool nameTaken(const QString& name, std::optional<int> exceptId);

    // Saves the record (a new one when id is 0, or when its record has gone
    // meanwhile); returns its AUTOINC.
    int save(const UserRecord& user);
    void setPasswordHash(int id, const QString& hash);
    void remove(int id);

private:
    db::Database& db_;
};

// Whether the password system is on (NASTR Ust3 = "1"), read from the table now.
bool passwordSystemOn(db::Database& db);

} // namespace vexa::admin
