/*
 * Opens an .odt package and edits its content.xml, plus styles.xml when present, in place. Text is
 * read as pieces (text nodes, runs of spaces, tabs, line breaks) gathered across nested spans, so
 * a placeholder split over several spans can still be replaced; writePiece and dropPiece carry
 * each change back into the XML node it came from. findStart must succeed before deleteColumn,
 * addRow and finishRows do anything, since they act on the table row it finds. finishRows then
 * removes that template row if rows were added, or blanks its marker otherwise.
 */
#include "documents/OdtDocument.h"

#include "documents/DocumentError.h"
#include "documents/OdfTable.h"
#include "documents/XmlPart.h"

#include <cstring>

namespace vexa::documents {

namespace {

bool is(const pugi::xml_node& n, const char* name)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// Walks children in document order; text:s adds text:c spaces (one when absent). Other text:
// elements are entered, except notes and nested paragraphs or headings, which paragraphs() returns
// on their own, so their text is not counted twice.
void collectPieces(const pugi::xml_node& node, std::vector<detail::TextPiece>& out)
{
    using Kind = detail::TextPiece::Kind;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out.push_back({Kind::Text, c.internal_object(), qstr(c.value())});
        } else if (is(c, "text:s")) {
            out.push_back({Kind::Blanks, c.internal_object(), QString(intAttr(c, "text:c", 1), QLatin1Char(' '))});
        } else if (is(c, "text:tab")) {
            out.push_back({Kind::Single, c.internal_object(), QStringLiteral("\t")});
        } else if (is(c, "text:line-break")) {
            out.push_back({Kind::Single, c.internal_object(), QStringLiteral("\n")});
        } else if (c.type() == pugi::node_element && std::strncmp(c.name(), "text:", 5) == 0 && !is(c, "text:note")
                   && !is(c, "text:p") && !is(c, "text:h")) {
            collectPieces(c, out); // spans, links, fields
        }
    }
}

// Tab and line-break pieces are not written back: only text nodes and space runs can carry changed
// text, a space run as its new length.
void writePiece(detail::TextPiece& piece)
{
    pugi::xml_node n(static_cast<pugi::xml_node_struct*>(piece.node));
    if (piece.kind == detail::TextPiece::Kind::Blanks)
        setIntAttr(n, "text:c", int(piece.text.size()), 1);
    else if (piece.kind == detail::TextPiece::Kind::Text)
        n.set_value(utf8(piece.text).c_str());
}

void dropPiece(detail::TextPiece& piece)
{
    // Removes the piece's node from its parent, so the piece's pointer must not be used
    // afterwards.
    pugi::xml_node n(static_cast<pugi::xml_node_struct*>(piece.node));
    n.parent().remove_child(n);
}

// Selects nested paragraphs too, such as those inside table cells or notes, in document order.
std::vector<pugi::xml_node> paragraphs(const pugi::xml_node& root)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xpath_node x : root.select_nodes(".//text:p | .//text:h"))
        out.push_back(x.node());
    return out;
}

QString paragraphText(const pugi::xml_node& p)
{
    std::vector<detail::TextPiece> pieces;
    collectPieces(p, pieces);
    QString s;
    for (const auto& x : pieces)
        s += x.text;
    return s;
}

// Only tables in the document body count, nested ones included, in document order; this order
// fixes the indexes used by table() and isBold().
std::vector<pugi::xml_node> tablesOf(const pugi::xml_document& content)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xpath_node x : content.select_nodes("//office:text//table:table"))
        out.push_back(x.node());
    return out;
}

// Writes a text into a Writer table cell, keeping the style of its first
// paragraph and of the first span in it.
void setCellText(pugi::xml_node cell, const QString& text)
{
    // Typed values and formulas are dropped so the cell holds only the new string.
    for (const char* a : {"office:value", "office:date-value", "office:time-value", "office:boolean-value",
                          "office:string-value", "table:formula"})
        cell.remove_attribute(a);
    // The value type is switched to string only where one was set; none is added.
    if (cell.attribute("office:value-type"))
        cell.attribute("office:value-type").set_value("string");
    // With no paragraph in the cell, firstP is empty and both styles read as empty strings, so new
    // paragraphs get no style.
    pugi::xml_node firstP = cell.child("text:p");
    const std::string pStyle = firstP.attribute("text:style-name").value();
    std::string spanStyle;
    // Only the first styled span anywhere in the first paragraph is kept.
    for (pugi::xpath_node s : firstP.select_nodes(".//text:span[@text:style-name]")) {
        spanStyle = s.node().attribute("text:style-name").value();
        break;
    }
    clearChildren(cell);
    // Each line becomes its own paragraph; an empty text still yields one empty paragraph.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        pugi::xml_node p = cell.append_child("text:p");
        if (!pStyle.empty())
            p.append_attribute("text:style-name").set_value(pStyle.c_str());
        pugi::xml_node target = p;
        if (!spanStyle.empty()) {
            target = p.append_child("text:span");
            target.append_attribute("text:style-name").set_value(spanStyle.c_str());
        }
        odf::setParagraphText(target, line);
    }
}

} // namespace

// Throws DocumentError when content.xml is missing; styles.xml is optional, and styles_ stays
// empty without it.
std::unique_ptr<OdtDocument> OdtDocument::open(const QString& path)
{
    std::unique_ptr<OdtDocument> d(new OdtDocument);
    d->pkg_ = ZipPackage::read(path);
    if (!d->pkg_.contains(QStringLiteral("content.xml")))
        throw DocumentError(QStringLiteral("Файл %1 не является документом .odt.").arg(path));
    parseXml(d->content_, d->pkg_.part(QStringLiteral("content.xml")), path + QStringLiteral(": content.xml"));
    if (d->pkg_.contains(QStringLiteral("styles.xml")))
        parseXml(d->styles_, d->pkg_.part(QStringLiteral("styles.xml")), path + QStringLiteral(": styles.xml"));
    return d;
}

int OdtDocument::replacePlaceholders(const Placeholders& values)
{
    int count = 0;
    // Both parts are searched, so placeholders in page headers and footers held in styles.xml are
    // replaced as well.
    for (pugi::xml_document* doc : {&content_, &styles_})
        for (pugi::xml_node p : paragraphs(*doc)) {
            std::vector<detail::TextPiece> pieces;
            collectPieces(p, pieces);
            QString joined;
            for (const auto& x : pieces)
                joined += x.text;
            // Paragraphs with no '[' cannot hold a placeholder and are skipped before any value is
            // tried.
            if (!joined.contains(QLatin1Char('[')))
                continue;
            for (const auto& [name, value] : values)
                count += detail::replaceInPieces(pieces, QLatin1Char('[') + name + QLatin1Char(']'), value, writePiece,
                                                 dropPiece);
        }
    return count;
}

bool OdtDocument::findStart(const QString& marker)
{
    // The marker is kept for finishRows, which blanks it when no rows were added.
    marker_ = marker;
    for (pugi::xml_node p : paragraphs(content_)) {
        if (!paragraphText(p).contains(marker))
            continue;
        // A paragraph holding the marker but not inside a table cell is passed over and the search
        // goes on.
        pugi::xml_node cell = p.parent();
        while (cell && !odf::isCell(cell))
            cell = cell.parent();
        if (!cell)
            continue;
        startRow_ = cell.parent();
        startTable_ = startRow_;
        while (startTable_ && !is(startTable_, "table:table"))
            startTable_ = startTable_.parent();
        // The cell's position in its row becomes the first column filled by addRow.
        startCol_ = odf::columnOf(cell);
        return true;
    }
    return false;
}

void OdtDocument::deleteColumn(int col)
{
    if (!startTable_)
        return;
    odf::deleteColumn(startTable_, col);
    // Deleting a column left of the start moves the start one to the left; deleting the start
    // column itself leaves startCol_ unchanged.
    if (col < startCol_)
        --startCol_;
}

void OdtDocument::addRow(const QStringList& cells)
{
    if (!startRow_)
        return;
    // The copy goes before the template, so added rows keep their call order above it and the
    // template stays last for the next copy.
    pugi::xml_node row = startRow_.parent().insert_copy_before(startRow_, startRow_);
    int k = 0;
    int pos = 1;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        if (!odf::isCell(c))
            continue;
        const int n = intAttr(c, odf::ColsRepeated, 1);
        // pos is the column position reached; cells before startCol_ advance it by their repeat
        // count, covered cells are skipped the same way. From startCol_ on each cell is split off
        // its repeats and gets the next value. With startCol_ 2 and values {"a","b"} in four
        // cells: cell 1 is untouched, cell 2 gets "a", cell 3 "b", cell 4 is emptied.
        if (pos >= startCol_ && !odf::isCovered(c)) {
            c = odf::splitRepeated(c, 0, odf::ColsRepeated);
            setCellText(c, k < cells.size() ? cells[k] : QString());
            ++k;
            pos += 1;
            continue;
        }
        pos += n;
    }
    ++rowsAdded_;
}

void OdtDocument::finishRows()
{
    if (!startRow_)
        return;
    if (rowsAdded_ > 0) {
        // Once rows exist, the template with its marker is removed; otherwise the marker is
        // replaced by a space so the row stays but shows no marker.
        startRow_.parent().remove_child(startRow_);
    } else {
        for (pugi::xml_node p : paragraphs(startRow_)) {
            std::vector<detail::TextPiece> pieces;
            collectPieces(p, pieces);
            detail::replaceInPieces(pieces, marker_, QStringLiteral(" "), writePiece, dropPiece);
        }
    }
    // Clearing the start row makes later addRow and finishRows calls do nothing until findStart
    // runs again.
    startRow_ = {};
}

void OdtDocument::save(const QString& path)
{
    pkg_.setPart(QStringLiteral("content.xml"), serializeXml(content_));
    // styles.xml is written back only when it was parsed at open.
    if (!styles_.empty())
        pkg_.setPart(QStringLiteral("styles.xml"), serializeXml(styles_));
    pkg_.write(path);
}

QString OdtDocument::text() const
{
    QStringList lines;
    for (pugi::xml_node p : paragraphs(content_))
        lines << paragraphText(p);
    return lines.join(QLatin1Char('\n'));
}

// An index outside the body's tables gives an empty result. Covered cells are skipped so a merged
// cell appears once, and a repeated cell counts once.
std::vector<std::vector<QString>> OdtDocument::table(int index) const
{
    std::vector<std::vector<QString>> out;
    const auto tables = tablesOf(content_);
    if (index < 0 || size_t(index) >= tables.size())
        return out;
    for (pugi::xml_node r : odf::rowElements(tables[size_t(index)])) {
        std::vector<QString> row;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling())
            if (odf::isCell(c) && !odf::isCovered(c))
                row.push_back(odf::textOf(c));
        out.push_back(row);
    }
    return out;
}

bool OdtDocument::styleIsBold(const char* name) const
{
    std::string n = name;
    // Follows the parent-style chain at most ten levels. The same name is searched in both parts
    // and the last match wins, so styles.xml overrides content.xml. Only a font weight of exactly
    // "bold" counts.
    for (int depth = 0; depth < 10 && !n.empty(); ++depth) {
        pugi::xml_node found;
        for (const pugi::xml_document* doc : {&content_, &styles_})
            for (pugi::xpath_node x : doc->select_nodes("//style:style"))
                if (n == x.node().attribute("style:name").value())
                    found = x.node();
        if (!found)
            return false;
        if (std::strcmp(found.child("style:text-properties").attribute("fo:font-weight").value(), "bold") == 0)
            return true;
        n = found.attribute("style:parent-style-name").value();
    }
    return false;
}

// Row and column are 1-based; the column counts uncovered cells, each repeated cell once. Blank
// paragraphs are ignored, and a cell with none but blank paragraphs is not bold. A paragraph is
// bold if its own style or the style of any direct child span is.
bool OdtDocument::isBold(int tableIndex, int row, int col) const
{
    const auto tables = tablesOf(content_);
    if (tableIndex < 0 || size_t(tableIndex) >= tables.size())
        return false;
    const auto rows = odf::rowElements(tables[size_t(tableIndex)]);
    if (row < 1 || size_t(row) > rows.size())
        return false;
    int k = 0;
    for (pugi::xml_node c = rows[size_t(row - 1)].first_child(); c; c = c.next_sibling()) {
        if (!odf::isCell(c) || odf::isCovered(c) || ++k != col)
            continue;
        bool any = false;
        for (pugi::xml_node p : c.children("text:p")) {
            if (paragraphText(p).trimmed().isEmpty())
                continue;
            any = true;
            bool bold = styleIsBold(p.attribute("text:style-name").value());
            for (pugi::xml_node s : p.children("text:span"))
                bold = bold || styleIsBold(s.attribute("text:style-name").value());
            if (!bold)
                return false;
        }
        return any;
    }
    return false;
}

} // namespace vexa::documents
