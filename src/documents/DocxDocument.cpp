/*
 * Reads a .docx package, fills it as a template and writes it back. open parses word/document.xml
 * and every header and footer part into pugixml trees held in parts_, with the main part first,
 * and save serializes all of them back into the package. Placeholder replacement works on every
 * part. findStart, deleteColumn, addRow and finishRows work on the main part and must come in that
 * order: findStart remembers the table row holding the marker, addRow copies that row above it
 * once per data row, and finishRows removes it once rows were added. text, table and isBold read
 * the main part back.
 */
#include "documents/DocxDocument.h"

#include "documents/DocumentError.h"
#include "documents/XmlPart.h"

#include <cstring>
#include <functional>

namespace vexa::documents {

namespace {

bool is(const pugi::xml_node& n, const char* name)
{
    // Compares the qualified name exactly as written, so the prefix must be "w:".
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// The text of a paragraph as pieces: w:t elements, and line breaks and
// tabs; not the text of paragraphs nested in it (text boxes).
void collectPieces(const pugi::xml_node& node, std::vector<detail::TextPiece>& out)
{
    using Kind = detail::TextPiece::Kind;
    // Nested paragraphs and text-box content are skipped. Deleted text, field instructions and
    // property elements are not searched, and any other element, such as a run or a hyperlink, is
    // searched recursively.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element || is(c, "w:p") || is(c, "w:txbxContent"))
            continue;
        if (is(c, "w:t"))
            out.push_back({Kind::Text, c.internal_object(), qstr(c.text().get())});
        else if (is(c, "w:br") || is(c, "w:cr"))
            out.push_back({Kind::Single, c.internal_object(), QStringLiteral("\n")});
        else if (is(c, "w:tab") && is(c.parent(), "w:r"))
            out.push_back({Kind::Single, c.internal_object(), QStringLiteral("\t")});
        else if (!is(c, "w:delText") && !is(c, "w:instrText") && !is(c, "w:rPr") && !is(c, "w:pPr"))
            collectPieces(c, out);
    }
}

std::vector<detail::TextPiece> piecesOf(const pugi::xml_node& p)
{
    std::vector<detail::TextPiece> out;
    collectPieces(p, out);
    return out;
}

void writePiece(detail::TextPiece& piece)
{
    pugi::xml_node t(static_cast<pugi::xml_node_struct*>(piece.node));
    // xml:space="preserve" keeps the new text's leading and trailing spaces.
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space").set_value("preserve");
    t.text().set(utf8(piece.text).c_str());
}

void dropPiece(detail::TextPiece& piece)
{
    pugi::xml_node n(static_cast<pugi::xml_node_struct*>(piece.node));
    n.parent().remove_child(n);
}

QString paragraphText(const pugi::xml_node& p)
{
    QString s;
    for (const auto& piece : piecesOf(p))
        s += piece.text;
    return s;
}

void forEachParagraph(const pugi::xml_node& root, const std::function<void(pugi::xml_node)>& f)
{
    // ".//w:p" also reaches paragraphs inside tables and text boxes, in document order;
    // collectPieces keeps each paragraph's text to its own runs.
    for (pugi::xpath_node x : root.select_nodes(".//w:p"))
        f(x.node());
}

int gridSpan(const pugi::xml_node& tc)
{
    // A missing gridSpan, or one below 1, counts as 1.
    return std::max(1, intAttr(tc.child("w:tcPr").child("w:gridSpan"), "w:val", 1));
}

std::vector<pugi::xml_node> rowsOf(const pugi::xml_node& tbl)
{
    std::vector<pugi::xml_node> rows;
    for (pugi::xml_node tr : tbl.children("w:tr"))
        rows.push_back(tr);
    return rows;
}

// Cells of a row with the grid column (1-based) each starts at.
std::vector<std::pair<pugi::xml_node, int>> cellsOf(const pugi::xml_node& tr)
{
    std::vector<std::pair<pugi::xml_node, int>> out;
    // gridBefore skips grid columns before the first cell: gridBefore 2 with spans 1 and 3 puts
    // the cells at 3 and 4.
    int pos = 1 + intAttr(tr.child("w:trPr").child("w:gridBefore"), "w:val", 0);
    for (pugi::xml_node tc : tr.children("w:tc")) {
        out.push_back({tc, pos});
        pos += gridSpan(tc);
    }
    return out;
}

// Writes one text into a cell, keeping the look of its first paragraph and run.
void setCellText(pugi::xml_node tc, const QString& text)
{
    pugi::xml_node p = tc.child("w:p");
    if (!p)
        p = tc.append_child("w:p");
    pugi::xml_node rPr;
    // The formatting comes from the first run that has text; failing that, from the paragraph
    // mark's run properties in w:pPr. Either way it is copied into the new run.
    for (pugi::xml_node r = p.child("w:r"); r && !rPr; r = r.next_sibling("w:r"))
        if (r.child("w:t"))
            rPr = r.child("w:rPr");
    const bool paragraphMark = !rPr;
    if (paragraphMark)
        rPr = p.child("w:pPr").child("w:rPr");
    pugi::xml_node r = p.append_child("w:r");
    if (rPr) {
        pugi::xml_node copy = r.append_copy(rPr);
        if (paragraphMark)
            copy.set_name("w:rPr");
    }
    // Each "\n" becomes a w:br within the one run: "a\nb" gives t, br, t.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            r.append_child("w:br");
        pugi::xml_node t = r.append_child("w:t");
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(utf8(lines[i]).c_str());
    }
    // Only the new run stays in the first paragraph, only that paragraph in the cell.
    for (pugi::xml_node c = p.first_child(); c != r;) {
        pugi::xml_node next = c.next_sibling();
        if (!is(c, "w:pPr"))
            p.remove_child(c);
        c = next;
    }
    // Any other paragraphs or tables in the cell are removed; w:tcPr stays, so the cell keeps its
    // width and span.
    for (pugi::xml_node c = tc.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c != p && !is(c, "w:tcPr"))
            tc.remove_child(c);
        c = next;
    }
}

bool runIsBold(const pugi::xml_node& r)
{
    // A w:b with no w:val means bold; "0" and "false" mean not bold.
    const pugi::xml_node b = r.child("w:rPr").child("w:b");
    if (!b)
        return false;
    const char* v = b.attribute("w:val").as_string("true");
    return std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

} // namespace

std::unique_ptr<DocxDocument> DocxDocument::open(const QString& path)
{
    std::unique_ptr<DocxDocument> d(new DocxDocument);
    d->pkg_ = ZipPackage::read(path);
    const QString main = QStringLiteral("word/document.xml");
    // A package without word/document.xml is rejected.
    if (!d->pkg_.contains(main))
        throw DocumentError(QStringLiteral("Файл %1 не является документом .docx.").arg(path));
    QStringList names{main};
    // Header and footer parts are parsed after the main part, which stays at the front of parts_;
    // findStart, text, table and isBold read only parts_.front().
    for (const QString& n : d->pkg_.names())
        if (n.startsWith(QLatin1String("word/header")) || n.startsWith(QLatin1String("word/footer")))
            if (n.endsWith(QLatin1String(".xml")))
                names << n;
    for (const QString& n : names) {
        Part p{n, std::make_unique<pugi::xml_document>()};
        parseXml(*p.doc, d->pkg_.part(n), n);
        d->parts_.push_back(std::move(p));
    }
    return d;
}

int DocxDocument::replacePlaceholders(const Placeholders& values)
{
    int count = 0;
    for (Part& part : parts_)
        forEachParagraph(*part.doc, [&](pugi::xml_node p) {
            auto pieces = piecesOf(p);
            if (pieces.empty())
                return;
            QString joined;
            for (const auto& x : pieces)
                joined += x.text;
            if (!joined.contains(QLatin1Char('[')))
                return;
            for (const auto& [name, value] : values)
                count += detail::replaceInPieces(pieces, QLatin1Char('[') + name + QLatin1Char(']'), value, writePiece,
                                                 dropPiece);
        });
    return count;
}

bool DocxDocument::findStart(const QString& marker)
{
    // The marker is kept for finishRows. Only the first paragraph holding it inside a table cell
    // counts; a marker outside any table is passed over and the search goes on.
    marker_ = marker;
    bool found = false;
    forEachParagraph(*parts_.front().doc, [&](pugi::xml_node p) {
        if (found || !paragraphText(p).contains(marker))
            return;
        pugi::xml_node tc = p.parent();
        while (tc && !is(tc, "w:tc"))
            tc = tc.parent();
        if (!tc)
            return;
        startRow_ = tc.parent();
        startTable_ = startRow_.parent();
        // startCol_ becomes the 1-based grid column where the marker cell begins.
        for (auto [cell, pos] : cellsOf(startRow_))
            if (cell == tc)
                startCol_ = pos;
        found = true;
    });
    return found;
}

void DocxDocument::deleteColumn(int col)
{
    if (!startTable_)
        return;
    // col is a 1-based grid column. Its w:gridCol width is remembered so that spanning cells and
    // the table can be narrowed by it.
    int removedWidth = 0;
    int i = 1;
    pugi::xml_node grid = startTable_.child("w:tblGrid");
    for (pugi::xml_node gc = grid.child("w:gridCol"); gc; gc = gc.next_sibling("w:gridCol"), ++i)
        if (i == col) {
            removedWidth = intAttr(gc, "w:w", 0);
            grid.remove_child(gc);
            break;
        }
    for (pugi::xml_node tr : rowsOf(startTable_)) {
        pugi::xml_node before = tr.child("w:trPr").child("w:gridBefore");
        // A row whose gridBefore covers col just skips one column fewer.
        if (before && col <= intAttr(before, "w:val", 0)) {
            setIntAttr(before, "w:val", intAttr(before, "w:val", 0) - 1);
            continue;
        }
        for (auto [tc, pos] : cellsOf(tr)) {
            const int span = gridSpan(tc);
            if (col < pos || col >= pos + span)
                continue;
            // A spanning cell shrinks by one: span 2 becomes 1, and the gridSpan element is
            // dropped. Its width is reduced only when given in dxa, and never below 0.
            if (span > 1) {
                pugi::xml_node tcPr = tc.child("w:tcPr");
                setIntAttr(tcPr.child("w:gridSpan"), "w:val", span - 1);
                if (span - 1 == 1)
                    tcPr.remove_child("w:gridSpan");
                pugi::xml_node w = tcPr.child("w:tcW");
                if (w && std::strcmp(w.attribute("w:type").value(), "dxa") == 0)
                    setIntAttr(w, "w:w", std::max(0, intAttr(w, "w:w", 0) - removedWidth));
            } else {
                // A single-column cell is removed. The loop stops after the first cell covering
                // col, so each row loses at most one cell.
                tr.remove_child(tc);
            }
            break;
        }
    }
    pugi::xml_node tblW = startTable_.child("w:tblPr").child("w:tblW");
    if (tblW && std::strcmp(tblW.attribute("w:type").value(), "dxa") == 0)
        setIntAttr(tblW, "w:w", std::max(0, intAttr(tblW, "w:w", 0) - removedWidth));
    // Keeps startCol_ on the same marker cell: deleting column 2 with startCol_ 4 makes it 3.
    if (col < startCol_)
        --startCol_;
}

void DocxDocument::addRow(const QStringList& cells)
{
    if (!startRow_)
        return;
    // The copy goes before the marker row, so the data rows keep their order and the marker row
    // stays last as the pattern for the next copy.
    pugi::xml_node row = startTable_.insert_copy_before(startRow_, startRow_);
    int k = 0;
    for (auto [tc, pos] : cellsOf(row)) {
        // Cells left of the marker column keep the template's content. Later cells take the values
        // in order, and a cell with no value left is emptied.
        if (pos < startCol_)
            continue;
        setCellText(tc, k < cells.size() ? cells[k] : QString());
        ++k;
    }
    ++rowsAdded_;
}

void DocxDocument::finishRows()
{
    if (!startRow_)
        return;
    // With rows added, the marker row goes; with none, it stays and its marker is replaced by a
    // space.
    if (rowsAdded_ > 0) {
        startTable_.remove_child(startRow_);
    } else {
        for (pugi::xpath_node x : startRow_.select_nodes(".//w:p")) {
            auto pieces = piecesOf(x.node());
            detail::replaceInPieces(pieces, marker_, QStringLiteral(" "), writePiece, dropPiece);
        }
    }
    // After this, addRow and finishRows do nothing, while startTable_ is kept.
    startRow_ = {};
}

void DocxDocument::save(const QString& path)
{
    // Every parsed part is serialized back, changed or not; the other package parts are left
    // untouched here.
    for (const Part& p : parts_)
        pkg_.setPart(p.name, serializeXml(*p.doc));
    pkg_.write(path);
}

QString DocxDocument::text() const
{
    QStringList lines;
    // Paragraphs nested in tables or text boxes come out as lines of their own, not inside their
    // parent's line.
    forEachParagraph(*parts_.front().doc, [&](pugi::xml_node p) { lines << paragraphText(p); });
    return lines.join(QLatin1Char('\n'));
}

std::vector<std::vector<QString>> DocxDocument::table(int index) const
{
    std::vector<std::vector<QString>> out;
    // "//w:tbl" also counts nested tables, in document order; an index out of range gives an empty
    // table.
    const pugi::xpath_node_set tables = parts_.front().doc->select_nodes("//w:tbl");
    if (index < 0 || size_t(index) >= tables.size())
        return out;
    for (pugi::xml_node tr : rowsOf(tables[size_t(index)].node())) {
        std::vector<QString> row;
        // One entry per w:tc, whatever its span, with the cell's paragraphs joined by newlines.
        for (auto [tc, pos] : cellsOf(tr)) {
            QStringList ps;
            for (pugi::xml_node p : tc.children("w:p"))
                ps << paragraphText(p);
            row.push_back(ps.join(QLatin1Char('\n')));
        }
        out.push_back(row);
    }
    return out;
}

bool DocxDocument::isBold(int tableIndex, int row, int col) const
{
    // row and col are 1-based, and col counts w:tc elements rather than grid columns.
    const pugi::xpath_node_set tables = parts_.front().doc->select_nodes("//w:tbl");
    if (tableIndex < 0 || size_t(tableIndex) >= tables.size())
        return false;
    const auto rows = rowsOf(tables[size_t(tableIndex)].node());
    if (row < 1 || size_t(row) > rows.size())
        return false;
    const auto cells = cellsOf(rows[size_t(row - 1)]);
    if (col < 1 || size_t(col) > cells.size())
        return false;
    bool any = false;
    // A cell is bold only when every run with text in it is bold; a cell without such runs is not
    // bold.
    for (pugi::xpath_node r : cells[size_t(col - 1)].first.select_nodes(".//w:r[w:t]")) {
        if (!runIsBold(r.node()))
            return false;
        any = true;
    }
    return any;
}

} // namespace vexa::documents
