#pragma once
// What an export writes and an import accepts: the period codes a period
// name stands for in a theme's periodicity, the file-name prefix of a
// period, and the member codes of a territory.

#include "workspace/Periods.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::exchange {

// The cumulative period names "Январь - Февраль" .. "Январь - Ноябрь" with
// the number of their last month.
const std::vector<std::pair<QString, int>>& cumulativeNames();

// Stored period codes (no trailing blanks) the export writes for a period
// name in a theme of the given class; empty when the name selects nothing
// there. `quarterNames` are the names the period list shows for the
// quarters.
QStringList exportPeriodCodes(const QString& periodName, workspace::PeriodClass cls, const QStringList& quarterNames);
// The same for the import's period filter: a month name selects its month
// in a theme of any class.
QStringList importPeriodCodes(const QString& periodName, workspace::PeriodClass cls, const QStringList& quarterNames);
// "01_", "102_", "I_", "Iп_", "1-3_", "год_"...; nullopt for a name not in
// the table of prefixes.
std::optional<QString> periodPrefix(const QString& periodName, const QStringList& quarterNames);
// The name of a stored period code for the import's question; empty for
// other codes.
QString periodNameOfCode(const QString& code, const QStringList& quarterNames);

// One record of KODIF.
struct Territory {
    QString a;  // code in the data rows
    QString c;  // code shown to users
    QString b;  // short name
    QString b1; // full name
    QString a3; // composition: four-character codes
    QString a2; // alias code
    bool consolidated() const { return !a3.trimmed().isEmpty(); }
    QString name(bool longNames) const { return longNames ? b1 : b; }
    // A3 when not blank, else C.
    QString compositionSource() const { return consolidated() ? a3 : c; }
};

class TerritoryList {
public:
    // Every territory (or only the institutions, which have no
    // composition), ordered by C, or by name when byName.
    void load(db::Database& db, bool institutionsOnly = false, bool byName = false, bool longNames = false);
    const std::vector<Territory>& all() const { return rows_; }
    const Territory* byCode(const QString& a) const;
    int indexOf(const QString& a) const;

    // The composition source cut into four-character codes, left to right.
    static QStringList memberCodes(const Territory& t);
    // The member codes expanded twice over through the territories with a
    // composition, in the list's order: a member that is itself such a
    // territory is replaced by its own members.
    QStringList expandedCodes(const Territory& t) const;

private:
    std::vector<Territory> rows_;
    QHash<QString, int> index_; // by A
};

// The table numbers (as integers) of a theme's tables, in list order.
std::vector<int> themeTables(db::Database& db, const QString& themeCode);

} // namespace vexa::exchange
