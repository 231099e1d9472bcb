#pragma once
// The reference of "yellow" cells of the Medstat tables (numbers 50 to 100
// and from 300): the cells the autocalc formulas of a table compute,
// rebuilt from its formula ranges (USLC) and texts (POKAZC) into CELLS,
// with the marked columns in TBLNAME.GETCELLPARAMS, where the table view
// finds them. Gray (protected) cells are left as they are.

#include <QString>
#include <QStringList>
#include <optional>

namespace vexa::db {
class Database;
}

namespace vexa::outside {

bool isMedstatTable(int ntbl);

// The target cell of a formula: before the first "=", a list of words
// separated by ","; the last word is the column number, the one before it
// the row number. None when the text has no "=" or the target is not a
// row and a column N1..N30 written as numbers.
struct FormulaTarget {
    int row = 0;
    int column = 0;
};
std::optional<FormulaTarget> formulaTarget(const QString& formula);

// Row numbers joined by ",": a list takes rows while it is at most 245
// characters long, then the next list begins (CELLS."ROWS" holds 250).
QStringList joinRows(const QStringList& rows);

struct YellowCellSummary {
    int tables = 0; // Medstat tables with at least one yellow cell
    int records = 0;
};

// Rebuilds the reference as one unit: a failure undoes all of it.
YellowCellSummary rebuildYellowCells(db::Database& db);

} // namespace vexa::outside
