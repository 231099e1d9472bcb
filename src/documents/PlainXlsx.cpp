/*
 * Keeps every cell of a new sheet in memory with its value and look, in a map keyed by (row, col)
 * so that save() meets them row by row and left to right, and keeps column widths by column. The
 * setters only mark the stored Cell through at(), which creates a default cell on first touch,
 * while the getters look up without creating. save() builds a libxlsxwriter workbook on a
 * StagedFile's temporary path, sets the column widths and the heights of rows with wrapped text,
 * then writes each cell with a format shared by all cells of the same look. The file replaces the
 * target only after workbook_close succeeds.
 */
#include "documents/PlainXlsx.h"

#include "documents/DocumentError.h"
#include "documents/StagedFile.h"

#include <QFile>
#include <tuple>
#include <xlsxwriter.h>

namespace vexa::documents {

void PlainXlsx::setCell(int row, int col, const CellValue& value)
{
    // at() inserts a default Cell when there is none, so a new value keeps any bold, border, wrap
    // or decimals already set on that cell.
    at(row, col).value = value;
}

void PlainXlsx::setBlock(int row, int col, const CellBlock& block)
{
    // block[i][j] lands at (row + i, col + j), and rows of the block may differ in length. An
    // Empty value is stored too: it replaces the value and keeps the look.
    for (size_t i = 0; i < block.size(); ++i)
        for (size_t j = 0; j < block[i].size(); ++j)
            at(row + int(i), col + int(j)).value = block[i][j];
}

CellValue PlainXlsx::cell(int row, int col) const
{
    // find() rather than at(), so reading never adds cells to the map.
    auto it = cells_.find({row, col});
    return it == cells_.end() ? CellValue{} : it->second.value;
}

void PlainXlsx::setBold(int row, int col)
{
    at(row, col).bold = true;
}

bool PlainXlsx::isBold(int row, int col) const
{
    auto it = cells_.find({row, col});
    return it != cells_.end() && it->second.bold;
}

void PlainXlsx::setBorders(const CellRange& range)
{
    // Both ends of the range are inclusive; a range with row1 > row2 or col1 > col2 marks nothing.
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c)
            at(r, c).border = true;
}

bool PlainXlsx::hasBorders(int row, int col) const
{
    auto it = cells_.find({row, col});
    return it != cells_.end() && it->second.border;
}

void PlainXlsx::setDecimals(const CellRange& range, int decimals)
{
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c)
            at(r, c).decimals = std::max(0, decimals);
}

void PlainXlsx::setWrap(int row, int col)
{
    at(row, col).wrap = true;
}

void PlainXlsx::setColumnWidth(int col, double chars)
{
    // Widths are keyed by the 1-based column, and a repeated call overwrites the earlier width.
    widths_[col] = chars;
}

void PlainXlsx::deleteColumn(int col)
{
    // The map is rebuilt because keys change. Cells of the deleted column are dropped, and cells
    // to its right move one column left: with col 2, (3,5) becomes (3,4).
    std::map<std::pair<int, int>, Cell> moved;
    for (auto& [pos, cell] : cells_) {
        if (pos.second == col)
            continue;
        moved[{pos.first, pos.second > col ? pos.second - 1 : pos.second}] = std::move(cell);
    }
    cells_ = std::move(moved);
    // Column widths follow the same shift, and the deleted column's width is dropped.
    std::map<int, double> widths;
    for (auto [c, w] : widths_)
        if (c != col)
            widths[c > col ? c - 1 : c] = w;
    widths_ = std::move(widths);
}

void PlainXlsx::save(const QString& path)
{
    // The StagedFile comes first, so any throw before commit() leaves the temporary file to its
    // destructor and the target untouched.
    StagedFile staged(path);
    // libxlsxwriter takes a C string path, so the name is converted to the local 8-bit encoding.
    const QByteArray name = QFile::encodeName(staged.path());
    lxw_workbook* wb = workbook_new(name.constData());
    if (!wb)
        throw DocumentError(QStringLiteral("Не удалось создать файл %1.").arg(path));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9); // A4
    // One page wide and, with 0, no limit on the number of pages tall.
    worksheet_fit_to_pages(ws, 1, 0);
    // Columns here are 1-based, while libxlsxwriter counts from 0.
    for (auto [c, w] : widths_)
        worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), w, nullptr);
    // The file carries no automatic row heights: a row of wrapped titles
    // gets the height of its longest title, by the width of its column.
    std::map<int, int> lines;
    for (const auto& [pos, cell] : cells_) {
        if (!cell.wrap || cell.value.kind != CellValue::Kind::Text)
            continue;
        const auto w = widths_.find(pos.second);
        // A column without a set width counts as 8.43 characters, which gives 7 usable characters.
        // With width 20, a line holds 19 characters, so a 40-character line and a 3-character line
        // give (40+18)/19 = 3 plus 1, which is 4 lines and a height of 60.
        const int width = std::max(1, int(w == widths_.end() ? 8.43 : w->second) - 1);
        int n = 0;
        for (const QString& line : cell.value.text.split(QLatin1Char('\n')))
            n += std::max<int>(1, (int(line.size()) + width - 1) / width);
        // A row takes the largest line count among its wrapped text cells.
        lines[pos.first] = std::max(lines[pos.first], n);
    }
    // Rows of a single line keep the default height, and only taller rows are set, at 15 per line.
    for (auto [row, n] : lines)
        if (n > 1)
            worksheet_set_row(ws, lxw_row_t(row - 1), 15.0 * n, nullptr);

    // Every workbook_add_format adds a format to the file, so formats are cached by look and cells
    // that look alike share one.
    std::map<std::tuple<bool, bool, bool, int, bool>, lxw_format*> formats;
    auto formatOf = [&](const Cell& cell) -> lxw_format* {
        const bool date = cell.value.kind == CellValue::Kind::Date;
        const auto key = std::make_tuple(cell.bold, cell.border, cell.wrap, cell.decimals, date);
        // A cell with no look at all gets no format (null), which is the sheet's default.
        if (!cell.bold && !cell.border && !cell.wrap && cell.decimals < 0 && !date)
            return nullptr;
        auto it = formats.find(key);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (cell.bold)
            format_set_bold(f);
        if (cell.border)
            format_set_border(f, LXW_BORDER_THIN);
        if (cell.wrap) {
            format_set_text_wrap(f);
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        }
        // A date takes the date code whatever its decimals are.
        if (date)
            format_set_num_format(f, "dd.mm.yyyy");
        else if (cell.decimals > 0)
            format_set_num_format(f, ("0." + std::string(size_t(cell.decimals), '0')).c_str());
        formats[key] = f;
        return f;
    };
    // The map's key order gives writing order: row by row, and left to right within a row.
    for (const auto& [pos, cell] : cells_) {
        const lxw_row_t r = lxw_row_t(pos.first - 1);
        const lxw_col_t c = lxw_col_t(pos.second - 1);
        lxw_format* f = formatOf(cell);
        switch (cell.value.kind) {
        case CellValue::Kind::Empty:
            // An empty cell is written only when it has a format, so borders and bold on blank
            // cells still show; otherwise nothing is written.
            if (f)
                worksheet_write_blank(ws, r, c, f);
            break;
        case CellValue::Kind::Number: worksheet_write_number(ws, r, c, cell.value.number, f); break;
        case CellValue::Kind::Text: {
            const QByteArray t = cell.value.text.toUtf8();
            worksheet_write_string(ws, r, c, t.constData(), f);
            break;
        }
        case CellValue::Kind::Date: {
            // Only the date part is written, with the time at midnight.
            lxw_datetime d{cell.value.date.year(), cell.value.date.month(), cell.value.date.day(), 0, 0, 0};
            worksheet_write_datetime(ws, r, c, &d, f);
            break;
        }
        }
    }
    // workbook_close writes the file and frees the workbook; wb is not used after this call.
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR)
        throw DocumentError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, QString::fromUtf8(lxw_strerror(rc))));
    // The rename happens only after the file was written completely.
    staged.commit();
}

} // namespace vexa::documents
