/*
 * Writes small test workbooks for the form tests. writeSheets sends a path with an ods suffix to a
 * hand-built OpenDocument writer and any other path to libxlsxwriter. Both take the same list of
 * sheets, each a list of text cells with 1-based row and column. Sheets are named Лист1, Лист2 and
 * so on in order, and every cell is written as a string.
 */
#include "FormFixtures.h"

#include "documents/ZipPackage.h"

#include <QFileInfo>
#include <map>
#include <xlsxwriter.h>

namespace vexa::outside::test {

namespace {

// Converts the 1-based cell positions to the 0-based rows and columns libxlsxwriter expects;
// workbook_close writes the file.
void writeXlsx(const QString& path, const std::vector<SheetCells>& sheets)
{
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    for (size_t i = 0; i < sheets.size(); ++i) {
        const QByteArray sheetName = QStringLiteral("Лист%1").arg(i + 1).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.constData());
        for (const TextCell& c : sheets[i])
            worksheet_write_string(ws, lxw_row_t(c.row - 1), lxw_col_t(c.col - 1), c.text, nullptr);
    }
    workbook_close(wb);
}

// Escapes markup characters so cell text cannot break the XML.
QByteArray escaped(const char* text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

void writeOds(const QString& path, const std::vector<SheetCells>& sheets)
{
    const char* ns = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\"";
    QByteArray content = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + ns
        + "><office:automatic-styles/><office:body><office:spreadsheet>";
    for (size_t i = 0; i < sheets.size(); ++i) {
        content += "<table:table table:name=\"" + QStringLiteral("Лист%1").arg(i + 1).toUtf8() + "\">"
                   "<table:table-column table:number-columns-repeated=\"64\"/>";
        // The ordered maps sort cells by row and column, which the gap counting below needs. A
        // repeated position keeps the last text.
        std::map<int, std::map<int, const char*>> rows;
        for (const TextCell& c : sheets[i])
            rows[c.row][c.col] = c.text;
        int next = 1;
        for (const auto& [r, cells] : rows) {
            // Empty rows before a filled one become one repeated row; cells in rows 1 and 5 leave
            // next at 2, so 3 rows are repeated.
            if (r > next)
                content += "<table:table-row table:number-rows-repeated=\"" + QByteArray::number(r - next)
                    + "\"><table:table-cell table:number-columns-repeated=\"64\"/></table:table-row>";
            content += "<table:table-row>";
            int col = 1;
            for (const auto& [c, text] : cells) {
                // Empty cells before a filled column are written as one repeated cell in the same
                // way.
                if (c > col)
                    content += "<table:table-cell table:number-columns-repeated=\"" + QByteArray::number(c - col) + "\"/>";
                content += "<table:table-cell office:value-type=\"string\"><text:p>" + escaped(text)
                    + "</text:p></table:table-cell>";
                col = c + 1;
            }
            // Pads each row out to 64 columns: a last cell in column 45 leaves col at 46, so 19
            // empty cells follow.
            content += "<table:table-cell table:number-columns-repeated=\"" + QByteArray::number(65 - col)
                + "\"/></table:table-row>";
            next = r + 1;
        }
        // Trailing empty rows give the sheet room below the data.
        content += "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell "
                   "table:number-columns-repeated=\"64\"/></table:table-row></table:table>";
    }
    content += "</office:spreadsheet></office:body></office:document-content>";
    documents::ZipPackage pkg;
    // The mimetype and manifest parts are what mark the package as an OpenDocument spreadsheet.
    pkg.setPart(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    pkg.setPart(QStringLiteral("META-INF/manifest.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                "</manifest:manifest>");
    pkg.setPart(QStringLiteral("content.xml"), content);
    pkg.write(path);
}

} // namespace

void writeSheets(const QString& path, const std::vector<SheetCells>& sheets)
{
    // Only a lower-case ods suffix picks the ODS writer; every other path is written as xlsx.
    if (QFileInfo(path).suffix() == QLatin1String("ods"))
        writeOds(path, sheets);
    else
        writeXlsx(path, sheets);
}

} // namespace vexa::outside::test
