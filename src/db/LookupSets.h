#pragma once
// The shared lookup sets of the data module: the groups of SPRDATE and the
// reference tables that a column's SPR may name (compared without regard to
// case), each fetched whole when opened.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::db {

class Database;

struct LookupItem {
    QString code;
    QString name;
};

class LookupSets {
public:
    // Opens every set: the SPRDATE groups, DOLGN, spec, lpu (KODIF; B1 as the
    // name when fullNames), period. "rows" is set by the table view.
    void load(Database& db, bool fullNames = false);

    // nullptr when no set has that name.
    const std::vector<LookupItem>* find(const QString& setName) const;
    // The name of a code in a set; empty when either is unknown.
    QString nameOf(const QString& setName, const QString& code) const;
    void setRows(std::vector<LookupItem> rows);
    QStringList names() const;

    // The SPRDATE groups and the names of their sets, in the data module's order.
    static const QStringList& sprDateGroups();
    static QString setNameOfGroup(const QString& group);

private:
    void put(const QString& name, std::vector<LookupItem> items);
    QHash<QString, std::vector<LookupItem>> sets_; // key: lower-case name
};

} // namespace vexa::db
