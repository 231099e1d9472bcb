/*
 * Reads and edits the table markup of OpenDocument XML through pugixml nodes. Rows, cells and
 * column definitions are addressed by 1-based positions, found by summing the repeat counts of the
 * elements before them. splitRepeated is the shared first step of an edit: it turns one position
 * of a repeated element into an element of its own, and cellAt and deleteColumn build on it. The
 * row and column walks descend through grouping containers but not into cells. textOf and
 * setParagraphText convert between paragraph markup and plain text with blanks, tabs and line
 * breaks.
 */
#include "documents/OdfTable.h"

#include "documents/XmlPart.h"

#include <cstring>

namespace vexa::documents::odf {

namespace {

bool named(const pugi::xml_node& n, const char* name)
{
    // Compares the qualified name as written, prefix included. Text, comments and other
    // non-element nodes never match.
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

bool isRowContainer(const pugi::xml_node& n)
{
    return named(n, "table:table-header-rows") || named(n, "table:table-rows") || named(n, "table:table-row-group");
}

bool isColumnContainer(const pugi::xml_node& n)
{
    return named(n, "table:table-header-columns") || named(n, "table:table-columns")
        || named(n, "table:table-column-group");
}

// Walks depth-first in document order. A matching node is taken as it is and not searched further,
// and a container is descended into. Anything else is skipped with its whole subtree, such as a
// cell holding a nested table.
void collect(const pugi::xml_node& parent, bool (*match)(const pugi::xml_node&), bool (*container)(const pugi::xml_node&),
             std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (match(n))
            out.push_back(n);
        else if (container(n))
            collect(n, match, container, out);
    }
}

} // namespace

bool isRow(const pugi::xml_node& n)
{
    return named(n, "table:table-row");
}

bool isCell(const pugi::xml_node& n)
{
    return named(n, "table:table-cell") || named(n, "table:covered-table-cell");
}

bool isCovered(const pugi::xml_node& n)
{
    return named(n, "table:covered-table-cell");
}

bool isColumn(const pugi::xml_node& n)
{
    return named(n, "table:table-column");
}

std::vector<pugi::xml_node> rowElements(const pugi::xml_node& table)
{
    std::vector<pugi::xml_node> out;
    collect(table, isRow, isRowContainer, out);
    return out;
}

std::vector<pugi::xml_node> columnElements(const pugi::xml_node& table)
{
    // Column definitions come before the rows: the walk stops at the first row.
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n = table.first_child(); n; n = n.next_sibling()) {
        // A row container also ends the walk, just like a bare row.
        if (isRow(n) || isRowContainer(n))
            break;
        if (isColumn(n))
            out.push_back(n);
        else if (isColumnContainer(n))
            collect(n, isColumn, isColumnContainer, out);
    }
    return out;
}

// Example: an element repeated 5 times, split at offset 2, becomes a copy repeated 2 times, then
// `e` standing alone, then a copy repeated 2 times, in that order. The copies are deep, children
// included. An offset of 0 or n-1 leaves out the copy on that side, and the offset is expected to
// lie in 0..n-1.
pugi::xml_node splitRepeated(pugi::xml_node e, int offset, const char* repeatAttr)
{
    const int n = intAttr(e, repeatAttr, 1);
    if (n <= 1)
        return e;
    pugi::xml_node parent = e.parent();
    if (offset > 0) {
        pugi::xml_node before = parent.insert_copy_before(e, e);
        setIntAttr(before, repeatAttr, offset, 1);
    }
    if (offset < n - 1) {
        pugi::xml_node after = parent.insert_copy_after(e, e);
        setIntAttr(after, repeatAttr, n - offset - 1, 1);
    }
    // `e` itself keeps its place and its children, so a node held by the caller stays valid and
    // now stands for exactly one position.
    e.remove_attribute(repeatAttr);
    return e;
}

pugi::xml_node cellAt(pugi::xml_node row, int col, bool create)
{
    // pos is the 1-based column where the current cell element starts: the sum of the repeat
    // counts before it.
    int pos = 1;
    pugi::xml_node last;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
        if (!isCell(c))
            continue;
        const int n = intAttr(c, ColsRepeated, 1);
        // The split happens even when create is false, so looking up a column inside a repeated
        // cell changes the tree.
        if (col < pos + n)
            return splitRepeated(c, col - pos, ColsRepeated);
        pos += n;
        last = c;
    }
    if (!create)
        return {};
    // Example: cells covering columns 1 to 3 leave pos at 4. Asking for column 6 adds a gap cell
    // repeated 2 times for columns 4 and 5, then the new cell for column 6. When col equals pos no
    // gap is needed.
    if (col > pos) {
        pugi::xml_node gap = last ? row.insert_child_after("table:table-cell", last) : row.append_child("table:table-cell");
        setIntAttr(gap, ColsRepeated, col - pos, 1);
        last = gap;
    }
    // New cells go right after the last cell element, so non-cell children after it stay at the
    // end. A row with no cells gets its first child.
    return last ? row.insert_child_after("table:table-cell", last) : row.append_child("table:table-cell");
}

int columnOf(const pugi::xml_node& cell)
{
    int pos = 1;
    // Covered cells count too, since they take column positions like any other cell.
    for (pugi::xml_node c = cell.parent().first_child(); c && c != cell; c = c.next_sibling())
        if (isCell(c))
            pos += intAttr(c, ColsRepeated, 1);
    return pos;
}

void deleteColumn(pugi::xml_node table, int col)
{
    int pos = 1;
    // Only the definition covering col changes: a repeated one loses one from its count, and a
    // single one is removed. A col past every definition leaves the definitions alone.
    for (pugi::xml_node c : columnElements(table)) {
        const int n = intAttr(c, ColsRepeated, 1);
        if (col < pos + n) {
            if (n > 1)
                setIntAttr(c, ColsRepeated, n - 1, 1);
            else
                c.parent().remove_child(c);
            break;
        }
        pos += n;
    }
    for (pugi::xml_node row : rowElements(table)) {
        int p = 1;
        pugi::xml_node spanning; // the last cell that spans columns, and where it starts
        int spanningAt = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!isCell(c))
                continue;
            const int n = intAttr(c, ColsRepeated, 1);
            // Cells wholly left of col are skipped. A non-covered one that spans columns is
            // remembered with its start, so a covered cell found at col can be traced back to its
            // merge.
            if (col >= p + n) {
                if (!isCovered(c) && intAttr(c, ColsSpanned, 1) > 1) {
                    spanning = c;
                    spanningAt = p;
                }
                p += n;
                continue;
            }
            c = splitRepeated(c, col - p, ColsRepeated);
            // A covered cell at col lies inside a merge, and the spanning cell narrows by one if
            // its span reaches col. Example: a start at column 2 spanning 3 covers columns 2 to 4;
            // deleting column 3 checks 2 + 3 > 3 and sets the span to 2.
            if (isCovered(c)) {
                if (spanning && spanningAt + intAttr(spanning, ColsSpanned, 1) > col)
                    setIntAttr(spanning, ColsSpanned, intAttr(spanning, ColsSpanned, 1) - 1, 1);
                row.remove_child(c);
            } else {
                const int span = intAttr(c, ColsSpanned, 1);
                pugi::xml_node next = c.next_sibling();
                while (next && !isCell(next))
                    next = next.next_sibling();
                if (span > 1 && next && isCovered(next)) {
                    // The merged range keeps its content: the next cell becomes its start.
                    next = splitRepeated(next, 0, ColsRepeated);
                    // insert_copy_after places a copy of c after next. The copy takes the covered
                    // cell's place with one column less of span, and then both the covered cell
                    // and c are removed.
                    pugi::xml_node moved = row.insert_copy_after(c, next);
                    setIntAttr(moved, ColsSpanned, span - 1, 1);
                    row.remove_child(next);
                }
                row.remove_child(c);
            }
            // Each row has at most one cell at col, so the walk ends here. A row shorter than col
            // is left unchanged.
            break;
        }
    }
}

QString textOf(const pugi::xml_node& node)
{
    // Character and CDATA nodes give their text as stored.
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
        return qstr(node.value());
    if (named(node, "text:s"))
        return QString(intAttr(node, "text:c", 1), QLatin1Char(' '));
    if (named(node, "text:tab"))
        return QStringLiteral("\t");
    if (named(node, "text:line-break"))
        return QStringLiteral("\n");
    // Annotations and notes contribute nothing, so their text stays out of the cell's value.
    if (named(node, "office:annotation") || named(node, "text:note"))
        return {};
    // Inside text: elements, character data is content. At cell or table level it is only
    // whitespace between elements and is dropped.
    const bool textLevel = std::strncmp(node.name(), "text:", 5) == 0;
    QString out;
    bool firstParagraph = true;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata && !textLevel)
            continue; // layout whitespace between elements
        // Paragraphs and headings directly inside a non-text element are joined with one line
        // break, with none before the first.
        if (!textLevel && (named(c, "text:p") || named(c, "text:h"))) {
            if (!firstParagraph)
                out += QLatin1Char('\n');
            firstParagraph = false;
        }
        out += textOf(c);
    }
    return out;
}

void setParagraphText(pugi::xml_node p, const QString& text)
{
    // The old content goes first, so a second call on the same paragraph replaces its text rather
    // than appending to it.
    clearChildren(p);
    QString run;
    // Gathers plain characters so that consecutive ones become a single character node.
    auto flush = [&] {
        if (!run.isEmpty())
            p.append_child(pugi::node_pcdata).set_value(utf8(run).c_str());
        run.clear();
    };
    auto spaces = [&](qsizetype count) {
        if (count <= 0)
            return;
        flush();
        pugi::xml_node s = p.append_child("text:s");
        // A single blank is written as text:s without text:c, which counts as one.
        if (count > 1)
            s.append_attribute("text:c").set_value(int(count));
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\n')) {
            flush();
            p.append_child("text:line-break");
        } else if (ch == QLatin1Char('\t')) {
            flush();
            p.append_child("text:tab");
        } else if (ch == QLatin1Char(' ')) {
            qsizetype k = i;
            while (k < n && text[k] == QLatin1Char(' '))
                ++k;
            // A reader collapses blanks at the ends of a paragraph and after
            // another blank: only a single blank inside the text stays literal.
            const bool inside = i > 0 && k < n && text[i - 1] != QLatin1Char('\n') && text[i - 1] != QLatin1Char('\t');
            // Example: "a   b" keeps one literal blank after a and writes text:s with text:c 2. A
            // leading run of two blanks gives text:s with text:c 2 and no literal blank.
            if (inside) {
                run += QLatin1Char(' ');
                spaces(k - i - 1);
            } else {
                spaces(k - i);
            }
            // The loop's increment then lands on the first character after the blanks.
            i = k - 1;
        } else {
            run += ch;
        }
    }
    flush();
}

} // namespace vexa::documents::odf
