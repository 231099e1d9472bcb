/*
 * Builds plain table documents from a PlainTable as .docx or .odt, and a .docx with one paragraph
 * per line. Both table writers share the layout steps: landscape() picks the page orientation from
 * the grid's widths and an estimate of the text widths, and scaled() turns the grid widths into
 * the format's length unit, never narrower than the text needs. Each writer then emits the heading
 * lines, a bordered table whose title row repeats on every page, an optionally bold last row and
 * right-aligned columns. writeWordPackage wraps a document body in the minimal package parts a
 * .docx needs.
 */
#include "documents/PlainText.h"

#include "documents/XmlPart.h"
#include "documents/ZipPackage.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>
#include <pugixml.hpp>

namespace vexa::documents {

namespace {

// The text of the plain documents: Times New Roman, 10 points.
constexpr double FontPoints = 10.0;
// Room a cell takes beside its text: the word processor's default cell
// margins (0.19 cm each side in .docx), the borders and a little air.
constexpr double CellPaddingPoints = 13.0;

// A generous width of `text` in points: no font metrics are at hand where
// documents are made, so each character counts by its class, as wide as it
// is in the common serif faces or wider.
double textPoints(QStringView text, bool bold)
{
    // Classes are tested in order: space, digit, upper case, other letters, everything else. For
    // "Ab1": 0.74 + 0.56 + 0.52 = 1.82 em, 18.2 points, 20.02 when bold.
    double ems = 0;
    for (QChar c : text) {
        if (c.isSpace())
            ems += 0.27;
        else if (c.isDigit())
            ems += 0.52;
        else if (c.isUpper())
            ems += 0.74;
        else if (c.isLetter())
            ems += 0.56;
        else
            ems += 0.38;
    }
    return ems * FontPoints * (bold ? 1.1 : 1.0);
}

// The narrowest a column may be: its longest value on one line and the
// longest word of its title (a title may wrap between words, never inside one).
std::vector<double> neededPoints(const PlainTable& t)
{
    // One entry per grid column; titles and cells beyond the grid's width are ignored. Title words
    // are measured bold, as the title row is, and the last row bold when boldLastRow is set.
    std::vector<double> out(t.widths.size(), 0.0);
    for (size_t c = 0; c < out.size(); ++c) {
        const QStringList words = c < size_t(t.titles.size())
            ? t.titles[int(c)].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
            : QStringList();
        for (const QString& w : words)
            out[c] = std::max(out[c], textPoints(w, true));
    }
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const bool bold = t.boldLastRow && i + 1 == t.rows.size();
        for (size_t c = 0; c < out.size() && c < size_t(t.rows[i].size()); ++c)
            for (const QString& line : t.rows[i][int(c)].split(QLatin1Char('\n')))
                out[c] = std::max(out[c], textPoints(line, bold));
    }
    // The padding is added to every column, so even an empty one needs 13 points.
    for (double& w : out)
        w += CellPaddingPoints;
    return out;
}

// The text width of an A4 page with 1.5 cm margins, in points.
constexpr double PortraitPoints = (21.0 - 3.0) / 2.54 * 72;
constexpr double LandscapePoints = (29.7 - 3.0) / 2.54 * 72;

// Landscape when the grid is wider than a portrait page would show well or
// its values do not fit across one.
bool landscape(const PlainTable& t)
{
    const std::vector<double> need = neededPoints(t);
    // The grid widths are summed as integers; landscape is chosen when they exceed 700 or the
    // estimated needs exceed the portrait text width of about 510 points.
    return std::accumulate(t.widths.begin(), t.widths.end(), 0) > 700
        || std::accumulate(need.begin(), need.end(), 0.0) > PortraitPoints;
}

// Column widths in `total` units spread over the page's text width of
// `totalPoints`: each column gets its share of the grid's width but never
// less than its values and title words need; the room above that need is
// what gives way when the page is too narrow for the shares.
std::vector<int> scaled(const PlainTable& t, int total, double totalPoints)
{
    const size_t n = t.widths.size();
    const std::vector<double> need = neededPoints(t);
    // A grid that sums to zero is taken as 1, so the shares below never divide by zero.
    const double grid = std::max(1, std::accumulate(t.widths.begin(), t.widths.end(), 0));
    std::vector<double> points(n);
    for (size_t c = 0; c < n; ++c)
        points[c] = std::max(need[c], t.widths[c] * totalPoints / grid);
    const double sum = std::accumulate(points.begin(), points.end(), 0.0);
    const double needSum = std::accumulate(need.begin(), need.end(), 0.0);
    // Example with 500 points, grid {1,1} and needs {300,100}: shares 250 each give points
    // {300,250}, summing 550. The needs sum to 400, so the 150 of room above need shrinks by
    // 100/150, giving {300,200}, which fills exactly 500.
    if (sum > totalPoints) {
        if (needSum >= totalPoints) {
            // Not even the values fit: every column at its need, scaled down alike.
            for (size_t c = 0; c < n; ++c)
                points[c] = need[c] * totalPoints / needSum;
        } else {
            const double slack = sum - needSum;
            const double keep = (totalPoints - needSum) / slack;
            for (size_t c = 0; c < n; ++c)
                points[c] = need[c] + (points[c] - need[c]) * keep;
        }
    }
    std::vector<int> out;
    for (double p : points)
        out.push_back(std::max(1, int(p * total / totalPoints)));
    return out;
}

// --- .docx -------------------------------------------------------------

void docxRun(pugi::xml_node p, const QString& text, bool bold)
{
    // Line breaks within the text become w:br inside one run; xml:space="preserve" keeps leading
    // and trailing spaces.
    pugi::xml_node r = p.append_child("w:r");
    if (bold)
        r.append_child("w:rPr").append_child("w:b");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            r.append_child("w:br");
        pugi::xml_node t = r.append_child("w:t");
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(utf8(lines[i]).c_str());
    }
}

void docxCell(pugi::xml_node tr, int width, const QString& text, bool bold, bool right)
{
    // The width is given in dxa (twentieths of a point), the unit of the page sizes in
    // writePlainDocx.
    pugi::xml_node tc = tr.append_child("w:tc");
    pugi::xml_node w = tc.append_child("w:tcPr").append_child("w:tcW");
    w.append_attribute("w:w").set_value(width);
    w.append_attribute("w:type").set_value("dxa");
    pugi::xml_node p = tc.append_child("w:p");
    pugi::xml_node ppr = p.append_child("w:pPr");
    // Zero spacing after the paragraph keeps rows tight despite the package's default spacing.
    ppr.append_child("w:spacing").append_attribute("w:after").set_value(0);
    if (right)
        ppr.append_child("w:jc").append_attribute("w:val").set_value("right");
    docxRun(p, text, bold);
}

} // namespace

// The package holds only the content types, the root relationship to word/document.xml, that
// part's relationship to styles.xml, the styles and the document body.
void writeWordPackage(const QByteArray& documentXml, const QString& path, const QString& font, int halfPoints,
                      int spacingAfter)
{
    ZipPackage pkg;
    pkg.setPart(QStringLiteral("[Content_Types].xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/word/styles.xml\" "
                "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
                "</Types>");
    pkg.setPart(QStringLiteral("_rels/.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"word/document.xml\"/></Relationships>");
    pkg.setPart(QStringLiteral("word/_rels/document.xml.rels"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                "Target=\"styles.xml\"/></Relationships>");
    // A negative spacingAfter leaves out the default paragraph properties altogether.
    const QString paragraphs =
        spacingAfter < 0 ? QString()
                         : QStringLiteral("<w:pPrDefault><w:pPr><w:spacing w:after=\"%1\"/></w:pPr></w:pPrDefault>")
                               .arg(spacingAfter);
    const QString styles = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr>"
        "<w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>"
        "<w:sz w:val=\"%2\"/><w:szCs w:val=\"%2\"/><w:lang w:val=\"ru-RU\"/></w:rPr></w:rPrDefault>"
        "%3</w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "</w:styles>");
    // The arguments fill %1 with the font for all scripts, %2 with the size in half-points, and %3
    // with the optional paragraph defaults.
    pkg.setPart(QStringLiteral("word/styles.xml"), styles.arg(font).arg(halfPoints).arg(paragraphs).toUtf8());
    pkg.setPart(QStringLiteral("word/document.xml"), documentXml);
    pkg.write(path);
}

void writePlainDocx(const PlainTable& t, const QString& path)
{
    const bool wide = landscape(t);
    // Page sizes are A4 in twips, swapped for landscape; 850 twips is about 1.5 cm, the margin
    // PortraitPoints and LandscapePoints assume.
    const int pageW = wide ? 16838 : 11906, pageH = wide ? 11906 : 16838, margin = 850;
    const std::vector<int> widths = scaled(t, pageW - 2 * margin, wide ? LandscapePoints : PortraitPoints);

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("w:document");
    root.append_attribute("xmlns:w").set_value("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    pugi::xml_node body = root.append_child("w:body");
    // The first heading line is centred and bold; the others are plain, left-aligned paragraphs.
    for (int i = 0; i < t.heading.size(); ++i) {
        pugi::xml_node p = body.append_child("w:p");
        if (i == 0)
            p.append_child("w:pPr").append_child("w:jc").append_attribute("w:val").set_value("center");
        docxRun(p, t.heading[i], i == 0);
    }
    pugi::xml_node tbl = body.append_child("w:tbl");
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    pugi::xml_node tw = tblPr.append_child("w:tblW");
    // An automatic table width lets the grid and cell widths decide the layout.
    tw.append_attribute("w:w").set_value(0);
    tw.append_attribute("w:type").set_value("auto");
    pugi::xml_node borders = tblPr.append_child("w:tblBorders");
    // Single black lines of size 4 (eighths of a point, so half a point) on the outer edges and
    // between all cells.
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
        pugi::xml_node b = borders.append_child(side);
        b.append_attribute("w:val").set_value("single");
        b.append_attribute("w:sz").set_value(4);
        b.append_attribute("w:space").set_value(0);
        b.append_attribute("w:color").set_value("000000");
    }
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (int w : widths)
        grid.append_child("w:gridCol").append_attribute("w:w").set_value(w);
    // Every row gets one cell per grid column: missing values become empty cells and extra ones
    // are dropped. Title cells are never right-aligned, and w:tblHeader repeats the title row on
    // each page.
    auto row = [&](const QStringList& cells, bool bold, bool header) {
        pugi::xml_node tr = tbl.append_child("w:tr");
        if (header)
            tr.append_child("w:trPr").append_child("w:tblHeader");
        for (size_t c = 0; c < widths.size(); ++c) {
            const bool right = !header && c < t.rightAligned.size() && t.rightAligned[c];
            docxCell(tr, widths[c], int(c) < cells.size() ? cells[int(c)] : QString(), bold, right);
        }
    };
    row(t.titles, true, true);
    for (size_t i = 0; i < t.rows.size(); ++i)
        row(t.rows[i], t.boldLastRow && i + 1 == t.rows.size(), false);
    // The section properties come last in the body and set the page size, orientation and margins,
    // with no header, footer or gutter space.
    pugi::xml_node sect = body.append_child("w:sectPr");
    pugi::xml_node pgSz = sect.append_child("w:pgSz");
    pgSz.append_attribute("w:w").set_value(pageW);
    pgSz.append_attribute("w:h").set_value(pageH);
    if (wide)
        pgSz.append_attribute("w:orient").set_value("landscape");
    pugi::xml_node pgMar = sect.append_child("w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"})
        pgMar.append_attribute(side).set_value(margin);
    for (const char* side : {"w:header", "w:footer", "w:gutter"})
        pgMar.append_attribute(side).set_value(0);

    // 20 half-points is the 10-point text size the width estimates assume; 60 twips of space after
    // each paragraph.
    writeWordPackage(serializeXml(doc), path, QStringLiteral("Times New Roman"), 20, 60);
}

// --- .odt --------------------------------------------------------------

namespace {

// Declared on both roots so the prefixed element and attribute names used below resolve.
const char* const OdfNamespaces[][2] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
};

pugi::xml_node odfRoot(pugi::xml_document& doc, const char* name)
{
    pugi::xml_node root = doc.append_child(name);
    for (const auto& ns : OdfNamespaces)
        root.append_attribute(ns[0]).set_value(ns[1]);
    root.append_attribute("office:version").set_value("1.2");
    return root;
}

pugi::xml_node odfStyle(pugi::xml_node parent, const char* name, const char* family)
{
    pugi::xml_node s = parent.append_child("style:style");
    s.append_attribute("style:name").set_value(name);
    s.append_attribute("style:family").set_value(family);
    return s;
}

// Lines share one paragraph, separated by text:line-break; empty lines get no text node, so an
// empty text still gives an empty paragraph.
void odfParagraph(pugi::xml_node parent, const char* style, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    pugi::xml_node p = parent.append_child("text:p");
    p.append_attribute("text:style-name").set_value(style);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            p.append_child("text:line-break");
        if (!lines[i].isEmpty())
            p.append_child(pugi::node_pcdata).set_value(utf8(lines[i]).c_str());
    }
}

} // namespace

void writePlainOdt(const PlainTable& t, const QString& path)
{
    const bool wide = landscape(t);
    const double pageW = wide ? 29.7 : 21.0, pageH = wide ? 21.0 : 29.7, margin = 1.5;
    // Widths are worked out in thousandths of a centimetre: 18 cm of portrait text width becomes a
    // total of 18000, and each width divided by 1000 is its width in cm.
    const std::vector<int> widths = scaled(t, int((pageW - 2 * margin) * 1000), wide ? LandscapePoints : PortraitPoints);

    pugi::xml_document content;
    pugi::xml_node root = odfRoot(content, "office:document-content");
    pugi::xml_node autos = root.append_child("office:automatic-styles");
    pugi::xml_node ts = odfStyle(autos, "Tbl", "table");
    pugi::xml_node tp = ts.append_child("style:table-properties");
    // The table spans the full text width and is aligned to both margins.
    tp.append_attribute("style:width").set_value((numberText((pageW - 2 * margin)) + "cm").c_str());
    tp.append_attribute("table:align").set_value("margins");
    // Col1 to ColN, one per grid column, matched in the same order by the table:table-column
    // elements below.
    for (size_t c = 0; c < widths.size(); ++c) {
        const std::string name = "Col" + std::to_string(c + 1);
        pugi::xml_node cs = odfStyle(autos, name.c_str(), "table-column");
        cs.append_child("style:table-column-properties")
            .append_attribute("style:column-width")
            .set_value((numberText(widths[c] / 1000.0) + "cm").c_str());
    }
    // A single cell style gives every cell the same padding and half-point black border.
    pugi::xml_node cell = odfStyle(autos, "Cell", "table-cell");
    pugi::xml_node cp = cell.append_child("style:table-cell-properties");
    cp.append_attribute("fo:padding").set_value("0.05cm");
    cp.append_attribute("fo:border").set_value("0.5pt solid #000000");
    struct P {
        const char* name;
        bool bold, right, center;
    };
    // Head is the centred bold first heading line, Line the other heading lines; Text and Num are
    // plain cells, Num right-aligned; BoldText and BoldNum serve the title row and the bold last
    // row. Each derives from Standard, defined in styles.xml.
    for (const P& p : {P{"Head", true, false, true}, P{"Line", false, false, false}, P{"Text", false, false, false},
                       P{"Num", false, true, false}, P{"BoldText", true, false, false}, P{"BoldNum", true, true, false}}) {
        pugi::xml_node s = odfStyle(autos, p.name, "paragraph");
        s.append_attribute("style:parent-style-name").set_value("Standard");
        if (p.right || p.center)
            s.append_child("style:paragraph-properties").append_attribute("fo:text-align").set_value(p.right ? "end" : "center");
        if (p.bold) {
            pugi::xml_node tp2 = s.append_child("style:text-properties");
            // Bold is set for Western, Asian and complex scripts alike.
            for (const char* a : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
                tp2.append_attribute(a).set_value("bold");
        }
    }
    pugi::xml_node text = root.append_child("office:body").append_child("office:text");
    for (int i = 0; i < t.heading.size(); ++i)
        odfParagraph(text, i == 0 ? "Head" : "Line", t.heading[i]);
    pugi::xml_node table = text.append_child("table:table");
    table.append_attribute("table:name").set_value("Table1");
    table.append_attribute("table:style-name").set_value("Tbl");
    for (size_t c = 0; c < widths.size(); ++c)
        table.append_child("table:table-column")
            .append_attribute("table:style-name")
            .set_value(("Col" + std::to_string(c + 1)).c_str());
    // As in the .docx writer, each row has exactly one cell per grid column, and title cells are
    // never right-aligned.
    auto row = [&](pugi::xml_node parent, const QStringList& cells, bool bold, bool header) {
        pugi::xml_node tr = parent.append_child("table:table-row");
        for (size_t c = 0; c < widths.size(); ++c) {
            pugi::xml_node tc = tr.append_child("table:table-cell");
            tc.append_attribute("table:style-name").set_value("Cell");
            tc.append_attribute("office:value-type").set_value("string");
            const bool right = !header && c < t.rightAligned.size() && t.rightAligned[c];
            const char* style = right ? (bold ? "BoldNum" : "Num") : (bold ? "BoldText" : "Text");
            odfParagraph(tc, style, int(c) < cells.size() ? cells[int(c)] : QString());
        }
    };
    // The title row sits in table:table-header-rows so it repeats at the top of each page.
    row(table.append_child("table:table-header-rows"), t.titles, true, true);
    for (size_t i = 0; i < t.rows.size(); ++i)
        row(table, t.rows[i], t.boldLastRow && i + 1 == t.rows.size(), false);

    // styles.xml carries the default 10-point Times New Roman font, the Standard style and the
    // page layout that the Standard master page applies.
    pugi::xml_document styles;
    pugi::xml_node sroot = odfRoot(styles, "office:document-styles");
    pugi::xml_node common = sroot.append_child("office:styles");
    pugi::xml_node def = common.append_child("style:default-style");
    def.append_attribute("style:family").set_value("paragraph");
    pugi::xml_node dtp = def.append_child("style:text-properties");
    dtp.append_attribute("style:font-name").set_value("Times New Roman");
    dtp.append_attribute("fo:font-family").set_value("'Times New Roman'");
    dtp.append_attribute("fo:font-size").set_value("10pt");
    dtp.append_attribute("fo:language").set_value("ru");
    dtp.append_attribute("fo:country").set_value("RU");
    odfStyle(common, "Standard", "paragraph").append_attribute("style:class").set_value("text");
    pugi::xml_node pl = sroot.append_child("office:automatic-styles").append_child("style:page-layout");
    pl.append_attribute("style:name").set_value("pm1");
    pugi::xml_node plp = pl.append_child("style:page-layout-properties");
    plp.append_attribute("fo:page-width").set_value((numberText(pageW) + "cm").c_str());
    plp.append_attribute("fo:page-height").set_value((numberText(pageH) + "cm").c_str());
    plp.append_attribute("style:print-orientation").set_value(wide ? "landscape" : "portrait");
    plp.append_attribute("fo:margin").set_value((numberText(margin) + "cm").c_str());
    pugi::xml_node mp = sroot.append_child("office:master-styles").append_child("style:master-page");
    mp.append_attribute("style:name").set_value("Standard");
    mp.append_attribute("style:page-layout-name").set_value("pm1");

    ZipPackage pkg;
    pkg.setPart(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text");
    // The manifest lists the package root, content.xml and styles.xml, the parts written below.
    pkg.setPart(QStringLiteral("META-INF/manifest.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                "manifest:version=\"1.2\">"
                "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                "</manifest:manifest>");
    pkg.setPart(QStringLiteral("content.xml"), serializeXml(content));
    pkg.setPart(QStringLiteral("styles.xml"), serializeXml(styles));
    pkg.write(path);
}

// Each line becomes one paragraph with one run, in 10-point Courier New with no space after; the
// empty section properties leave page size and margins at the word processor's defaults.
void writeLinesDocx(const QStringList& lines, const QString& path)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("w:document");
    root.append_attribute("xmlns:w").set_value("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    pugi::xml_node body = root.append_child("w:body");
    for (const QString& line : lines) {
        pugi::xml_node t = body.append_child("w:p").append_child("w:r").append_child("w:t");
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(line.toUtf8().constData());
    }
    body.append_child("w:sectPr");
    writeWordPackage(serializeXml(doc), path, QStringLiteral("Courier New"), 20, 0);
}

} // namespace vexa::documents
