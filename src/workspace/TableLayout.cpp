/*
 * Builds the description of one report table's grid. loadLayout reads the column records, the
 * entered rows when the table has them, and the cell colour marks, filtered by the structure year
 * when db::structureYear gives one. buildColumns sorts each column by its name into a kind, a data
 * field and a lookup set, and decides which columns are read-only, visible and drop-down.
 * TableLayout then answers which cells are protected or shaded, using CellMarks and the table's
 * GETCELLPARAMS list, and arrangeGrid chooses fitted or fixed columns by screen width. Problems
 * found while building are collected in layout.problems, each text once.
 */
#include "workspace/TableLayout.h"

#include "db/Statement.h"

#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/StructureYear.h"
#include "workspace/Formula.h"

namespace vexa::workspace {

namespace {

const QString CaptionInstitution = QStringLiteral("Учреждение");
const QString CaptionTerritory = QStringLiteral("Территория");
const QString CaptionPeriod = QStringLiteral("Период");
const QString CaptionYear = QStringLiteral("Год");

// "S12" -> 12 when the name is prefix + a number in 1..max.
int numbered(const QString& upper, QChar prefix, int max, const QString& suffix = QString())
{
    // The digits between the prefix and the suffix must be one or two with no leading zero, so
    // "S05" and "S123" give 0. Example: "S12_" with suffix "_" gives 12, and "N31" with max 30
    // gives 0.
    if (upper.size() < 2 || upper[0] != prefix || !upper.endsWith(suffix))
        return 0;
    QString digits = upper.mid(1, upper.size() - 1 - suffix.size());
    if (digits.isEmpty() || digits.size() > 2 || digits.startsWith(QLatin1Char('0')))
        return 0;
    bool ok = false;
    int n = digits.toInt(&ok);
    return ok && n >= 1 && n <= max ? n : 0;
}

int rowNumber(const QString& code)
{
    // A code that is not a number gives -1, which never matches a CellMarks set, since add stores
    // only numbers 0 and above.
    bool ok = false;
    int n = code.trimmed().toInt(&ok);
    return ok ? n : -1;
}

void addProblem(QStringList& problems, const QString& text)
{
    // When several columns raise the same message, layout.problems holds it only once.
    if (!problems.contains(text))
        problems << text;
}

} // namespace

std::optional<QString> dataField(const QString& name)
{
    return db::Statement::dataColumn(name.trimmed());
}

bool isNumberField(const QString& field)
{
    // Number fields are N1 to N30.
    return numbered(field, QLatin1Char('N'), 30) != 0;
}

int fieldLength(const QString& field)
{
    // Example: C5 gives 125, S3 gives 8, S10 gives 6; N fields and any other name give 0.
    if (numbered(field, QLatin1Char('C'), 12))
        return 125;
    if (int s = numbered(field, QLatin1Char('S'), 22))
        return s <= 5 ? 8 : 6;
    if (field == QLatin1String("LPU"))
        return 8;
    if (field == QLatin1String("PERIOD") || field == QLatin1String("ROW"))
        return 5;
    return 0;
}

// Example: "Код=80" gives caption "Код" and width 80; "Код=x" or "Код=0" gives caption "Код" and
// no width; text without "=" becomes the whole caption.
void parseCaption(const QString& rus, QString* caption, std::optional<int>* width)
{
    const int eq = rus.indexOf(QLatin1Char('='));
    width->reset();
    if (eq < 0) {
        *caption = rus;
        return;
    }
    *caption = rus.left(eq);
    bool ok = false;
    int w = rus.mid(eq + 1).trimmed().toInt(&ok);
    if (ok && w > 0)
        *width = w;
}

QString formatNumber(const db::Decimal& value, int decimals, const QString& point)
{
    // Decimal places outside 0..9 are clamped to that range.
    decimals = std::clamp(decimals, 0, 9);
    // Round when fewer digits are shown; widen the text, never the integer.
    const db::Decimal shown = value.scale() > decimals ? value.rescaled(decimals) : value;
    if (shown.units() == 0)
        return QString();
    QString s = QString::fromStdString(shown.toString());
    // A value with fewer places than asked gets trailing zeros, and a point first when it has
    // none. Example with decimals 2, for a value of scale 0 printed "5": "5" + "." + "00" gives
    // "5.00".
    const int missing = decimals - shown.scale();
    if (missing > 0)
        s += (shown.scale() == 0 ? QStringLiteral(".") : QString()) + QString(missing, QLatin1Char('0'));
    // The text is built with "." and then given the caller's separator, so "," turns "5.00" into
    // "5,00".
    if (point != QLatin1String("."))
        s.replace(QLatin1Char('.'), point);
    return s;
}

// These are the kinds whose shown text comes from a lookup set. buildColumns uses this to give the
// column a drop-down and to let SPR replace its lookup set.
bool ColumnInfo::isLookup() const
{
    switch (kind) {
    case ColumnKind::LpuName:
    case ColumnKind::PeriodName:
    case ColumnKind::RowCode:
    case ColumnKind::RowCaption:
    case ColumnKind::CodeName:
    case ColumnKind::TextChoice:
        return true;
    default:
        return false;
    }
}

QString ColumnInfo::headerText() const
{
    // A "|" in the caption starts a new header line.
    QString t = caption;
    t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return t;
}

// Only "gray" and "yellow", in any case, are stored; any other colour is ignored. Rows are a comma
// list, and parts that are not numbers are skipped. Example: add("1, 3,x", "n3", "Gray") marks
// rows 1 and 3 of N3 gray.
void CellMarks::add(const QString& rows, const QString& column, const QString& colour)
{
    const QString c = colour.trimmed().toLower();
    QHash<QString, QSet<int>>* target = nullptr;
    if (c == QLatin1String("gray"))
        target = &gray_;
    else if (c == QLatin1String("yellow"))
        target = &yellow_;
    else
        return;
    QSet<int>& set = (*target)[column.trimmed().toUpper()];
    for (const QString& part : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int n = rowNumber(part);
        if (n >= 0)
            set.insert(n);
    }
}

bool CellMarks::isGray(int row, const QString& column) const
{
    // The column is upper-cased to match the keys add stores; unlike in add, it is not trimmed.
    auto it = gray_.constFind(column.toUpper());
    return it != gray_.constEnd() && it->contains(row);
}

bool CellMarks::isYellow(int row, const QString& column) const
{
    auto it = yellow_.constFind(column.toUpper());
    return it != yellow_.constEnd() && it->contains(row);
}

ViewSettings ViewSettings::from(const db::StartupSettings& s)
{
    ViewSettings v;
    v.showNstr = s.showNstr;
    v.showPerLpu = s.showPerLpu;
    v.colorCells = s.colorCells;
    v.zdravVer = s.zdravVer;
    v.cellsColor = s.cellsColor;
    v.fullNames = s.newLpuB;
    return v;
}

unsigned ViewSettings::cellsRgb() const
{
    // cellsColor holds red in its low byte and blue in its third, and is rebuilt here as
    // 0xAARRGGBB with full alpha. Example: 255 gives 0xFFFF0000. A negative value uses the fixed
    // default.
    unsigned c = cellsColor < 0 ? 12639424u : unsigned(cellsColor);
    unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

int TableLayout::columnOf(const QString& eng) const
{
    // The argument is trimmed and compared without case, and the first match wins.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].eng.compare(eng.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList TableLayout::valueFields() const
{
    // Key fields are dropped because they identify a record rather than hold its values.
    static const QStringList keys = {QStringLiteral("GOD"), QStringLiteral("NTBL"), QStringLiteral("LPU"),
                                     QStringLiteral("PERIOD"), QStringLiteral("ROW"), QStringLiteral("TIPSVODA")};
    QStringList fields;
    auto add = [&](const QString& name) {
        auto f = dataField(name);
        if (f && !keys.contains(*f) && !fields.contains(*f))
            fields << *f;
    };
    // In column order, takes each column's field and every name formulaNames finds in its formula,
    // mapped through dataField, skipping names that map to no data field and any repeats.
    for (const ColumnInfo& c : columns) {
        if (!c.field.isEmpty())
            add(c.field);
        if (c.hasFormula())
            for (const QString& n : formulaNames(c.formula))
                add(n);
    }
    return fields;
}

bool TableLayout::isProtected(const QString& row, int col) const
{
    // A cell is protected only when its column is listed in GETCELLPARAMS and its row is marked
    // gray for that column; a row code that is not a number is never protected.
    if (col < 0 || col >= int(columns.size()) || table.cellParams.isEmpty())
        return false;
    const QString name = columns[std::size_t(col)].eng.toUpper();
    if (!table.cellParamColumns().contains(name))
        return false;
    return cells.isGray(rowNumber(row), name);
}

CellShade TableLayout::shade(const QString& row, int col) const
{
    if (col < 0 || col >= int(columns.size()))
        return CellShade::None;
    const ColumnInfo& c = columns[std::size_t(col)];
    // Gray marks come first and give the face colour whenever colorCells is on or zdravVer is off;
    // yellow marks count only with colorCells. Otherwise read-only columns, which have faceColour
    // set, get the face colour.
    if ((view.colorCells || !view.zdravVer) && !table.cellParams.isEmpty()) {
        const QString name = c.eng.toUpper();
        if (table.cellParamColumns().contains(name)) {
            const int r = rowNumber(row);
            if (cells.isGray(r, name))
                return CellShade::Face;
            if (view.colorCells && cells.isYellow(r, name))
                return CellShade::Marked;
        }
    }
    return c.faceColour ? CellShade::Face : CellShade::None;
}

void buildColumns(TableLayout& layout, const std::vector<ColumnRecord>& records, const db::LookupSets& lookups)
{
    layout.columns.clear();
    layout.multiRow = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ColumnRecord& rec = records[i];
        ColumnInfo c;
        c.eng = rec.eng.trimmed();
        c.rus = rec.rus;
        parseCaption(rec.rus, &c.caption, &c.width);
        c.nstr = rec.nstr.trimmed();
        c.spr = rec.spr.trimmed();
        c.formula = rec.formula.trimmed();
        c.countAs = rec.countAs.trimmed();
        // A DECIMAL_FM that is not a number reads as 0.
        c.decimals = std::clamp(rec.decimalFm.trimmed().toInt(), 0, 9);

        const QString lower = c.eng.toLower();
        const QString upper = c.eng.toUpper();
        // A name that dataField maps to a stored column takes its kind from that field: N1..N30,
        // C1..C12, S1..S22, D1..D12 or GOD, and any other field is a key column. Names without a
        // stored column must be lpu_, period_, row_a, row_b, or one of S1_..S22_ and C1_..C12_,
        // which show lookups over a stored field.
        if (auto f = dataField(c.eng)) {
            c.field = *f;
            if (isNumberField(*f))
                c.kind = ColumnKind::Number;
            else if (numbered(*f, QLatin1Char('C'), 12))
                c.kind = ColumnKind::Text;
            else if (numbered(*f, QLatin1Char('S'), 22))
                c.kind = ColumnKind::Code;
            else if (numbered(*f, QLatin1Char('D'), 12))
                c.kind = ColumnKind::Date;
            else if (*f == QLatin1String("GOD"))
                c.kind = ColumnKind::Year;
            else
                c.kind = ColumnKind::Key;
        } else if (lower == QLatin1String("lpu_")) {
            c.kind = ColumnKind::LpuName;
            c.field = QStringLiteral("LPU");
            c.lookupSet = QStringLiteral("lpu");
        } else if (lower == QLatin1String("period_")) {
            c.kind = ColumnKind::PeriodName;
            c.field = QStringLiteral("PERIOD");
            c.lookupSet = QStringLiteral("period");
        } else if (lower == QLatin1String("row_a")) {
            c.kind = ColumnKind::RowCode;
            c.field = QStringLiteral("ROW");
            c.lookupSet = QStringLiteral("rows");
        } else if (lower == QLatin1String("row_b")) {
            c.kind = ColumnKind::RowCaption;
            c.field = QStringLiteral("ROW");
            c.lookupSet = QStringLiteral("rows");
        } else if (int s = numbered(upper, QLatin1Char('S'), 22, QStringLiteral("_"))) {
            c.kind = ColumnKind::CodeName;
            c.field = QStringLiteral("S%1").arg(s);
            c.lookupSet = QStringLiteral("lpu");
        } else if (int k = numbered(upper, QLatin1Char('C'), 12, QStringLiteral("_"))) {
            c.kind = ColumnKind::TextChoice;
            c.field = QStringLiteral("C%1").arg(k);
            c.lookupSet = QStringLiteral("lpu");
        } else {
            // An unknown column is still added, so later column positions stay aligned with the
            // records.
            c.kind = ColumnKind::Unknown;
            addProblem(layout.problems,
                       QStringLiteral("Ошибка в генераторе таблиц: неизвестное поле \"%1\"! Графа не показывает данных.")
                           .arg(c.eng));
        }

        // The first three columns, formula columns, and unknown and key columns are read-only;
        // read-only columns are also drawn with the face colour.
        bool readOnly = i < 3 || c.hasFormula() || c.kind == ColumnKind::Unknown || c.kind == ColumnKind::Key;
        // Any row_ column makes the table multi-row, and loadLayout then reads its ROWS records.
        if (lower.startsWith(QLatin1String("row_"))) {
            layout.multiRow = true;
            readOnly = true;
        }
        c.readOnly = readOnly;
        c.faceColour = readOnly;

        // Only ROW_A and the period, year and institution columns follow the view settings; other
        // columns keep ColumnInfo's default visibility.
        if (upper == QLatin1String("ROW_A"))
            c.visible = layout.view.showNstr;
        else if (upper == QLatin1String("PERIOD_") || upper == QLatin1String("GOD") || upper == QLatin1String("LPU_"))
            c.visible = layout.view.showPerLpu;

        const QString cap = c.caption.trimmed();
        // Period and year captions get spin buttons, and institution and territory captions get a
        // drop-down whatever their SPR is.
        c.spinButtons = cap == CaptionPeriod || cap == CaptionYear;
        const bool territoryCaption = cap == CaptionInstitution || cap == CaptionTerritory;
        // An SPR set outside territory captions and lpu_ must name a known lookup set. An unknown
        // name adds UnknownLookupText once, and a known one replaces the lookup set only for
        // lookup kinds.
        if (!territoryCaption && !c.spr.isEmpty() && lower != QLatin1String("lpu_")) {
            if (!lookups.find(c.spr))
                addProblem(layout.problems, UnknownLookupText);
            else if (c.isLookup())
                c.lookupSet = c.spr;
        }
        c.dropDown = c.isLookup() || territoryCaption;
        layout.columns.push_back(std::move(c));
    }
    // A table without columns gets 0.
    layout.firstDecimals = layout.columns.empty() ? 0 : layout.columns.front().decimals;
}

TableLayout loadLayout(db::Database& db, const TableInfo& table, int year, const ViewSettings& view,
                       const db::LookupSets& lookups)
{
    TableLayout layout;
    layout.table = table;
    layout.year = year;
    layout.view = view;
    // When structureYear gives a year, COLUMNS and ROWS are also filtered by GOD. One params list
    // serves both queries, so each must keep its placeholders in the order tbl, god.
    layout.structureYear = db::structureYear(table.ntbl, year);

    db::Params params{table.ntbl};
    if (layout.structureYear)
        params.emplace_back(*layout.structureYear);

    std::vector<ColumnRecord> records;
    {
        db::Query q(db, QStringLiteral("select eng, rus, nstr, spr, formula, countas, decimal_fm from columns "
                                       "where tbl = ?")
                            + (layout.structureYear ? QStringLiteral(" and god = ?") : QString())
                            + QStringLiteral(" order by next"));
        q.execute(params);
        while (q.next())
            records.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                               q.value(6).toString()});
    }
    buildColumns(layout, records, lookups);

    // Rows are read only for multi-row tables. Rows with an ITEM come first in ITEM order, those
    // without follow, and ties sort by code A.
    if (layout.multiRow) {
        db::Query q(db, QStringLiteral("select a, b, item, next from \"ROWS\" where tbl = ?")
                            + (layout.structureYear ? QStringLiteral(" and god = ?") : QString())
                            + QStringLiteral(" order by item nulls last, a"));
        q.execute(params);
        while (q.next()) {
            RowInfo r;
            r.code = q.value(0).toString().trimmed();
            r.caption = q.value(1).toString();
            if (!q.value(2).isNull())
                r.item = int(q.value(2).toInt());
            r.next = q.value(3).toString().trimmed();
            layout.rows.push_back(std::move(r));
        }
    }

    {
        // CELLS is keyed by the table number as text and is not filtered by year.
        db::Query q(db, QStringLiteral("select col, \"ROWS\", colorfld from cells where tblname = ?"));
        q.execute({QString::number(table.ntbl)});
        while (q.next())
            layout.cells.add(q.value(1).toString(), q.value(0).toString(), q.value(2).toString());
    }
    return layout;
}

GridArrangement arrangeGrid(const TableLayout& layout, int screenWidth)
{
    GridArrangement g;
    // Screens at least 1024 wide use ALIGNGR, narrower ones ALIGNGR_800.
    const QString value = (screenWidth >= 1024 ? layout.table.alignGr : layout.table.alignGr800).trimmed();
    if (value == QLatin1String("+")) {
        g.fitColumns = true;
        return g;
    }
    bool ok = false;
    int n = value.toInt(&ok);
    // A value that is not a positive number leaves neither fitted nor fixed columns. Example: "3"
    // with the second column hidden gives 2 fixed columns.
    if (!ok || n <= 0)
        return g;
    // The fixed columns are the first n columns of the table; hidden ones do not count.
    for (int i = 0; i < n && i < int(layout.columns.size()); ++i)
        if (layout.columns[std::size_t(i)].visible)
            ++g.fixedColumns;
    return g;
}

} // namespace vexa::workspace
