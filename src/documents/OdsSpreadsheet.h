#pragma once
// A sheet of an .ods document (the first unless another is selected), filled in place, and the new empty
// sheet the plain copies start from. Repeated rows and cells are split only
// where a cell is written; new cell styles are automatic styles derived
// from the cell's own style.

#include "documents/Spreadsheet.h"
#include "documents/ZipPackage.h"

#include <map>
#include <pugixml.hpp>
#include <string>
#include <tuple>
#include <vector>

namespace vexa::documents {

class OdsSpreadsheet final : public Spreadsheet {
public:
    static std::unique_ptr<OdsSpreadsheet> open(const QString& path);
    static std::unique_ptr<OdsSpreadsheet> blank();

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

    QString printArea() const; // the table's print ranges as written
    QString formula(int row, int col) const;

private:
    OdsSpreadsheet() = default;
    void loadParts(const QString& what);

    struct Run {
        pugi::xml_node node;
        int start;
        int count;
    };
    struct StyleMods {
        bool bold = false;
        bool border = false;
        bool wrap = false;
        int decimals = -1; // -1 keep; -2 a date
    };
    void indexRows();
    std::vector<pugi::xml_node> tables() const;
    // Rewrites the formulas, print ranges, names and conditional formats of
    // the sheet after a column or row has gone.
    template <typename FormulaFn>
    void shiftReferences(FormulaFn formulaAfter);
    pugi::xml_node rowAt(int row, bool create);
    pugi::xml_node findCell(int row, int col) const;
    std::string effectiveStyle(const pugi::xml_node& cell, int col) const;
    std::string derivedStyle(const std::string& base, const StyleMods& mods);
    std::string dataStyle(int decimals);
    void restyle(const CellRange& range, const StyleMods& mods);
    void writeValue(pugi::xml_node c, const CellValue& v, int col);
    pugi::xml_node findStyle(const std::string& name, bool* automatic) const;
    bool styleHas(const std::string& name, bool (*test)(const pugi::xml_node& style)) const;

    ZipPackage pkg_;
    pugi::xml_document content_, styles_;
    pugi::xml_node table_, autoStyles_;
    QString sheetName_;
    std::vector<Run> runs_;
    struct ColumnRun {
        int start, count;
        std::string defaultStyle;
    };
    std::vector<ColumnRun> columns_; // the column definitions, read again after a change
    void indexColumns();
    std::map<std::tuple<std::string, int, int, int, int>, std::string> styleCache_;
    std::map<int, std::string> dataStyles_;
    int styleCounter_ = 0;
};

} // namespace vexa::documents
