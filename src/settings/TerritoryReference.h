#pragma once
// The reference of institutions and consolidated territories (KODIF) as the
// settings window shows and maintains it: institutions have a blank A3,
// consolidated territories list their members' codes in A3. Either list is
// ordered by code, or by name ("По алфавиту": B, or B1 with full names).
// Changes need the administrator right; each is committed at once, and
// "Удалить все записи" is all or nothing.

#include "consolidation/ConsolidationModel.h"

#include <QString>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::settings {

inline const QString DeleteAllQuestion =
    QStringLiteral("Удалить все территории из справочника (при этом автоматически удалятся и все своды)?");
inline const QString DeleteRecordQuestion = QStringLiteral("Удалить запись?");

enum class TerritoryOrder { ByCode, ByName };

class TerritoryReference {
public:
    TerritoryReference(db::Database& db, bool administrator);

    bool mayChange() const { return administrator_; }

    // Institutions (blank A3) or consolidated territories.
    std::vector<consolidation::Territory> institutions(TerritoryOrder order, bool fullNames);
    std::vector<consolidation::Territory> units(TerritoryOrder order, bool fullNames);
    // Every record, by code (what the composition names refer to).
    std::vector<consolidation::Territory> all();
    bool isEmpty();

    // "Состав свода: name; name." for a unit's A3 (unknown codes as they are).
    QString compositionText(const consolidation::Territory& unit, bool fullNames);

    // The name shown (B, or B1 with full names).
    void rename(const QString& a, const QString& name, bool fullNames);
    void remove(const QString& a);
    // Deletes every record; returns how many.
    int removeAll();

private:
    std::vector<consolidation::Territory> read(bool units, TerritoryOrder order, bool fullNames);
    void requireAdministrator() const;

    db::Database& db_;
    bool administrator_;
};

} // namespace vexa::settings
