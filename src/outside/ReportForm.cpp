/*
 * Fills spreadsheet report forms with database figures and supplies the lookups the form dialog
 * needs. reportForms lists a theme's templates from TBLEXCEL. The period functions translate
 * between offered names and stored codes through one ordered table. searchArea and parseDirective
 * turn the template's text into positions and data references. ReportFormMaker::make checks
 * everything before writing: the template is found, the area is valid, every directive cell parses
 * and every table named may be viewed. It then fills the list form's column B and the search area
 * through a ValueReader that runs one query per territory, table and row, saves the copy and opens
 * it when a launcher is set.
 */
#include "outside/ReportForm.h"

#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/Progress.h"
#include "db/ContentUpdate.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "documents/DocumentError.h"
#include "documents/Spreadsheet.h"
#include "documents/XmlPart.h"
#include "workspace/AccessRights.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <set>
#include <stdexcept>

namespace vexa::outside {

using documents::CellValue;

std::vector<ReportFormRecord> reportForms(db::Database& db, const QString& themeCode)
{
    // The rows come back sorted by the form number; every text field is trimmed, and a theme with
    // no forms gives an empty list.
    db::Query q(db, QStringLiteral("select A, B, RANGBEG, RANGEND from TBLEXCEL where TBLNAME = ? order by A"));
    q.execute({themeCode});
    std::vector<ReportFormRecord> out;
    while (q.next())
        out.push_back({int(q.value(0).toInt()), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                       q.value(3).toString().trimmed()});
    return out;
}

namespace {

const QStringList& halfYearNames()
{
    // The order matters: periodPairs pairs these names with the half-year codes by index, and
    // reportPeriodNames picks entries by index (0, 2 and 3 for half-years, the last one for a
    // year).
    static const QStringList names{QStringLiteral("I полугодие"), QStringLiteral("1-3 кварталы"),
                                   QStringLiteral("II полугодие"), QStringLiteral("Весь год")};
    return names;
}

// The months counted from January that no quarter ends: "Январь - Февраль" ...
const std::vector<int>& cumulativeMonths()
{
    static const std::vector<int> months{2, 4, 5, 7, 8, 10, 11};
    return months;
}

// The month is counted from 1, so month 2 gives the first month name, " - ", then the second month
// name.
QString cumulativeName(int month)
{
    return workspace::monthNames().at(0) + QStringLiteral(" - ") + workspace::monthNames().at(month - 1);
}

// Every offered name with its code.
std::vector<std::pair<QString, QString>> periodPairs(const QStringList& quarterNames)
{
    // The order is quarters, half-years, months, then the cumulative spans, and lookups return the
    // first match, so a quarter name that equals a later name wins. Quarter codes are used only
    // for the quarter names actually given, at most four. Month codes are zero-padded
    // ("01".."12"). A cumulative span gets "1" plus the padded month, so month 7 gives "107".
    static const QStringList quarterCodes{QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                          QStringLiteral("IV")};
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < 4 && i < quarterNames.size(); ++i)
        out.emplace_back(quarterNames[i], quarterCodes[i]);
    const QStringList halfCodes{QStringLiteral("Iп"), QStringLiteral("1-3"), QStringLiteral("IIп"), QStringLiteral("год")};
    for (int i = 0; i < 4; ++i)
        out.emplace_back(halfYearNames()[i], halfCodes[i]);
    for (int m = 1; m <= 12; ++m)
        out.emplace_back(workspace::monthNames().at(m - 1), QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    for (int m : cumulativeMonths())
        out.emplace_back(cumulativeName(m), QStringLiteral("1%1").arg(m, 2, 10, QLatin1Char('0')));
    return out;
}

} // namespace

QStringList reportPeriodNames(workspace::PeriodClass periodClass, const QStringList& quarterNames)
{
    using workspace::PeriodClass;
    QStringList out;
    // Year offers only the whole year; HalfYear offers the first half, the second half and the
    // whole year; Month offers everything. Quarter and Unknown fall through to the quarters plus
    // the four half-year names.
    switch (periodClass) {
    case PeriodClass::Year: return {halfYearNames().back()};
    case PeriodClass::HalfYear: return {halfYearNames()[0], halfYearNames()[2], halfYearNames()[3]};
    case PeriodClass::Month:
        out << quarterNames.mid(0, 4) << halfYearNames() << workspace::monthNames();
        for (int m : cumulativeMonths())
            out << cumulativeName(m);
        return out;
    case PeriodClass::Quarter:
    case PeriodClass::Unknown: break;
    }
    return quarterNames.mid(0, 4) + halfYearNames();
}

std::optional<QString> reportPeriodCode(const QString& name, const QStringList& quarterNames)
{
    // The table is rebuilt on each call, and the name is trimmed before comparing. A text matching
    // none of the offered names gives nullopt.
    for (const auto& [n, code] : periodPairs(quarterNames))
        if (n == name.trimmed())
            return code;
    return std::nullopt;
}

std::optional<QString> reportPeriodName(const QString& code, const QStringList& quarterNames)
{
    // Reverse of reportPeriodCode over the same table; the code is trimmed, so " 107" finds the
    // cumulative span ending in month 7.
    for (const auto& [n, c] : periodPairs(quarterNames))
        if (c == code.trimmed())
            return n;
    return std::nullopt;
}

namespace {

std::optional<std::pair<int, int>> cellOf(const QString& text)
{
    // Empty parts are skipped, so " 3 | 2 ", "3||2" and "|3|2" all give row 3, column 2. A text
    // with a third number, or with only one, is rejected.
    const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    bool okRow = false, okCol = false;
    const int row = parts[0].trimmed().toInt(&okRow), col = parts[1].trimmed().toInt(&okCol);
    // The bounds are the largest xlsx sheet, 1048576 rows by 16384 columns; zero or negative
    // numbers are rejected too.
    if (!okRow || !okCol || row < 1 || col < 1 || row > 1048576 || col > 16384)
        return std::nullopt;
    return std::make_pair(row, col);
}

} // namespace

SearchArea searchArea(const QString& rangeBegin, const QString& rangeEnd)
{
    SearchArea a;
    // A blank side keeps the default corner of 1|1 or 100|100. So "5|1" with a blank end covers
    // rows 5..100 and columns 1..100, while "120|1" with a blank end fails the check below,
    // because row 100 comes before row 120.
    if (!rangeBegin.trimmed().isEmpty()) {
        const auto c = cellOf(rangeBegin);
        if (!c)
            throw std::invalid_argument("RANGBEG");
        a.row1 = c->first;
        a.col1 = c->second;
    }
    if (!rangeEnd.trimmed().isEmpty()) {
        const auto c = cellOf(rangeEnd);
        if (!c)
            throw std::invalid_argument("RANGEND");
        a.row2 = c->first;
        a.col2 = c->second;
    }
    // An area whose end lies above or left of its start is reported against RANGEND, the same as a
    // malformed end.
    if (a.row2 < a.row1 || a.col2 < a.col1)
        throw std::invalid_argument("RANGEND");
    return a;
}

std::optional<Directive> parseDirective(const QString& text)
{
    if (!text.startsWith(DirectiveMark))
        return std::nullopt;
    // Runs of "|" count as one separator, so "[**]01||12|5|7" still has four words.
    const QStringList words = text.mid(DirectiveMark.size()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (words.size() != 4)
        return std::nullopt;
    Directive d;
    d.territory = words[0].trimmed();
    // The territory must be 1 to 8 ASCII letters or digits, with no spaces or punctuation.
    static const QRegularExpression codeRe(QStringLiteral("^[0-9A-Za-z]{1,8}$"));
    if (!codeRe.match(d.territory).hasMatch())
        return std::nullopt;
    bool ok = false;
    d.table = words[1].trimmed().toInt(&ok);
    if (!ok || d.table < 1 || d.table > 999)
        return std::nullopt;
    const int row = words[2].trimmed().toInt(&ok);
    // Row 0 is accepted. The row is stored zero-padded to three digits, so 5 becomes "005", the
    // form in which it is compared with the ROW column.
    if (!ok || row < 0 || row > 999)
        return std::nullopt;
    d.row = QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0'));
    // Upper-casing makes "c3" and "n7" valid. A bare number counts as a value column, so "7" and
    // "N7" both give "N7".
    QString col = words[3].trimmed().toUpper();
    const bool textColumn = col.startsWith(QLatin1Char('C'));
    if (textColumn || col.startsWith(QLatin1Char('N')))
        col.remove(0, 1);
    const int n = col.toInt(&ok);
    // toInt accepts a leading "+", so "+5" or "N+5" would otherwise pass as 5. Text columns run
    // 1..12 and value columns 1..30.
    if (!ok || n < 1 || n > (textColumn ? 12 : 30) || col.startsWith(QLatin1Char('+')))
        return std::nullopt;
    d.column = (textColumn ? QStringLiteral("C") : QStringLiteral("N")) + QString::number(n);
    return d;
}

QString ReportFormMaker::templateOf(const QString& programFolder, int number, documents::Family family)
{
    // The family chosen decides which format is tried first: Office prefers number.xlsx, the other
    // family prefers number.ods. The other format is the fallback, and an empty string means
    // neither exists as a file.
    const QDir folder(QDir(programFolder).filePath(db::folder::Xlss));
    const QString xlsx = folder.filePath(QString::number(number) + QStringLiteral(".xlsx"));
    const QString ods = folder.filePath(QString::number(number) + QStringLiteral(".ods"));
    const QString first = family == documents::Family::Office ? xlsx : ods;
    const QString second = family == documents::Family::Office ? ods : xlsx;
    if (QFileInfo(first).isFile())
        return first;
    if (QFileInfo(second).isFile())
        return second;
    return {};
}

ReportFormMaker::ReportFormMaker(db::Database& db, const workspace::AccessRights& rights, Progress& progress,
                                 const Clock& clock)
    : db_(db), rights_(rights), progress_(progress), clock_(clock)
{
}

namespace {

// The values of the data rows read so far, one read per row of a table.
class ValueReader {
public:
    // Only a reference to the request is kept, so the request must outlive the reader.
    ValueReader(db::Database& db, const ReportFormRequest& r) : db_(db), r_(r) {}

    // Directives that share territory, table and row share one query, whatever their column. For
    // text columns the result is always a trimmed string. With asText, used for the list form's
    // column B, a number is written through numberText and a missing one stays blank. Otherwise a
    // missing or null value becomes the number 0.
    CellValue value(const Directive& d, bool asText)
    {
        const auto key = std::make_tuple(d.territory, d.table, d.row);
        auto it = rows_.find(key);
        if (it == rows_.end())
            it = rows_.emplace(key, read(d)).first;
        const auto& row = it->second;
        const auto v = row.find(d.column);
        const bool missing = v == row.end() || v->second.isNull();
        if (d.isText())
            return CellValue::str(missing ? QString() : v->second.toString().trimmed());
        if (asText)
            return CellValue::str(missing ? QString() : QString::fromStdString(documents::numberText(v->second.toDouble())));
        return CellValue::num(missing ? 0.0 : v->second.toDouble());
    }

private:
    std::map<QString, db::Value> read(const Directive& d)
    {
        // The table, column names and values go through Statement, with the values bound as
        // parameters; only the source table changes between entered (TBL) and consolidated (SVOD)
        // data.
        db::Statement st(QStringLiteral("select * from "));
        st.table(r_.consolidated ? QStringLiteral("SVOD") : QStringLiteral("TBL"));
        st << QStringLiteral(" where ");
        st.column(QStringLiteral("NTBL")) << QStringLiteral(" = ");
        st.bind(d.table) << QStringLiteral(" and ");
        st.column(QStringLiteral("ROW")) << QStringLiteral(" = ");
        st.bind(d.row) << QStringLiteral(" and ");
        st.column(QStringLiteral("GOD")) << QStringLiteral(" = ");
        st.bind(r_.year) << QStringLiteral(" and ");
        st.column(QStringLiteral("PERIOD")) << QStringLiteral(" = ");
        st.bind(r_.periodCode) << QStringLiteral(" and ");
        st.column(QStringLiteral("LPU")) << QStringLiteral(" = ");
        st.bind(d.territory);
        db::Query q(db_, st.text());
        q.execute(st.params());
        std::map<QString, db::Value> row;
        // Only the first matching record is used. Names are upper-cased so they match the
        // directive's "N5"/"C1". No record gives an empty map, so every column of that row reads
        // as missing.
        if (q.next())
            for (int i = 0; i < q.columnCount(); ++i)
                row[q.columnName(i).toUpper()] = q.value(i);
        return row;
    }

    db::Database& db_;
    const ReportFormRequest& r_;
    std::map<std::tuple<QString, int, QString>, std::map<QString, db::Value>> rows_;
};

// Where a directive sits on the sheet. The row is lowered when a list-form row above it is
// deleted.
struct Found {
    int row, col;
    Directive directive;
};

QString copyTarget(const ReportFormRequest& r, const QString& tpl, const Clock& clock)
{
    // A given output file is used as it is. Otherwise a fresh name in the program's Temp folder is
    // made from the template and the clock's time, and an empty name is reported as no access to
    // that folder.
    if (!r.outputFile.isEmpty())
        return r.outputFile;
    const QString temp = QDir(r.programFolder).filePath(db::folder::Temp);
    QDir().mkpath(temp);
    const QString name = documents::copyName(temp, tpl, clock.now());
    if (name.isEmpty())
        throw documents::DocumentError(QStringLiteral("Нет доступа к папке ") + temp);
    return name;
}

} // namespace

ReportFormResult ReportFormMaker::make(const ReportFormRequest& r)
{
    ReportFormResult res;
    // Returns a copy of the result as it stands, so a failure after filling still carries the
    // count filled, but file stays empty.
    auto fail = [&res](const QString& message) {
        res.status = ReportFormResult::Status::Failed;
        res.message = message;
        return res;
    };
    const QString tpl = templateOf(r.programFolder, r.form.number, r.family);
    if (tpl.isEmpty())
        return fail(QStringLiteral("Не найден шаблон отчетной формы %1 в папке %2.")
                        .arg(r.form.number)
                        .arg(QDir(r.programFolder).filePath(db::folder::Xlss)));
    SearchArea area;
    try {
        area = searchArea(r.form.rangeBegin, r.form.rangeEnd);
    } catch (const std::invalid_argument&) {
        return fail(QStringLiteral("Неверно задана область поиска формы %1: \"%2\" - \"%3\" (нужно: строка|столбец).")
                        .arg(r.form.number)
                        .arg(r.form.rangeBegin, r.form.rangeEnd));
    }
    // Only the opened copy in memory is changed; the template file is never saved over, since the
    // save below goes to the target.
    std::unique_ptr<documents::Spreadsheet> sheet;
    try {
        sheet = documents::openSpreadsheet(tpl);
    } catch (const documents::DocumentError& e) {
        return fail(e.message());
    }

    // Every directive is read and checked before anything is written.
    const bool list = r.form.number == ListForm;
    // Both lists come out in row order, row by row then column by column. The list walk at the
    // filling stage and the per-row progress step depend on that order.
    std::vector<Found> listCells, areaCells;
    std::set<int> tables;
    // Only text cells that begin with the mark are directives; any other cell is skipped. A bad
    // directive returns the message that stops the form. Every table seen is recorded for the
    // rights check.
    auto collect = [&](int row, int col, std::vector<Found>& into) -> std::optional<QString> {
        const CellValue v = sheet->cell(row, col);
        if (v.kind != CellValue::Kind::Text || !v.text.startsWith(DirectiveMark))
            return std::nullopt;
        const auto d = parseDirective(v.text);
        if (!d)
            return QStringLiteral("Ячейка %1 шаблона формы %2: неверная ссылка на данные \"%3\".\n"
                                  "Нужно: [**]территория|таблица|строка|графа (графа 1-30, N1-N30 или C1-C12).")
                .arg(documents::cellName(row, col))
                .arg(r.form.number)
                .arg(v.text);
        into.push_back({row, col, *d});
        tables.insert(d->table);
        return std::nullopt;
    };
    if (list)
        for (int row = ListFirstRow; row <= ListLastRow; ++row)
            if (auto bad = collect(row, 2, listCells))
                return fail(*bad);
    // On the list form, the cells of column B in the list rows were already collected above, so
    // they are skipped here and never filled twice.
    for (int row = area.row1; row <= area.row2; ++row)
        for (int col = area.col1; col <= area.col2; ++col)
            if (!(list && col == 2 && row >= ListFirstRow && row <= ListLastRow))
                if (auto bad = collect(row, col, areaCells))
                    return fail(*bad);
    // Any exception from the rights check refuses the form, with its text as the message, before a
    // target is chosen or anything is written.
    for (int ntbl : tables) {
        try {
            rights_.requireView(ntbl);
        } catch (const std::exception& e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }

    QString target;
    try {
        target = copyTarget(r, tpl, clock_);
    } catch (const documents::DocumentError& e) {
        return fail(e.message());
    }

    // Row 3, column 1 (A3) gets the period name and year, even on a form that has no directive
    // there.
    sheet->setCell(3, 1, CellValue::str(QStringLiteral("Отчетный период: %1, %2 год").arg(r.periodName).arg(r.year)));
    ValueReader reader(db_, r);
    std::set<int> areaRows;
    for (const Found& f : areaCells)
        areaRows.insert(f.row);
    // One step per list row plus one per distinct area row. A list form with directives on 40 area
    // rows gets 762 - 8 + 1 + 40 = 795 steps.
    progress_.setMaximum((list ? ListLastRow - ListFirstRow + 1 : 0) + int(areaRows.size()));
    progress_.setPosition(0);
    try {
        bool stopped = false;
        // The list form: its column B as text, then the rows left empty go.
        if (list) {
            // listCells is in row order, so one index walks it beside the rows and writes all of a
            // row's column B directives at that row.
            size_t next = 0;
            for (int row = ListFirstRow; row <= ListLastRow && !stopped; ++row) {
                for (; next < listCells.size() && listCells[next].row == row; ++next) {
                    sheet->setCell(row, 2, reader.value(listCells[next].directive, true));
                    ++res.filled;
                }
                progress_.step();
                stopped = progress_.isStopRequested();
            }
            if (!stopped) {
                // Deletion runs bottom-up so the rows still to check keep their numbers. Any list
                // row whose column B is blank is deleted, whether or not it held a directive, and
                // a directive that found no data leaves it blank. Deletion is skipped after a
                // stop.
                for (int row = ListLastRow; row >= ListFirstRow; --row)
                    if (sheet->text(row, 2).trimmed().isEmpty()) {
                        sheet->deleteRow(row);
                        // The directives of the row go with it; those below move up.
                        std::erase_if(areaCells, [row](const Found& f) { return f.row == row; });
                        for (Found& f : areaCells)
                            if (f.row > row)
                                --f.row;
                    }
            }
        }
        // The search area, a row of directives at a time.
        for (size_t i = 0; i < areaCells.size() && !stopped; ++i) {
            const Found& f = areaCells[i];
            sheet->setCell(f.row, f.col, reader.value(f.directive, false));
            ++res.filled;
            // Progress steps, and a stop is checked, only after the last directive of a sheet row,
            // so a row is always filled completely.
            if (i + 1 == areaCells.size() || areaCells[i + 1].row != f.row) {
                progress_.step();
                stopped = progress_.isStopRequested();
            }
        }
        res.status = stopped ? ReportFormResult::Status::Stopped : ReportFormResult::Status::Done;
    } catch (const db::DbError& e) {
        res.status = ReportFormResult::Status::Failed;
        res.message = e.message();
    }

    try {
        // A save failure returns Failed with no file, which replaces any earlier status and
        // message.
        sheet->save(target);
        res.file = target;
    } catch (const documents::DocumentError& e) {
        return fail(e.message());
    }
    // Opening happens only for a Temp copy, not for a given output file. A launch failure is
    // reported only when no database error was reported already, and the file written stays in the
    // result either way.
    if (launcher_ && r.outputFile.isEmpty()) {
        const LaunchResult lr = launcher_->openDocument(target);
        if (!lr.ok() && res.status != ReportFormResult::Status::Failed) {
            res.status = ReportFormResult::Status::Failed;
            res.message = lr.message();
        }
    }
    return res;
}

} // namespace vexa::outside
