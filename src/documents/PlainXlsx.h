#pragma once
// A new .xlsx sheet written by libxlsxwriter. libxlsxwriter writes a file
// once and cannot change a cell's format afterwards, so the cells are kept
// here with their look until save() writes them all.

#include "documents/Spreadsheet.h"

#include <map>
#include <utility>

namespace vexa::documents {

class PlainXlsx final : public Spreadsheet {
public:
    void setCell(int row, int col, const CellValue& value) override;
    void setBlock(int row, int col, const CellBlock& block) override;
    CellValue cell(int row, int col) const override;
    void setBold(int row, int col) override;
    bool isBold(int row, int col) const override;
    void setBorders(const CellRange& range) override;
    bool hasBorders(int row, int col) const override;
    void setDecimals(const CellRange& range, int decimals) override;
    void setWrap(int row, int col) override;
    void setColumnWidth(int col, double chars) override;
    void deleteColumn(int col) override;
    std::vector<CellRange> merges() const override { return {}; }
    void save(const QString& path) override;

private:
    struct Cell {
        CellValue value;
        bool bold = false;
        bool border = false;
        bool wrap = false;
        int decimals = -1;
    };
    Cell& at(int row, int col) { return cells_[{row, col}]; }
    std::map<std::pair<int, int>, Cell> cells_; // (row, col), in writing order
    std::map<int, double> widths_;
};

} // namespace vexa::documents
