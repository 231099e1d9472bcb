#pragma once
// A sheet of an .xlsx workbook (the first unless another is selected), filled in place: cells written into
// the sheet's XML (text as inline strings, numbers as numbers), styles
// derived from the cell's own style (bold, thin borders, decimals, wrap),
// columns and rows deleted with everything that refers to them.

#include "documents/Spreadsheet.h"
#include "documents/ZipPackage.h"

#include <map>
#include <pugixml.hpp>
#include <tuple>
#include <vector>

namespace vexa::documents {

class XlsxSpreadsheet final : public Spreadsheet {
public:
    static std::unique_ptr<XlsxSpreadsheet> open(const QString& path);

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
    void deleteRow(int row) override;
    std::vector<CellRange> merges() const override;
    int sheetCount() const override;
    void selectSheet(int index) override;
    void save(const QString& path) override;

    // The sheet's defined print area ("$A$1:$I$40"), empty when none.
    QString printArea() const;
    // The formula of a cell, without "=", empty when none.
    QString formula(int row, int col) const;
    double columnWidth(int col) const; // 0 when not set

private:
    XlsxSpreadsheet() = default;
    void load(const QString& path);
    void loadSheet(int index);
    // Rewrites the ranges and formulas of the sheet and the workbook's names
    // after a column or row has gone (merged ranges, conditional formats...).
    template <typename RangeFn, typename FormulaFn>
    void shiftReferences(RangeFn rangeAfter, FormulaFn formulaAfter);

    struct StyleMods {
        bool bold = false;
        bool border = false;
        bool wrap = false;
        int numFmt = -1;
    };
    pugi::xml_node rowNode(int row, bool create);
    pugi::xml_node findCell(int row, int col) const;
    pugi::xml_node cellNode(pugi::xml_node rowNode, int row, int col);
    const char* defaultStyle(const pugi::xml_node& rowNode, int col) const;
    void writeValue(pugi::xml_node c, const CellValue& v);
    int xfOf(const pugi::xml_node& c) const;
    int derivedXf(int xf, const StyleMods& mods);
    void restyle(const CellRange& range, const StyleMods& mods);
    int numFmtId(const QString& code);
    void indexStyles();

    ZipPackage pkg_;
    struct SheetPart {
        QString name, path;
    };
    std::vector<SheetPart> sheets_;
    int sheetIndex_ = 0;
    QString sheetPath_, sheetName_, workbookPath_, stylesPath_;
    pugi::xml_document workbook_, sheet_, styles_;
    std::vector<QString> shared_;
    pugi::xml_node sheetData_;
    std::map<int, pugi::xml_node> rows_;
    std::vector<pugi::xml_node> xfs_, fonts_;
    std::map<std::tuple<int, int, int, int, int>, int> xfCache_;
    std::map<int, int> boldFont_;
    int thinBorder_ = -1;
    int dateFmt_ = -1;
};

} // namespace vexa::documents
