/*
 * Builds the small template documents the document tests read: one spreadsheet form written as
 * .xlsx through libxlsxwriter and again as .ods from hand-written XML, and one text form written
 * as .docx and as .odt. The .docx and both OpenDocument files are assembled part by part in a
 * ZipPackage and written to disk by a single write call at the end. The two OpenDocument writers
 * share writeOdf, which adds the mimetype and manifest, and odfStyles, which supplies styles.xml.
 * The functions keep no state between calls, and each writes to the path its caller gives.
 */
#include "Fixtures.h"

#include "documents/ZipPackage.h"

#include <xlsxwriter.h>

namespace vexa::documents::test {

QString templatesDir()
{
    // QStringLiteral accepts only a string literal, so VEXA_TEMPLATES_DIR must expand to one at
    // compile time; the directory is not checked for existence here.
    return QStringLiteral(VEXA_TEMPLATES_DIR);
}

void writeFormXlsx(const QString& path)
{
    // libxlsxwriter takes a narrow C path, so the QString is converted to UTF-8 and the bytes are
    // held in a local so the pointer stays valid during the call.
    const QByteArray name = path.toUtf8();
    // The file is assembled in memory and written by workbook_close at the end. Rows and columns
    // in the calls below are zero-based, so (row 4, column 0) is A5.
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // Widths are in character units for columns A..E; the loop sets each column on its own and
    // passes no format.
    const double widths[] = {10, 4, 12, 13, 14};
    for (int c = 0; c < 5; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    // Row 0, columns 0..4 form the merged A1:E1 heading. bold is the only format in the workbook,
    // so A1 is the only bold cell.
    worksheet_merge_range(ws, 0, 0, 0, 4, "Заголовок", bold);
    worksheet_write_string(ws, 1, 0, "Профиль", nullptr);
    worksheet_write_string(ws, 1, 1, "стр", nullptr);
    // Row 1, columns 2..3 form the merged C2:D2 heading.
    worksheet_merge_range(ws, 1, 2, 1, 3, "Коечный фонд", nullptr);
    worksheet_write_string(ws, 1, 4, "Умерло", nullptr);
    // The plain numbers A5=1, B5=2 and C5=3 feed the two formulas below.
    worksheet_write_number(ws, 4, 0, 1, nullptr);
    worksheet_write_number(ws, 4, 1, 2, nullptr);
    worksheet_write_number(ws, 4, 2, 3, nullptr);
    // The last argument is the cached result stored with the formula: C5*2 = 3*2 = 6. A reader
    // that does not recalculate still sees this value.
    worksheet_write_formula_num(ws, 4, 3, "=$C$5*2", nullptr, 6);
    // The cached value 11 comes from SUM(C5:D5)+B5 = (3+6)+2.
    worksheet_write_formula_num(ws, 4, 4, "=SUM(C5:D5)+B5", nullptr, 11);
    // B6:C6 is a merge below the data that does not start in column A.
    worksheet_merge_range(ws, 5, 1, 5, 2, "якорь", nullptr);
    // Rows 0..19 and columns 0..4 make the print area A1:E20.
    worksheet_print_area(ws, 0, 0, 19, 4);
    lxw_worksheet* second = workbook_add_worksheet(wb, "Лист2");
    // Rows 0..2 of column 0 form A1:A3, a vertical merge on the second sheet.
    worksheet_merge_range(second, 0, 0, 2, 0, "вертикаль", nullptr);
    worksheet_write_string(second, 0, 1, "второй лист", nullptr);
    // Row 3, column 1 is B4.
    worksheet_write_number(second, 3, 1, 7, nullptr);
    // workbook_close writes the file and frees the workbook, so wb, ws and second must not be used
    // after this call.
    workbook_close(wb);
}

namespace {

// These namespace declarations and the version attribute are spliced in right after the root
// element name of both content.xml and styles.xml. The text before them must therefore end with a
// space, and the text after them must start with >.
const char* const OdfNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\"";

// Gathers an OpenDocument package in this order: the mimetype part first, then a manifest whose
// root entry repeats the same media type and lists content.xml and styles.xml, then those two
// parts exactly as given. Only these four parts are written, so content cannot refer to any other
// file in the package.
void writeOdf(const QString& path, const char* mime, const QByteArray& content, const QByteArray& styles)
{
    ZipPackage pkg;
    pkg.setPart(QStringLiteral("mimetype"), mime);
    // mime is pasted into an attribute value without escaping, so it must hold no double quote.
    pkg.setPart(QStringLiteral("META-INF/manifest.xml"),
                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                           "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"")
                    + mime
                    + "\"/><manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                      "</manifest:manifest>");
    pkg.setPart(QStringLiteral("content.xml"), content);
    pkg.setPart(QStringLiteral("styles.xml"), styles);
    // The parts exist only in pkg until this call writes them to path.
    pkg.write(path);
}

QByteArray odfStyles(const char* masterContent = "")
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles ") + OdfNs
        + "><office:styles><style:style style:name=\"Default\" style:family=\"table-cell\"/></office:styles>"
          "<office:master-styles><style:master-page style:name=\"Standard\">"
        + masterContent + "</style:master-page></office:master-styles></office:document-styles>";
}

} // namespace

void writeFormOds(const QString& path)
{
    // This hand-written content.xml mirrors writeFormXlsx cell for cell. Every row is padded to
    // 1024 columns, e.g. row 1 is 1 spanned cell + 4 covered + 1019 empty, and row 6 is 1 + 1 + 1
    // + 1021. The rows add up to 1 + 1 + 2 + 1 + 1 + 1048570 = 1048576. A merge is a cell carrying
    // number-columns-spanned or number-rows-spanned, followed by one covered-table-cell per hidden
    // cell. Formulas use the of: syntax with [.C5] references and keep 6 and 11 as office:value.
    const QByteArray content =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + OdfNs
        + "><office:automatic-styles>"
          "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"2cm\"/></style:style>"
          "<style:style style:name=\"co2\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"0.8cm\"/></style:style>"
          "<style:style style:name=\"co3\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"2.4cm\"/></style:style>"
          "<style:style style:name=\"co4\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"2.6cm\"/></style:style>"
          "<style:style style:name=\"co5\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"2.8cm\"/></style:style>"
          "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
          "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
          "</office:automatic-styles><office:body><office:spreadsheet>"
          "<table:table table:name=\"Лист1\" table:print-ranges=\"Лист1.A1:Лист1.E20\">"
          "<table:table-column table:style-name=\"co1\" table:default-cell-style-name=\"Default\"/>"
          "<table:table-column table:style-name=\"co2\" table:default-cell-style-name=\"Default\"/>"
          "<table:table-column table:style-name=\"co3\" table:default-cell-style-name=\"Default\"/>"
          "<table:table-column table:style-name=\"co4\" table:default-cell-style-name=\"Default\"/>"
          "<table:table-column table:style-name=\"co5\" table:default-cell-style-name=\"Default\"/>"
          "<table:table-column table:number-columns-repeated=\"1019\" table:default-cell-style-name=\"Default\"/>"
          "<table:table-row><table:table-cell table:style-name=\"ce1\" table:number-columns-spanned=\"5\" "
          "table:number-rows-spanned=\"1\" office:value-type=\"string\"><text:p>Заголовок</text:p></table:table-cell>"
          "<table:covered-table-cell table:number-columns-repeated=\"4\"/>"
          "<table:table-cell table:number-columns-repeated=\"1019\"/></table:table-row>"
          "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Профиль</text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"string\"><text:p>стр</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"1\" office:value-type=\"string\">"
          "<text:p>Коечный фонд</text:p></table:table-cell><table:covered-table-cell/>"
          "<table:table-cell office:value-type=\"string\"><text:p>Умерло</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-repeated=\"1019\"/></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
          "<table:table-row>"
          "<table:table-cell office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"float\" office:value=\"2\"><text:p>2</text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"float\" office:value=\"3\"><text:p>3</text:p></table:table-cell>"
          "<table:table-cell table:formula=\"of:=[.$C$5]*2\" office:value-type=\"float\" office:value=\"6\"><text:p>6</text:p></table:table-cell>"
          "<table:table-cell table:formula=\"of:=SUM([.C5:.D5])+[.B5]\" office:value-type=\"float\" office:value=\"11\"><text:p>11</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-repeated=\"1019\"/></table:table-row>"
          "<table:table-row><table:table-cell/>"
          "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"1\" office:value-type=\"string\">"
          "<text:p>якорь</text:p></table:table-cell><table:covered-table-cell/>"
          "<table:table-cell table:number-columns-repeated=\"1021\"/></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
          "</table:table>"
          "<table:table table:name=\"Лист2\"><table:table-column table:number-columns-repeated=\"2\"/>"
          "<table:table-row><table:table-cell table:number-columns-spanned=\"1\" table:number-rows-spanned=\"3\" "
          "office:value-type=\"string\"><text:p>вертикаль</text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"string\"><text:p>второй лист</text:p></table:table-cell></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"2\"><table:covered-table-cell/><table:table-cell/></table:table-row>"
          "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"7\">"
          "<text:p>7</text:p></table:table-cell></table:table-row>"
          "</table:table></office:spreadsheet></office:body></office:document-content>";
    // The Лист2 vertical merge needs a covered cell in column A of rows 2 and 3, written above as
    // one row repeated twice. This call uses the spreadsheet media type and an empty master page.
    writeOdf(path, "application/vnd.oasis.opendocument.spreadsheet", content, odfStyles());
}

// Builds a minimal .docx by hand: content types, the package relationship to word/document.xml,
// the document relationship rId1 to header1.xml, the header part and the body. In the body each
// placeholder is split over several runs, so a filler must join the run texts before it can find a
// placeholder.
void writeFormDocx(const QString& path)
{
    // This declaration of the w prefix is spliced into both the header root and the document root.
    const char* w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    ZipPackage pkg;
    // Gives rels and xml parts their default types and overrides the types of document.xml and
    // header1.xml, which is how a reader recognises the main part and the header.
    pkg.setPart(QStringLiteral("[Content_Types].xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
                "</Types>");
    pkg.setPart(QStringLiteral("_rels/.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"word/document.xml\"/></Relationships>");
    // rId1 here is in a different relationship file from the rId1 in _rels/.rels, so the two ids
    // do not clash.
    pkg.setPart(QStringLiteral("word/_rels/document.xml.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
                "Target=\"header1.xml\"/></Relationships>");
    // The header holds [отчетный период] in a single run, unlike the split copies in the body.
    pkg.setPart(QStringLiteral("word/header1.xml"),
                QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:hdr ") + w
                    + "><w:p><w:r><w:t>[отчетный период]</w:t></w:r></w:p></w:hdr>");
    // tc builds one table cell whose width is 2000 twentieths of a point times span. A cell
    // spanning two columns is 4000 wide with gridSpan 2, matching two 2000-wide grid columns.
    // extra goes first inside the paragraph, where paragraph properties belong.
    auto tc = [](const char* text, int span = 1, const char* extra = "") {
        QByteArray x = "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(2000 * span) + "\" w:type=\"dxa\"/>";
        if (span > 1)
            x += "<w:gridSpan w:val=\"" + QByteArray::number(span) + "\"/>";
        x += "</w:tcPr><w:p>" + QByteArray(extra);
        // Testing the first character treats "" as empty, which leaves an empty paragraph with no
        // run. Non-empty text gets an italic run and is inserted without XML escaping, so it must
        // not contain < or &.
        if (*text)
            x += "<w:r><w:rPr><w:i/></w:rPr><w:t>" + QByteArray(text) + "</w:t></w:r>";
        return x + "</w:p></w:tc>";
    };
    // "[лпу]" is split as "[лп" plus a bold "у]", and "[отчетный период]" as "[отчетный " + "пер"
    // + "иод]" with spaces preserved; "[лпу]" then appears again, whole, in the period's last run.
    // The table has three 2000-wide grid columns totalling 6000: a heading row with "Профиль" and
    // a two-column "Коечный фонд", then "[начало]", an empty right-aligned cell and an empty cell.
    const QByteArray doc =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + w + "><w:body>"
        + "<w:p><w:r><w:t xml:space=\"preserve\">Территория: </w:t></w:r><w:r><w:t>[лп</w:t></w:r>"
          "<w:r><w:rPr><w:b/></w:rPr><w:t>у]</w:t></w:r></w:p>"
          "<w:p><w:r><w:t xml:space=\"preserve\">Период: [отчетный </w:t></w:r><w:r><w:t>пер</w:t></w:r>"
          "<w:r><w:t xml:space=\"preserve\">иод] и снова [лпу]</w:t></w:r></w:p>"
          "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/>"
          "<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
          "<w:tr>" + tc("Профиль") + tc("Коечный фонд", 2) + "</w:tr>"
        + "<w:tr>" + tc("[начало]") + tc("", 1, "<w:pPr><w:jc w:val=\"right\"/></w:pPr>") + tc("") + "</w:tr>"
        + "</w:tbl><w:p><w:r><w:t>[состав свода]</w:t></w:r></w:p></w:body></w:document>";
    pkg.setPart(QStringLiteral("word/document.xml"), doc);
    pkg.write(path);
}

// This is the OpenDocument twin of writeFormDocx, with the same text split by spans instead of
// runs. "[лп" sits in the bold span T1 and "у]" follows as plain text. The space inside "[отчетный
// период]" is a text:s element rather than a character, so a filler must read element content to
// rebuild the placeholder. The heading row sits in table-header-rows, and "[начало]" is bold.
void writeFormOdt(const QString& path)
{
    const QByteArray content =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") + OdfNs
        + "><office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
          "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
          "<office:body><office:text>"
          "<text:p>Территория: <text:span text:style-name=\"T1\">[лп</text:span>у]</text:p>"
          "<text:p>Период: [отчетный<text:s/>пер<text:span>иод]</text:span> и снова [лпу]</text:p>"
          "<table:table table:name=\"Table1\"><table:table-column table:number-columns-repeated=\"3\"/>"
          "<table:table-header-rows><table:table-row>"
          "<table:table-cell office:value-type=\"string\"><text:p>Профиль</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-spanned=\"2\" office:value-type=\"string\"><text:p>Коечный фонд</text:p></table:table-cell>"
          "<table:covered-table-cell/></table:table-row></table:table-header-rows>"
          "<table:table-row><table:table-cell office:value-type=\"string\"><text:p><text:span text:style-name=\"T1\">[начало]</text:span></text:p></table:table-cell>"
          "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell>"
          "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell></table:table-row>"
          "</table:table><text:p>[состав свода]</text:p></office:text></office:body></office:document-content>";
    // The page header goes into the Standard master page through odfStyles, not into content.xml.
    writeOdf(path, "application/vnd.oasis.opendocument.text", content,
             odfStyles("<style:header><text:p>[отчетный период]</text:p></style:header>"));
}

} // namespace vexa::documents::test
