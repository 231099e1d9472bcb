/*
 * Reads and writes the user records of table ust3. Every read selects the same eight columns in
 * one fixed order, so readUser can map them by position. Flags are stored as "T" or "F" text, and
 * any stored value other than "T" reads as false. save updates by autoinc, falls back to an insert
 * under a fresh id, and then commits with commitRetaining.
 */
#include "admin/UserStore.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/Settings.h"

namespace vexa::admin {

namespace {

const QString Columns = QStringLiteral("select autoinc, a, b, c, d, e, f, g from ust3");

// The positions 0 to 7 follow the column order in Columns; reordering that select breaks this
// mapping.
UserRecord readUser(const db::Query& q)
{
    UserRecord u;
    u.id = int(q.value(0).toInt());
    u.name = q.value(1).toString();
    u.passwordHash = q.value(2).toString();
    u.administrator = q.value(3).toString() == QLatin1String("T");
    u.viewAll = q.value(4).toString() == QLatin1String("T");
    u.editAll = q.value(5).toString() == QLatin1String("T");
    u.editList = q.value(6).toString();
    u.viewList = q.value(7).toString();
    return u;
}

QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("F");
}

} // namespace

std::vector<UserRecord> UserStore::all()
{
    std::vector<UserRecord> users;
    db::Query q(db_, Columns + QStringLiteral(" order by a, autoinc"));
    q.execute();
    while (q.next())
        users.push_back(readUser(q));
    return users;
}

std::optional<UserRecord> UserStore::byName(const QString& name)
{
    // SQL ignores trailing blanks in a comparison; the name must match exactly.
    db::Query q(db_, Columns + QStringLiteral(" where a = ?"));
    q.execute({name});
    // A stored "ann " can match "ann" in SQL, so rows are compared again and only an exact name is
    // returned.
    while (q.next()) {
        UserRecord u = readUser(q);
        if (u.name == name)
            return u;
    }
    return std::nullopt;
}

std::optional<UserRecord> UserStore::byId(int id)
{
    db::Query q(db_, Columns + QStringLiteral(" where autoinc = ?"));
    q.execute({id});
    // Only the first row read is returned.
    if (q.next())
        return readUser(q);
    return std::nullopt;
}

bool UserStore::nameTaken(const QString& name, std::optional<int> exceptId)
{
    const auto found = byName(name);
    // With found id 5, an exceptId of 5 gives false, an exceptId of 7 gives true, and no exceptId
    // gives true.
    return found && (!exceptId || found->id != *exceptId);
}

int UserStore::save(const UserRecord& user)
{
    const db::Params values = {user.name,
                               user.passwordHash,
                               flag(user.administrator),
                               flag(user.viewAll),
                               flag(user.editAll),
                               user.editList,
                               user.viewList};
    int id = user.id;
    bool updated = false;
    // An id of 0 skips the update and goes straight to the insert.
    if (id != 0) {
        db::Query upd(db_, QStringLiteral("update ust3 set a = ?, b = ?, c = ?, d = ?, e = ?, f = ?, g = ? "
                                          "where autoinc = ?"));
        db::Params p = values;
        p.push_back(id);
        upd.execute(p);
        // A nonzero id whose row is gone updates no rows, so the record is inserted under a new
        // id, and the returned id differs from user.id.
        updated = upd.affectedRows() > 0;
    }
    if (!updated) {
        id = db_.nextId();
        db::Params p = {id};
        p.insert(p.end(), values.begin(), values.end());
        db_.execute(QStringLiteral("insert into ust3 (autoinc, a, b, c, d, e, f, g) values (?, ?, ?, ?, ?, ?, ?, ?)"), p);
    }
    // The commit follows either path.
    db_.commitRetaining();
    return id;
}

void UserStore::setPasswordHash(int id, const QString& hash)
{
    db_.execute(QStringLiteral("update ust3 set b = ? where autoinc = ?"), {hash, id}, true);
}

void UserStore::remove(int id)
{
    db_.execute(QStringLiteral("delete from ust3 where autoinc = ?"), {id}, true);
}

// The setting is read from the table on each call.
bool passwordSystemOn(db::Database& db)
{
    return db::SettingsStore(db).passwordSystemOn();
}

} // namespace vexa::admin
