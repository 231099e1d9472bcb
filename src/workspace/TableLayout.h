#pragma once
// The shape of one report table for a chosen year: its grid columns from
// COLUMNS (structure-year rule), its rows from ROWS, its coloured cells from
// CELLS, and how the grid arranges them (visibility, fixed columns, fitting
// to the window). Built once per table load; nothing here draws.

#include "db/Decimal.h"
#include "db/Settings.h"
#include "workspace/TableCatalog.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::db {
class Database;
class LookupSets;
} // namespace vexa::db

namespace vexa::workspace {

inline const QString UnknownLookupText = QStringLiteral("Ошибка в генераторе таблиц: неизвестный справочник!");
// A caption without a width: the view's default width, at most this many pixels.
inline constexpr int MaxDefaultWidth = 150;

// What a grid column shows.
enum class ColumnKind {
    Number,     // N1..N30, numeric(18,2)
    Text,       // C1..C12
    Code,       // S1..S22
    Date,       // D1..D12
    Year,       // GOD
    Key,        // a report key column shown as it is: NTBL, LPU, PERIOD, ROW, TIPSVODA
    LpuName,    // lpu_: the name of the LPU code
    PeriodName, // period_: the name of the PERIOD code
    RowCode,    // row_A: the row code
    RowCaption, // row_B: the row caption
    CodeName,   // s1_..s22_: the name of the S code in the column's lookup set
    TextChoice, // c1_..c12_: the C text, chosen among the names of the lookup set
    Unknown,    // any other name: refused, never read or written
};

// The canonical upper-case name ("N3", "S12", "GOD", "ROW") when the name is a
// value column, GOD or a report key column; std::nullopt for anything else.
// Only names that pass here ever reach an SQL text.
std::optional<QString> dataField(const QString& name);
// True for N1..N30.
bool isNumberField(const QString& field);
// Characters a text field holds: C 125, S1..S5 8, S6..S22 6, LPU 8, PERIOD/ROW 5; 0 for others.
int fieldLength(const QString& field);

// "Caption=80" -> caption "Caption", width 80; a width that is not a number is ignored.
void parseCaption(const QString& rus, QString* caption, std::optional<int>* width);

// Display format "0.<d zeros>;-0.<d zeros>; ": d decimals, zero shown blank,
// `point` as the decimal separator.
QString formatNumber(const db::Decimal& value, int decimals, const QString& point = QStringLiteral("."));

struct ColumnInfo {
    QString eng;                // COLUMNS.ENG as written
    QString rus;                // COLUMNS.RUS as written
    QString caption;            // the text before "=" ("Итого|1": header lines split by "|")
    std::optional<int> width;   // the number after "="; none: view default, at most MaxDefaultWidth
    QString nstr;               // NSTR
    QString spr;                // SPR
    QString formula;            // FORMULA, trimmed
    QString countAs;            // COUNTAS
    int decimals = 0;           // DECIMAL_FM (empty: 0)
    ColumnKind kind = ColumnKind::Unknown;
    QString field;              // the TBL column behind it ("N3", "LPU", "ROW", "S1"...); empty for Unknown
    QString lookupSet;          // lookup set of a display field; empty for value columns
    bool readOnly = false;      // not editable in the grid
    bool faceColour = false;    // drawn in the window-face colour
    bool visible = true;        // ShowNstr / ShowPerLpu
    bool spinButtons = false;   // captioned "Период" or "Год": up/down buttons
    bool dropDown = false;      // a lookup column: a drop-down list as wide as the column, 20 rows high

    bool hasFormula() const { return !formula.isEmpty(); }
    bool isNumeric() const { return kind == ColumnKind::Number || kind == ColumnKind::Year; }
    // Whether the cell's value is a lookup code shown by its name.
    bool isLookup() const;
    // The caption with each "|" as a line break, for the header.
    QString headerText() const;
};

// One ROWS record of the table's structure year.
struct RowInfo {
    QString code;              // A, "001"
    QString caption;           // B
    std::optional<int> item;   // ITEM; none: not part of the table
    QString next;              // NEXT
};

// How a cell is painted.
enum class CellShade { None, Face, Marked };

// The CELLS records of one table: gray (protected) and yellow (marked) cells.
class CellMarks {
public:
    // Adds a CELLS record: "1,2,15", "N3", "gray" or "yellow".
    void add(const QString& rows, const QString& column, const QString& colour);
    // A gray cell: editing it through the grid is refused silently.
    bool isGray(int row, const QString& column) const;
    bool isYellow(int row, const QString& column) const;
    bool isEmpty() const { return gray_.isEmpty() && yellow_.isEmpty(); }

private:
    QHash<QString, QSet<int>> gray_;   // column (upper case) -> row numbers
    QHash<QString, QSet<int>> yellow_;
};

// The settings the grid's look depends on (a part of db::StartupSettings).
struct ViewSettings {
    bool showNstr = true;
    bool showPerLpu = true;
    bool colorCells = false;
    bool zdravVer = false;
    int cellsColor = 12639424; // a colour number as the settings store it: 0x00BBGGRR
    bool fullNames = false;    // NewLpuB

    static ViewSettings from(const db::StartupSettings& s);
    // CellsColor as 0xFFRRGGBB.
    unsigned cellsRgb() const;
};

struct TableLayout {
    TableInfo table;
    int year = 0;                       // the year it was built for
    std::optional<int> structureYear;   // the GOD of ROWS and COLUMNS; none: all records
    ViewSettings view;
    std::vector<ColumnInfo> columns;    // in NEXT order
    bool multiRow = false;              // a row_ display field is among the columns
    std::vector<RowInfo> rows;          // multi-row tables: ROWS ordered by ITEM
    int firstDecimals = 0;              // DECIMAL_FM of the first column
    CellMarks cells;                    // every CELLS record of the table
    QStringList problems;               // texts to show: unknown lookups, refused names

    int columnOf(const QString& eng) const; // -1 when absent (case-insensitive)
    // The TBL value columns the grid reads and writes: the fields of the
    // columns and the names the formulas use (report key columns excluded).
    QStringList valueFields() const;
    // Gray-cell protection: editing column `col` of the row with code `row` is refused.
    bool isProtected(const QString& row, int col) const;
    // How the cell is painted: the column's face colour, or a CELLS colour
    // (only for GETCELLPARAMS columns, and only when ColorCells is on or
    // ZdravVer is absent; yellow cells only with ColorCells on).
    CellShade shade(const QString& row, int col) const;
};

// Reads COLUMNS, ROWS and CELLS of a table for a year and applies the view
// settings. Lookup names are checked against `lookups`; an unknown one adds
// UnknownLookupText to problems and keeps the column's default set.
TableLayout loadLayout(db::Database& db, const TableInfo& table, int year, const ViewSettings& view,
                       const db::LookupSets& lookups);

// Builds the columns from COLUMNS records already read (the rules of
// loadLayout without the database); used by loadLayout.
struct ColumnRecord {
    QString eng, rus, nstr, spr, formula, countAs, decimalFm;
};
void buildColumns(TableLayout& layout, const std::vector<ColumnRecord>& records, const db::LookupSets& lookups);

// ALIGNGR on screens at least 1024 pixels wide, ALIGNGR_800 on narrower ones.
struct GridArrangement {
    bool fitColumns = false; // column widths follow the window width
    int fixedColumns = 0;    // leading visible columns that do not scroll
};
GridArrangement arrangeGrid(const TableLayout& layout, int screenWidth);

} // namespace vexa::workspace
