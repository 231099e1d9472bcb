/*
 * Applies the export rules shared by every document writer to an ExportRequest filled elsewhere.
 * exportedColumns and exportedRows pick indices into grid.columns and grid.rows by caption, field
 * name, table kind and settings, and the writers pass each chosen value through sheetValue,
 * textValue or displayValue. The remaining functions build heading lines, find a template and name
 * its copy. No state is kept between calls: ExportSettings::read is the only reader of stored
 * settings and the locale, and copyName is the only one that creates anything on disk.
 */
#include "documents/ExportRules.h"

#include "db/Settings.h"
#include "documents/XmlPart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace vexa::documents {

namespace {

// Captions are compared exactly and case-sensitively. These four keep the period, year,
// institution and territory columns out of the empty-row test, and out of the document depending
// on the export kind.
const QString CapPeriod = QStringLiteral("Период");
const QString CapYear = QStringLiteral("Год");
const QString CapInstitution = QStringLiteral("Учреждение");
const QString CapTerritory = QStringLiteral("Территория");

// Only integer, decimal and double storage count as numeric. A bool or a string that looks like a
// number does not, so it skips point replacement and decimal padding.
bool isNumeric(const db::Value& v)
{
    const auto& s = v.storage();
    return std::holds_alternative<std::int64_t>(s) || std::holds_alternative<db::Decimal>(s)
        || std::holds_alternative<double>(s);
}

// Zero is judged on the field text, so an integer 0 or a text "0" counts. A decimal or double
// counts only when its text comes out exactly "0"; "0.0" or " 0" does not.
bool isZeroText(const db::Value& v)
{
    return v.isNull() || fieldText(v) == QLatin1String("0");
}

} // namespace

// The prefix test ignores case, so "ROW_A" and "row_b" both make the grid multi-row.
bool Grid::multiRow() const
{
    for (const GridColumn& c : columns)
        if (c.field.startsWith(QLatin1String("row_"), Qt::CaseInsensitive))
            return true;
    return false;
}

// When two fields differ only in case, the first column wins.
int Grid::columnOf(const QString& field) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ExportSettings ExportSettings::read(db::SettingsStore& settings)
{
    const db::StartupSettings st = settings.startup();
    ExportSettings s;
    s.dotUsed = st.dotUsed;
    s.expEmpty = st.expEmpty;
    s.showNstr = st.showNstr;
    // A stored "1" picks the Open family; any other value, including a missing key (default "0"),
    // picks Office.
    s.family = settings.value(db::key::RgMsOo, QStringLiteral("0")) == QLatin1String("1") ? Family::Open : Family::Office;
    const QString point = QLocale().decimalPoint();
    // An empty locale decimal point falls back to a comma.
    s.decimalPoint = point.isEmpty() ? QLatin1Char(',') : point.at(0);
    return s;
}

bool isListKind(const ExportTable& t)
{
    return t.kind == KindList;
}

bool isSumExport(const ExportRequest& r)
{
    // All three conditions must hold, so a multi-row table of the sum kind is still exported as an
    // ordinary table.
    return r.heading.caller == Caller::Consolidation && !r.grid.multiRow() && r.table.kind == KindSum;
}

bool isEmptyRow(const Grid& grid, const std::vector<db::Value>& row)
{
    // Only indices present in both the columns and the row are checked. A row whose checked cells
    // are all skipped columns, or a row with no cells, counts as empty.
    for (size_t i = 0; i < grid.columns.size() && i < row.size(); ++i) {
        const GridColumn& c = grid.columns[i];
        if (c.caption == CapPeriod || c.caption == CapYear || c.caption == CapInstitution || c.caption == CapTerritory)
            continue;
        // The "ROW" prefix covers the plain ROW field as well as row_A and row_B.
        if (c.field.startsWith(QLatin1String("ROW"), Qt::CaseInsensitive)
            || c.field.compare(QLatin1String("Ntbl"), Qt::CaseInsensitive) == 0)
            continue;
        if (!isZeroText(row[i]))
            return false;
    }
    return true;
}

// For example, an ordinary table drops the period, year, institution and territory columns. A list
// keeps institution and territory, and a sum export keeps all four. Text targets also drop
// Other-typed columns and, outside lists and sums, ROW_A when row codes are hidden.
std::vector<int> exportedColumns(const ExportRequest& r, DocTarget target)
{
    const bool list = isListKind(r.table);
    const bool sum = isSumExport(r);
    std::vector<int> out;
    for (size_t i = 0; i < r.grid.columns.size(); ++i) {
        const GridColumn& c = r.grid.columns[i];
        if (!sum && (c.caption == CapPeriod || c.caption == CapYear))
            continue;
        if (!sum && !list && (c.caption == CapInstitution || c.caption == CapTerritory))
            continue;
        if (target == DocTarget::Text) {
            if (c.type == FieldType::Other)
                continue;
            if (!list && !sum && !r.settings.showNstr && c.field.compare(QLatin1String("ROW_A"), Qt::CaseInsensitive) == 0)
                continue;
        }
        out.push_back(int(i));
    }
    return out;
}

std::vector<int> exportedRows(const ExportRequest& r)
{
    std::vector<int> out;
    // With ExpEmpty on, empty rows are dropped; the surviving indices keep grid order.
    for (size_t i = 0; i < r.grid.rows.size(); ++i)
        if (!r.settings.expEmpty || !isEmptyRow(r.grid, r.grid.rows[i]))
            out.push_back(int(i));
    return out;
}

QString fieldText(const db::Value& v)
{
    const auto& s = v.storage();
    // Null yields empty text before any type is examined. Types not matched below fall back to
    // Value::toString; a bool gives "1" or "0".
    if (v.isNull())
        return {};
    if (const auto* d = std::get_if<db::Decimal>(&s))
        return QString::fromStdString(d->toPlainString());
    if (const auto* x = std::get_if<double>(&s))
        return QString::fromStdString(numberText(*x));
    if (const auto* i = std::get_if<std::int64_t>(&s))
        return QString::number(*i);
    if (const auto* t = std::get_if<QString>(&s))
        return *t;
    if (const auto* d = std::get_if<QDate>(&s))
        return d->toString(QStringLiteral("dd.MM.yyyy"));
    if (const auto* dt = std::get_if<QDateTime>(&s))
        return dt->toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (const auto* tm = std::get_if<QTime>(&s))
        return tm->toString(QStringLiteral("hh:mm:ss"));
    if (const auto* b = std::get_if<bool>(&s))
        return *b ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

CellValue sheetValue(const db::Value& v)
{
    // Null and zero leave the cell empty before type dispatch. Every numeric kind, decimals
    // included, goes in as a double; bools become 1 or 0.
    if (isZeroText(v))
        return {};
    const auto& s = v.storage();
    if (isNumeric(v))
        return CellValue::num(v.toDouble());
    if (const auto* d = std::get_if<QDate>(&s))
        return CellValue::day(*d);
    if (const auto* b = std::get_if<bool>(&s))
        return CellValue::num(*b ? 1 : 0);
    return CellValue::str(fieldText(v));
}

// Example: column N3 with 2 decimals and value 12.5 gives fieldText "12.5", then "12,5" with a
// comma point. The point is found at 2 with one digit after it, so the result is "12,50". An
// integer 7 gives "7,00". Digits are only added, never cut, so "12.345" stays "12,345". Columns
// not starting with N, or with 0 decimals, stop after the point swap.
QString textValue(const GridColumn& col, const db::Value& v, QChar point)
{
    if (isZeroText(v))
        return QStringLiteral(" ");
    QString t = fieldText(v);
    if (!isNumeric(v))
        return t;
    t.replace(QLatin1Char('.'), point);
    if (!col.field.startsWith(QLatin1Char('N'), Qt::CaseInsensitive) || col.decimals == 0)
        return t;
    const qsizetype at = t.indexOf(point);
    if (at < 0)
        return t + point + QString(col.decimals, QLatin1Char('0'));
    const qsizetype have = t.size() - at - 1;
    return have < col.decimals ? t + QString(col.decimals - have, QLatin1Char('0')) : t;
}

// Unlike textValue, this rescales the value, taken at 4 places, to the column's decimals; negative
// decimals count as 0. A value that rescales to zero units shows blank, so 0.004 in a 2-decimal
// column is empty.
QString displayValue(const GridColumn& col, const db::Value& v, QChar point)
{
    if (v.isNull())
        return {};
    if (!isNumeric(v))
        return fieldText(v);
    const db::Decimal d = v.toDecimal(4).rescaled(std::max(0, col.decimals));
    if (d.units() == 0)
        return {};
    return QString::fromStdString(d.toString()).replace(QLatin1Char('.'), point);
}

QString titleText(const GridColumn& col)
{
    return QString(col.caption).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// Example with limit 8: "Aaa; Bbb; Ccc." splits into "Aaa; ", "Bbb; " and "Ccc.". Joining the
// first two trims to 9 characters, so "Aaa;" closes; likewise "Bbb;". The result is "Aaa;",
// "Bbb;", "Ccc.".
QStringList compositionLines(const QString& text, int limit)
{
    QStringList names;
    qsizetype start = 0;
    const QString sep = QStringLiteral("; ");
    for (;;) {
        const qsizetype at = text.indexOf(sep, start);
        if (at < 0) {
            if (start < text.size())
                names << text.mid(start);
            break;
        }
        // Each piece keeps its trailing "; ", so closed lines end with ";" after trimming.
        names << text.mid(start, at + sep.size() - start);
        start = at + sep.size();
    }
    QStringList lines;
    QString line;
    for (const QString& name : names) {
        const QString joined = line + name;
        // A name is always taken onto an empty line, so a name at or over the limit stands alone.
        if (!line.isEmpty() && joined.trimmed().size() >= limit) {
            lines << line.trimmed();
            line = name;
        } else {
            line = joined;
        }
    }
    if (!line.trimmed().isEmpty())
        lines << line.trimmed();
    return lines;
}

QString territoryLine(const ExportHeading& h)
{
    return QStringLiteral("Территория: ") + h.territoryName;
}

QString periodLine(const ExportHeading& h)
{
    return QStringLiteral("Отчетный период: ") + h.periodName + QStringLiteral(", ") + QString::number(h.year)
        + QStringLiteral(" год");
}

QString chooseTemplate(const QString& folder, int ntbl, bool sum, bool dotUsed, const QString& extension)
{
    if (!dotUsed)
        return {};
    // Example: table 12, a sum export and extension "odt" look for "12_svod.odt" in any case. The
    // number is not zero-padded, and only files directly in the folder are listed.
    const QString wanted = QString::number(ntbl) + (sum ? QStringLiteral("_svod.") : QStringLiteral(".")) + extension;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

QString copyName(const QString& tempFolder, const QString& templateFile, const QDateTime& now)
{
    // The stem ends at the first dot but the extension is taken after the last, so "a.b.xlsx"
    // gives stem "a" and extension "xlsx". The result is "a_<14 digits>.xlsx", then "…_2.xlsx" and
    // so on.
    const QString file = QFileInfo(templateFile).fileName();
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? file : file.left(dot);
    const QString ext = QFileInfo(file).suffix();
    const QString base = stem + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMddHHmmss"));
    QDir().mkpath(tempFolder);
    for (int n = 1;; ++n) {
        const QString name = base + (n > 1 ? QLatin1Char('_') + QString::number(n) : QString())
            + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        const QString path = QDir(tempFolder).filePath(name);
        // Created here, so that a second export in the same second takes the next name.
        QFile f(path);
        // NewOnly fails when the file exists. The created file is closed empty when f goes out of
        // scope and stays on disk for the writer.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // A failure on a name that does not exist, such as an unwritable folder, gives up at once;
        // otherwise the search stops after 10000 taken names.
        if (!QFileInfo::exists(path) || n > 10000)
            return {};
    }
}

} // namespace vexa::documents
