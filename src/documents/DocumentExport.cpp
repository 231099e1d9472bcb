/*
 * Builds the three kinds of document from an ExportRequest. exportDocument hands each kind to its
 * own export, which picks the target file, stops at once when db::outputRefusal objects to it,
 * writes the document and passes the result to open() for the launcher. The spreadsheet and text
 * exports use a template from the Xlts or Dots subfolder when chooseTemplate finds one, and
 * otherwise build a plain document from the grid; FilterGuard keeps the institution filter cleared
 * only while a template is used. A DocumentError ends in failed(), which tells the user and
 * removes a half-made Temp copy. fillSheet and the template text export check the progress's stop
 * request before each row, and a stopped run still saves the rows written so far.
 */
#include "documents/DocumentExport.h"

#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/ContentUpdate.h"
#include "db/OutputTarget.h"
#include "documents/DocumentError.h"
#include "documents/HtmlPage.h"
#include "documents/PlainText.h"
#include "documents/TextDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace vexa::documents {

namespace {

// Top line of every HTML heading and of every plain text document's heading.
const QString HeadTitle = QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ");

// Clears the window's institution filter for the run and restores it
// however the run ends.
class FilterGuard {
public:
    // Either callback may be empty; with active false, meaning no template, neither is called and
    // the filter stays as it is.
    FilterGuard(ExportContext& c, bool active) : c_(c), active_(active)
    {
        if (active_ && c_.clearInstitutionFilter)
            c_.clearInstitutionFilter();
    }
    // The exports declare the guard inside their try block, so the filter is restored on a normal
    // return, on an early return for a refused target, and before the catch handler reports a
    // DocumentError.
    ~FilterGuard()
    {
        if (active_ && c_.restoreInstitutionFilter)
            c_.restoreInstitutionFilter();
    }
    // Not copyable, so the restore callback cannot run twice for one clear.
    FilterGuard(const FilterGuard&) = delete;
    FilterGuard& operator=(const FilterGuard&) = delete;

private:
    ExportContext& c_;
    bool active_;
};

// False only when the context knows that nothing opens the format; the
// launcher asks the desktop itself.
bool applicationAvailable(ExportContext& c, const QString& extension)
{
    // An empty hasApplication counts as available. The extension goes through mimeTypeOf, so an
    // unknown extension is asked about as text/html.
    return !c.hasApplication || c.hasApplication(mimeTypeOf(extension));
}

QString subfolder(const ExportContext& c, const QString& name)
{
    return QDir(c.programFolder).filePath(name);
}

// The file the document goes to: the request's, or a new name in Temp.
QString targetFile(const ExportRequest& r, const ExportContext& c, const QString& templateFile, const QString& extension)
{
    // An explicit output file is used exactly as given, with no Temp copy.
    if (!r.outputFile.isEmpty())
        return r.outputFile;
    const QString temp = subfolder(c, db::folder::Temp);
    // With no template, the copy is named after "temp.<ext>". An empty name from copyName means
    // the Temp folder could not be used.
    const QString name = copyName(temp, templateFile.isEmpty() ? QStringLiteral("temp.") + extension : templateFile,
                                  c.clock.now());
    if (name.isEmpty())
        throw DocumentError(QStringLiteral("Нет доступа к папке ") + temp);
    return name;
}

// A document never goes over the database or a file the program holds open:
// the user is told and nothing is written.
std::optional<ExportResult> refused(ExportContext& c, const QString& target)
{
    // An empty refusal text means the target may be written.
    const QString why = db::outputRefusal(target);
    if (why.isEmpty())
        return std::nullopt;
    c.prompter.error(why);
    // Failed, with no file, no rows and the refusal text as the error; nothing has been written.
    return ExportResult{ExportStatus::Failed, {}, false, 0, why};
}

void open(const ExportRequest& r, ExportContext& c, DocumentKind kind, ExportResult& res)
{
    // Nothing is opened for an explicit output file, without a launcher, or after a failure.
    if (!r.outputFile.isEmpty() || !c.launcher || res.status == ExportStatus::Failed)
        return;
    // Without an application for the format the document still stays in Temp.
    const LaunchResult lr = kind != DocumentKind::Html && !applicationAvailable(c, QFileInfo(res.file).suffix())
        ? LaunchResult{LaunchStatus::NoApplication, res.file}
        : kind == DocumentKind::Html ? c.launcher->openInBrowser(res.file)
                                     : c.launcher->openDocument(res.file);
    // Only a Done result turns into NoApplication; a Stopped export stays Stopped even when
    // nothing opens it.
    if (lr.status == LaunchStatus::NoApplication && res.status == ExportStatus::Done)
        res.status = ExportStatus::NoApplication;
    // A launch result that is not ok is reported with its own message; the export status is left
    // as set above.
    if (!lr.ok())
        c.prompter.error(lr.message());
}

ExportResult failed(ExportContext& c, const QString& file, const QString& message)
{
    // Callers pass an empty file when the target was the request's own output file, so only a Temp
    // copy is removed. The file is also empty when targetFile itself threw.
    c.prompter.error(message);
    ExportResult res;
    res.status = ExportStatus::Failed;
    res.error = message;
    // A copy left half made is of no use to anyone.
    if (!file.isEmpty())
        QFile::remove(file);
    return res;
}

// Position of the row-code column among the columns a sheet would get, -1 when absent.
int rowCodePosition(const ExportRequest& r)
{
    // The position counts among the exported sheet columns, not the grid. Example: exported
    // columns 0, 2 and 5, with ROW_A at grid column 5, give 2. Callers add 1 for a sheet or the
    // template's start column for a text document.
    const std::vector<int> cols = exportedColumns(r, DocTarget::Sheet);
    for (size_t k = 0; k < cols.size(); ++k)
        if (r.grid.columns[size_t(cols[k])].field.compare(QLatin1String("ROW_A"), Qt::CaseInsensitive) == 0)
            return int(k);
    return -1;
}

bool rowCodeGoes(const ExportRequest& r)
{
    // The row-code column is removed only from a multi-row grid, and only when the showNstr
    // setting is off.
    return r.grid.multiRow() && !r.settings.showNstr;
}

} // namespace

// The Office family gives the Open XML formats and any other family the OpenDocument ones; HTML
// ignores the family. The final empty return is reached only for a value outside the enum.
QString formatExtension(DocumentKind kind, Family family)
{
    switch (kind) {
    case DocumentKind::Spreadsheet: return family == Family::Office ? QStringLiteral("xlsx") : QStringLiteral("ods");
    case DocumentKind::Text: return family == Family::Office ? QStringLiteral("docx") : QStringLiteral("odt");
    case DocumentKind::Html: return QStringLiteral("htm");
    }
    return {};
}

QString mimeTypeOf(const QString& extension)
{
    // Compared case-insensitively; any extension not listed, "htm" included, maps to text/html.
    const QString e = extension.toLower();
    if (e == QLatin1String("xlsx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (e == QLatin1String("docx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    if (e == QLatin1String("ods"))
        return QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");
    if (e == QLatin1String("odt"))
        return QStringLiteral("application/vnd.oasis.opendocument.text");
    return QStringLiteral("text/html");
}

bool desktopHasApplication(const QString& mimeType)
{
    return !XdgLauncher().defaultApplication(mimeType).isEmpty();
}

QString htmlHeading(const ExportRequest& r)
{
    // Unlike the sheet head, this always names the territory, whether or not territoryKnown is
    // set.
    return HeadTitle + QStringLiteral(".   ") + r.table.name + QStringLiteral(";   ") + QStringLiteral("Территория: ")
        + r.heading.territoryName + QStringLiteral(" (") + r.heading.territoryCode + QStringLiteral(");    ")
        + periodLine(r.heading);
}

int fillSheet(Spreadsheet& sheet, const ExportRequest& r, bool plain, Progress& progress, bool* stopped)
{
    *stopped = false;
    // A sum export writes neither the territory line nor the period line.
    const bool sum = isSumExport(r);
    const std::vector<int> cols = exportedColumns(r, DocTarget::Sheet);
    CellBlock block;
    // Values are gathered into one block first, so the sheet is written with a single setBlock
    // call. A stop request ends the loop and keeps the rows collected so far.
    for (size_t i = 0; i < r.grid.rows.size(); ++i) {
        if (progress.isStopRequested()) {
            *stopped = true;
            break;
        }
        const auto& row = r.grid.rows[i];
        // With expEmpty set, rows that isEmptyRow judges empty are skipped, so the returned height
        // counts only the rows written.
        if (r.settings.expEmpty && isEmptyRow(r.grid, row))
            continue;
        std::vector<CellValue> cells;
        cells.reserve(cols.size());
        for (int c : cols)
            cells.push_back(size_t(c) < row.size() ? sheetValue(row[size_t(c)]) : CellValue{});
        block.push_back(std::move(cells));
    }
    const int height = int(block.size());
    const int width = int(cols.size());
    constexpr int Top = 10; // first data row

    // Only a plain sheet gets the table name in A1; a template brings its own head.
    if (plain) {
        sheet.setCell(1, 1, CellValue::str(r.table.name));
        sheet.setBold(1, 1);
    }
    if (!sum) {
        // The territory goes in row 3 for tables that are not lists, when called from
        // consolidation or when the territory is known; the period always goes in row 4.
        const bool territory = !isListKind(r.table) && (r.heading.caller == Caller::Consolidation || r.heading.territoryKnown);
        if (territory)
            sheet.setCell(3, 1, CellValue::str(territoryLine(r.heading)));
        sheet.setCell(4, 1, CellValue::str(periodLine(r.heading)));
    }
    if (plain) {
        // Titles go in row 9, bold and wrapped. The column width is the grid width divided by
        // seven, with a floor of 4: a width of 70 gives 10, and 21 gives 4.
        for (int k = 0; k < width; ++k) {
            const GridColumn& c = r.grid.columns[size_t(cols[size_t(k)])];
            sheet.setCell(Top - 1, k + 1, CellValue::str(titleText(c)));
            sheet.setBold(Top - 1, k + 1);
            sheet.setWrap(Top - 1, k + 1);
            sheet.setColumnWidth(k + 1, std::max(4.0, c.width / 7.0));
        }
    }
    // With no data rows, nothing is written and no decimal formats are set.
    if (height > 0)
        sheet.setBlock(Top, 1, block);
    for (int k = 0; k < width && height > 0; ++k) {
        const GridColumn& c = r.grid.columns[size_t(cols[size_t(k)])];
        // Decimals are set over the data rows of each number column only: with Top 10 and height
        // 3, that is rows 10 to 12.
        if (c.type == FieldType::Number && c.decimals > 0)
            sheet.setDecimals({Top, k + 1, Top + height - 1, k + 1}, c.decimals);
    }
    // Borders take in the title row of a plain sheet. With no data rows, a plain sheet still gets
    // a bordered row 9 to 9, while a template sheet gets none because 9 is below 10.
    const int borderTop = plain ? Top - 1 : Top;
    if (width > 0 && Top + height - 1 >= borderTop)
        sheet.setBorders({borderTop, 1, Top + height - 1, width});

    // A podpis of "+" suppresses both the composition list and the row-code removal. The caption
    // goes two rows below the last data row: height 3 puts it in row 14 and its lines from row 15.
    if (r.table.podpis != QLatin1String("+") && !r.heading.composition.trimmed().isEmpty()) {
        int row = height + 11;
        sheet.setCell(row, 1, CellValue::str(QStringLiteral("Состав свода:")));
        for (const QString& line : compositionLines(r.heading.composition))
            sheet.setCell(++row, 1, CellValue::str(line));
    }
    if (r.table.podpis != QLatin1String("+") && rowCodeGoes(r)) {
        const int k = rowCodePosition(r);
        // The column is deleted after the block, formats and borders are written.
        if (k >= 0)
            sheet.deleteColumn(k + 1);
    }
    // isBold is read as "column|first row|last row", in 1-based sheet cells counted after the
    // row-code column is deleted. Anything other than three valid numbers, or a range of 100000
    // rows or more, leaves the sheet unchanged. A cell whose text starts with a space is never
    // made bold.
    const QStringList bold = r.table.isBold.split(QLatin1Char('|'));
    if (!r.table.isBold.trimmed().isEmpty() && bold.size() == 3) {
        bool ok1 = false, ok2 = false, ok3 = false;
        const int col = bold[0].trimmed().toInt(&ok1);
        const int first = bold[1].trimmed().toInt(&ok2);
        const int last = bold[2].trimmed().toInt(&ok3);
        if (ok1 && ok2 && ok3 && col > 0 && first > 0 && last >= first && last - first < 100000)
            for (int row = first; row <= last; ++row)
                if (!sheet.text(row, col).startsWith(QLatin1Char(' ')))
                    sheet.setBold(row, col);
    }
    return height;
}

ExportResult exportSpreadsheet(const ExportRequest& r, ExportContext& c)
{
    const QString ext = formatExtension(DocumentKind::Spreadsheet, r.settings.family);
    // The template is looked up by the table's ntbl, whether this is a sum export, the dotUsed
    // setting and the extension.
    const QString tpl = chooseTemplate(subfolder(c, db::folder::Xlts), r.table.ntbl, isSumExport(r), r.settings.dotUsed, ext);
    ExportResult res;
    QString target;
    try {
        FilterGuard guard(c, !tpl.isEmpty());
        target = targetFile(r, c, tpl, ext);
        if (auto no = refused(c, target))
            return *no;
        // The template is read as it is and the filled copy written to the
        // target in one piece (Spreadsheet::save).
        std::unique_ptr<Spreadsheet> sheet;
        if (!tpl.isEmpty()) {
            sheet = openSpreadsheet(tpl);
        } else {
            // A plain sheet is xlsx for the Office family and ods otherwise.
            sheet = newSpreadsheet(r.settings.family == Family::Office ? SheetFormat::Xlsx : SheetFormat::Ods);
        }
        bool stopped = false;
        // plain is true exactly when there is no template, so only then does fillSheet write its
        // own name, title row and column widths.
        res.rows = fillSheet(*sheet, r, tpl.isEmpty(), c.progress, &stopped);
        // Saved even after a stop, so a stopped run keeps the rows written so far.
        sheet->save(target);
        res.status = stopped ? ExportStatus::Stopped : ExportStatus::Done;
        res.file = target;
        res.fromTemplate = !tpl.isEmpty();
    } catch (const DocumentError& e) {
        return failed(c, r.outputFile.isEmpty() ? target : QString(), e.message());
    }
    open(r, c, DocumentKind::Spreadsheet, res);
    return res;
}

namespace {

// Documents look each name up as "[name]". A sum export fills none of the three, so all of them
// become a single space.
Placeholders placeholders(const ExportRequest& r)
{
    const ExportHeading& h = r.heading;
    const QString blank = QStringLiteral(" ");
    Placeholders out;
    const bool territory = !isListKind(r.table) && (h.caller == Caller::Consolidation || h.territoryKnown);
    if (!isSumExport(r)) {
        if (territory)
            out.push_back({QStringLiteral("лпу"), h.territoryName});
        out.push_back({QStringLiteral("отчетный период"),
                       h.periodName + QStringLiteral(", ") + QString::number(h.year) + QStringLiteral(" год. ")});
        out.push_back({QStringLiteral("состав свода"),
                       h.composition.trimmed().isEmpty() ? blank : QStringLiteral("Состав свода: ") + h.composition});
    }
    // What a template asks for and this export does not fill reads as a blank.
    for (const QString& name : {QStringLiteral("лпу"), QStringLiteral("отчетный период"), QStringLiteral("состав свода")}) {
        // Appends a blank for every name not filled above, for example the territory when it is
        // unknown or the table is a list.
        bool have = false;
        for (const auto& p : out)
            have = have || p.first == name;
        if (!have)
            out.push_back({name, blank});
    }
    return out;
}

// Uses the grid's visible columns rather than exportedColumns; widths have a floor of 40 and
// number columns are right-aligned. Rows come from exportedRows.
PlainTable plainTable(const ExportRequest& r)
{
    PlainTable t;
    t.heading << HeadTitle << r.table.name << territoryLine(r.heading) << periodLine(r.heading);
    std::vector<int> cols;
    for (size_t i = 0; i < r.grid.columns.size(); ++i)
        if (r.grid.columns[i].visible)
            cols.push_back(int(i));
    for (int c : cols) {
        const GridColumn& g = r.grid.columns[size_t(c)];
        t.titles << titleText(g);
        t.widths.push_back(std::max(40, g.width));
        t.rightAligned.push_back(g.type == FieldType::Number);
    }
    for (int i : exportedRows(r)) {
        QStringList cells;
        for (int c : cols)
            cells << displayValue(r.grid.columns[size_t(c)], r.grid.rows[size_t(i)][size_t(c)], r.settings.decimalPoint);
        t.rows.push_back(cells);
    }
    return t;
}

} // namespace

ExportResult exportTextDocument(const ExportRequest& r, ExportContext& c)
{
    const QString ext = formatExtension(DocumentKind::Text, r.settings.family);
    const QString tpl = chooseTemplate(subfolder(c, db::folder::Dots), r.table.ntbl, isSumExport(r), r.settings.dotUsed, ext);
    ExportResult res;
    QString target;
    try {
        FilterGuard guard(c, !tpl.isEmpty());
        target = targetFile(r, c, tpl, ext);
        if (auto no = refused(c, target))
            return *no;
        res.file = target;
        // With no template, a plain docx or odt is written, and the row count comes from the table
        // that was built; this path never checks for a stop.
        if (tpl.isEmpty()) {
            const PlainTable t = plainTable(r);
            if (r.settings.family == Family::Office)
                writePlainDocx(t, target);
            else
                writePlainOdt(t, target);
            res.rows = int(t.rows.size());
        } else {
            std::unique_ptr<TextDocument> doc = openTextDocument(tpl);
            // Placeholders are filled before any table row is added.
            doc->replacePlaceholders(placeholders(r));
            // Without the start marker, the template is saved with only its placeholders filled,
            // and rows stays 0.
            if (doc->findStart(StartMarker)) {
                if (rowCodeGoes(r)) {
                    const int k = rowCodePosition(r);
                    if (k >= 0)
                        doc->deleteColumn(doc->startColumn() + k);
                }
                const std::vector<int> cols = exportedColumns(r, DocTarget::Text);
                // This loop sets Stopped itself; without a stop the status stays Done.
                for (const auto& row : r.grid.rows) {
                    if (c.progress.isStopRequested()) {
                        res.status = ExportStatus::Stopped;
                        break;
                    }
                    if (r.settings.expEmpty && isEmptyRow(r.grid, row))
                        continue;
                    QStringList cells;
                    for (int k : cols)
                        cells << textValue(r.grid.columns[size_t(k)], size_t(k) < row.size() ? row[size_t(k)] : db::Value(),
                                           r.settings.decimalPoint);
                    doc->addRow(cells);
                }
                doc->finishRows();
                // The count comes from the document after finishRows, not from the grid.
                res.rows = doc->rowsAdded();
            }
            doc->save(target);
            // Set even when the marker was not found.
            res.fromTemplate = true;
        }
    } catch (const DocumentError& e) {
        return failed(c, r.outputFile.isEmpty() ? target : QString(), e.message());
    }
    open(r, c, DocumentKind::Text, res);
    return res;
}

ExportResult exportHtml(const ExportRequest& r, ExportContext& c)
{
    // The page goes to temp.htm in the program folder itself, not in Temp, and is replaced on each
    // run. There is no template, no filter guard and no stop check.
    const QString target = r.outputFile.isEmpty() ? QDir(c.programFolder).filePath(HtmlFileName) : r.outputFile;
    if (auto no = refused(c, target))
        return *no;
    HtmlGrid g;
    g.heading = htmlHeading(r);
    std::vector<int> cols;
    for (size_t i = 0; i < r.grid.columns.size(); ++i)
        if (r.grid.columns[i].visible) {
            cols.push_back(int(i));
            g.titles << titleText(r.grid.columns[i]);
            g.rightAligned.push_back(r.grid.columns[i].type == FieldType::Number);
        }
    for (int i : exportedRows(r)) {
        QStringList cells;
        for (int k : cols)
            cells << displayValue(r.grid.columns[size_t(k)], r.grid.rows[size_t(i)][size_t(k)], r.settings.decimalPoint);
        g.rows.push_back(cells);
    }
    // Written beside and renamed over the old page, so a failed run leaves it as it was.
    QSaveFile f(target);
    const QByteArray page = htmlPage(g);
    // A failed open, a short write or a failed commit all end here; QSaveFile throws away its
    // temporary file when it is not committed.
    if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size() || !f.commit()) {
        const QFileInfo info(target);
        const QFileInfo folder(info.absolutePath());
        QString text;
        // The message depends on what the folder and file look like afterwards: no folder, no
        // write permission, or otherwise a file held open by another program.
        if (!folder.isDir())
            text = QStringLiteral("Папки %1 нет: файл %2 не создан.").arg(info.absolutePath(), info.fileName());
        else if (!folder.isWritable() || (info.exists() && !info.isWritable()))
            text = QStringLiteral("Нет прав на запись файла %1 в папку %2.").arg(info.fileName(), info.absolutePath());
        else
            text = QStringLiteral("Проблема при создании файла %1. Скорее всего этот файл открыт в другой "
                                  "программе. Закройте его и повторите процедуру экспорта!")
                       .arg(info.fileName());
        // Shown as a warning message rather than through prompter.error, and the result carries no
        // file.
        c.prompter.message(caption::Attention, text, MessageIcon::Warning);
        return {ExportStatus::Failed, {}, false, 0, text};
    }
    // The status starts as Done; since HTML skips the availability check, only the launcher's own
    // result can make it NoApplication.
    ExportResult res;
    res.file = target;
    res.rows = int(g.rows.size());
    open(r, c, DocumentKind::Html, res);
    return res;
}

ExportResult exportDocument(DocumentKind kind, const ExportRequest& request, ExportContext& context)
{
    switch (kind) {
    case DocumentKind::Spreadsheet: return exportSpreadsheet(request, context);
    case DocumentKind::Text: return exportTextDocument(request, context);
    case DocumentKind::Html: return exportHtml(request, context);
    }
    // Reached only for a kind outside the enum: a default Done result with no file.
    return {};
}

} // namespace vexa::documents
