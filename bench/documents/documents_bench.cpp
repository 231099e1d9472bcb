// documents_bench [rows] [columns] [name part]: exports a grid of rows x columns (a text
// column and numbers) to every format, from a template and as a plain copy,
// and prints each time as a ratio to libxlsxwriter writing the same cells
// into a new file. Best of three runs each.

#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "documents/DocumentExport.h"
#include "documents/PlainText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <functional>
#include <xlsxwriter.h>

using namespace vexa;
using namespace vexa::documents;

namespace {

// best runs f three times and keeps the shortest time in milliseconds. The 1e30 start is replaced
// by the first run.
double best(const std::function<void()>& f)
{
    double ms = 1e30;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms = std::min(ms, double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

// The grid is a text column row_B followed by cols - 1 numeric columns N1 onward. Every fifth
// column has one decimal. Row i, column c holds i*1000 + c*37, plus 5 in every fifth column. For i
// = 2, c = 5 that is 2000 + 185 + 5 = 2190, given with the decimals argument 1.
ExportRequest grid(int rows, int cols)
{
    ExportRequest r;
    GridColumn caption;
    caption.field = QStringLiteral("row_B");
    caption.caption = QStringLiteral("Строка");
    r.grid.columns.push_back(caption);
    for (int c = 1; c < cols; ++c) {
        GridColumn g;
        g.field = QStringLiteral("N%1").arg(c);
        g.caption = QStringLiteral("Графа %1|%1").arg(c);
        g.type = FieldType::Number;
        g.decimals = c % 5 == 0 ? 1 : 0;
        r.grid.columns.push_back(g);
    }
    for (int i = 0; i < rows; ++i) {
        std::vector<db::Value> row{QStringLiteral("строка %1 таблицы").arg(i + 1)};
        for (int c = 1; c < cols; ++c)
            row.push_back(db::Decimal(std::int64_t(i) * 1000 + c * 37 + (c % 5 == 0 ? 5 : 0), c % 5 == 0 ? 1 : 0));
        r.grid.rows.push_back(std::move(row));
    }
    r.table = {2, QStringLiteral("Таблица для замера"), QString(), QString(), QString()};
    r.heading = {Caller::Main, QStringLiteral("Озерская ЦРБ"), QStringLiteral("170301"), true, QStringLiteral("I квартал"), 2025, {}};
    return r;
}

void baseline(const ExportRequest& r, const QString& path)
{
    const QByteArray name = path.toUtf8();
    lxw_workbook* wb = workbook_new(name.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    for (size_t i = 0; i < r.grid.rows.size(); ++i) {
        const auto& row = r.grid.rows[i];
        const QByteArray text = row[0].toString().toUtf8();
        worksheet_write_string(ws, lxw_row_t(9 + i), 0, text.constData(), nullptr);
        for (size_t c = 1; c < row.size(); ++c)
            worksheet_write_number(ws, lxw_row_t(9 + i), lxw_col_t(c), row[c].toDouble(), nullptr);
    }
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rows = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int cols = argc > 2 ? std::atoi(argv[2]) : 30;
    // The third argument is a substring of case names: "ods" runs both ".ods" cases.
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString(); // run only the cases named so
    QTemporaryDir dir;
    // The program folder: the shipped spreadsheet templates of table 2, and
    // text templates as wide as the grid (a table whose last row holds the
    // start marker).
    const QString from = QStringLiteral(VEXA_TEMPLATES_DIR);
    // The export looks for templates under Xlts and Dots in the folder given to ExportContext.
    // Here that folder is dir.
    QDir().mkpath(dir.filePath(QStringLiteral("Xlts")));
    QDir().mkpath(dir.filePath(QStringLiteral("Dots")));
    for (const char* ext : {"xlsx", "ods"})
        QFile::copy(from + QStringLiteral("/Xlts/2.") + QLatin1String(ext), dir.filePath(QStringLiteral("Xlts/2.") + QLatin1String(ext)));
    // The text templates are a table as wide as the grid. Its one row holds "[начало]" in the
    // first cell and empty cells in the rest.
    PlainTable form;
    form.heading << QStringLiteral("Территория: [лпу]") << QStringLiteral("Отчетный период: [отчетный период]");
    QStringList start{QStringLiteral("[начало]")};
    for (int c = 0; c < cols; ++c) {
        form.titles << QStringLiteral("Графа %1").arg(c + 1);
        form.widths.push_back(60);
        if (c > 0)
            start << QString();
    }
    form.rows.push_back(start);
    form.boldLastRow = false;
    writePlainDocx(form, dir.filePath(QStringLiteral("Dots/2.docx")));
    writePlainOdt(form, dir.filePath(QStringLiteral("Dots/2.odt")));

    ScriptedPrompter prompter;
    NullProgress progress;
    SystemClock clock;
    ExportContext ctx(dir.path(), prompter, progress, clock);
    const ExportRequest base = grid(rows, cols);

    const double ref = best([&] { baseline(base, dir.filePath(QStringLiteral("baseline.xlsx"))); });
    std::printf("%d rows x %d columns; libxlsxwriter, new file: %.1f ms\n", rows, cols, ref);
    std::printf("%-34s %10s %8s\n", "export", "ms", "ratio");
    struct Case {
        const char* name;
        DocumentKind kind;
        Family family;
        bool templates;
    } cases[] = {
        {".xlsx from template", DocumentKind::Spreadsheet, Family::Office, true},
        {".ods from template", DocumentKind::Spreadsheet, Family::Open, true},
        {".docx from template", DocumentKind::Text, Family::Office, true},
        {".odt from template", DocumentKind::Text, Family::Open, true},
        {".xlsx plain copy (libxlsxwriter)", DocumentKind::Spreadsheet, Family::Office, false},
        {".ods plain copy", DocumentKind::Spreadsheet, Family::Open, false},
        {".docx plain copy", DocumentKind::Text, Family::Office, false},
        {".odt plain copy", DocumentKind::Text, Family::Open, false},
        {".htm page", DocumentKind::Html, Family::Office, false},
    };
    for (const Case& c : cases) {
        if (!only.isEmpty() && !QString::fromUtf8(c.name).contains(only))
            continue;
        // Each case starts from a copy of base, so one case's settings don't carry into the next.
        ExportRequest r = base;
        r.settings.family = c.family;
        r.settings.dotUsed = c.templates;
        // All three runs of best write the same output file for the format.
        r.outputFile = dir.filePath(QStringLiteral("out.") + formatExtension(c.kind, c.family));
        ExportResult res;
        const double ms = best([&] { res = exportDocument(c.kind, r, ctx); });
        // A case that did not finish, or whose use of a template differs from the expected one,
        // prints its error and no time.
        if (res.status != ExportStatus::Done || res.fromTemplate != c.templates) {
            std::printf("%-34s failed: %s\n", c.name, res.error.toUtf8().constData());
            continue;
        }
        // The ratio is the export time over the libxlsxwriter reference time.
        std::printf("%-34s %10.1f %8.2f\n", c.name, ms, ms / ref);
    }
    return 0;
}
