#pragma once
// A spreadsheet document the exports write into: a sheet of a template copy
// (.xlsx or .ods; the first unless another is selected), or a new plain
// sheet. Rows and columns are
// numbered from 1, as in the sheet's own addresses ("B12" is row 12,
// column 2).

#include "documents/CellRef.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace vexa::documents {

// What a cell holds. A number goes in as a number; a text is always text,
// even when it looks like a number or begins with "=".
struct CellValue {
    enum class Kind { Empty, Number, Text, Date };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;
    QDate date;

    static CellValue empty() { return {}; }
    static CellValue num(double v) { return {Kind::Number, v, {}, {}}; }
    static CellValue str(const QString& s) { return {Kind::Text, 0, s, {}}; }
    static CellValue day(const QDate& d) { return {Kind::Date, 0, {}, d}; }
    bool isEmpty() const { return kind == Kind::Empty; }
    friend bool operator==(const CellValue&, const CellValue&) = default;
};

using CellBlock = std::vector<std::vector<CellValue>>; // rows of cells

class Spreadsheet {
public:
    virtual ~Spreadsheet() = default;

    virtual void setCell(int row, int col, const CellValue& value) = 0;
    // Writes a block at once, its first cell at (row, col). An empty value
    // clears the cell's content and keeps its formatting.
    virtual void setBlock(int row, int col, const CellBlock& block) = 0;
    // The cell's value as the sheet holds it (a formula cell gives its last
    // computed value, when stored).
    virtual CellValue cell(int row, int col) const = 0;
    // The cell's content as text: numbers without locale ("12.5").
    QString text(int row, int col) const;

    virtual void setBold(int row, int col) = 0;
    virtual bool isBold(int row, int col) const = 0;
    // Thin lines on all four sides of every cell of the range.
    virtual void setBorders(const CellRange& range) = 0;
    virtual bool hasBorders(int row, int col) const = 0;
    // Number format with this many decimals for every cell of the range.
    virtual void setDecimals(const CellRange& range, int decimals) = 0;
    // Lets the text of a cell wrap onto several lines.
    virtual void setWrap(int row, int col) = 0;
    // Column width in characters of the default font.
    virtual void setColumnWidth(int col, double chars) = 0;

    // Deletes a sheet column: the cells to its right move left, and merged
    // ranges, formulas, the print area and the column widths follow.
    virtual void deleteColumn(int col) = 0;
    // Deletes a whole sheet row: the rows below move up, and merged ranges,
    // formulas and the print area follow. Template copies only.
    virtual void deleteRow(int row);
    virtual std::vector<CellRange> merges() const = 0;

    // The worksheets of a template copy; the calls above work on the
    // selected one, the first when none is chosen. `index` counts from 0.
    virtual int sheetCount() const { return 1; }
    virtual void selectSheet(int index);

    // Writes the document beside `path` and renames it over `path` when it is
    // complete, so a failure leaves an existing file as it was; the object
    // stays usable.
    virtual void save(const QString& path) = 0;
};

enum class SheetFormat { Xlsx, Ods };

// Opens a template copy by its extension (.xlsx or .ods). Throws DocumentError.
std::unique_ptr<Spreadsheet> openSpreadsheet(const QString& path);
// A new empty sheet: libxlsxwriter for .xlsx, our own writer for .ods.
std::unique_ptr<Spreadsheet> newSpreadsheet(SheetFormat format);

} // namespace vexa::documents
