#pragma once
// The row array: one row of a table, column by column, for every member
// institution and territory of a consolidation found in the data, in code
// order, then the consolidation's own total row. The result rows live in
// TEMP under the array's work key (AUTOINC) until the next build or
// release(); TIPSVODA numbers them in the order they were written.
//
// Values of an emitted row: the member's stored consolidation for the
// selection period when there is one, else the sum of its entered rows
// over the selection's periods.
//
// In the regional mode the region itself takes its rows from the list in
// "strarray.txt" (program folder), and the special aggregate territories
// group their institutions by district, asking first whether to show the
// members in detail.

#include "arrays/ArrayRequest.h"

#include <QStringList>
#include <vector>

namespace vexa {
class Progress;
class Prompter;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::arrays {

inline const QString RegionalDetailQuestion = QStringLiteral("Выводить исходные данные по территории?");
inline const QString SourceOpenErrorText = QStringLiteral("Ошибка при открытии выборки tmpQuery!");

struct RowArrayRequest : ArrayRequest {
    QString row;             // ROWS.A of the chosen row
    std::vector<int> columns; // numbers of the checked columns (ColumnEntry::number)
};

class RowArray {
public:
    RowArray(db::Database& db, Prompter& prompter, const ArraySettings& settings);
    // Keeps the rows of the last build: the window calls release() when it closes.
    ~RowArray() = default;

    // Deletes the previous build's rows, draws a new work key and writes
    // the result rows. The grid holds the table's view columns for the
    // checked numbered columns, one row per result row in write order.
    BuildOutcome build(const RowArrayRequest& request, Progress& progress);

    // The key of the last build's rows (0 before the first build).
    int workKey() const { return key_; }
    // Deletes the last build's rows.
    void release();

    // The special aggregate territories and their number of districts (0: not one).
    static int districtCount(const QString& code);

private:
    db::Database& db_;
    Prompter& prompter_;
    ArraySettings settings_;
    int key_ = 0;
};

} // namespace vexa::arrays
