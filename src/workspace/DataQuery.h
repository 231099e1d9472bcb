#pragma once
// The data query of the main window: which TBL rows the grid shows for the
// current table, period, year and territory, and the data filter that the
// fill and clear commands share with it. Every outside value is a bound
// parameter; the only names spliced into the text are the fixed data
// columns (N1..N30, C1..C12, S1..S22, D1..D12, GOD, the report key).

#include "db/Database.h"
#include "db/Statement.h"
#include "workspace/TableLayout.h"

#include <QString>
#include <optional>

namespace vexa::workspace {

class PeriodTable;

// What the period and territory panels of the main window say.
struct Selection {
    QString periodEntry;    // text of the chosen entry of the period list
    int year = 0;           // the year spinner
    bool periodOnly = true; // "Отображать данные только за отчетный период"
};

// The data filter: "ntbl = ? [and period = ? and tbl.god = ?] [and lpu = ?]".
// Written for the table TBL itself (no alias), so that it serves both
// "delete from tbl where ..." and the join with "ROWS".
struct DataFilter {
    int ntbl = 0;
    std::optional<QString> period; // padded with blanks to three characters
    std::optional<int> year;
    std::optional<QString> lpu;

    // Writes the filter into a statement, every value bound.
    void writeTo(db::Statement& statement) const;
    QString where() const;
    db::Params params() const;
};

// The filter of the grid. The period and year conditions apply when the
// period box is checked, and always for a multi-row table (the window shows
// that box checked and disabled there). The territory condition applies
// when `lpuOnly` (LPUyn "1", or a multi-row table, whose territory box the
// window also shows checked and disabled) and LPUDefa exists.
DataFilter gridFilter(const TableLayout& layout, const Selection& selection, const PeriodTable& periods,
                      bool lpuOnly, const std::optional<QString>& lpuDefa);

// The period condition of an entry: the padded code of the first PERIOD row
// whose name begins with the entry's text, else the padded code of the
// entry, else "   ".
QString periodCondition(const PeriodTable& periods, const QString& entry);

// ORDERSP of a list table as a column name of that table; none when the
// table is no list, ORDERSP is empty, or it names something that is not a
// data column of the table (then the reason is added to `problems`).
std::optional<QString> listOrder(const TableLayout& layout, QStringList* problems = nullptr);

// The select of the grid's rows: the report key (NTBL, LPU, PERIOD, GOD,
// ROW, TIPSVODA, in this order) followed by `fields`. A multi-row table
// joins its rows of the structure year and is ordered by ITEM; a list table
// is ordered by its ORDERSP.
db::Statement dataSelect(const TableLayout& layout, const DataFilter& filter, const QStringList& fields,
                         QStringList* problems = nullptr);

} // namespace vexa::workspace
