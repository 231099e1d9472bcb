/*
 * Opens or creates an .ods package and reads and edits one sheet of its content.xml. loadParts
 * parses the parts, takes the first sheet and builds two sorted indexes: runs_ for row elements
 * (start row and repeat count) and columns_ for column definitions (with their default cell
 * style). Lookups search these indexes by binary search. Writes go through rowAt and cellAt with
 * create set, which split repeated elements and keep runs_ in step; findCell reads without
 * changing the tree. Formatting assigns new automatic styles named vx<n> that derivedStyle caches
 * by base and changes. Row and column deletion rebuild the indexes and rewrite formulas and ranges
 * before save serializes the parts back.
 */
#include "documents/OdsSpreadsheet.h"

#include "documents/DocumentError.h"
#include "documents/OdfTable.h"
#include "documents/XmlPart.h"

#include <algorithm>
#include <cstring>

namespace vexa::documents {

namespace {

// The attributes that carry a cell's value, type or formula. writeValue strips all of them before
// writing a new value, so the style name and spans are kept.
const char* const ValueAttrs[] = {"office:value-type", "office:value",   "office:date-value",
                                  "office:time-value", "office:boolean-value", "office:string-value",
                                  "office:currency",   "calcext:value-type",   "table:formula"};

// Namespace declarations and version shared by the root elements of both generated parts, so each
// part declares every prefix it uses.
const char* const Namespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
    "office:version=\"1.2\"";

bool isBoldStyle(const pugi::xml_node& style)
{
    const char* w = style.child("style:text-properties").attribute("fo:font-weight").value();
    // A weight that is neither bold nor a number, such as normal or an empty value, reads as 0
    // through atoi and counts as not bold. Numeric weights from 600 up count as bold.
    return std::strcmp(w, "bold") == 0 || std::atoi(w) >= 600;
}

bool isLine(const char* border)
{
    // An absent attribute gives an empty value, which counts as no line, and so does the explicit
    // none.
    return *border && std::strcmp(border, "none") != 0;
}

bool isBorderedStyle(const pugi::xml_node& style)
{
    // A missing properties element yields empty values and therefore no border.
    const pugi::xml_node p = style.child("style:table-cell-properties");
    if (isLine(p.attribute("fo:border").value()))
        return true;
    // Without a shorthand border, all four sides must carry a line. A cell bordered on only some
    // sides counts as unbordered.
    for (const char* side : {"fo:border-left", "fo:border-right", "fo:border-top", "fo:border-bottom"})
        if (!isLine(p.attribute(side).value()))
            return false;
    return true;
}

// The properties element of a style, created in the order the schema wants.
pugi::xml_node properties(pugi::xml_node style, const char* name)
{
    if (pugi::xml_node p = style.child(name))
        return p;
    static const char* const order[] = {"style:table-column-properties", "style:table-cell-properties",
                                        "style:paragraph-properties", "style:text-properties"};
    // Example: a style holding only text properties, asked for cell properties (place 1), finds
    // text-properties at place 3 and inserts before it. A name outside this list is placed as if
    // it were the first entry.
    int mine = 0;
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(order[i], name) == 0)
            mine = i;
    for (pugi::xml_node c = style.first_child(); c; c = c.next_sibling())
        for (int i = mine + 1; i < 4; ++i)
            if (std::strcmp(c.name(), order[i]) == 0)
                return style.insert_child_before(name, c);
    return style.append_child(name);
}

} // namespace

std::unique_ptr<OdsSpreadsheet> OdsSpreadsheet::open(const QString& path)
{
    std::unique_ptr<OdsSpreadsheet> s(new OdsSpreadsheet);
    s->pkg_ = ZipPackage::read(path);
    // A package without content.xml is rejected before any parsing, with a DocumentError naming
    // the path.
    if (!s->pkg_.contains(QStringLiteral("content.xml")))
        throw DocumentError(QStringLiteral("Файл %1 не является электронной таблицей .ods.").arg(path));
    s->loadParts(path);
    return s;
}

std::unique_ptr<OdsSpreadsheet> OdsSpreadsheet::blank()
{
    std::unique_ptr<OdsSpreadsheet> s(new OdsSpreadsheet);
    // Builds a minimal package from literals: the mimetype, a manifest listing the two XML parts,
    // styles with a Default cell style and a landscape page, and one sheet.
    s->pkg_.setPart(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    s->pkg_.setPart(QStringLiteral("META-INF/manifest.xml"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                    "manifest:version=\"1.2\">"
                    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
                    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                    "</manifest:manifest>");
    s->pkg_.setPart(QStringLiteral("styles.xml"),
                    QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ") + Namespaces
                        + "><office:styles>"
                          "<style:default-style style:family=\"table-cell\">"
                          "<style:text-properties style:font-name=\"DejaVu Sans\" fo:font-family=\"'DejaVu Sans'\" "
                          "fo:font-size=\"9pt\"/></style:default-style>"
                          "<style:style style:name=\"Default\" style:family=\"table-cell\"/>"
                          "</office:styles>"
                          "<office:automatic-styles><style:page-layout style:name=\"pm1\">"
                          "<style:page-layout-properties style:print-orientation=\"landscape\" fo:page-width=\"29.7cm\" "
                          "fo:page-height=\"21cm\" fo:margin=\"1cm\"/></style:page-layout></office:automatic-styles>"
                          "<office:master-styles><style:master-page style:name=\"Default\" "
                          "style:page-layout-name=\"pm1\"/></office:master-styles>"
                          "</office:document-styles>");
    // The sheet's 1024 columns and 1048576 rows are each one element with a repeat count, so the
    // empty grid is only a few elements long. rowAt and cellAt split them on the first write.
    s->pkg_.setPart(QStringLiteral("content.xml"),
                    QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ") + Namespaces
                        + "><office:automatic-styles/><office:body><office:spreadsheet>"
                          "<table:table table:name=\"Лист1\">"
                          "<table:table-column table:number-columns-repeated=\"1024\" "
                          "table:default-cell-style-name=\"Default\"/>"
                          "<table:table-row table:number-rows-repeated=\"1048576\">"
                          "<table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>"
                          "</table:table></office:spreadsheet></office:body></office:document-content>");
    // The label appears only in parse and missing-sheet error messages.
    s->loadParts(QStringLiteral("(новый документ)"));
    return s;
}

void OdsSpreadsheet::loadParts(const QString& what)
{
    parseXml(content_, pkg_.part(QStringLiteral("content.xml")), what + QStringLiteral(": content.xml"));
    // styles.xml is optional. Without it styles_ stays empty, and findStyle finds only the
    // automatic styles of content.xml.
    if (pkg_.contains(QStringLiteral("styles.xml")))
        parseXml(styles_, pkg_.part(QStringLiteral("styles.xml")), what + QStringLiteral(": styles.xml"));
    pugi::xml_node doc = content_.child("office:document-content");
    // Only the first table:table of the spreadsheet body becomes current; selectSheet switches to
    // another.
    table_ = doc.child("office:body").child("office:spreadsheet").child("table:table");
    if (!table_)
        throw DocumentError(QStringLiteral("В документе %1 нет листа.").arg(what));
    autoStyles_ = doc.child("office:automatic-styles");
    // A missing automatic-styles element is created before office:body, since derived, column and
    // data styles are all added there.
    if (!autoStyles_)
        autoStyles_ = doc.insert_child_before("office:automatic-styles", doc.child("office:body"));
    sheetName_ = qstr(table_.attribute("table:name").value());
    // Names we give to new styles must not clash with the document's own.
    for (pugi::xml_node st : autoStyles_.children()) {
        const char* name = st.attribute("style:name").value();
        if (std::strncmp(name, "vx", 2) == 0)
            styleCounter_ = std::max(styleCounter_, std::atoi(name + 2) + 1);
    }
    // Both indexes must be rebuilt after every load, since every lookup searches them.
    indexRows();
    indexColumns();
}

void OdsSpreadsheet::indexRows()
{
    // Each row element is listed once with its first row and repeat count, sorted by start.
    // Because starts accumulate, the runs cover rows 1 up to the last row defined, with no gaps.
    runs_.clear();
    int start = 1;
    for (pugi::xml_node r : odf::rowElements(table_)) {
        const int n = intAttr(r, odf::RowsRepeated, 1);
        runs_.push_back({r, start, n});
        start += n;
    }
}

pugi::xml_node OdsSpreadsheet::rowAt(int row, bool create)
{
    // upper_bound finds the first run that starts after row, so the run before it is the only one
    // that can hold row.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), row, [](int r, const Run& run) { return r < run.start; });
    if (it != runs_.begin()) {
        auto& run = *(it - 1);
        if (row < run.start + run.count) {
            if (run.count == 1)
                return run.node;
            if (!create)
                return run.node; // a repeated row reads the same for each of its rows
            const int k = row - run.start;
            const int n = run.count;
            const int start = run.start;
            // Example: a run starting at row 10 repeated 5 times, asked for row 12, gives k = 2
            // and three runs. Rows 10-11 go to the copy before, row 12 to e, and rows 13-14 to the
            // copy after.
            pugi::xml_node e = odf::splitRepeated(run.node, k, odf::RowsRepeated);
            std::vector<Run> parts;
            if (k > 0)
                parts.push_back({e.previous_sibling(), start, k});
            parts.push_back({e, row, 1});
            if (k < n - 1)
                parts.push_back({e.next_sibling(), row + 1, n - k - 1});
            // The single old run is replaced in place by its parts, which keeps runs_ sorted
            // without a full reindex.
            const auto pos = (it - 1) - runs_.begin();
            runs_.erase(runs_.begin() + pos);
            runs_.insert(runs_.begin() + pos, parts.begin(), parts.end());
            return e;
        }
    }
    if (!create)
        return {};
    // Past the last row: a repeated empty row fills the gap.
    pugi::xml_node last = runs_.empty() ? pugi::xml_node() : runs_.back().node;
    // total is the first row number after the last run, or 1 when the table has no rows.
    const int total = runs_.empty() ? 1 : runs_.back().start + runs_.back().count;
    pugi::xml_node parent = last ? last.parent() : table_;
    // When the last row sits inside table:table-header-rows, new rows go after that element rather
    // than into it.
    if (last && std::strcmp(parent.name(), "table:table-header-rows") == 0) {
        // Rows repeated on every printed page end the sheet: new rows go after them.
        last = parent;
        parent = parent.parent();
    }
    // Example: with rows up to 20 (total 21), row 25 adds a gap row repeated 4 times for rows
    // 21-24, holding one empty cell, and then row 25 itself. Both runs are appended in order, so
    // runs_ stays sorted.
    if (row > total) {
        pugi::xml_node gap = last ? parent.insert_child_after("table:table-row", last) : parent.append_child("table:table-row");
        setIntAttr(gap, odf::RowsRepeated, row - total, 1);
        gap.append_child("table:table-cell");
        runs_.push_back({gap, total, row - total});
        last = gap;
    }
    // The new row has no cells yet; cellAt adds them.
    pugi::xml_node r = last ? parent.insert_child_after("table:table-row", last) : parent.append_child("table:table-row");
    runs_.push_back({r, row, 1});
    return r;
}

pugi::xml_node OdsSpreadsheet::findCell(int row, int col) const
{
    auto it = std::upper_bound(runs_.begin(), runs_.end(), row, [](int r, const Run& run) { return r < run.start; });
    if (it == runs_.begin())
        return {};
    const Run& run = *(it - 1);
    if (row >= run.start + run.count)
        return {};
    int pos = 1;
    // Unlike cellAt this never splits, so a const read can return a repeated row or cell element
    // that stands for many positions. Its content is the same for each of them.
    for (pugi::xml_node c = run.node.first_child(); c; c = c.next_sibling()) {
        if (!odf::isCell(c))
            continue;
        const int n = intAttr(c, odf::ColsRepeated, 1);
        if (col < pos + n)
            return c;
        pos += n;
    }
    return {};
}

void OdsSpreadsheet::writeValue(pugi::xml_node c, const CellValue& v, int col)
{
    // Value attributes are removed but the style name stays, so a cell keeps its formatting across
    // writes. first_attribute only skips the loop for bare cells.
    if (c.first_attribute())
        for (const char* a : ValueAttrs)
            c.remove_attribute(a);
    // Comments attached as office:annotation survive, while paragraphs and any other content are
    // removed.
    for (pugi::xml_node ch = c.first_child(); ch;) {
        pugi::xml_node next = ch.next_sibling();
        if (std::strcmp(ch.name(), "office:annotation") != 0)
            c.remove_child(ch);
        ch = next;
    }
    QString shown;
    switch (v.kind) {
    // An empty value leaves the cell with no type and no content, but still with its style.
    case CellValue::Kind::Empty: return;
    case CellValue::Kind::Number:
        // A reader shows a number by its value and the cell's format; the
        // paragraph of its text is left out (a big table is mostly numbers).
        c.append_attribute("office:value-type").set_value("float");
        c.append_attribute("office:value").set_value(numberText(v.number).c_str());
        return;
    case CellValue::Kind::Text:
        c.append_attribute("office:value-type").set_value("string");
        shown = v.text;
        break;
    case CellValue::Kind::Date: {
        c.append_attribute("office:value-type").set_value("date");
        c.append_attribute("office:date-value").set_value(utf8(v.date.toString(Qt::ISODate)).c_str());
        // A date gets a derived style whose data style shows day.month.year, built on the style
        // the cell has now. decimals -2 is what selects the date style in dataStyle.
        StyleMods m;
        m.decimals = -2;
        setAttr(c, "table:style-name", derivedStyle(effectiveStyle(c, col), m).c_str());
        shown = v.date.toString(QStringLiteral("dd.MM.yyyy"));
        break;
    }
    }
    // Lines of a text are paragraphs of the cell.
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // A text with one line break gives two text:p elements, and an empty text still gets one empty
    // paragraph.
    for (const QString& line : lines)
        odf::setParagraphText(c.append_child("text:p"), line);
}

void OdsSpreadsheet::setCell(int row, int col, const CellValue& value)
{
    // Creating the row and the cell splits any repeated elements around them, so only this one
    // position changes.
    writeValue(odf::cellAt(rowAt(row, true), col, true), value, col);
}

void OdsSpreadsheet::setBlock(int row, int col, const CellBlock& block)
{
    for (size_t i = 0; i < block.size(); ++i) {
        // An empty inner row is skipped but still takes its row number, so later rows keep their
        // offsets.
        if (block[i].empty())
            continue;
        pugi::xml_node rn = rowAt(row + int(i), true);
        // Make the cells of the block's columns elements of their own, then
        // walk them left to right.
        odf::cellAt(rn, col + int(block[i].size()) - 1, true);
        pugi::xml_node c = odf::cellAt(rn, col, true);
        for (size_t j = 0; j < block[i].size(); ++j) {
            // Each step moves to the next cell element and, if it is repeated, splits off its
            // first position. The rest stays in a copy right after it, which the next step finds.
            if (j > 0) {
                c = c.next_sibling();
                while (c && !odf::isCell(c))
                    c = c.next_sibling();
                c = odf::splitRepeated(c, 0, odf::ColsRepeated);
            }
            // A cell that is already empty and gets an empty value is left untouched.
            if (!block[i][j].isEmpty() || c.attribute("office:value-type") || c.first_child())
                writeValue(c, block[i][j], col + int(j));
        }
    }
}

CellValue OdsSpreadsheet::cell(int row, int col) const
{
    const pugi::xml_node c = findCell(row, col);
    if (!c)
        return {};
    const std::string type = c.attribute("office:value-type").value();
    // Percentages and currency read as plain numbers, while time and other types fall through to
    // text.
    if (type == "float" || type == "percentage" || type == "currency")
        return CellValue::num(c.attribute("office:value").as_double());
    if (type == "boolean")
        return CellValue::num(std::strcmp(c.attribute("office:boolean-value").value(), "true") == 0 ? 1 : 0);
    if (type == "date")
        return CellValue::day(QDate::fromString(qstr(c.attribute("office:date-value").value()).left(10), Qt::ISODate));
    const QString t = odf::textOf(c);
    // A typeless cell with no text is empty, while a string-typed cell with empty text stays an
    // empty string.
    return t.isEmpty() && type.empty() ? CellValue{} : CellValue::str(t);
}

std::string OdsSpreadsheet::effectiveStyle(const pugi::xml_node& cell, int col) const
{
    // The cell's own style wins, then the default of its row (the cell's parent), then that of the
    // column definition covering col. An empty result means there is none.
    if (const char* s = cell.attribute("table:style-name").value(); *s)
        return s;
    if (const char* s = cell.parent().attribute("table:default-cell-style-name").value(); *s)
        return s;
    auto it = std::upper_bound(columns_.begin(), columns_.end(), col,
                               [](int c, const ColumnRun& run) { return c < run.start; });
    if (it == columns_.begin())
        return {};
    --it;
    // A col past the last definition gets no column style.
    return col < it->start + it->count ? it->defaultStyle : std::string();
}

void OdsSpreadsheet::indexColumns()
{
    columns_.clear();
    int pos = 1;
    for (pugi::xml_node c : odf::columnElements(table_)) {
        const int n = intAttr(c, odf::ColsRepeated, 1);
        // Like runs_, columns_ is sorted by start and covers columns 1 up to the last one defined.
        columns_.push_back({pos, n, c.attribute("table:default-cell-style-name").value()});
        pos += n;
    }
}

pugi::xml_node OdsSpreadsheet::findStyle(const std::string& name, bool* automatic) const
{
    *automatic = false;
    if (name.empty())
        return {};
    // Automatic styles of content.xml come first and are the only ones flagged automatic. After
    // them come the common and then the automatic styles of styles.xml.
    for (pugi::xml_node st : autoStyles_.children("style:style"))
        if (name == st.attribute("style:name").value()) {
            *automatic = true;
            return st;
        }
    pugi::xml_node root = styles_.child("office:document-styles");
    for (const char* group : {"office:styles", "office:automatic-styles"})
        for (pugi::xml_node st : root.child(group).children("style:style"))
            if (name == st.attribute("style:name").value())
                return st;
    return {};
}

bool OdsSpreadsheet::styleHas(const std::string& name, bool (*test)(const pugi::xml_node&)) const
{
    // An empty name stands for Default. The parent chain is followed for at most 10 steps, which
    // ends cyclic or very deep chains, and it also stops at a name that is found nowhere.
    std::string n = name.empty() ? std::string("Default") : name;
    for (int depth = 0; depth < 10 && !n.empty(); ++depth) {
        bool automatic = false;
        const pugi::xml_node st = findStyle(n, &automatic);
        if (!st)
            break;
        if (test(st))
            return true;
        n = st.attribute("style:parent-style-name").value();
    }
    return false;
}

std::string OdsSpreadsheet::dataStyle(int decimals)
{
    // There is one data style per decimals value, and every derived style that asks for that value
    // reuses it.
    auto it = dataStyles_.find(decimals);
    if (it != dataStyles_.end())
        return it->second;
    const std::string name = "vx" + std::to_string(styleCounter_++);
    pugi::xml_node first = autoStyles_.first_child();
    pugi::xml_node ds;
    // -2 selects a day.month.year date style with long fields. Any other value gives a number
    // style with exactly that many decimals and at least one integer digit.
    if (decimals == -2) {
        // New data styles go at the front of the automatic styles, ahead of the cell styles
        // already there and of those derived later.
        ds = first ? autoStyles_.insert_child_before("number:date-style", first) : autoStyles_.append_child("number:date-style");
        ds.append_attribute("style:name").set_value(name.c_str());
        ds.append_child("number:day").append_attribute("number:style").set_value("long");
        ds.append_child("number:text").text().set(".");
        ds.append_child("number:month").append_attribute("number:style").set_value("long");
        ds.append_child("number:text").text().set(".");
        ds.append_child("number:year").append_attribute("number:style").set_value("long");
    } else {
        ds = first ? autoStyles_.insert_child_before("number:number-style", first) : autoStyles_.append_child("number:number-style");
        ds.append_attribute("style:name").set_value(name.c_str());
        pugi::xml_node n = ds.append_child("number:number");
        n.append_attribute("number:decimal-places").set_value(decimals);
        n.append_attribute("number:min-decimal-places").set_value(decimals);
        n.append_attribute("number:min-integer-digits").set_value(1);
    }
    dataStyles_[decimals] = name;
    return name;
}

std::string OdsSpreadsheet::derivedStyle(const std::string& base, const StyleMods& mods)
{
    // The cache key is the base name plus every change, so a repeated request reuses one style,
    // while a different base or a different set of changes makes a new one.
    const auto key = std::make_tuple(base, int(mods.bold), int(mods.border), int(mods.wrap), mods.decimals);
    auto hit = styleCache_.find(key);
    if (hit != styleCache_.end())
        return hit->second;
    const std::string name = "vx" + std::to_string(styleCounter_++);
    bool automatic = false;
    const pugi::xml_node src = findStyle(base, &automatic);
    pugi::xml_node st;
    // An automatic base is copied whole and renamed, keeping all its properties. A common style,
    // or a name found nowhere, becomes the parent of a new empty style, and an empty base inherits
    // from Default.
    if (automatic) {
        st = autoStyles_.append_copy(src);
        st.attribute("style:name").set_value(name.c_str());
    } else {
        st = autoStyles_.append_child("style:style");
        st.append_attribute("style:name").set_value(name.c_str());
        st.append_attribute("style:family").set_value("table-cell");
        st.append_attribute("style:parent-style-name").set_value(base.empty() ? "Default" : base.c_str());
    }
    if (mods.bold) {
        pugi::xml_node t = properties(st, "style:text-properties");
        for (const char* a : {"fo:font-weight", "style:font-weight-asian", "style:font-weight-complex"})
            setAttr(t, a, "bold");
    }
    if (mods.border) {
        pugi::xml_node p = properties(st, "style:table-cell-properties");
        // Side borders are removed so that the single shorthand border applies to all four sides.
        for (const char* a : {"fo:border-left", "fo:border-right", "fo:border-top", "fo:border-bottom"})
            p.remove_attribute(a);
        setAttr(p, "fo:border", "0.06pt solid #000000");
    }
    if (mods.wrap)
        setAttr(properties(st, "style:table-cell-properties"), "fo:wrap-option", "wrap");
    // decimals -1 leaves the data style as the base has it.
    if (mods.decimals != -1)
        setAttr(st, "style:data-style-name", dataStyle(mods.decimals).c_str());
    styleCache_[key] = name;
    return name;
}

void OdsSpreadsheet::restyle(const CellRange& range, const StyleMods& mods)
{
    // Neighbouring cells mostly share a style: the last derivation is reused.
    std::string lastBase, lastDerived;
    bool have = false;
    for (int r = range.row1; r <= range.row2; ++r) {
        pugi::xml_node rn = rowAt(r, true);
        // Creating the cell at col2 first makes cell elements exist through the whole range, so
        // the sibling walk below never runs off the row.
        odf::cellAt(rn, range.col2, true);
        pugi::xml_node c = odf::cellAt(rn, range.col1, true);
        for (int col = range.col1; col <= range.col2; ++col) {
            if (col > range.col1) {
                c = c.next_sibling();
                while (c && !odf::isCell(c))
                    c = c.next_sibling();
                c = odf::splitRepeated(c, 0, odf::ColsRepeated);
            }
            std::string base = effectiveStyle(c, col);
            // When the base matches the previous cell's, the derived name is reused without
            // building a cache key.
            if (!have || base != lastBase) {
                lastDerived = derivedStyle(base, mods);
                lastBase = std::move(base);
                have = true;
            }
            setAttr(c, "table:style-name", lastDerived.c_str());
        }
    }
}

void OdsSpreadsheet::setBold(int row, int col)
{
    StyleMods m;
    m.bold = true;
    restyle({row, col, row, col}, m);
}

bool OdsSpreadsheet::isBold(int row, int col) const
{
    const pugi::xml_node c = findCell(row, col);
    return c && styleHas(effectiveStyle(c, col), isBoldStyle);
}

void OdsSpreadsheet::setBorders(const CellRange& range)
{
    StyleMods m;
    m.border = true;
    restyle(range, m);
}

bool OdsSpreadsheet::hasBorders(int row, int col) const
{
    const pugi::xml_node c = findCell(row, col);
    return c && styleHas(effectiveStyle(c, col), isBorderedStyle);
}

void OdsSpreadsheet::setDecimals(const CellRange& range, int decimals)
{
    StyleMods m;
    // Negative counts are clamped to 0, so the -1 and -2 values that derivedStyle and dataStyle
    // treat specially cannot come through here.
    m.decimals = std::max(0, decimals);
    restyle(range, m);
}

void OdsSpreadsheet::setWrap(int row, int col)
{
    StyleMods m;
    m.wrap = true;
    restyle({row, col, row, col}, m);
}

void OdsSpreadsheet::setColumnWidth(int col, double chars)
{
    int pos = 1;
    // Only a column covered by an existing definition is changed; a col past all definitions is
    // ignored.
    for (pugi::xml_node c : odf::columnElements(table_)) {
        const int n = intAttr(c, odf::ColsRepeated, 1);
        if (col < pos + n) {
            pugi::xml_node e = odf::splitRepeated(c, col - pos, odf::ColsRepeated);
            // A fresh column style is made on every call and replaces the column's style name.
            const std::string name = "vx" + std::to_string(styleCounter_++);
            pugi::xml_node st = autoStyles_.append_child("style:style");
            st.append_attribute("style:name").set_value(name.c_str());
            st.append_attribute("style:family").set_value("table-column");
            pugi::xml_node p = st.append_child("style:table-column-properties");
            p.append_attribute("fo:break-before").set_value("auto");
            // The width in cm is 0.1 plus 0.19 per character, so 10 characters give 2 cm.
            p.append_attribute("style:column-width").set_value((numberText(0.1 + chars * 0.19) + "cm").c_str());
            setAttr(e, "table:style-name", name.c_str());
            // Splitting changed the column definitions, so columns_ is rebuilt.
            indexColumns();
            return;
        }
        pos += n;
    }
}

std::vector<CellRange> OdsSpreadsheet::merges() const
{
    std::vector<CellRange> out;
    // A merge is reported at the spanning cell's column and the first row of its run, and covered
    // cells are skipped. A repeated row element reports its merges once, for the first row it
    // stands for.
    for (const Run& run : runs_) {
        int pos = 1;
        for (pugi::xml_node c = run.node.first_child(); c; c = c.next_sibling()) {
            if (!odf::isCell(c))
                continue;
            const int cs = intAttr(c, odf::ColsSpanned, 1), rs = intAttr(c, odf::RowsSpanned, 1);
            if (!odf::isCovered(c) && (cs > 1 || rs > 1))
                out.push_back({run.start, pos, run.start + rs - 1, pos + cs - 1});
            pos += intAttr(c, odf::ColsRepeated, 1);
        }
    }
    return out;
}

QString OdsSpreadsheet::printArea() const
{
    return qstr(table_.attribute("table:print-ranges").value());
}

QString OdsSpreadsheet::formula(int row, int col) const
{
    // With no cell at that position, findCell gives a null node, whose attribute value reads as an
    // empty string.
    return qstr(findCell(row, col).attribute("table:formula").value());
}

void OdsSpreadsheet::deleteColumn(int col)
{
    // Rows need no reindex: the deletion edits cells inside rows but adds or removes no row
    // element.
    odf::deleteColumn(table_, col);
    indexColumns();
    // Cell formulas, the print ranges, named ranges and expressions, and conditional format
    // targets are passed through shiftFormulaOdf with col and the sheet's name.
    shiftReferences([&](const QString& f) { return shiftFormulaOdf(f, col, sheetName_); });
}

void OdsSpreadsheet::deleteRow(int row)
{
    // Rows past the last row element do not exist in the tree, so there is nothing to delete.
    if (runs_.empty() || row >= runs_.back().start + runs_.back().count)
        return;
    // Merged ranges: one crossing the row gets shorter; one starting in it
    // moves its start, content included, to the covered cell below.
    struct Anchor {
        pugi::xml_node cell;
        int row, col;
    };
    // Anchors are collected before any edit, because the edits below call rowAt, which splits runs
    // and would change runs_ during a walk over it.
    std::vector<Anchor> anchors;
    for (const Run& run : runs_) {
        int pos = 1;
        for (pugi::xml_node c = run.node.first_child(); c; c = c.next_sibling()) {
            if (!odf::isCell(c))
                continue;
            const int rs = intAttr(c, odf::RowsSpanned, 1);
            if (!odf::isCovered(c) && rs > 1 && run.start <= row && row < run.start + rs)
                anchors.push_back({c, run.start, pos});
            pos += intAttr(c, odf::ColsRepeated, 1);
        }
    }
    for (const Anchor& a : anchors) {
        const int rs = intAttr(a.cell, odf::RowsSpanned, 1);
        // A merge that starts above the deleted row loses one row of span.
        if (a.row < row) {
            setIntAttr(a.cell, odf::RowsSpanned, rs - 1, 1);
            continue;
        }
        // A merge starting in the deleted row moves to the covered cell below. A copy of the
        // spanning cell with one row less of span replaces it, and the original goes with its row.
        // Example: a merge over rows 5-7 starting in deleted row 5 restarts at row 6, spanning 2
        // rows.
        pugi::xml_node below = odf::cellAt(rowAt(row + 1, true), a.col, true);
        pugi::xml_node moved = below.parent().insert_copy_before(a.cell, below);
        setIntAttr(moved, odf::RowsSpanned, rs - 1, 1);
        // A repeat count copied from the anchor is dropped, so the moved cell takes exactly the
        // single column of the split covered cell.
        moved.remove_attribute(odf::ColsRepeated);
        below.parent().remove_child(below);
    }
    // rowAt with create splits a repeated row first, so exactly one row is removed.
    pugi::xml_node gone = rowAt(row, true);
    gone.parent().remove_child(gone);
    // Row elements changed, so runs_ is rebuilt from scratch.
    indexRows();
    shiftReferences([&](const QString& f) { return shiftFormulaOdfRow(f, row, sheetName_); });
}

int OdsSpreadsheet::sheetCount() const
{
    return int(tables().size());
}

void OdsSpreadsheet::selectSheet(int index)
{
    const std::vector<pugi::xml_node> all = tables();
    // index is 0-based, and the error message reports it 1-based.
    if (index < 0 || index >= int(all.size()))
        throw DocumentError(QStringLiteral("В документе нет листа номер %1.").arg(index + 1));
    table_ = all[size_t(index)];
    // The sheet name is refreshed because formula shifting passes it along.
    sheetName_ = qstr(table_.attribute("table:name").value());
    indexRows();
    indexColumns();
}

std::vector<pugi::xml_node> OdsSpreadsheet::tables() const
{
    std::vector<pugi::xml_node> out;
    // Sheets are the table:table siblings of the current one, in document order.
    for (pugi::xml_node t : table_.parent().children("table:table"))
        out.push_back(t);
    return out;
}

template <typename FormulaFn>
void OdsSpreadsheet::shiftReferences(FormulaFn formulaAfter)
{
    // Absent attributes are skipped. Present ones are read, transformed and written back as UTF-8.
    auto shift = [&](pugi::xml_attribute a) {
        if (a)
            a.set_value(utf8(formulaAfter(qstr(a.value()))).c_str());
    };
    // Only direct children of row elements are visited, covered cells included.
    for (const Run& run : runs_)
        for (pugi::xml_node c = run.node.first_child(); c; c = c.next_sibling())
            shift(c.attribute("table:formula"));
    shift(table_.attribute("table:print-ranges"));
    pugi::xml_node sheet = table_.parent();
    // Named ranges and expressions are searched in the whole spreadsheet body, but conditional
    // formats only within this sheet.
    for (pugi::xpath_node n : sheet.select_nodes(".//table:named-range")) {
        shift(n.node().attribute("table:cell-range-address"));
        shift(n.node().attribute("table:base-cell-address"));
    }
    for (pugi::xpath_node n : sheet.select_nodes(".//table:named-expression"))
        shift(n.node().attribute("table:expression"));
    for (pugi::xpath_node n : table_.select_nodes(".//calcext:conditional-format"))
        shift(n.node().attribute("calcext:target-range-address"));
}

void OdsSpreadsheet::save(const QString& path)
{
    // content.xml is rewritten from the parsed tree, so every edit made through the node handles
    // is saved with it.
    pkg_.setPart(QStringLiteral("content.xml"), serializeXml(content_));
    // A document is never null: only a package that had its styles gets them back.
    if (styles_.document_element())
        pkg_.setPart(QStringLiteral("styles.xml"), serializeXml(styles_));
    pkg_.write(path);
}

} // namespace vexa::documents
