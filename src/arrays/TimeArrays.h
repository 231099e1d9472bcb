#pragma once
// The time arrays: a table's values through the periods of one year.
//
// The row time array lists, for one territory and one row, every stored
// period of the year (entered rows from TBL, consolidations from SVOD) as a
// grid row, in the order of the PERIOD table (chronological: "I", "II",
// "III", "IV", "Iп", ... "год"), never in the text order of the codes; the
// checked columns of the year's structure follow.
//
// The territorial time array lists one cell (row and column) for every
// member of a territory (its composition, then the territory itself), the
// periods of the theme's periodicity across and "Итого": the sum of the
// values found or their mean (an empty cell is not counted). Totals are
// exact decimals. A code that appears twice in a composition gives one
// line; a code KODIF does not know gives none. Lines are in descending code
// order, so the territory's own line (a 01.... code) comes last.
//
// Both build their grid in memory: nothing is written to the database.

#include "arrays/ArrayRequest.h"

#include <vector>

namespace vexa {
class Progress;
class Prompter;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::arrays {

struct RowTimeRequest {
    ArraySource source;
    QString territory;        // KODIF.A
    int year = 0;
    QString row;              // ROWS.A; "001" for a one-line table
    std::vector<int> columns; // numbers of the checked columns (ColumnEntry::number)
};

struct TerritoryTimeRequest {
    ArraySource source;
    QString territory; // KODIF.A
    int year = 0;
    workspace::PeriodClass periodicity = workspace::PeriodClass::Quarter;
    QString row;   // ROWS.A; "001" for a one-line table
    QString field; // ENG of the chosen column: N1..N30
    bool mean = false; // "Итого" as the mean of the values found, else their sum
};

// The period columns of a periodicity: unpadded codes and titles
// ("1-й квартал"...), in the PERIOD table's order.
struct TimePeriod {
    QString code;
    QString title;
};
std::vector<TimePeriod> timePeriods(db::Database& db, workspace::PeriodClass periodicity);

class TimeArrays {
public:
    TimeArrays(db::Database& db, Prompter& prompter, const ArraySettings& settings);

    // Grid: "Период", "Год", then the checked numeric or text columns of the
    // table's structure for the year. One grid row per stored row.
    BuildOutcome buildRowTime(const RowTimeRequest& request, Progress& progress);

    // Grid: "Территории", one column per period titled "<year>|<name>", "Итого".
    // The stop request is polled before each member; the lines built until
    // then stay in the grid.
    BuildOutcome buildTerritoryTime(const TerritoryTimeRequest& request, Progress& progress);

private:
    db::Database& db_;
    Prompter& prompter_;
    ArraySettings settings_;
};

} // namespace vexa::arrays
