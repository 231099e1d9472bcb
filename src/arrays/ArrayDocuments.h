#pragma once
// The documents of an analytic array: its result grid (or a rectangle of
// it) as a text document, a spreadsheet or an HTML page, under the heading
// that names the table, the territory, the period and the row or column.
//
// The windows write them into the folder Temp of the program folder under
// fixed names (temp.docx/temp.odt, tempStr.xlsx or temp.xlsx/.ods,
// temp.htm) and open them with the user's application; vexa-batch writes
// one to a file it is given and opens nothing.

#include "arrays/ArrayGrid.h"
#include "documents/DocumentExport.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vexa::arrays {

enum class ArrayKind {
    Row,    // one table row over the members of a consolidation
    Column, // one table column: rows down the side, members across
    Analytic,      // one cell over the members, against a reference indicator
    RowTime,       // one row of one territory through the periods of a year
    TerritoryTime, // one cell over the members through the periods of a year
};

// A rectangle of the result grid, indices from 0, both ends included.
struct GridSelection {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

struct ArrayDocumentOptions {
    ArrayKind kind = ArrayKind::Row;
    documents::Family family = documents::Family::Office; // rgMS_OO
    // Only this part of the grid; a spreadsheet of a part has no heading.
    std::optional<GridSelection> selection;
    // The grid column of the row numbers ("стр"); a full spreadsheet leaves
    // it out when the setting ShowNstr is off. -1: the grid has none.
    int rowNumberColumn = -1;
    bool showNstr = true;
    // Members across the sheet's rows instead of its columns (the column
    // array). Unset: a window asks the user.
    std::optional<bool> transpose;
};

inline const QString TransposeQuestion = QStringLiteral("Поменять местами строки и графы?");

// The heading lines of a text document: the title, the table, the
// territory, the period, the row or column, and a second subject line
// when there is one.
QStringList headingLines(const ArrayHeading& heading);
// The heading of the HTML page: one line for the row and column arrays;
// two lines (the period on the second) for the arrays through time, whose
// heading has no period text.
QString htmlHeadingText(const ArrayHeading& heading);

// The written form of each document (vexa-batch --format).
enum class ArrayFormat { Xlsx, Ods, Docx, Odt, Html };
std::optional<ArrayFormat> arrayFormatByName(const QString& name); // "xlsx", "ods", "docx", "odt", "html"
documents::DocumentKind documentKindOf(ArrayFormat format);

// Writes the grid as a document of that format to `path` (written beside
// it and renamed over it when complete). Throws documents::DocumentError.
// A spreadsheet is transposed only when options.transpose says so.
void writeArrayDocument(const ArrayGrid& grid, ArrayFormat format, const QString& path,
                        const ArrayDocumentOptions& options);

// The file a window writes in Temp: "temp.docx", "tempStr.xlsx" (row
// array), "temp.ods" (column array, OpenOffice family), "temp.htm"...
QString arrayDocumentFileName(documents::DocumentKind kind, const ArrayDocumentOptions& options);

// "На Вашем компьютере не установлена программа ..." for the application
// the document needs; empty for the HTML page.
QString missingApplicationText(documents::DocumentKind kind, documents::Family family);

// A window's export: when no application opens the format the user is
// told and nothing is written; a full spreadsheet of the column array asks
// whether to swap rows and columns; the document goes to Temp (never over
// a file the program holds) and is opened. The context's progress is not
// used: an array document is written at once.
documents::ExportResult exportArrayDocument(const ArrayGrid& grid, documents::DocumentKind kind,
                                            ArrayDocumentOptions options, documents::ExportContext& context);

} // namespace vexa::arrays
