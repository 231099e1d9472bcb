/*
 * Builds the verification workbook. readCheckFormLine picks a menu item's layout and tables from
 * the control file, and checkFormRows turns one year's TBL rows of a territory into cells.
 * makeCheckForms fills the template's two worksheets with the years two and one before the current
 * year and saves a copy. Each refusal on the way is a thrown CheckFormError, DocumentError or
 * DbError, which makeCheckForms turns into the result's message with ok false and nothing opened.
 */
#include "outside/CheckForm.h"

#include "common/Clock.h"
#include "common/Launcher.h"
#include "db/ContentUpdate.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "documents/DocumentError.h"
#include "documents/Spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace vexa::outside {

using documents::CellValue;

std::optional<CheckFormItem> checkFormItem(const QString& word)
{
    const QString w = word.trimmed();
    // Each item is accepted by its menu code or its form name, trimmed; anything else gives no
    // item.
    if (w == QLatin1String("1") || w == QStringLiteral("12-село"))
        return CheckFormItem::Village12;
    if (w == QLatin1String("2") || w == QLatin1String("12"))
        return CheckFormItem::Form12;
    if (w == QLatin1String("3") || w == QLatin1String("14"))
        return CheckFormItem::Form14;
    return std::nullopt;
}

CheckFormLine readCheckFormLine(const QString& file, int code)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw CheckFormError{QStringLiteral("Не найден файл %1 с описанием форм для проверки.").arg(file)};
    QTextStream in(&f);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        // Skipping empty parts makes "3||14|300" read as three words, so doubled separators count
        // as one.
        const QStringList words = line.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // Only the trimmed first word is compared, so the first matching line wins and later ones
        // are never read.
        if (words.isEmpty() || words[0].trimmed() != QString::number(code))
            continue;
        CheckFormLine out;
        // For example "3|14|300, 529" gives form14 true and tables {300, 529}. A missing kind
        // reads as the common layout, and a missing list reads as empty.
        out.form14 = words.size() > 1 && words[1].trimmed() == QLatin1String("14");
        const QString list = words.size() > 2 ? words[2] : QString();
        for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = item.trimmed().toInt(&ok);
            // Table numbers must be integers from 1 to 999. lineNo counts every line read,
            // matching or not.
            if (!ok || n < 1 || n > 999)
                throw CheckFormError{QStringLiteral("Строка %1 файла %2: \"%3\" не является номером таблицы.")
                                         .arg(lineNo)
                                         .arg(file, item.trimmed())};
            out.tables.push_back(n);
        }
        if (out.tables.empty())
            throw CheckFormError{QStringLiteral("Строка %1 файла %2 не называет ни одной таблицы.").arg(lineNo).arg(file)};
        return out;
    }
    throw CheckFormError{QStringLiteral("В файле %1 нет строки для формы с кодом %2.").arg(file).arg(code)};
}

int checkFormWidth(const CheckFormLine& line)
{
    // Form 14 needs 40 columns: five head cells plus the 35 values of table 300 joined with 299.
    // Other layouts have five plus 30.
    return line.form14 ? 40 : 35;
}

namespace {

QString valueList(const QString& alias, int from, int to)
{
    QStringList cols;
    for (int i = from; i <= to; ++i)
        cols << QStringLiteral("%1.N%2").arg(alias).arg(i);
    return cols.join(QStringLiteral(", "));
}

// The head of every row: the year minus 2000, the territory, form and table codes, the row.
const QString Head = QStringLiteral("select t.GOD - 2000, k.C, n.FORMKOD, n.TBLKOD, t.\"ROW\", ");
// The numeric TBL.NTBL is cast and padded to three characters to match TBLNAME, e.g. 5 becomes
// "005".
const QString Joins = QStringLiteral(" join KODIF k on k.A = t.LPU"
                                     " join TBLNAME n on n.NTBL = lpad(cast(t.NTBL as varchar(11)), 3, '0')");

CellValue numberCell(const db::Value& v)
{
    // Any value reading as zero becomes an empty cell.
    const double d = v.toDouble();
    return d == 0 ? CellValue{} : CellValue::num(d);
}

// Reads the rows of a statement: five head columns, then the values, with
// `zerosAfter` empty cells inserted after the value at each given position.
void readRows(db::Database& db, const QString& sql, const db::Params& params, int width,
              const std::vector<std::pair<int, int>>& gaps, std::vector<std::vector<CellValue>>& out)
{
    db::Query q(db, sql);
    q.execute(params);
    while (q.next()) {
        std::vector<CellValue> row;
        row.reserve(size_t(width));
        // The first head column is numeric (the year minus 2000); the other four are trimmed text.
        row.push_back(numberCell(q.value(0)));
        for (int i = 1; i <= 4; ++i)
            row.push_back(CellValue::str(q.value(i).toString().trimmed()));
        // i runs one past the last column, so gaps positioned after the final value are still
        // inserted; a value is read only while i is below columnCount.
        for (int i = 5; i <= q.columnCount(); ++i) {
            // A gap at position p goes before value p (zero-based), e.g. {0, 3} puts three empty
            // cells ahead of N1.
            for (const auto& [after, count] : gaps)
                if (after == i - 5)
                    row.insert(row.end(), size_t(count), CellValue{});
            if (i < q.columnCount())
                row.push_back(numberCell(q.value(i)));
        }
        // Rows are padded or cut to the layout width. Table 529 in form 14 has 5 + 3 + 30 = 38
        // cells and gets two empty ones at the end.
        row.resize(size_t(width));
        out.push_back(std::move(row));
    }
}

} // namespace

std::vector<std::vector<CellValue>> checkFormRows(db::Database& db, const CheckFormLine& line, const QString& territory,
                                                  int year)
{
    std::vector<std::vector<CellValue>> out;
    const int width = checkFormWidth(line);
    QStringList marks;
    db::Params params;
    // One placeholder per table, then the year and the territory, in the order the statement's
    // markers appear.
    for (int n : line.tables) {
        marks << QStringLiteral("?");
        params.push_back(n);
    }
    params.push_back(year);
    params.push_back(territory);
    readRows(db,
             Head + valueList(QStringLiteral("t"), 1, 30) + QStringLiteral(" from TBL t") + Joins
                 + QStringLiteral(" where t.NTBL in (") + marks.join(QStringLiteral(", "))
                 + QStringLiteral(") and t.GOD = ? and t.LPU = ? order by t.NTBL, t.\"ROW\""),
             params, width, {}, out);
    // Only form 14 adds two more blocks. Table 300 carries its own N1..N19 followed by N4..N19 of
    // table 299 for the same row, year and territory (19 + 16 = 35 values); a 300 row with no
    // matching 299 row is left out. Table 529 follows with three leading empty columns.
    if (!line.form14)
        return out;
    // Table 300 row by row with table 299: N1..N19 of the first, N4..N19 of the second.
    readRows(db,
             Head + valueList(QStringLiteral("t"), 1, 19) + QStringLiteral(", ") + valueList(QStringLiteral("s"), 4, 19)
                 + QStringLiteral(" from TBL t join TBL s on s.NTBL = 299 and s.\"ROW\" = t.\"ROW\" and s.GOD = t.GOD"
                                  " and s.LPU = t.LPU")
                 + Joins + QStringLiteral(" where t.NTBL = 300 and t.GOD = ? and t.LPU = ? order by t.\"ROW\""),
             {year, territory}, width, {}, out);
    // Table 529: three empty columns before its values, two after.
    readRows(db,
             Head + valueList(QStringLiteral("t"), 1, 30) + QStringLiteral(" from TBL t") + Joins
                 + QStringLiteral(" where t.NTBL = 529 and t.GOD = ? and t.LPU = ? order by t.\"ROW\""),
             {year, territory}, width, {{0, 3}}, out);
    return out;
}

namespace {

int serverYear(db::Database& db)
{
    // The year comes from the database server's clock.
    db::Query q(db, QStringLiteral("select extract(year from current_timestamp) from rdb$database"));
    q.execute();
    q.next();
    return int(q.value(0).toInt());
}


// Empties the data area of a worksheet, then writes and frames the rows.
void fillSheet(documents::Spreadsheet& sheet, const std::vector<std::vector<CellValue>>& rows, int width)
{
    // Rows 2..500 are always cleared, and more when the data is longer. With 120 rows and width 40
    // the cleared area is B2:AO500.
    const int lastRow = std::max(500, int(rows.size()) + 1);
    for (int r = 2; r <= lastRow; ++r)
        for (int c = 2; c <= width + 1; ++c)
            if (!sheet.cell(r, c).isEmpty())
                sheet.setCell(r, c, CellValue{});
    if (rows.empty())
        return;
    sheet.setBlock(2, 2, rows);
    // Borders frame exactly the written block, from B2 to row n+1 and column width+1.
    sheet.setBorders({2, 2, int(rows.size()) + 1, width + 1});
}

} // namespace

QString checkFormTemplate(const QString& programFolder, documents::Family family)
{
    const QDir folder(QDir(programFolder).filePath(db::folder::Xlts));
    const QString xlsx = folder.filePath(CheckTemplateName + QStringLiteral(".xlsx"));
    const QString ods = folder.filePath(CheckTemplateName + QStringLiteral(".ods"));
    const QString first = family == documents::Family::Office ? xlsx : ods;
    const QString second = family == documents::Family::Office ? ods : xlsx;
    return QFileInfo(first).isFile() ? first : QFileInfo(second).isFile() ? second : QString();
}

CheckFormResult makeCheckForms(db::Database& db, const CheckFormRequest& r, const Clock& clock, Launcher* launcher)
{
    CheckFormResult res;
    try {
        // The item's enum value is the code looked up in the control file, so Form14 reads the
        // line starting with 3.
        const CheckFormLine line = readCheckFormLine(QDir(r.programFolder).filePath(CheckFileName), int(r.item));
        const QString tpl = checkFormTemplate(r.programFolder, r.family);
        if (tpl.isEmpty())
            throw CheckFormError{QStringLiteral("Не найден шаблон %1 в папке %2.")
                                     .arg(CheckTemplateName, QDir(r.programFolder).filePath(db::folder::Xlts))};
        // A set currentYear replaces the server query; year Y fills Y-2 and Y-1.
        res.year = r.currentYear ? *r.currentYear : serverYear(db);
        const auto before = checkFormRows(db, line, r.territory, res.year - 2);
        const auto previous = checkFormRows(db, line, r.territory, res.year - 1);
        auto sheet = documents::openSpreadsheet(tpl);
        if (sheet->sheetCount() < 2)
            throw CheckFormError{QStringLiteral("В шаблоне %1 должно быть два листа.").arg(tpl)};
        const int width = checkFormWidth(line);
        // Index 1, the second worksheet, gets the year before last; index 0 gets the last year.
        sheet->selectSheet(1);
        fillSheet(*sheet, before, width);
        sheet->selectSheet(0);
        fillSheet(*sheet, previous, width);
        QString target = r.outputFile;
        if (target.isEmpty()) {
            const QString temp = QDir(r.programFolder).filePath(db::folder::Temp);
            QDir().mkpath(temp);
            // Without an output file, the workbook gets a new name in the Temp folder, made from
            // the template and the clock's time. An empty name means the folder is unusable.
            target = documents::copyName(temp, tpl, clock.now());
            if (target.isEmpty())
                throw CheckFormError{QStringLiteral("Нет доступа к папке ") + temp};
        }
        sheet->save(target);
        res.file = target;
        res.previousYearRows = int(previous.size());
        res.yearBeforeRows = int(before.size());
        res.ok = true;
    } catch (const CheckFormError& e) {
        res.message = e.message;
        return res;
    } catch (const documents::DocumentError& e) {
        res.message = e.message();
        return res;
    } catch (const db::DbError& e) {
        res.message = e.message();
        return res;
    }
    // Only a workbook written under such a Temp name is opened. A launch failure keeps ok true but
    // sets the message.
    if (launcher && r.outputFile.isEmpty()) {
        const LaunchResult lr = launcher->openDocument(res.file);
        if (!lr.ok())
            res.message = lr.message();
    }
    return res;
}

} // namespace vexa::outside
