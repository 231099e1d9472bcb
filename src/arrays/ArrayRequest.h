#pragma once
// What every array build is asked for: the table read, the territory, the
// period and year, and the settings a build depends on.

#include "arrays/ArrayGrid.h"
#include "workspace/Periods.h"

#include <QString>

namespace vexa::db {
struct StartupSettings;
}

namespace vexa::arrays {

// The settings an array build reads.
struct ArraySettings {
    bool fullNames = false;         // NewLpuB: KODIF.B1 instead of B
    bool regionalMode = true;       // MedVersion
    QString regionCodes = QStringLiteral("170598"); // KodZelmObl, several separated by "|"
    bool showRowNumbers = true;     // ShowNstr
    bool quarterMonthNames = false; // NazvPer = "1"

    static ArraySettings from(const db::StartupSettings& s);
};

// The table an array reads: the main window's current table (scope "one",
// its rows in TBL) or a group table of TBLNAMES (scope "some", its rows in
// SVOD). Row and column lists of both come from ROWS and COLUMNS by number.
struct ArraySource {
    int table = 0;
    bool group = false;
    QString tableName; // for the headings
};

struct ArrayRequest {
    ArraySource source;
    QString territory;                  // KODIF.A of the chosen territory
    QString periodText;                 // the chosen entry of the period chooser
    workspace::PeriodClass periodicity = workspace::PeriodClass::Quarter; // of the current theme
    int year = 0;
};

// How a build ended. `stopped`: the user asked to stop; what was written
// until then stays. `refusal`: the build did not start; the caller shows
// the text (caption "Ошибка").
struct BuildOutcome {
    bool stopped = false;
    QString refusal;
    int rows = 0; // result rows written
    ArrayGrid grid;
    bool started() const { return refusal.isEmpty(); }
};

inline const QString UnknownTerritoryText = QStringLiteral("Территория с кодом %1 не найдена в справочнике!");
inline const QString StoppedText = QStringLiteral("Формирование свода прервано оператором!");

} // namespace vexa::arrays
