#pragma once
// The territory list of an array window: the records of KODIF, with or
// without the institutions, by code or by name.

#include <QString>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::arrays {

struct ArrayTerritory {
    QString a;        // the LPU code of its data rows
    QString c;        // the four-character code shown beside the name
    QString name;     // B
    QString fullName; // B1
    QString a3;       // the composition; blank for an institution

    bool isUnit() const { return !a3.trimmed().isEmpty(); }
    // B, or B1 when the full names are on (and B1 is filled).
    QString displayName(bool fullNames) const;
};

// KODIF ordered by C, or by the shown name when `alphabetic`; only the
// consolidated territories unless `withInstitutions`.
std::vector<ArrayTerritory> readArrayTerritories(db::Database& db, bool withInstitutions, bool alphabetic,
                                                 bool fullNames);

} // namespace vexa::arrays
