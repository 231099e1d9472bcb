#pragma once
// Small templates and data for the report forms and the forms for
// verification: sheets of text cells written as .xlsx or .ods, a program
// folder, and rights that hide tables.

#include "db/Database.h"
#include "workspace/AccessRights.h"

#include <QString>
#include <set>
#include <stdexcept>
#include <vector>

namespace vexa::outside::test {

struct TextCell {
    int row, col;
    const char* text;
};
using SheetCells = std::vector<TextCell>;

// A workbook of one worksheet per entry ("Лист1", "Лист2"...); the format
// follows the extension of `path`.
void writeSheets(const QString& path, const std::vector<SheetCells>& sheets);

// Rights that refuse the view of some tables with the program's message text.
class TableRights final : public workspace::AccessRights {
public:
    explicit TableRights(std::set<int> hidden = {}) : hidden_(std::move(hidden)) {}
    bool mayView(int ntbl) const override { return !hidden_.count(ntbl); }
    bool mayEdit(int ntbl) const override { return mayView(ntbl); }
    void requireView(int ntbl) const override
    {
        if (hidden_.count(ntbl))
            throw std::runtime_error("У Вас нет прав на просмотр этой таблицы!");
    }
    void requireEdit(int ntbl) const override { requireView(ntbl); }
    bool isAdministrator() const override { return false; }

private:
    std::set<int> hidden_;
};

} // namespace vexa::outside::test
