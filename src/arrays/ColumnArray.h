#pragma once
// The column array: one numeric column of a multi-row table as a matrix,
// the checked rows down the side and the members of a consolidation
// across (its composition, then the territory itself), each cell the
// member's value for the selection period: its stored consolidation when
// there is one, else the sum of its entered rows over the selection's
// periods. The records live in GRARRAY under the array's work key, one per
// checked row, N1..N99 holding the members in composition order.

#include "arrays/ArrayRequest.h"
#include "arrays/Composition.h"
#include "arrays/TableLists.h"

#include <QStringList>
#include <vector>

namespace vexa {
class Progress;
}
namespace vexa::db {
class Database;
}

namespace vexa::arrays {

inline constexpr int MaxColumnArrayMembers = 99;
inline const QString TooManyMembersText =
    QStringLiteral("В состав свода входит более 99 территорий и учреждений: графный массив для него не формируется!");
inline const QString TextColumnText =
    QStringLiteral("Выбранная графа не является числовой: графный массив по ней не формируется!");

struct ColumnArrayRequest : ArrayRequest {
    QString field;                // ENG of the chosen column: N1..N30
    QString columnCaption;        // for the headings
    std::vector<RowEntry> rows;   // the checked rows, in list order
};

class ColumnArray {
public:
    ColumnArray(db::Database& db, const ArraySettings& settings);

    // The composition of a territory as the array takes it: A3 cut into
    // four-character codes, then the territory's own C; an institution's C.
    static QStringList members(const Territory& t);

    // The refusal text for a request the array cannot build (more than 99
    // members, a column that is not a number); empty when it can.
    QString check(const ColumnArrayRequest& request);

    // Deletes the previous build's records, draws a new work key and fills
    // the records. The grid: "Строки", "стр" (with ShowNstr), then "n"+k for
    // each member found in KODIF, titled with its name.
    BuildOutcome build(const ColumnArrayRequest& request, Progress& progress);

    int workKey() const { return key_; }
    void release();

private:
    db::Database& db_;
    ArraySettings settings_;
    int key_ = 0;
};

} // namespace vexa::arrays
