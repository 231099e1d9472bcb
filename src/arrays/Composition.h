#pragma once
// The chosen territory of an array and its members.

#include <QString>
#include <QStringList>
#include <optional>

namespace vexa {
class Progress;
}
namespace vexa::db {
class Database;
}

namespace vexa::arrays {

// One KODIF record.
struct Territory {
    QString code;        // A, six characters
    QString shortCode;   // C, four characters (characters 3..6 of A)
    QString composition; // A3: the C codes of the members, empty for an institution
    QString name;        // B, or B1 with NewLpuB
    bool isConsolidated() const { return !composition.trimmed().isEmpty(); }
};

// The KODIF record of a code; none when there is no such record.
std::optional<Territory> findTerritory(db::Database& db, const QString& code, bool fullNames);

// A3 (or C for an institution) cut into four-character codes.
QStringList directMembers(const Territory& t);

// The direct list with every consolidated member replaced by its own
// members, in two passes over KODIF. Polls the stop request between KODIF
// records; on a stop returns what it has and sets *stopped.
QStringList expandedMembers(db::Database& db, const QStringList& direct, Progress& progress, bool* stopped);

} // namespace vexa::arrays
