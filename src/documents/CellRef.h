#pragma once
// Cell addresses of spreadsheets: column letters, "B12" references, ranges,
// and the rewrite of references in formulas and named ranges when a sheet
// column is deleted. Rows and columns are numbered from 1.

#include <QString>
#include <optional>

namespace vexa::documents {

struct CellPos {
    int row = 0;
    int col = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct CellRange {
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// 1 -> "A", 27 -> "AA"; empty for col < 1.
QString columnLetters(int col);
// "AA" -> 27; 0 when not letters (case-insensitive), or past the last column.
int columnNumber(const QString& letters);
// "B12" -> {12, 2}.
QString cellName(int row, int col);
std::optional<CellPos> parseCell(const QString& ref); // "$B$12" accepted
// "A1:C3" or a single "B2".
std::optional<CellRange> parseRange(const QString& ref);
QString rangeName(const CellRange& r);

// How a range changes when sheet column `col` is deleted: shifted left,
// narrowed, or gone (std::nullopt) when it lay entirely in that column.
std::optional<CellRange> rangeAfterColumnDelete(const CellRange& r, int col);
// The same for deleting sheet row `row`: shifted up, shortened, or gone.
std::optional<CellRange> rangeAfterRowDelete(const CellRange& r, int row);

// The text of an A1-style formula (without or with the leading "="), or of
// a defined name such as "Лист1!$A$1:$I$40", after deleting column `col` of
// the sheet `sheet`: references to later columns shift left, ranges that
// cross the column narrow, references into the column become "#REF!".
// References qualified with another sheet's name, string literals and
// function names stay as they are.
QString shiftFormulaA1(const QString& text, int col, const QString& sheet);

// The same for OpenDocument references: formulas ("of:=SUM([.C10:.C12])")
// and cell range address lists ("Лист1.A1:Лист1.I40 Лист1.K1").
QString shiftFormulaOdf(const QString& text, int col, const QString& sheet);

// The same rewrites after deleting sheet row `row`: later rows move up,
// ranges crossing the row shorten, references into the row become "#REF!".
QString shiftFormulaA1Row(const QString& text, int row, const QString& sheet);
QString shiftFormulaOdfRow(const QString& text, int row, const QString& sheet);

} // namespace vexa::documents
