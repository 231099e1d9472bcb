/*
 * Turns an ArrayGrid into a spreadsheet, a text document or an HTML page. For an export started
 * from a window, it writes that document into the program's Temp folder and opens it in an
 * application. writeArrayDocument() picks the writer from the format: spreadsheets go through
 * makeSheet(), Docx and Odt through plainTable(), and HTML through htmlBytes() and writeBytes().
 * Each writer first cuts the grid with partOf(), which yields the whole grid or the selection
 * clamped to its bounds. headingLines() and htmlHeadingText() supply the heading text that the
 * formats share. exportArrayDocument() wraps the writing: it checks the application and the
 * target, may ask about transposing, turns a DocumentError into a warning and launches the result.
 */
#include "arrays/ArrayDocuments.h"

#include "common/Launcher.h"
#include "common/Prompter.h"
#include "db/ContentUpdate.h"
#include "db/OutputTarget.h"
#include "documents/DocumentError.h"
#include "documents/HtmlPage.h"
#include "documents/PlainText.h"
#include "documents/Spreadsheet.h"
#include "documents/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace vexa::arrays {

using documents::CellBlock;
using documents::CellValue;
using documents::DocumentError;
using documents::DocumentKind;
using documents::ExportContext;
using documents::ExportResult;
using documents::ExportStatus;
using documents::Family;

namespace {

const QString HeadTitle = QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ");

QString territoryText(const ArrayHeading& h)
{
    return QStringLiteral("Территория: ") + h.territoryName + QStringLiteral(" (") + h.territoryCode
        + QStringLiteral(")");
}

QString periodText(const ArrayHeading& h)
{
    // With no period name only the year is given, for example "Отчетный период: 2023 год".
    if (h.periodText.isEmpty())
        return QStringLiteral("Отчетный период: ") + QString::number(h.year) + QStringLiteral(" год");
    return QStringLiteral("Отчетный период: ") + h.periodText + QStringLiteral(", ") + QString::number(h.year)
        + QStringLiteral(" год");
}

QString subjectText(const ArrayHeading& h)
{
    return h.subjectLabel + h.subjectCaption;
}

// The part of the grid a document shows: its rows and columns, in order.
struct Part {
    std::vector<int> rows;
    std::vector<int> columns;
    // Stays true only when there is no selection; makeSheet lays out a selection differently.
    bool whole = true;
};

Part partOf(const ArrayGrid& g, const ArrayDocumentOptions& o)
{
    Part p;
    const int rowCount = int(g.rows.size());
    const int columnCount = int(g.columns.size());
    // With an empty grid the last indices are -1, so no rows or columns are listed.
    int r0 = 0, r1 = rowCount - 1, c0 = 0, c1 = columnCount - 1;
    // The selection corners may come in either order and may reach outside the grid; min and max
    // put them in order and clamp them. Rows 5..2 in a 4-row grid give 2..3, and a selection
    // wholly outside the grid gives an empty list.
    if (o.selection) {
        p.whole = false;
        r0 = std::max(0, std::min(o.selection->firstRow, o.selection->lastRow));
        r1 = std::min(rowCount - 1, std::max(o.selection->firstRow, o.selection->lastRow));
        c0 = std::max(0, std::min(o.selection->firstColumn, o.selection->lastColumn));
        c1 = std::min(columnCount - 1, std::max(o.selection->firstColumn, o.selection->lastColumn));
    }
    for (int r = r0; r <= r1; ++r)
        p.rows.push_back(r);
    for (int c = c0; c <= c1; ++c)
        p.columns.push_back(c);
    return p;
}

QString cellText(const ArrayGrid& g, int row, int column)
{
    const QStringList& cells = g.rows[size_t(row)];
    // A row holding fewer cells than there are columns reads as empty text past its end, rather
    // than indexing out of range.
    return column < cells.size() ? cells[column] : QString();
}

QString titleText(const ArrayColumn& c)
{
    // A '|' in a column title marks a line break inside that title.
    return QString(c.title).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

bool numeric(const ArrayColumn& c)
{
    // A negative decimals value marks a text column.
    return c.decimals >= 0;
}

// A spreadsheet cell: empty fields and zeros stay blank; a number column's
// text goes in as a number.
CellValue sheetCell(const ArrayColumn& column, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return CellValue::empty();
    if (numeric(column)) {
        // Characters outside Latin-1 turn into '?', so such text fails the parse and stays a
        // string.
        const QByteArray bytes = t.toLatin1();
        double v = 0;
        // The whole trimmed text must parse: "1.5" becomes a number, while "1,5" or "12 шт" stays
        // text, and text that fails goes in untrimmed. A value of zero such as "0.00" is left
        // blank like "0".
        const auto [end, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
        if (ec == std::errc() && end == bytes.constData() + bytes.size())
            return v == 0 ? CellValue::empty() : CellValue::num(v);
    }
    return CellValue::str(text);
}

constexpr int SheetTop = 6; // the titles' row (or column A's first row when transposed)

std::unique_ptr<documents::Spreadsheet> makeSheet(const ArrayGrid& g, const ArrayDocumentOptions& o, bool transpose)
{
    auto sheet = documents::newSpreadsheet(o.family == Family::Office ? documents::SheetFormat::Xlsx
                                                                      : documents::SheetFormat::Ods);
    Part p = partOf(g, o);
    // A selection goes at A1 with bold, wrapped titles in its first row and borders around titles
    // plus rows; there is no heading and the row number column is kept.
    if (!p.whole) {
        // A part of the grid: its titles over its cells, nothing else.
        CellBlock block;
        std::vector<CellValue> titles;
        for (int c : p.columns)
            titles.push_back(CellValue::str(titleText(g.columns[size_t(c)])));
        block.push_back(std::move(titles));
        for (int r : p.rows) {
            std::vector<CellValue> cells;
            for (int c : p.columns)
                cells.push_back(sheetCell(g.columns[size_t(c)], cellText(g, r, c)));
            block.push_back(std::move(cells));
        }
        sheet->setBlock(1, 1, block);
        for (size_t k = 0; k < p.columns.size(); ++k) {
            sheet->setBold(1, int(k) + 1);
            sheet->setWrap(1, int(k) + 1);
        }
        if (!p.columns.empty())
            sheet->setBorders({1, 1, int(block.size()), int(p.columns.size())});
        return sheet;
    }

    // The row number column is dropped only from a whole-grid sheet, and only when showNstr is
    // off.
    if (!o.showNstr && o.rowNumberColumn >= 0)
        p.columns.erase(std::remove(p.columns.begin(), p.columns.end(), o.rowNumberColumn), p.columns.end());
    const ArrayHeading& h = g.heading;
    // Heading lines fill rows 1–4 of column A, and row 5 only when there is a column line; the
    // grid starts at row SheetTop.
    sheet->setCell(1, 1, CellValue::str(h.tableName));
    sheet->setBold(1, 1);
    sheet->setCell(2, 1, CellValue::str(territoryText(h)));
    sheet->setCell(3, 1, CellValue::str(periodText(h)));
    sheet->setCell(4, 1, CellValue::str(subjectText(h)));
    if (!h.columnLine.isEmpty())
        sheet->setCell(5, 1, CellValue::str(h.columnLine));

    // Grid position (i along the titles, j along the rows) to sheet cell.
    auto put = [&](int i, int j, const CellValue& v) {
        if (transpose)
            sheet->setCell(SheetTop + i, 1 + j, v);
        else
            sheet->setCell(SheetTop + j, 1 + i, v);
    };
    for (size_t i = 0; i < p.columns.size(); ++i) {
        const ArrayColumn& column = g.columns[size_t(p.columns[i])];
        put(int(i), 0, CellValue::str(titleText(column)));
        for (size_t j = 0; j < p.rows.size(); ++j) {
            const CellValue v = sheetCell(column, cellText(g, p.rows[j], p.columns[i]));
            // Blank cells are not written at all, which leaves them empty in the sheet.
            if (!v.isEmpty())
                put(int(i), int(j) + 1, v);
        }
    }
    const int along = int(p.columns.size());
    // down counts the title line plus the data rows.
    const int down = int(p.rows.size()) + 1;
    // With no columns only the heading is written; a border range would otherwise run backwards.
    if (along == 0)
        return sheet;
    for (int i = 0; i < along; ++i) {
        const ArrayColumn& column = g.columns[size_t(p.columns[size_t(i)])];
        if (transpose) {
            sheet->setBold(SheetTop + i, 1);
            // The decimals apply only to data cells and leave out the title; the range is skipped
            // when there are no data rows.
            if (numeric(column) && column.decimals > 0 && down > 1)
                sheet->setDecimals({SheetTop + i, 2, SheetTop + i, down}, column.decimals);
        } else {
            sheet->setBold(SheetTop, 1 + i);
            sheet->setWrap(SheetTop, 1 + i);
            // The width falls back to 64 when unset, is divided by 7 and is at least 4: a width of
            // 140 gives 20, and a width of 14 gives 4.
            sheet->setColumnWidth(1 + i, std::max(4.0, (column.width > 0 ? column.width : 64) / 7.0));
            if (numeric(column) && column.decimals > 0 && down > 1)
                sheet->setDecimals({SheetTop + 1, 1 + i, SheetTop + down - 1, 1 + i}, column.decimals);
        }
    }
    // The border rectangle covers the titles and the data together, with its sides swapped when
    // the sheet is transposed.
    if (transpose)
        sheet->setBorders({SheetTop, 1, SheetTop + along - 1, down});
    else
        sheet->setBorders({SheetTop, 1, SheetTop + down - 1, along});
    return sheet;
}

documents::PlainTable plainTable(const ArrayGrid& g, const ArrayDocumentOptions& o)
{
    const Part p = partOf(g, o);
    documents::PlainTable t;
    t.heading = headingLines(g.heading);
    for (int c : p.columns) {
        const ArrayColumn& column = g.columns[size_t(c)];
        t.titles << titleText(column);
        // Widths fall back to 64 and are at least 40.
        t.widths.push_back(std::max(40, column.width > 0 ? column.width : 64));
        t.rightAligned.push_back(numeric(column));
    }
    for (int r : p.rows) {
        QStringList cells;
        for (int c : p.columns)
            cells << cellText(g, r, c);
        t.rows.push_back(cells);
    }
    // The total row of the row array closes the table in bold, when it is in.
    t.boldLastRow = o.kind == ArrayKind::Row && g.lastRowIsTotal && !p.rows.empty()
        && p.rows.back() == int(g.rows.size()) - 1;
    return t;
}

QByteArray htmlBytes(const ArrayGrid& g, const ArrayDocumentOptions& o)
{
    const Part p = partOf(g, o);
    documents::HtmlGrid h;
    h.heading = htmlHeadingText(g.heading);
    for (int c : p.columns) {
        h.titles << titleText(g.columns[size_t(c)]);
        h.rightAligned.push_back(numeric(g.columns[size_t(c)]));
    }
    for (int r : p.rows) {
        QStringList cells;
        for (int c : p.columns)
            cells << cellText(g, r, c);
        h.rows.push_back(cells);
    }
    return documents::htmlPage(h);
}

void writeBytes(const QByteArray& bytes, const QString& path)
{
    // The bytes go to the staged path, and commit() runs only after a complete write and flush.
    // Any failure throws a DocumentError naming the target, which exportArrayDocument turns into
    // its warning.
    documents::StagedFile staged(path);
    QFile f(staged.path());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw DocumentError(QStringLiteral("Не удалось записать файл ") + path);
    f.close();
    staged.commit();
}

ArrayFormat formatOf(DocumentKind kind, Family family)
{
    // HTML is chosen whatever the family; the final return covers a value outside the enum.
    switch (kind) {
    case DocumentKind::Spreadsheet: return family == Family::Office ? ArrayFormat::Xlsx : ArrayFormat::Ods;
    case DocumentKind::Text: return family == Family::Office ? ArrayFormat::Docx : ArrayFormat::Odt;
    case DocumentKind::Html: return ArrayFormat::Html;
    }
    return ArrayFormat::Html;
}

// The warning when the document cannot be written, naming the program that
// most likely holds it.
QString writeProblemText(const QString& file, DocumentKind kind, Family family)
{
    QString program;
    // HTML names a browser; otherwise the Open family names OpenOffice, and the Office family
    // names Word or Excel by kind.
    if (kind == DocumentKind::Html)
        program = QStringLiteral("Internet Explorer");
    else if (family == Family::Open)
        program = QStringLiteral("OpenOffice");
    else
        program = kind == DocumentKind::Text ? QStringLiteral("MS Word") : QStringLiteral("MS Excel");
    return QStringLiteral("Проблема при создании файла %1. Скорее всего этот файл открыт в %2. Закройте его и "
                          "повторите процедуру экспорта!")
        .arg(QFileInfo(file).fileName(), program);
}

} // namespace

QStringList headingLines(const ArrayHeading& h)
{
    // The lines come in a fixed order: title, table, territory, period, subject, then the column
    // line when there is one.
    QStringList lines{HeadTitle, h.tableName, territoryText(h), periodText(h), subjectText(h)};
    if (!h.columnLine.isEmpty())
        lines << h.columnLine;
    return lines;
}

QString htmlHeadingText(const ArrayHeading& h)
{
    const QString head = HeadTitle + QStringLiteral(".   ") + h.tableName + QStringLiteral(";   ") + territoryText(h)
        + QLatin1Char(';');
    // With a period name everything stays on one line; without one the year moves to a second
    // line.
    if (!h.periodText.isEmpty())
        return head + QStringLiteral("    ") + periodText(h) + QStringLiteral(";    ") + subjectText(h);
    // Through the periods of a year: the subject on the first line, the year on the second.
    QString first = head + QStringLiteral("  ") + subjectText(h) + QStringLiteral(";");
    if (!h.columnLine.isEmpty())
        first += QStringLiteral("  ") + h.columnLine + QStringLiteral(";  ");
    return first + QLatin1Char('\n') + periodText(h);
}

std::optional<ArrayFormat> arrayFormatByName(const QString& name)
{
    // Case and surrounding spaces are ignored, so " XLSX" gives Xlsx and "htm" gives Html; any
    // other name gives nullopt.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("xlsx"))
        return ArrayFormat::Xlsx;
    if (n == QLatin1String("ods"))
        return ArrayFormat::Ods;
    if (n == QLatin1String("docx"))
        return ArrayFormat::Docx;
    if (n == QLatin1String("odt"))
        return ArrayFormat::Odt;
    if (n == QLatin1String("html") || n == QLatin1String("htm"))
        return ArrayFormat::Html;
    return std::nullopt;
}

DocumentKind documentKindOf(ArrayFormat format)
{
    switch (format) {
    case ArrayFormat::Xlsx:
    case ArrayFormat::Ods: return DocumentKind::Spreadsheet;
    case ArrayFormat::Docx:
    case ArrayFormat::Odt: return DocumentKind::Text;
    case ArrayFormat::Html: return DocumentKind::Html;
    }
    return DocumentKind::Html;
}

void writeArrayDocument(const ArrayGrid& grid, ArrayFormat format, const QString& path,
                        const ArrayDocumentOptions& options)
{
    // A copy, so the family can follow the format without touching the caller's options; an unset
    // transpose counts as false.
    ArrayDocumentOptions o = options;
    switch (format) {
    case ArrayFormat::Xlsx:
    case ArrayFormat::Ods:
        o.family = format == ArrayFormat::Xlsx ? Family::Office : Family::Open;
        makeSheet(grid, o, o.transpose.value_or(false))->save(path);
        return;
    case ArrayFormat::Docx: documents::writePlainDocx(plainTable(grid, o), path); return;
    case ArrayFormat::Odt: documents::writePlainOdt(plainTable(grid, o), path); return;
    case ArrayFormat::Html: writeBytes(htmlBytes(grid, o), path); return;
    }
}

QString arrayDocumentFileName(DocumentKind kind, const ArrayDocumentOptions& o)
{
    const QString ext = documents::formatExtension(kind, o.family);
    switch (kind) {
    case DocumentKind::Spreadsheet:
        // Only the row array's spreadsheet is named "tempStr."; every other spreadsheet and text
        // document is named "temp.".
        return (o.kind == ArrayKind::Row ? QStringLiteral("tempStr.") : QStringLiteral("temp.")) + ext;
    case DocumentKind::Text: return QStringLiteral("temp.") + ext;
    case DocumentKind::Html: return documents::HtmlFileName;
    }
    return {};
}

QString missingApplicationText(DocumentKind kind, Family family)
{
    if (kind == DocumentKind::Html)
        return {};
    const QString program = family == Family::Open ? QStringLiteral("OpenOffice")
        : kind == DocumentKind::Text               ? QStringLiteral("Microsoft Word")
                                                   : QStringLiteral("Microsoft Excel");
    return QStringLiteral("На Вашем компьютере не установлена программа ") + program;
}

ExportResult exportArrayDocument(const ArrayGrid& grid, DocumentKind kind, ArrayDocumentOptions options,
                                 ExportContext& c)
{
    ExportResult res;
    const QString ext = documents::formatExtension(kind, options.family);
    // Skipped for HTML and when no hasApplication check is supplied; a missing application ends
    // the export before any file is written.
    if (kind != DocumentKind::Html && c.hasApplication && !c.hasApplication(documents::mimeTypeOf(ext))) {
        const QString text = missingApplicationText(kind, options.family);
        c.prompter.message(caption::Attention, text, MessageIcon::Warning);
        return {ExportStatus::NoApplication, {}, false, 0, text};
    }
    const QString folder = QDir(c.programFolder).filePath(db::folder::Temp);
    const QString target = QDir(folder).filePath(arrayDocumentFileName(kind, options));
    if (const QString why = db::outputRefusal(target); !why.isEmpty()) {
        c.prompter.error(why);
        return {ExportStatus::Failed, {}, false, 0, why};
    }
    // The question is asked only for a whole column-array spreadsheet whose transpose is unset,
    // with No as the default; a transpose the caller set, even to false, skips it.
    if (kind == DocumentKind::Spreadsheet && options.kind == ArrayKind::Column && !options.selection
        && !options.transpose)
        options.transpose = c.prompter.question(caption::Request, TransposeQuestion, Buttons::YesNo, Answer::No)
            == Answer::Yes;
    try {
        // The Temp folder is created before writing; only a DocumentError is caught here.
        QDir().mkpath(folder);
        writeArrayDocument(grid, formatOf(kind, options.family), target, options);
    } catch (const DocumentError&) {
        const QString text = writeProblemText(target, kind, options.family);
        c.prompter.message(caption::Attention, text, MessageIcon::Warning);
        return {ExportStatus::Failed, {}, false, 0, text};
    }
    res.file = target;
    // The count reflects the final options, so after a selection it is the number of selected
    // rows.
    res.rows = int(partOf(grid, options).rows.size());
    if (c.launcher) {
        const LaunchResult lr =
            kind == DocumentKind::Html ? c.launcher->openInBrowser(target) : c.launcher->openDocument(target);
        // An application missing at launch changes the status, but the file stays written and is
        // still returned; any failed launch also shows its message.
        if (lr.status == LaunchStatus::NoApplication)
            res.status = ExportStatus::NoApplication;
        if (!lr.ok())
            c.prompter.error(lr.message());
    }
    return res;
}

} // namespace vexa::arrays
