#pragma once
// The result of one analytic-array build as its documents and the batch tool
// see it: the heading parts and a grid of titled columns and text cells.
// Windows show the same grid; the services that build an array fill it.

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::arrays {

// The lines above the grid in every array document.
struct ArrayHeading {
    QString tableName;      // the current table, or the chosen group table
    QString territoryName;  // KODIF.B (B1 with NewLpuB)
    QString territoryCode;  // KODIF.A
    QString periodText;     // the chosen period's text; empty for time arrays
    int year = 0;
    QString subjectLabel;   // "Строка: " or "Графа: "
    QString subjectCaption; // "ROWS.B (ROWS.A)", "001", or the column's caption
    QString columnLine;     // a second subject line ("Графа: ..."), empty when none
};

struct ArrayColumn {
    QString title;      // levels separated by "|"
    int decimals = -1;  // a numeric column's decimals; -1 for a text column
    int width = 0;      // preferred width in pixels, 0 when none
};

struct ArrayGrid {
    ArrayHeading heading;
    std::vector<ArrayColumn> columns;
    // One entry per grid row, one text per column, as shown: numbers written
    // with the column's decimals and without locale, empty for zero or none.
    std::vector<QStringList> rows;
    // The last row is the total of the rows above it (shown bold in a text
    // document).
    bool lastRowIsTotal = false;
};

} // namespace vexa::arrays
