#pragma once
// Tables of OpenDocument files, shared by spreadsheets (.ods) and text
// documents (.odt): rows and cells with their repeat counts, merged cells
// (a spanning cell followed by covered cells), paragraph text.

#include <QString>
#include <pugixml.hpp>
#include <vector>

namespace vexa::documents::odf {

inline constexpr const char* RowsRepeated = "table:number-rows-repeated";
inline constexpr const char* ColsRepeated = "table:number-columns-repeated";
inline constexpr const char* ColsSpanned = "table:number-columns-spanned";
inline constexpr const char* RowsSpanned = "table:number-rows-spanned";

bool isRow(const pugi::xml_node& n);
bool isCell(const pugi::xml_node& n); // table:table-cell or table:covered-table-cell
bool isCovered(const pugi::xml_node& n);
bool isColumn(const pugi::xml_node& n);

// The row elements of a table in order, inside header-rows, rows and row
// groups too (not those of tables nested in cells).
std::vector<pugi::xml_node> rowElements(const pugi::xml_node& table);
std::vector<pugi::xml_node> columnElements(const pugi::xml_node& table);

// Makes the `offset`-th (0-based) of the elements that a repeated element
// stands for an element of its own, and returns it.
pugi::xml_node splitRepeated(pugi::xml_node e, int offset, const char* repeatAttr);

// The cell element at column `col` (1-based) of a row, made an element of
// its own; created (with empty cells before it) when the row is shorter.
pugi::xml_node cellAt(pugi::xml_node row, int col, bool create);
// The column (1-based) at which a cell element starts.
int columnOf(const pugi::xml_node& cell);

// Deletes a column of the table: column definitions, the cell of every row;
// a merged range crossing the column narrows, one starting in it moves its
// content to the next column.
void deleteColumn(pugi::xml_node table, int col);

// The text of a cell or paragraph: text:s as blanks, text:tab, text:line-break;
// paragraphs of a cell joined by line breaks.
QString textOf(const pugi::xml_node& node);
// Writes text into a paragraph element (text:p): runs of blanks as text:s,
// tabs and line breaks as their elements. Replaces its content.
void setParagraphText(pugi::xml_node p, const QString& text);

} // namespace vexa::documents::odf
