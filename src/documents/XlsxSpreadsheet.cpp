/*
 * Edits a copy of an .xlsx template in memory. The package is read once, the workbook, the styles
 * and the selected sheet are parsed into pugixml documents, and save() serializes them back into
 * the package and writes it. load() follows relationships from the package to the workbook, its
 * sheets, its shared strings and its styles. loadSheet() indexes the sheet's rows by number in
 * rows_, which the lookups and inserts rely on to keep rows and cells in address order. Formatting
 * never edits a format in place: derivedXf() appends a changed copy, cached per base and change.
 * Deleting a column or row renumbers cells, then shiftReferences() moves the dependent references.
 */
#include "documents/XlsxSpreadsheet.h"

#include "documents/DocumentError.h"
#include "documents/XmlPart.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>
#include <cstring>

namespace vexa::documents {

namespace {

// "AB12" -> row 12, col 28; false when malformed.
bool parseRef(const char* s, int& row, int& col)
{
    // Letters are read in base 26 with A = 1, so "AB" gives 1*26 + 2 = 28. A '$' before the
    // letters or the digits is skipped, so "$B$12" parses too.
    col = 0;
    row = 0;
    const char* p = s;
    if (*p == '$')
        ++p;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        // Clearing bit 0x20 turns an ASCII lower-case letter into upper case.
        col = col * 26 + ((*p & ~0x20) - 'A' + 1);
        ++p;
    }
    if (*p == '$')
        ++p;
    while (*p >= '0' && *p <= '9') {
        row = row * 10 + (*p - '0');
        ++p;
    }
    // Trailing characters, or missing letters or digits, give false; row and col then hold
    // whatever was read.
    return *p == 0 && row > 0 && col > 0;
}

// "AB12" written into buf without allocating.
const char* refChars(int row, int col, char (&buf)[24])
{
    // Letters are built from the right in base 26 without zero: col 28 gives 'B' (27 % 26 = 1),
    // then col 1 gives 'A', and reversed this is "AB". At most three letters are made.
    char letters[4];
    int n = 0;
    while (col > 0 && n < 3) {
        letters[n++] = char('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    int k = 0;
    while (n > 0)
        buf[k++] = letters[--n];
    // The row digits follow the letters and are null-terminated; three letters, the digits of an
    // int and the terminator fit in 24 bytes.
    auto [end, ec] = std::to_chars(buf + k, buf + 23, row);
    *end = 0;
    return buf;
}

int colOf(const pugi::xml_node& c)
{
    // Gives 0 when the cell's r attribute does not parse.
    int r = 0, col = 0;
    parseRef(c.attribute("r").value(), r, col);
    return col;
}

// Resolves a relationship target against the folder of the part that owns it.
QString resolveTarget(const QString& ownerFolder, const QString& target)
{
    // A leading '/' means a path from the package root.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // Segments are applied to the owner's folder: "worksheets/sheet1.xml" from "xl" gives
    // "xl/worksheets/sheet1.xml", and "../x.xml" from "xl/worksheets" gives "xl/x.xml".
    QStringList parts = ownerFolder.isEmpty() ? QStringList() : ownerFolder.split(QLatin1Char('/'));
    for (const QString& seg : target.split(QLatin1Char('/'))) {
        if (seg == QLatin1String(".."))
            parts.removeLast();
        else if (seg != QLatin1String("."))
            parts << seg;
    }
    return parts.join(QLatin1Char('/'));
}

QString folderOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl", and a name without '/' gives an empty folder.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString relsOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a root part "a.xml" gives
    // "_rels/a.xml.rels".
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + name
        + QStringLiteral(".rels");
}

// Excel's day number: days since 1899-12-30.
double serialOf(const QDate& d)
{
    // 1899-12-30 gives 0, and 1900-01-01 gives 2.
    return double(QDate(1899, 12, 30).daysTo(d));
}

bool isDateFormat(int id, const QString& code)
{
    // Built-in format ids in these two ranges count as dates without looking at any code.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    QString c = code.toLower();
    // Quoted literals and bracketed sections are removed first, so the 'd' of "[Red]" does not
    // count, while "dd.mm.yyyy" still shows 'd' and 'y'.
    c.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]")));
    return c.contains(QLatin1Char('y')) || c.contains(QLatin1Char('d'));
}

} // namespace

std::unique_ptr<XlsxSpreadsheet> XlsxSpreadsheet::open(const QString& path)
{
    // load() throws DocumentError, and the unique_ptr frees the half-built object when it does.
    std::unique_ptr<XlsxSpreadsheet> s(new XlsxSpreadsheet);
    s->load(path);
    return s;
}

void XlsxSpreadsheet::load(const QString& path)
{
    pkg_ = ZipPackage::read(path);
    const QString notWorkbook = QStringLiteral("Файл %1 не является книгой .xlsx.").arg(path);
    // The workbook part, from the package relationships.
    workbookPath_ = QStringLiteral("xl/workbook.xml");
    if (pkg_.contains(QStringLiteral("_rels/.rels"))) {
        pugi::xml_document rels;
        parseXml(rels, pkg_.part(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
        for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
            if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
                workbookPath_ = resolveTarget(QString(), qstr(r.attribute("Target").value()));
    }
    // A missing workbook part and a workbook without sheets both get the same "not a workbook"
    // error.
    if (!pkg_.contains(workbookPath_))
        throw DocumentError(notWorkbook);
    parseXml(workbook_, pkg_.part(workbookPath_), workbookPath_);
    if (!workbook_.child("workbook").child("sheets").child("sheet"))
        throw DocumentError(notWorkbook);

    pugi::xml_document rels;
    // The workbook's relationships map ids to parts and also name the shared strings and the
    // styles.
    parseXml(rels, pkg_.part(relsOf(workbookPath_)), relsOf(workbookPath_));
    QString sharedPath;
    std::map<QString, QString> targets; // relationship id -> part
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        const QString type = qstr(r.attribute("Type").value());
        const QString target = resolveTarget(folderOf(workbookPath_), qstr(r.attribute("Target").value()));
        targets[qstr(r.attribute("Id").value())] = target;
        if (type.endsWith(QLatin1String("/sharedStrings")))
            sharedPath = target;
        else if (type.endsWith(QLatin1String("/styles")))
            stylesPath_ = target;
    }
    // sheets_ keeps workbook order, and its index is the one selectSheet() takes. Each sheet must
    // resolve to a part that is present, or loading fails.
    for (pugi::xml_node sh : workbook_.child("workbook").child("sheets").children("sheet")) {
        const auto t = targets.find(qstr(sh.attribute("r:id").value()));
        if (t == targets.end() || !pkg_.contains(t->second))
            throw DocumentError(notWorkbook);
        sheets_.push_back({qstr(sh.attribute("name").value()), t->second});
    }
    if (!sharedPath.isEmpty() && pkg_.contains(sharedPath)) {
        pugi::xml_document sst;
        parseXml(sst, pkg_.part(sharedPath), sharedPath);
        // There is one entry per si element, and its position is the number a t="s" cell stores.
        for (pugi::xml_node si : sst.child("sst").children("si")) {
            QString t;
            for (pugi::xpath_node xn : si.select_nodes(".//t"))
                if (std::strcmp(xn.node().parent().name(), "rPh") != 0)
                    t += qstr(xn.node().text().get());
            shared_.push_back(t);
        }
    }
    // A style sheet is required, because every formatting call writes derived formats into it.
    if (stylesPath_.isEmpty() || !pkg_.contains(stylesPath_))
        throw DocumentError(QStringLiteral("В книге %1 нет таблицы стилей.").arg(path));
    parseXml(styles_, pkg_.part(stylesPath_), stylesPath_);
    indexStyles();
    // The first sheet is selected after loading.
    loadSheet(0);
}

int XlsxSpreadsheet::sheetCount() const
{
    return int(sheets_.size());
}

void XlsxSpreadsheet::selectSheet(int index)
{
    if (index < 0 || index >= sheetCount())
        throw DocumentError(QStringLiteral("В книге нет листа номер %1.").arg(index + 1));
    if (index == sheetIndex_)
        return;
    // The current sheet is written back into the package before another is parsed, so edits made
    // to it survive the switch.
    pkg_.setPart(sheetPath_, serializeXml(sheet_));
    loadSheet(index);
}

void XlsxSpreadsheet::loadSheet(int index)
{
    sheetIndex_ = index;
    sheetName_ = sheets_[size_t(index)].name;
    sheetPath_ = sheets_[size_t(index)].path;
    // Resetting the document invalidates every node held in rows_, so rows_ is cleared with it.
    sheet_.reset();
    rows_.clear();
    parseXml(sheet_, pkg_.part(sheetPath_), sheetPath_);
    pugi::xml_node ws = sheet_.child("worksheet");
    sheetData_ = ws.child("sheetData");
    if (!sheetData_)
        throw DocumentError(QStringLiteral("Лист %1 книги не читается.").arg(sheetName_));
    // Rows and cells may leave out their addresses; give every one its own.
    int nextRow = 1;
    for (pugi::xml_node row : sheetData_.children("row")) {
        // A row with a missing or non-positive number takes the number after the previous row: a
        // row 3 followed by two unnumbered rows gives 3, 4 and 5.
        int r = intAttr(row, "r", 0);
        if (r <= 0) {
            r = nextRow;
            setIntAttr(row, "r", r);
        }
        nextRow = r + 1;
        rows_[r] = row;
        int nextCol = 1;
        for (pugi::xml_node c : row.children("c")) {
            int rr = 0, cc = 0;
            if (!parseRef(c.attribute("r").value(), rr, cc)) {
                cc = nextCol;
                // Unaddressed cells are numbered the same way within the row: after C5, an
                // unaddressed cell becomes D5. Cells with valid addresses are left as they are.
                setAttr(c, "r", utf8(cellName(r, cc)).c_str());
            }
            nextCol = cc + 1;
        }
    }
}

void XlsxSpreadsheet::indexStyles()
{
    pugi::xml_node ss = styles_.child("styleSheet");
    // xfs_ and fonts_ hold the nodes in file order, so a cell's s and an xf's fontId index them
    // directly; derivedXf() appends to both lists to keep this match.
    xfs_.clear();
    fonts_.clear();
    for (pugi::xml_node xf : ss.child("cellXfs").children("xf"))
        xfs_.push_back(xf);
    for (pugi::xml_node f : ss.child("fonts").children("font"))
        fonts_.push_back(f);
}

pugi::xml_node XlsxSpreadsheet::rowNode(int row, bool create)
{
    auto it = rows_.find(row);
    if (it != rows_.end())
        return it->second;
    if (!create)
        return {};
    // A new row goes before the first row with a higher number, so sheetData stays in row order:
    // with rows 2 and 7, a new row 5 lands before 7.
    auto after = rows_.upper_bound(row);
    pugi::xml_node n = after == rows_.end() ? sheetData_.append_child("row") : sheetData_.insert_child_before("row", after->second);
    setIntAttr(n, "r", row);
    rows_[row] = n;
    return n;
}

pugi::xml_node XlsxSpreadsheet::findCell(int row, int col) const
{
    auto it = rows_.find(row);
    if (it == rows_.end())
        return {};
    // Cells are kept in column order, so the scan stops at the first cell past col. A missing cell
    // gives a null node, and pugixml reads from a null node give empty values.
    for (pugi::xml_node c : it->second.children("c")) {
        const int cc = colOf(c);
        if (cc == col)
            return c;
        if (cc > col)
            break;
    }
    return {};
}

const char* XlsxSpreadsheet::defaultStyle(const pugi::xml_node& rowNode, int col) const
{
    // A new cell takes the row's style, else the column's, as the application would give it.
    if (rowNode.attribute("customFormat").as_bool() && rowNode.attribute("s"))
        return rowNode.attribute("s").value();
    // The first col run that covers the column decides; a run without a style gives null, so the
    // new cell gets no s attribute.
    for (pugi::xml_node c : sheet_.child("worksheet").child("cols").children("col"))
        if (intAttr(c, "min", 0) <= col && col <= intAttr(c, "max", 0))
            return c.attribute("style") ? c.attribute("style").value() : nullptr;
    return nullptr;
}

pugi::xml_node XlsxSpreadsheet::cellNode(pugi::xml_node rowNode, int row, int col)
{
    pugi::xml_node before;
    for (pugi::xml_node c : rowNode.children("c")) {
        const int cc = colOf(c);
        if (cc == col)
            return c;
        if (cc > col) {
            before = c;
            break;
        }
    }
    // spans is only a hint of the row's column range, and a new cell may fall outside it, so the
    // attribute is removed rather than kept stale.
    rowNode.remove_attribute("spans");
    // The new cell goes before the first cell with a higher column, which keeps the row's cells in
    // column order.
    pugi::xml_node c = before ? rowNode.insert_child_before("c", before) : rowNode.append_child("c");
    c.append_attribute("r").set_value(utf8(cellName(row, col)).c_str());
    if (const char* style = defaultStyle(rowNode, col))
        c.append_attribute("s").set_value(style);
    return c;
}

void XlsxSpreadsheet::writeValue(pugi::xml_node c, const CellValue& v)
{
    // The old type, formula, value and inline string are all removed, so a formula cell becomes a
    // constant and the cell's style stays.
    if (c.first_child() || c.attribute("t")) {
        c.remove_attribute("t");
        c.remove_child("f");
        c.remove_child("v");
        c.remove_child("is");
    }
    switch (v.kind) {
    // Empty leaves only the address and the style, so the formatting is kept.
    case CellValue::Kind::Empty: break;
    case CellValue::Kind::Number:
        c.append_child("v").text().set(numberText(v.number).c_str());
        break;
    case CellValue::Kind::Text: {
        // Text goes in as an inline string, which leaves the shared string table untouched, and
        // xml:space="preserve" keeps leading and trailing spaces.
        setAttr(c, "t", "inlineStr");
        pugi::xml_node t = c.append_child("is").append_child("t");
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(utf8(v.text).c_str());
        break;
    }
    case CellValue::Kind::Date: {
        // A date is stored as its day number, with a date number format derived from the cell's
        // current format. The format id is looked up once per object.
        c.append_child("v").text().set(numberText(serialOf(v.date)).c_str());
        if (dateFmt_ < 0)
            dateFmt_ = numFmtId(QStringLiteral("dd.mm.yyyy"));
        StyleMods m;
        m.numFmt = dateFmt_;
        setIntAttr(c, "s", derivedXf(xfOf(c), m));
        break;
    }
    }
}

void XlsxSpreadsheet::setCell(int row, int col, const CellValue& value)
{
    writeValue(cellNode(rowNode(row, true), row, col), value);
}

void XlsxSpreadsheet::setBlock(int row, int col, const CellBlock& block)
{
    for (size_t i = 0; i < block.size(); ++i) {
        const int r = row + int(i);
        pugi::xml_node rn = rowNode(r, true);
        rn.remove_attribute("spans");
        // Walk the row's cells once, left to right, inserting where needed.
        pugi::xml_node cur = rn.child("c");
        for (size_t j = 0; j < block[i].size(); ++j) {
            const int cc = col + int(j);
            while (cur && colOf(cur) < cc)
                cur = cur.next_sibling("c");
            pugi::xml_node target;
            if (cur && colOf(cur) == cc) {
                target = cur;
            } else {
                target = cur ? rn.insert_child_before("c", cur) : rn.append_child("c");
                char ref[24];
                target.append_attribute("r").set_value(refChars(r, cc, ref));
                if (const char* style = defaultStyle(rn, cc))
                    target.append_attribute("s").set_value(style);
            }
            // An Empty value on a cell without content is skipped, because there is nothing to
            // clear.
            if (!block[i][j].isEmpty() || target.first_child())
                writeValue(target, block[i][j]);
            // The next column's search starts from this cell, so it is not repeated from the row's
            // start.
            cur = target;
        }
    }
}

CellValue XlsxSpreadsheet::cell(int row, int col) const
{
    const pugi::xml_node c = findCell(row, col);
    if (!c)
        return {};
    const std::string t = c.attribute("t").value();
    // All t elements under is are joined, which also reads inline strings made of several
    // formatted runs.
    if (t == "inlineStr") {
        QString s;
        for (pugi::xpath_node n : c.child("is").select_nodes(".//t"))
            s += qstr(n.node().text().get());
        return CellValue::str(s);
    }
    const pugi::xml_node v = c.child("v");
    if (!v)
        return {};
    // t="s" holds an index into the shared strings, and an index out of range reads as empty.
    if (t == "s") {
        const int i = v.text().as_int(-1);
        return i >= 0 && size_t(i) < shared_.size() ? CellValue::str(shared_[size_t(i)]) : CellValue{};
    }
    // Formula string results and error values come back as text.
    if (t == "str" || t == "e")
        return CellValue::str(qstr(v.text().get()));
    // Anything else is a number, or a date when the cell's format is a date format. The serial
    // 45000.5 becomes day 45000 after 1899-12-30, since the fraction is dropped.
    const double d = v.text().as_double();
    const int xf = xfOf(c);
    if (xf >= 0 && size_t(xf) < xfs_.size()) {
        const int id = intAttr(xfs_[size_t(xf)], "numFmtId", 0);
        QString code;
        for (pugi::xml_node f : styles_.child("styleSheet").child("numFmts").children("numFmt"))
            if (intAttr(f, "numFmtId", -1) == id)
                code = qstr(f.attribute("formatCode").value());
        // Format id 0 is never taken as a date.
        if (id != 0 && isDateFormat(id, code))
            return CellValue::day(QDate(1899, 12, 30).addDays(qint64(d)));
    }
    return CellValue::num(d);
}

int XlsxSpreadsheet::xfOf(const pugi::xml_node& c) const
{
    // A cell without s uses format 0, the default.
    return intAttr(c, "s", 0);
}

int XlsxSpreadsheet::numFmtId(const QString& code)
{
    pugi::xml_node ss = styles_.child("styleSheet");
    pugi::xml_node fmts = ss.child("numFmts");
    // A custom format with the same code is reused. Otherwise the new id is one above the highest
    // existing id, and never below 164.
    int maxId = 163;
    for (pugi::xml_node f : fmts.children("numFmt")) {
        if (qstr(f.attribute("formatCode").value()) == code)
            return intAttr(f, "numFmtId", 0);
        maxId = std::max(maxId, intAttr(f, "numFmtId", 0));
    }
    if (!fmts)
        fmts = ss.prepend_child("numFmts");
    pugi::xml_node f = fmts.append_child("numFmt");
    f.append_attribute("numFmtId").set_value(maxId + 1);
    f.append_attribute("formatCode").set_value(utf8(code).c_str());
    setIntAttr(fmts, "count", int(std::distance(fmts.children("numFmt").begin(), fmts.children("numFmt").end())));
    return maxId + 1;
}

int XlsxSpreadsheet::derivedXf(int xf, const StyleMods& mods)
{
    // A base index out of range falls back to format 0.
    if (xf < 0 || size_t(xf) >= xfs_.size())
        xf = 0;
    // The cache key is the base together with the change, so bolding many cells that share format
    // 3 adds one format, not one per cell.
    const auto key = std::make_tuple(xf, int(mods.bold), int(mods.border), int(mods.wrap), mods.numFmt);
    auto hit = xfCache_.find(key);
    if (hit != xfCache_.end())
        return hit->second;
    pugi::xml_node ss = styles_.child("styleSheet");
    pugi::xml_node cellXfs = ss.child("cellXfs");
    // A style sheet with no cell formats gets a default one, so index 0 exists as a base.
    if (xfs_.empty()) { // a style sheet without cell formats: give it the default one
        if (!cellXfs)
            cellXfs = ss.append_child("cellXfs");
        pugi::xml_node x = cellXfs.append_child("xf");
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            x.append_attribute(a).set_value(0);
        xfs_.push_back(x);
    }
    pugi::xml_node base = xfs_[size_t(xf)];
    // The copy is inserted after the last format, so it takes the next index once it is pushed to
    // xfs_. Changes stack: a bold cell given borders derives from its bold format and keeps both.
    pugi::xml_node x = cellXfs.insert_copy_after(base, xfs_.back());
    if (mods.bold) {
        // A bold copy of the base's font is made once per font id and reused through boldFont_.
        const int font = intAttr(base, "fontId", 0);
        auto bf = boldFont_.find(font);
        int boldId;
        if (bf != boldFont_.end()) {
            boldId = bf->second;
        } else {
            pugi::xml_node fonts = ss.child("fonts");
            pugi::xml_node f = font >= 0 && size_t(font) < fonts_.size()
                ? fonts.insert_copy_after(fonts_[size_t(font)], fonts_.back())
                : fonts.append_child("font");
            pugi::xml_node b = f.child("b");
            // An existing b with a val attribute (possibly "0") loses that attribute, so it reads
            // as bold.
            if (b)
                b.remove_attribute("val");
            else
                f.prepend_child("b");
            fonts_.push_back(f);
            boldId = int(fonts_.size()) - 1;
            setIntAttr(fonts, "count", int(fonts_.size()));
            boldFont_[font] = boldId;
        }
        setIntAttr(x, "fontId", boldId);
        setAttr(x, "applyFont", "1");
    }
    if (mods.border) {
        // One thin border is appended once per object; its index is the count of borders minus
        // one.
        if (thinBorder_ < 0) {
            pugi::xml_node borders = ss.child("borders");
            if (!borders)
                borders = ss.insert_child_after("borders", ss.child("fills") ? ss.child("fills") : ss.child("fonts"));
            pugi::xml_node b = borders.append_child("border");
            for (const char* side : {"left", "right", "top", "bottom"}) {
                pugi::xml_node s = b.append_child(side);
                s.append_attribute("style").set_value("thin");
                s.append_child("color").append_attribute("indexed").set_value(64);
            }
            b.append_child("diagonal");
            int n = 0;
            for (pugi::xml_node c : borders.children("border")) {
                (void)c;
                ++n;
            }
            setIntAttr(borders, "count", n);
            thinBorder_ = n - 1;
        }
        setIntAttr(x, "borderId", thinBorder_);
        setAttr(x, "applyBorder", "1");
    }
    if (mods.wrap) {
        pugi::xml_node al = childOrCreate(x, "alignment", true);
        setAttr(al, "wrapText", "1");
        setAttr(x, "applyAlignment", "1");
    }
    if (mods.numFmt >= 0) {
        setIntAttr(x, "numFmtId", mods.numFmt);
        setAttr(x, "applyNumberFormat", "1");
    }
    // The new format's index is the list size minus one, and the count attribute is kept equal to
    // the list size.
    xfs_.push_back(x);
    setIntAttr(cellXfs, "count", int(xfs_.size()));
    const int id = int(xfs_.size()) - 1;
    xfCache_[key] = id;
    return id;
}

void XlsxSpreadsheet::restyle(const CellRange& range, const StyleMods& mods)
{
    // lastBase and lastDerived skip the cache lookup while neighbouring cells share a base format.
    int lastBase = -1, lastDerived = 0; // neighbouring cells mostly share a style
    for (int r = range.row1; r <= range.row2; ++r) {
        pugi::xml_node rn = rowNode(r, true);
        rn.remove_attribute("spans");
        pugi::xml_node cur = rn.child("c");
        for (int c = range.col1; c <= range.col2; ++c) {
            while (cur && colOf(cur) < c)
                cur = cur.next_sibling("c");
            pugi::xml_node cn = cur;
            // Missing cells are created in order with the row or column default style, as
            // cellNode() does.
            if (!cn || colOf(cn) != c) {
                cn = cur ? rn.insert_child_before("c", cur) : rn.append_child("c");
                char ref[24];
                cn.append_attribute("r").set_value(refChars(r, c, ref));
                if (const char* style = defaultStyle(rn, c))
                    cn.append_attribute("s").set_value(style);
            }
            // The base is read after the cell is created, so a new cell derives from its default
            // style.
            const int base = xfOf(cn);
            if (base != lastBase) {
                lastDerived = derivedXf(base, mods);
                lastBase = base;
            }
            setIntAttr(cn, "s", lastDerived);
            cur = cn;
        }
    }
}

void XlsxSpreadsheet::setBold(int row, int col)
{
    StyleMods m;
    m.bold = true;
    restyle({row, col, row, col}, m);
}

bool XlsxSpreadsheet::isBold(int row, int col) const
{
    const int xf = xfOf(findCell(row, col));
    if (xf < 0 || size_t(xf) >= xfs_.size())
        return false;
    const int font = intAttr(xfs_[size_t(xf)], "fontId", 0);
    if (font < 0 || size_t(font) >= fonts_.size())
        return false;
    const pugi::xml_node b = fonts_[size_t(font)].child("b");
    // A b element counts as bold unless its val is "0" or "false"; a b without val is bold.
    return b && std::strcmp(b.attribute("val").as_string("1"), "0") != 0
        && std::strcmp(b.attribute("val").as_string("1"), "false") != 0;
}

void XlsxSpreadsheet::setBorders(const CellRange& range)
{
    StyleMods m;
    m.border = true;
    restyle(range, m);
}

bool XlsxSpreadsheet::hasBorders(int row, int col) const
{
    const int xf = xfOf(findCell(row, col));
    if (xf < 0 || size_t(xf) >= xfs_.size())
        return false;
    const int id = intAttr(xfs_[size_t(xf)], "borderId", 0);
    int i = 0;
    // The border at index id counts only when all four sides have a style.
    for (pugi::xml_node b : styles_.child("styleSheet").child("borders").children("border")) {
        if (i++ != id)
            continue;
        for (const char* side : {"left", "right", "top", "bottom"})
            if (!*b.child(side).attribute("style").value())
                return false;
        return true;
    }
    return false;
}

void XlsxSpreadsheet::setDecimals(const CellRange& range, int decimals)
{
    StyleMods m;
    // Zero or negative decimals use the built-in format id 1; otherwise 2 gives the code "0.00".
    m.numFmt = decimals <= 0 ? 1 : numFmtId(QStringLiteral("0.") + QString(decimals, QLatin1Char('0')));
    restyle(range, m);
}

void XlsxSpreadsheet::setWrap(int row, int col)
{
    StyleMods m;
    m.wrap = true;
    restyle({row, col, row, col}, m);
}

void XlsxSpreadsheet::setColumnWidth(int col, double chars)
{
    pugi::xml_node ws = sheet_.child("worksheet");
    pugi::xml_node cols = ws.child("cols");
    // A new cols element goes before sheetData, following the schema's order.
    if (!cols)
        cols = ws.insert_child_before("cols", sheetData_);
    pugi::xml_node before;
    for (pugi::xml_node c : cols.children("col")) {
        const int mn = intAttr(c, "min", 0), mx = intAttr(c, "max", 0);
        // A run that covers several columns is split, so only this column changes: run 2..6 with
        // col 4 gives 2..3, 4..4 and 5..6, and each part keeps its width and style.
        if (mn <= col && col <= mx) {
            // Split the run so that only this column changes.
            if (mn < col) {
                pugi::xml_node left = cols.insert_copy_before(c, c);
                setIntAttr(left, "max", col - 1);
                setIntAttr(c, "min", col);
            }
            if (col < mx) {
                pugi::xml_node right = cols.insert_copy_after(c, c);
                setIntAttr(right, "min", col + 1);
                setIntAttr(c, "max", col);
            }
            setAttr(c, "width", numberText(chars).c_str());
            setAttr(c, "customWidth", "1");
            return;
        }
        // Runs are in min order, so a new single-column run goes before the first run that starts
        // after col.
        if (mn > col) {
            before = c;
            break;
        }
    }
    pugi::xml_node c = before ? cols.insert_child_before("col", before) : cols.append_child("col");
    setIntAttr(c, "min", col);
    setIntAttr(c, "max", col);
    setAttr(c, "width", numberText(chars).c_str());
    setAttr(c, "customWidth", "1");
}

double XlsxSpreadsheet::columnWidth(int col) const
{
    for (pugi::xml_node c : sheet_.child("worksheet").child("cols").children("col"))
        if (intAttr(c, "min", 0) <= col && col <= intAttr(c, "max", 0))
            return c.attribute("width").as_double();
    // A column covered by no run gives 0.
    return 0;
}

std::vector<CellRange> XlsxSpreadsheet::merges() const
{
    std::vector<CellRange> out;
    // A mergeCell whose ref does not parse is skipped.
    for (pugi::xml_node m : sheet_.child("worksheet").child("mergeCells").children("mergeCell"))
        if (auto r = parseRange(qstr(m.attribute("ref").value())))
            out.push_back(*r);
    return out;
}

QString XlsxSpreadsheet::formula(int row, int col) const
{
    return qstr(findCell(row, col).child("f").text().get());
}

QString XlsxSpreadsheet::printArea() const
{
    // This looks for the print area name of this sheet's index, where a name without localSheetId
    // counts as sheet 0. Only the part after the last '!' is returned: "Sheet1!$A$1:$F$40" gives
    // "$A$1:$F$40".
    for (pugi::xml_node d : workbook_.child("workbook").child("definedNames").children("definedName"))
        if (std::strcmp(d.attribute("name").value(), "_xlnm.Print_Area") == 0
            && intAttr(d, "localSheetId", 0) == sheetIndex_) {
            const QString t = qstr(d.text().get());
            return t.mid(t.lastIndexOf(QLatin1Char('!')) + 1);
        }
    return {};
}

namespace {

// A space-separated list of ranges ("A1:B2 D4") after deleting a column.
QString shiftRangeList(const QString& list, int col)
{
    // Parts that do not parse pass through unchanged, and ranges that the deletion removes
    // entirely are dropped from the list.
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        auto r = parseRange(part);
        if (!r) {
            out << part;
            continue;
        }
        if (auto s = rangeAfterColumnDelete(*r, col))
            out << rangeName(*s);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

void XlsxSpreadsheet::deleteColumn(int col)
{
    pugi::xml_node ws = sheet_.child("worksheet");
    // A merged range whose first column goes keeps its content: it moves to
    // the next column of the range before the column is deleted.
    for (const CellRange& m : merges()) {
        // Only merges that start in the deleted column and extend past it move their content.
        if (m.col1 != col || m.col2 == col)
            continue;
        pugi::xml_node anchor = findCell(m.row1, col);
        if (!anchor)
            continue;
        pugi::xml_node rn = rowNode(m.row1, true);
        pugi::xml_node next = cellNode(rn, m.row1, col + 1);
        const std::string ref = next.attribute("r").value();
        // The anchor is copied into the next cell's place and takes that address. With B3:D3 and
        // col B deleted, B3's content moves to C3, and C3 then shifts to B3.
        pugi::xml_node copy = rn.insert_copy_after(anchor, next);
        rn.remove_child(next);
        setAttr(copy, "r", ref.c_str());
    }
    // Cells.
    for (auto& [r, rn] : rows_) {
        // Cells in col are removed, and cells to the right take the address one column left; rows_
        // keys stay valid because row numbers do not change.
        rn.remove_attribute("spans");
        for (pugi::xml_node c = rn.child("c"); c;) {
            pugi::xml_node next = c.next_sibling("c");
            const int cc = colOf(c);
            if (cc == col)
                rn.remove_child(c);
            else if (cc > col)
                setAttr(c, "r", utf8(cellName(r, cc - 1)).c_str());
            c = next;
        }
    }
    // Formulas of the sheet.
    for (pugi::xpath_node fx : sheetData_.select_nodes(".//f")) {
        pugi::xml_node f = fx.node();
        if (*f.text().get())
            f.text().set(utf8(shiftFormulaA1(qstr(f.text().get()), col, sheetName_)).c_str());
        if (f.attribute("ref"))
            f.attribute("ref").set_value(utf8(shiftRangeList(qstr(f.attribute("ref").value()), col)).c_str());
    }
    // Column widths.
    if (pugi::xml_node cols = ws.child("cols")) {
        // Runs right of col move one left, and a run containing col shrinks by one: run 3..5 with
        // col 4 becomes 3..4, while a single run 4..4 is removed.
        for (pugi::xml_node c = cols.child("col"); c;) {
            pugi::xml_node next = c.next_sibling("col");
            const int mn = intAttr(c, "min", 0), mx = intAttr(c, "max", 0);
            if (mn > col) {
                setIntAttr(c, "min", mn - 1);
                setIntAttr(c, "max", mx - 1);
            } else if (mx >= col) {
                if (mn == mx)
                    cols.remove_child(c);
                else
                    setIntAttr(c, "max", mx - 1);
            }
            c = next;
        }
        // An empty cols element is removed.
        if (!cols.child("col"))
            ws.remove_child(cols);
    }
    // The other sheet ranges and the workbook names move through shiftReferences().
    shiftReferences([col](const CellRange& r) { return rangeAfterColumnDelete(r, col); },
                    [this, col](const QString& f) { return shiftFormulaA1(f, col, sheetName_); });
}

template <typename RangeFn, typename FormulaFn>
void XlsxSpreadsheet::shiftReferences(RangeFn rangeAfter, FormulaFn formulaAfter)
{
    pugi::xml_node ws = sheet_.child("worksheet");
    // A list of ranges separated by spaces is shifted part by part; parts that do not parse are
    // kept, and ranges that vanish are dropped.
    auto ranges = [&](const QString& list) {
        QStringList out;
        for (const QString& part : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            auto r = parseRange(part);
            if (!r)
                out << part;
            else if (auto s = rangeAfter(*r))
                out << rangeName(*s);
        }
        return out.join(QLatin1Char(' '));
    };
    // Merged ranges.
    if (pugi::xml_node mc = ws.child("mergeCells")) {
        int n = 0;
        for (pugi::xml_node m = mc.child("mergeCell"); m;) {
            pugi::xml_node next = m.next_sibling("mergeCell");
            auto r = parseRange(qstr(m.attribute("ref").value()));
            auto s = r ? rangeAfter(*r) : std::nullopt;
            // A merge that vanishes or shrinks to one cell is removed, and the element is removed
            // when no merge is left.
            if (!s || (s->row1 == s->row2 && s->col1 == s->col2)) {
                mc.remove_child(m);
            } else {
                m.attribute("ref").set_value(utf8(rangeName(*s)).c_str());
                ++n;
            }
            m = next;
        }
        if (n == 0)
            ws.remove_child(mc);
        else
            setIntAttr(mc, "count", n);
    }
    // Other ranges of the sheet.
    if (pugi::xml_node d = ws.child("dimension"))
        d.attribute("ref").set_value(utf8(ranges(qstr(d.attribute("ref").value()))).c_str());
    for (pugi::xml_node cf : ws.children("conditionalFormatting")) {
        cf.attribute("sqref").set_value(utf8(ranges(qstr(cf.attribute("sqref").value()))).c_str());
        for (pugi::xpath_node fx : cf.select_nodes(".//formula"))
            fx.node().text().set(utf8(formulaAfter(qstr(fx.node().text().get()))).c_str());
    }
    for (pugi::xml_node dv : ws.child("dataValidations").children("dataValidation"))
        dv.attribute("sqref").set_value(utf8(ranges(qstr(dv.attribute("sqref").value()))).c_str());
    if (pugi::xml_node hl = ws.child("hyperlinks"))
        for (pugi::xml_node h = hl.child("hyperlink"); h;) {
            pugi::xml_node next = h.next_sibling("hyperlink");
            // A hyperlink whose range vanishes is removed.
            const QString moved = ranges(qstr(h.attribute("ref").value()));
            if (moved.isEmpty())
                hl.remove_child(h);
            else
                h.attribute("ref").set_value(utf8(moved).c_str());
            h = next;
        }
    if (pugi::xml_node af = ws.child("autoFilter"))
        af.attribute("ref").set_value(utf8(ranges(qstr(af.attribute("ref").value()))).c_str());
    for (pugi::xml_node view : ws.child("sheetViews").children("sheetView"))
        for (pugi::xml_node sel : view.children("selection")) {
            // Selections are reset to A1 rather than shifted.
            setAttr(sel, "activeCell", "A1");
            setAttr(sel, "sqref", "A1");
        }
    // Names of the workbook: the print area, print titles and the rest.
    for (pugi::xml_node d : workbook_.child("workbook").child("definedNames").children("definedName")) {
        const QString before = qstr(d.text().get());
        const QString after = formulaAfter(before);
        if (after != before)
            d.text().set(utf8(after).c_str());
    }
}

void XlsxSpreadsheet::deleteRow(int row)
{
    // A merged range whose first row goes keeps its content: it moves to the
    // next row of the range before the row is deleted.
    for (const CellRange& m : merges()) {
        // As with columns, only a merge that starts in the deleted row and extends below it moves
        // its content.
        if (m.row1 != row || m.row2 == row)
            continue;
        pugi::xml_node anchor = findCell(row, m.col1);
        if (!anchor)
            continue;
        // The anchor moves to the next row of the merge: with A5:C6 and row 5 deleted, A5's
        // content is copied to A6, which then becomes A5.
        pugi::xml_node rn = rowNode(row + 1, true);
        pugi::xml_node next = cellNode(rn, row + 1, m.col1);
        const std::string ref = next.attribute("r").value();
        pugi::xml_node copy = rn.insert_copy_after(anchor, next);
        rn.remove_child(next);
        setAttr(copy, "r", ref.c_str());
    }
    // Rows and their cells.
    std::map<int, pugi::xml_node> moved;
    // rows_ is rebuilt because its keys change. The deleted row's node is removed, and rows below
    // it get the next lower number on the row and on every cell.
    for (auto& [r, rn] : rows_) {
        if (r == row) {
            sheetData_.remove_child(rn);
            continue;
        }
        if (r > row) {
            setIntAttr(rn, "r", r - 1);
            for (pugi::xml_node c : rn.children("c"))
                setAttr(c, "r", utf8(cellName(r - 1, colOf(c))).c_str());
        }
        moved[r > row ? r - 1 : r] = rn;
    }
    rows_ = std::move(moved);
    for (pugi::xpath_node fx : sheetData_.select_nodes(".//f")) {
        pugi::xml_node f = fx.node();
        if (*f.text().get())
            f.text().set(utf8(shiftFormulaA1Row(qstr(f.text().get()), row, sheetName_)).c_str());
        if (f.attribute("ref")) {
            QStringList out;
            // Ranges that the row deletion removes entirely are dropped from a shared formula's
            // ref.
            for (const QString& part : qstr(f.attribute("ref").value()).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (auto r = parseRange(part); r && rangeAfterRowDelete(*r, row))
                    out << rangeName(*rangeAfterRowDelete(*r, row));
            f.attribute("ref").set_value(utf8(out.join(QLatin1Char(' '))).c_str());
        }
    }
    shiftReferences([row](const CellRange& r) { return rangeAfterRowDelete(r, row); },
                    [this, row](const QString& f) { return shiftFormulaA1Row(f, row, sheetName_); });
}

void XlsxSpreadsheet::save(const QString& path)
{
    // The calculation chain lists formula cells by address; it is rebuilt by
    // the application, and every formula is computed again on opening.
    const QString chain = folderOf(workbookPath_) + QStringLiteral("/calcChain.xml");
    if (pkg_.contains(chain)) {
        pkg_.remove(chain);
        pugi::xml_document rels;
        parseXml(rels, pkg_.part(relsOf(workbookPath_)), relsOf(workbookPath_));
        pugi::xml_node root = rels.child("Relationships");
        for (pugi::xml_node r = root.child("Relationship"); r;) {
            pugi::xml_node next = r.next_sibling("Relationship");
            if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1String("/calcChain")))
                root.remove_child(r);
            r = next;
        }
        pkg_.setPart(relsOf(workbookPath_), serializeXml(rels));
        pugi::xml_document types;
        parseXml(types, pkg_.part(QStringLiteral("[Content_Types].xml")), QStringLiteral("[Content_Types].xml"));
        pugi::xml_node troot = types.child("Types");
        for (pugi::xml_node o = troot.child("Override"); o;) {
            pugi::xml_node next = o.next_sibling("Override");
            // A content type override's PartName starts with '/', while package part names here do
            // not.
            if (QString::fromUtf8(o.attribute("PartName").value()) == QLatin1Char('/') + chain)
                troot.remove_child(o);
            o = next;
        }
        pkg_.setPart(QStringLiteral("[Content_Types].xml"), serializeXml(types));
    }
    pugi::xml_node wb = workbook_.child("workbook");
    pugi::xml_node calc = wb.child("calcPr");
    if (!calc) {
        // calcPr is placed after definedNames, or else after sheets.
        pugi::xml_node after = wb.child("definedNames") ? wb.child("definedNames") : wb.child("sheets");
        calc = wb.insert_child_after("calcPr", after);
    }
    // fullCalcOnLoad makes the application compute every formula again when the file opens.
    setAttr(calc, "fullCalcOnLoad", "1");
    // The used range as written now.
    int lastRow = 1, lastCol = 1;
    // Only rows whose last child is a cell count, and the widest such row sets the column: cells
    // ending at F12 give "A1:F12".
    for (const auto& [r, rn] : rows_)
        if (pugi::xml_node c = rn.last_child(); c && std::strcmp(c.name(), "c") == 0) {
            lastRow = std::max(lastRow, r);
            lastCol = std::max(lastCol, colOf(c));
        }
    if (pugi::xml_node d = sheet_.child("worksheet").child("dimension"))
        setAttr(d, "ref", utf8(QStringLiteral("A1:") + cellName(lastRow, lastCol)).c_str());
    // The other sheets were already written into the package when selectSheet() left them, so only
    // these three documents are serialized here.
    pkg_.setPart(workbookPath_, serializeXml(workbook_));
    pkg_.setPart(stylesPath_, serializeXml(styles_));
    pkg_.setPart(sheetPath_, serializeXml(sheet_));
    pkg_.write(path);
}

} // namespace vexa::documents
