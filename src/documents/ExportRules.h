#pragma once
// What a document export is given and the rules every export shares: the
// grid as the window shows it (or as vexa-batch reads it), the table in
// hand, the heading, the settings; which columns and rows go into a
// document, how a value is written, which template is used and where its
// copy goes.

#include "db/Value.h"
#include "documents/Spreadsheet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::db {
class SettingsStore;
}

namespace vexa::documents {

enum class FieldType { Text, Number, Date, Other };

struct GridColumn {
    QString field;       // COLUMNS.ENG: "N1", "C2", "GOD", "row_A", "lpu_", "s1_"...
    QString caption;     // the title ("Период", "Коек на конец периода|1"); "|" breaks the line
    int width = 64;      // pixels
    int decimals = 0;    // DECIMAL_FM
    FieldType type = FieldType::Text;
    bool visible = true; // shown in the grid (ShowNstr, ShowPerLpu)
};

// The grid: its columns and its rows, each row one value per column as the
// grid holds it (names for lookup columns, numbers as numbers).
struct Grid {
    std::vector<GridColumn> columns;
    std::vector<std::vector<db::Value>> rows;

    // A table is multi-row when a column shows a "row_" field.
    bool multiRow() const;
    int columnOf(const QString& field) const; // -1 when absent (any case)
};

inline const QString KindList = QStringLiteral("свод:список");
inline const QString KindSum = QStringLiteral("свод:_сумма");

struct ExportTable {
    int ntbl = 0;
    QString name;   // TBLNAME.B (or TBLNAMES.B)
    QString kind;   // VIDSVODA
    QString podpis; // PODPIS: "+" keeps the composition and the row-code column out
    QString isBold; // ISBOLD: "column|first row|last row"
};

enum class Caller { Main = 1, Consolidation = 2 };

struct ExportHeading {
    Caller caller = Caller::Main;
    QString territoryName;
    QString territoryCode;
    bool territoryKnown = true; // the institution of LPUDefa exists
    QString periodName;
    int year = 0;
    QString composition; // "Name; Name; Name." or empty
};

// rgMS_OO: "0" the .xlsx/.docx family, "1" the .ods/.odt family.
enum class Family { Office, Open };

struct ExportSettings {
    bool dotUsed = true;  // DotUsed
    bool expEmpty = false; // ExpEmpty
    bool showNstr = true; // ShowNstr
    Family family = Family::Office;
    QChar decimalPoint = QLatin1Char(','); // written into text documents

    // From NASTR; the decimal point from the user's locale.
    static ExportSettings read(db::SettingsStore& settings);
};

struct ExportRequest {
    Grid grid;
    ExportTable table;
    ExportHeading heading;
    ExportSettings settings;
    // When set, the document is written here, nothing is opened and no
    // application is asked for (vexa-batch). Otherwise it goes to Temp.
    QString outputFile;
};

enum class DocTarget { Sheet, Text };

bool isListKind(const ExportTable& t);
// The consolidation window's export of a one-line "свод:_сумма" table.
bool isSumExport(const ExportRequest& r);

// A row is empty when every column other than the period, year,
// institution and territory columns and the "ROW…" and "Ntbl" fields holds
// null or "0".
bool isEmptyRow(const Grid& grid, const std::vector<db::Value>& row);
// The grid columns that go into the document, in order. A text document
// leaves out fields it cannot write and, outside the list kind and the sum
// export, the row-code column unless row codes are shown.
std::vector<int> exportedColumns(const ExportRequest& r, DocTarget target);
// The rows that go into the document: all, or the non-empty ones under ExpEmpty.
std::vector<int> exportedRows(const ExportRequest& r);

// The field's own text: numbers with "." and no trailing zeros, dates as
// dd.MM.yyyy.
QString fieldText(const db::Value& v);
// The value of a spreadsheet cell: null and "0" leave it empty; numbers
// stay numbers, texts stay texts.
CellValue sheetValue(const db::Value& v);
// The text of a text-document cell: null and "0" give a single blank; a
// number column with decimals d gets its fraction padded to d digits, with
// `point` as the separator.
QString textValue(const GridColumn& col, const db::Value& v, QChar point);
// As the grid shows it: numbers with the column's decimals, zero blank.
QString displayValue(const GridColumn& col, const db::Value& v, QChar point);
// A title as printed: "|" breaks the line.
QString titleText(const GridColumn& col);

// The composition text cut into lines shorter than `limit` characters; a
// line is closed before the name that would make it that long. A single
// longer name stands on a line of its own.
QStringList compositionLines(const QString& text, int limit = 100);

QString territoryLine(const ExportHeading& h); // "Территория: " + name
QString periodLine(const ExportHeading& h);    // "Отчетный период: I квартал, 2025 год"

// Xlts/<n>.xlsx, Dots/<n>_svod.odt...: the template the export uses, or
// empty when there is none or templates are off. No fallback from the sum
// template to the ordinary one.
QString chooseTemplate(const QString& folder, int ntbl, bool sum, bool dotUsed, const QString& extension);
// A new file name in `tempFolder`: the template's name up to its first
// ".", "_", the date and time as fourteen digits, the extension; "_2",
// "_3"... before the extension when that name is taken.
QString copyName(const QString& tempFolder, const QString& templateFile, const QDateTime& now);

} // namespace vexa::documents
