// The document exports end to end: a program folder with the shipped
// templates, a grid shaped like the demo tables, the document read back.

#include "Fixtures.h"
#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "documents/DocumentExport.h"
#include "db/OutputTarget.h"
#include "documents/TextDocument.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vexa;
using namespace vexa::documents;
using db::Decimal;
using db::Value;

namespace {

// Builds a grid column with a fixed width of 80; it is a number with no decimals unless told
// otherwise.
GridColumn col(const char* field, const char* caption, FieldType type = FieldType::Number, int decimals = 0)
{
    GridColumn c;
    c.field = QString::fromUtf8(field);
    c.caption = QString::fromUtf8(caption);
    c.type = type;
    c.decimals = decimals;
    c.width = 80;
    return c;
}

// Grid figures are Decimal values with two decimal places.
Value num(double v)
{
    return Decimal::fromDouble(v, 2);
}

// Table 002: beds, multi-row, as the main window shows it.
ExportRequest beds(std::vector<std::vector<double>> figures = {{120, 118.5, 900, 880, 12, 10500, 892},
                                                               {40, 40, 310, 300, 5, 3600, 305},
                                                               {35, 34.5, 0, 0, 0, 0, 0}})
{
    ExportRequest r;
    // Columns in grid order: period, year, institution, row caption (row_B), row code (row_A),
    // then N1 to N7. The text after | in a caption is the column number; a plain copy shows it on
    // a second line, as Среднее число коек\n2.
    r.grid.columns = {col("period_", "Период", FieldType::Text), col("GOD", "Год"), col("lpu_", "Учреждение", FieldType::Text),
                      col("row_B", "Профиль коек", FieldType::Text), col("row_A", "стр", FieldType::Text),
                      col("N1", "Коек на конец периода|1"), col("N2", "Среднее число коек|2", FieldType::Number, 1),
                      col("N3", "Поступило больных|3"), col("N4", "Выписано|4"), col("N5", "Умерло|5"),
                      col("N6", "Проведено койко-дней|6"), col("N7", "Выбыло всего|7")};
    // Row i takes caption i modulo 4 and the code 00 followed by i+1, so the three default rows
    // are 001, 002 and 003.
    const char* captions[] = {"Всего коек (сумма строк 2-6)", "терапевтические", "хирургические", "педиатрические"};
    for (size_t i = 0; i < figures.size(); ++i) {
        // Five leading values, then one Decimal per figure, matching the column order.
        std::vector<Value> row{QStringLiteral("I квартал"), 2025, QStringLiteral("Озерская ЦРБ"),
                               QString::fromUtf8(captions[i % 4]), QStringLiteral("00%1").arg(i + 1)};
        for (double v : figures[i])
            row.push_back(num(v));
        r.grid.rows.push_back(row);
    }
    r.table = {2, QStringLiteral("Коечный фонд и движение больных круглосуточного стационара"), KindSum, {}, {}};
    // Main-window heading for institution 170301, with the composition left empty.
    r.heading = {Caller::Main, QStringLiteral("Озерская ЦРБ"), QStringLiteral("170301"), true, QStringLiteral("I квартал"), 2025, {}};
    // Comma as the decimal point, hence 118,5 in the documents.
    r.settings.decimalPoint = QLatin1Char(',');
    return r;
}

// Table 001 in the consolidation window: one line per territory.
ExportRequest visitsSum()
{
    ExportRequest r;
    r.grid.columns = {col("period_", "Период", FieldType::Text), col("GOD", "Год"), col("lpu_", "Учреждение", FieldType::Text)};
    // col() takes a C string: the temporary QByteArray lives to the end of the statement, and
    // col() copies it into a QString.
    for (int k = 1; k <= 5; ++k)
        r.grid.columns.push_back(col(QStringLiteral("N%1").arg(k).toUtf8().constData(), "Посещения"));
    // Three territories, each with the same five figures.
    for (const char* name : {"Зелмская область", "г. Зелмск", "Березовский район"})
        r.grid.rows.push_back({QStringLiteral("I квартал"), 2025, QString::fromUtf8(name), num(1000), num(600), num(400), num(30), num(250)});
    r.table = {1, QStringLiteral("Посещения врачей"), KindSum, {}, {}};
    // Consolidation caller with a composition, which the sum template prints under the block.
    r.heading = {Caller::Consolidation, QStringLiteral("Зелмская область"), QStringLiteral("170598"), true,
                 QStringLiteral("I квартал"), 2025, QStringLiteral("г. Зелмск; Березовский район.")};
    return r;
}

// Runs every test once per document family: Office writes xlsx and docx, Open writes ods and odt.
// The fixed clock makes copy names predictable, and the counters record each clear and restore of
// the institution filter.
class ExportTest : public ::testing::TestWithParam<Family> {
protected:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ScriptedProgress progress;
    FixedClock clock{QDateTime(QDate(2025, 4, 7), QTime(10, 30, 5))};
    RecordingLauncher launcher;
    int cleared = 0, restored = 0;
    std::unique_ptr<ExportContext> ctx;

    // Copies the shipped templates into Xlts and Dots of a temporary program folder, so each test
    // may change or delete them freely; a failed copy ends the test.
    void SetUp() override
    {
        for (const char* sub : {"Xlts", "Dots"}) {
            QDir().mkpath(dir.filePath(QLatin1String(sub)));
            const QDir from(documents::test::templatesDir() + QLatin1Char('/') + QLatin1String(sub));
            for (const QString& f : from.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from.filePath(f), dir.filePath(QLatin1String(sub) + QLatin1Char('/') + f)));
        }
        ctx = context(progress);
    }
    // Kept apart from SetUp so a test can build a context over a different progress, such as one
    // that stops. Every context shares the fixture's launcher and counters, and always reports an
    // application for the format.
    std::unique_ptr<ExportContext> context(Progress& p)
    {
        auto c = std::make_unique<ExportContext>(dir.path(), prompter, p, clock);
        c->launcher = &launcher;
        c->hasApplication = [](const QString&) { return true; };
        c->clearInstitutionFilter = [this] { ++cleared; };
        c->restoreInstitutionFilter = [this] { ++restored; };
        return c;
    }
    // Sets the family from the test parameter and leaves the rest of the request as given.
    ExportRequest in(ExportRequest r) const
    {
        r.settings.family = GetParam();
        return r;
    }
    QString sheetExt() const { return GetParam() == Family::Office ? QStringLiteral("xlsx") : QStringLiteral("ods"); }
    QString textExt() const { return GetParam() == Family::Office ? QStringLiteral("docx") : QStringLiteral("odt"); }
    // Files left in the program folder's Temp.
    QStringList tempFiles() const { return QDir(dir.filePath(QStringLiteral("Temp"))).entryList(QDir::Files); }
};

} // namespace

// Export of table 2 through its template. The copy is named table number, underscore, then the
// clock's time; it is opened once through the launcher, and the filter is cleared and restored
// once around the template work.
TEST_P(ExportTest, SpreadsheetFromTheTableTemplate)
{
    const ExportResult res = exportSpreadsheet(in(beds()), *ctx);
    ASSERT_EQ(res.status, ExportStatus::Done) << res.error.toStdString();
    EXPECT_TRUE(res.fromTemplate);
    EXPECT_EQ(QFileInfo(res.file).fileName(), QStringLiteral("2_20250407103005.") + sheetExt());
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].target, res.file);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(restored, 1);

    auto s = openSpreadsheet(res.file);
    EXPECT_EQ(s->text(3, 1), QStringLiteral("Территория: Озерская ЦРБ"));
    EXPECT_EQ(s->text(4, 1), QStringLiteral("Отчетный период: I квартал, 2025 год"));
    EXPECT_EQ(s->text(6, 1), QStringLiteral("Профиль коек")) << "the template's headings stay";
    // The block: row caption, row code, N1..N7 from A10.
    EXPECT_EQ(s->text(10, 1), QStringLiteral("Всего коек (сумма строк 2-6)"));
    EXPECT_EQ(s->cell(10, 2), CellValue::str(QStringLiteral("001")));
    EXPECT_EQ(s->cell(10, 3), CellValue::num(120));
    EXPECT_EQ(s->cell(10, 4), CellValue::num(118.5));
    EXPECT_EQ(s->cell(12, 4), CellValue::num(34.5));
    EXPECT_TRUE(s->cell(12, 5).isEmpty()) << "a zero leaves its cell empty";
    EXPECT_EQ(s->cell(11, 9), CellValue::num(305));
    // Borders frame exactly the block: three rows from 10 to 12 and nine columns from A to I
    // (caption, code, N1 to N7); row 13 and column J stay bare.
    EXPECT_TRUE(s->hasBorders(10, 1));
    EXPECT_TRUE(s->hasBorders(12, 9));
    EXPECT_FALSE(s->hasBorders(13, 1));
    EXPECT_FALSE(s->hasBorders(12, 10));
    EXPECT_TRUE(s->text(14, 1).isEmpty()) << "no composition in the main window";
}

TEST_P(ExportTest, RowCodeColumnGoesWhenRowCodesAreHidden)
{
    ExportRequest r = in(beds());
    r.settings.showNstr = false;
    const ExportResult sheet = exportSpreadsheet(r, *ctx);
    ASSERT_EQ(sheet.status, ExportStatus::Done);
    auto s = openSpreadsheet(sheet.file);
    EXPECT_EQ(s->cell(10, 2), CellValue::num(120)) << "N1 moved into column B";
    EXPECT_EQ(s->cell(11, 8), CellValue::num(305));
    EXPECT_TRUE(s->cell(11, 9).isEmpty());
    EXPECT_EQ(s->text(6, 2), QStringLiteral("Коечный фонд"));
    const auto merges = s->merges();
    EXPECT_NE(std::find(merges.begin(), merges.end(), CellRange{6, 2, 6, 3}), merges.end()) << "Коечный фонд: B6:C6";
    EXPECT_NE(std::find(merges.begin(), merges.end(), CellRange{1, 1, 1, 8}), merges.end()) << "the title narrows";
    EXPECT_NE(std::find(merges.begin(), merges.end(), CellRange{6, 4, 6, 8}), merges.end()) << "Движение больных";

    const ExportResult text = exportTextDocument(r, *ctx);
    ASSERT_EQ(text.status, ExportStatus::Done);
    auto d = openTextDocument(text.file);
    const auto rows = d->table(0);
    ASSERT_EQ(rows.size(), 4u + 3u) << "three heading rows, the column numbers, three data rows";
    // The text table leaves the code out altogether: the caption, then N1 to N7, with N2 at one
    // decimal.
    EXPECT_EQ(rows[4], (std::vector<QString>{QStringLiteral("Всего коек (сумма строк 2-6)"), QStringLiteral("120"),
                                             QStringLiteral("118,5"), QStringLiteral("900"), QStringLiteral("880"),
                                             QStringLiteral("12"), QStringLiteral("10500"), QStringLiteral("892")}));
    // rows[6] is the third data row, whose N3, at index 3, is 0.
    EXPECT_EQ(rows[6][3], QStringLiteral(" ")) << "a zero is written as a blank";
}

// Two all-zero rows. With expEmpty they are skipped: no rows are counted and row 10 has no borders
// or caption. Without it both rows are written, framed and captioned, yet their value cells stay
// empty because zeros are blanked.
TEST_P(ExportTest, EmptyRowsUnderExpEmpty)
{
    const ExportRequest zeros = in(beds({{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}));
    for (bool expEmpty : {true, false}) {
        ExportRequest r = zeros;
        r.settings.expEmpty = expEmpty;
        const ExportResult res = exportSpreadsheet(r, *ctx);
        ASSERT_EQ(res.status, ExportStatus::Done);
        auto s = openSpreadsheet(res.file);
        EXPECT_EQ(res.rows, expEmpty ? 0 : 2);
        EXPECT_EQ(s->hasBorders(10, 3), !expEmpty) << expEmpty;
        EXPECT_TRUE(s->cell(10, 3).isEmpty());
        EXPECT_EQ(s->text(10, 1).isEmpty(), expEmpty);

        const ExportResult t = exportTextDocument(r, *ctx);
        auto d = openTextDocument(t.file);
        const auto rows = d->table(0);
        // Four heading rows, plus either the two data rows or a single placeholder row.
        ASSERT_EQ(rows.size(), expEmpty ? 5u : 6u);
        if (expEmpty) {
            EXPECT_EQ(rows[4][0], QStringLiteral(" ")) << "[начало] becomes a blank";
        }
    }
}

// A sum export takes only Xlts/1_svod. It writes every grid column from A10, with the year as a
// number, and puts the composition under a caption at rows 14 and 15.
TEST_P(ExportTest, SumExportUsesOnlyItsOwnTemplate)
{
    const ExportResult withSvod = exportSpreadsheet(in(visitsSum()), *ctx);
    ASSERT_EQ(withSvod.status, ExportStatus::Done);
    EXPECT_TRUE(withSvod.fromTemplate);
    EXPECT_TRUE(QFileInfo(withSvod.file).fileName().startsWith(QStringLiteral("1_svod_")));
    auto s = openSpreadsheet(withSvod.file);
    EXPECT_TRUE(s->text(3, 1).isEmpty()) << "a sum export has no head";
    EXPECT_EQ(s->text(10, 1), QStringLiteral("I квартал")) << "a sum export writes every column";
    EXPECT_EQ(s->cell(10, 2), CellValue::num(2025));
    EXPECT_EQ(s->text(12, 3), QStringLiteral("Березовский район"));
    EXPECT_EQ(s->text(14, 1), QStringLiteral("Состав свода:"));
    EXPECT_EQ(s->text(15, 1), QStringLiteral("г. Зелмск; Березовский район."));

    // With the sum templates removed, the same export must build a plain sheet rather than borrow
    // template 1.
    for (const char* sub : {"Xlts/1_svod.xlsx", "Xlts/1_svod.ods"})
        QFile::remove(dir.filePath(QLatin1String(sub)));
    const ExportResult plain = exportSpreadsheet(in(visitsSum()), *ctx);
    ASSERT_EQ(plain.status, ExportStatus::Done);
    EXPECT_FALSE(plain.fromTemplate) << "no fallback to the ordinary template 1";
    auto p = openSpreadsheet(plain.file);
    // Plain layout: a bold header on row 9 and the three territories on rows 10 to 12, bordered
    // across all eight columns (A9 to H12).
    EXPECT_EQ(p->text(9, 3), QStringLiteral("Учреждение"));
    EXPECT_TRUE(p->isBold(9, 3));
    EXPECT_EQ(p->text(11, 3), QStringLiteral("г. Зелмск"));
    EXPECT_TRUE(p->hasBorders(9, 1));
    EXPECT_TRUE(p->hasBorders(12, 8));
}

// Consolidation heading with a long composition. The names are split into lines of at most 100
// characters at the separators, so the 70-letter name and its full stop move to a second line.
TEST_P(ExportTest, CompositionBoldTitlesAndPodpis)
{
    ExportRequest r = in(beds());
    r.heading.caller = Caller::Consolidation;
    r.heading.composition = QStringLiteral("Озерская ЦРБ; Луговская врачебная амбулатория; ") + QString(70, QChar(u'ж'))
        + QStringLiteral(".");
    // The second row's caption now starts with a blank, which the check on sheet row 11 relies on.
    r.grid.rows[1][3] = QStringLiteral(" в том числе терапевтические");
    r.table.isBold = QStringLiteral("1|10|12");
    // Row codes hidden, so the first figure lands in column B.
    r.settings.showNstr = false;
    const ExportResult res = exportSpreadsheet(r, *ctx);
    auto s = openSpreadsheet(res.file);
    EXPECT_EQ(s->text(14, 1), QStringLiteral("Состав свода:"));
    EXPECT_EQ(s->text(15, 1), QStringLiteral("Озерская ЦРБ; Луговская врачебная амбулатория;"));
    EXPECT_EQ(s->text(16, 1), QString(70, QChar(u'ж')) + QStringLiteral("."));
    EXPECT_TRUE(s->isBold(10, 1));
    EXPECT_FALSE(s->isBold(11, 1)) << "a title beginning with a blank stays plain";
    EXPECT_TRUE(s->isBold(12, 1));
    EXPECT_EQ(s->cell(10, 2), CellValue::num(120));

    // A PODPIS of + changes both outcomes checked below, even though showNstr is still false.
    r.table.podpis = QStringLiteral("+");
    auto kept = openSpreadsheet(exportSpreadsheet(r, *ctx).file);
    EXPECT_TRUE(kept->text(14, 1).isEmpty()) << "PODPIS + keeps the composition out";
    EXPECT_EQ(kept->cell(10, 2), CellValue::str(QStringLiteral("001"))) << "and the row-code column in";
}

// Text document from Dots: every bracketed placeholder is filled, and the table holds four heading
// rows and the three data rows.
TEST_P(ExportTest, TextDocumentFromTheTableTemplate)
{
    const ExportResult res = exportTextDocument(in(beds()), *ctx);
    ASSERT_EQ(res.status, ExportStatus::Done) << res.error.toStdString();
    EXPECT_TRUE(res.fromTemplate);
    EXPECT_EQ(res.rows, 3);
    EXPECT_EQ(restored, 1);
    auto d = openTextDocument(res.file);
    const QString text = d->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Территория: Озерская ЦРБ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Отчетный период: I квартал, 2025 год. ")));
    EXPECT_FALSE(text.contains(QLatin1Char('['))) << "every placeholder is filled";
    const auto rows = d->table(0);
    ASSERT_EQ(rows.size(), 7u);
    // Second data row: the caption, code 002, then the figures, with N2 written at its column's
    // one decimal as 40,0.
    EXPECT_EQ(rows[5], (std::vector<QString>{QStringLiteral("терапевтические"), QStringLiteral("002"), QStringLiteral("40"),
                                             QStringLiteral("40,0"), QStringLiteral("310"), QStringLiteral("300"),
                                             QStringLiteral("5"), QStringLiteral("3600"), QStringLiteral("305")}));
}

// No templates (dotUsed false), and the row-code column hidden in the grid. Both exports build
// plain copies named temp_ something, and the institution filter is left alone.
TEST_P(ExportTest, PlainCopiesWithoutTemplates)
{
    ExportRequest r = in(beds());
    r.settings.dotUsed = false;
    r.grid.columns[4].visible = false; // row codes hidden in the grid
    const ExportResult sheet = exportSpreadsheet(r, *ctx);
    ASSERT_EQ(sheet.status, ExportStatus::Done);
    EXPECT_FALSE(sheet.fromTemplate);
    EXPECT_EQ(cleared, 0) << "the filter is touched only for a template";
    EXPECT_TRUE(QFileInfo(sheet.file).fileName().startsWith(QStringLiteral("temp_")));

    const ExportResult text = exportTextDocument(r, *ctx);
    ASSERT_EQ(text.status, ExportStatus::Done);
    EXPECT_FALSE(text.fromTemplate);
    auto d = openTextDocument(text.file);
    const QStringList lines = d->text().split(QLatin1Char('\n'));
    // A plain text copy opens with four lines: the fixed title, the table name, the territory and
    // the period.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ"), r.table.name,
                                            QStringLiteral("Территория: Озерская ЦРБ"),
                                            QStringLiteral("Отчетный период: I квартал, 2025 год")}));
    const auto rows = d->table(0);
    ASSERT_EQ(rows.size(), 4u);
    // Twelve grid columns minus the hidden row code.
    EXPECT_EQ(rows[0].size(), 11u) << "the visible columns";
    // Visible index 5 is N2, after period, year, institution, caption and N1; the | in its caption
    // became a line break.
    EXPECT_EQ(rows[0][5], QStringLiteral("Среднее число коек\n2"));
    EXPECT_EQ(rows[1][5], QStringLiteral("118,5"));
    // Third data row, where N3 is 0: plain copies leave an empty string there, whereas template
    // text documents write a blank.
    EXPECT_EQ(rows[3][6], QString()) << "zero shows blank, as in the grid";
    EXPECT_TRUE(d->isBold(0, 4, 4)) << "the last row is bold";
    EXPECT_FALSE(d->isBold(0, 3, 4));
}

// With no application for the format, both exports still write their file into Temp and report
// NoApplication. Each shows a message naming the extension and the path, and nothing is launched.
TEST_P(ExportTest, NothingToOpenTheFormatStillLeavesTheDocumentInTemp)
{
    ctx->hasApplication = [](const QString&) { return false; };
    const ExportResult sheet = exportSpreadsheet(in(beds()), *ctx);
    const ExportResult text = exportTextDocument(in(beds()), *ctx);
    EXPECT_EQ(sheet.status, ExportStatus::NoApplication);
    EXPECT_EQ(text.status, ExportStatus::NoApplication);
    for (const ExportResult* r : {&sheet, &text}) {
        EXPECT_TRUE(QFileInfo(r->file).isFile()) << r->file.toStdString();
        EXPECT_EQ(QFileInfo(r->file).absolutePath(), QFileInfo(dir.filePath(QStringLiteral("Temp"))).absoluteFilePath());
    }
    EXPECT_EQ(prompter.messages(),
              QStringList({QStringLiteral("Нет программы для открытия электронных таблиц (.%1).\nФайл сохранен: %2")
                               .arg(sheetExt(), sheet.file),
                           QStringLiteral("Нет программы для открытия текстовых документов (.%1).\nФайл сохранен: %2")
                               .arg(textExt(), text.file)}));
    EXPECT_TRUE(launcher.calls().empty());
}

// A progress that stops after one step ends each export after its first row. The contexts share
// the fixture's counters, so cleared equals restored after each kind, and restored reaches 2 once
// both kinds have run.
TEST_P(ExportTest, StopEndsTheRunAndRestoresTheFilter)
{
    for (DocumentKind kind : {DocumentKind::Spreadsheet, DocumentKind::Text}) {
        ScriptedProgress stopAfterOne(1);
        auto c = context(stopAfterOne);
        const ExportResult res = exportDocument(kind, in(beds()), *c);
        EXPECT_EQ(res.status, ExportStatus::Stopped);
        EXPECT_EQ(res.rows, 1) << "the row being written is finished";
        EXPECT_EQ(cleared, restored);
    }
    EXPECT_EQ(restored, 2);
}

// A template file with garbage content: the export fails with one message, restores the filter,
// removes its half-made copy from Temp and launches nothing.
TEST_P(ExportTest, BrokenTemplateFailsAndRestoresTheFilter)
{
    QFile f(dir.filePath(QStringLiteral("Xlts/2.") + sheetExt()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a document");
    f.close();
    const ExportResult res = exportSpreadsheet(in(beds()), *ctx);
    EXPECT_EQ(res.status, ExportStatus::Failed);
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(tempFiles().isEmpty()) << "no half-made copy is left";
    EXPECT_TRUE(launcher.calls().empty());
}

namespace {

// While it lives, writes past `bytes` into any file fail (EFBIG), as on a
// full disk: a run that writes a document fails midway.
class FileSizeLimit {
public:
    // Saves the old limits and ignores SIGXFSZ, so an oversized write fails with an error instead
    // of ending the process. Only the soft limit is lowered; the hard limit stays, so the
    // destructor may raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the signal handler, so no oversized write can reach the default
    // handler in between.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    // Not copyable, so each instance restores the saved state exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The soft and hard limits saved for the destructor to put back.
    rlimit old_ {};
    void (*handler_)(int) = nullptr;
};

// Returns the marker <missing> when the file cannot be opened, so a deleted output never equals
// the old content.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Covers both kinds, with and without templates. Under a 1024-byte file limit the write fails, the
// existing report is kept byte for byte, and no partial file remains beside it. Lifting the limit
// lets the same request replace it.
TEST_P(ExportTest, AWriteThatFailsMidwayLeavesTheExistingFileWhole)
{
    const QByteArray old = "last week's document, to be kept";
    for (DocumentKind kind : {DocumentKind::Spreadsheet, DocumentKind::Text})
        for (bool fromTemplate : {true, false}) {
            SCOPED_TRACE(testing::Message() << (kind == DocumentKind::Text ? "text" : "spreadsheet")
                                            << (fromTemplate ? " from the template" : " plain"));
            ExportRequest r = in(beds());
            r.settings.dotUsed = fromTemplate;
            QTemporaryDir out;
            const QString name = QStringLiteral("report.") + (kind == DocumentKind::Text ? textExt() : sheetExt());
            r.outputFile = out.filePath(name);
            QFile f(r.outputFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
            f.close();
            // The limit lives only in the inner block, so the checks and the second run below
            // write without it.
            ExportResult res;
            {
                FileSizeLimit limit(1024);
                res = exportDocument(kind, r, *ctx);
            }
            EXPECT_EQ(res.status, ExportStatus::Failed);
            EXPECT_EQ(contentOf(r.outputFile), old);
            // QDir::Hidden also lists dot files, so a hidden temporary left by the failed write
            // would show up here.
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name})
                << "no part-written file is left beside it";

            // Without the limit the same run replaces it.
            ASSERT_EQ(exportDocument(kind, r, *ctx).status, ExportStatus::Done);
            EXPECT_NE(contentOf(r.outputFile), old);
            EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        }
}

// Names the instances by their formats, xlsx_docx and ods_odt.
INSTANTIATE_TEST_SUITE_P(Families, ExportTest, ::testing::Values(Family::Office, Family::Open),
                         [](const auto& info) { return std::string(info.param == Family::Office ? "xlsx_docx" : "ods_odt"); });

// Every case uses a Number column, so the differences come from the value's own type and the
// field. Decimals set a minimum and never cut: 12.25 with one decimal stays 12,25, 12.5 with none
// stays 12,5, and 7 with two becomes 7,00. Zero, null and the text 0 become a blank, other texts
// pass through unchanged, and dates print as day.month.year.
TEST(ExportRules, TextDocumentNumbers)
{
    struct Case {
        Value value;
        const char* field;
        int decimals;
        QChar point;
        const char* text;
    } cases[] = {
        {num(12.5), "N1", 2, QLatin1Char(','), "12,50"},
        {num(7), "N1", 2, QLatin1Char(','), "7,00"},
        {num(12.5), "N1", 0, QLatin1Char(','), "12,5"},
        {num(7), "N1", 0, QLatin1Char(','), "7"},
        {num(12.25), "N1", 1, QLatin1Char(','), "12,25"},
        {num(12.5), "N1", 2, QLatin1Char('.'), "12.50"},
        {num(-3), "N1", 1, QLatin1Char(','), "-3,0"},
        {num(0), "N1", 2, QLatin1Char(','), " "},
        {Value(), "N1", 2, QLatin1Char(','), " "},
        {QStringLiteral("0"), "C1", 0, QLatin1Char(','), " "},
        {QStringLiteral("12.5"), "C1", 2, QLatin1Char(','), "12.5"}, // a text is not a number
        {QDate(2025, 1, 9), "D1", 0, QLatin1Char(','), "09.01.2025"},
        {Value(std::int64_t(2025)), "GOD", 0, QLatin1Char(','), "2025"},
    };
    for (const Case& c : cases) {
        GridColumn g = col(c.field, "x", FieldType::Number, c.decimals);
        EXPECT_EQ(textValue(g, c.value, c.point), QString::fromUtf8(c.text)) << c.field << " " << c.text;
    }
}

// isEmptyRow looks only at the figures: a row of zeros counts as empty until its index 11, N7, is
// set.
TEST(ExportRules, EmptyRowsAndExportedColumns)
{
    ExportRequest r = beds({{0, 0, 0, 0, 0, 0, 0}});
    EXPECT_TRUE(isEmptyRow(r.grid, r.grid.rows[0])) << "captions, codes, period, year and institution do not count";
    r.grid.rows[0][11] = num(1);
    EXPECT_FALSE(isEmptyRow(r.grid, r.grid.rows[0]));

    // Field names of the columns that exportedColumns picks for a target.
    auto fields = [&](DocTarget t) {
        QStringList out;
        for (int i : exportedColumns(r, t))
            out << r.grid.columns[size_t(i)].field;
        return out;
    };
    const QStringList values{"N1", "N2", "N3", "N4", "N5", "N6", "N7"};
    // The sheet always exports caption and code. The text document drops the code once showNstr is
    // off, and a KindList table puts the institution in front.
    EXPECT_EQ(fields(DocTarget::Sheet), QStringList({"row_B", "row_A"}) + values);
    r.settings.showNstr = false;
    EXPECT_EQ(fields(DocTarget::Sheet), QStringList({"row_B", "row_A"}) + values) << "the sheet deletes the column later";
    EXPECT_EQ(fields(DocTarget::Text), QStringList({"row_B"}) + values);
    r.table.kind = KindList;
    EXPECT_EQ(fields(DocTarget::Text), QStringList({"lpu_", "row_B", "row_A"}) + values);
    // The sum request exports every one of its columns to the sheet.
    ExportRequest sum = visitsSum();
    EXPECT_EQ(exportedColumns(sum, DocTarget::Sheet).size(), sum.grid.columns.size());
}

// Lines hold at most 100 characters and break only after a separator's semicolon, dropping the
// space that follows. With names of 40, 50 and 120 letters: 40+2+50+1 = 93 fits on one line. A
// third name would pass 100, so it starts a new line, and the 120-letter name stands on a line of
// its own.
TEST(ExportRules, CompositionLines)
{
    const QString a(40, QChar(u'а')), b(50, QChar(u'б')), c(120, QChar(u'в'));
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("Озерская ЦРБ."), {QStringLiteral("Озерская ЦРБ.")}},
        {a + "; " + b + ".", {a + "; " + b + "."}},                 // 93 characters: one line
        {a + "; " + b + "; " + a + ".", {a + "; " + b + ";", a + "."}}, // the third name would pass 100
        {a + "; " + c + "; " + a + ".", {a + ";", c + ";", a + "."}},   // a longer name stands alone
    };
    for (const Case& x : cases)
        EXPECT_EQ(compositionLines(x.text), x.lines) << x.text.toStdString();
}

// Only 2.xlsx, 1_svod.ods and 1.ods exist. No template is chosen when dotUsed is off or the file
// with the family's extension is missing. A sum export takes only the _svod file, so a sum of
// table 2 gets none.
TEST(ExportRules, TemplateChoiceAndCopyNames)
{
    QTemporaryDir dir;
    for (const char* f : {"2.xlsx", "1_svod.ods", "1.ods"})
        QFile(dir.filePath(QLatin1String(f))).open(QIODevice::WriteOnly);
    struct Case {
        int ntbl;
        bool sum, dotUsed;
        const char* ext;
        const char* chosen;
    } cases[] = {
        {2, false, true, "xlsx", "2.xlsx"},   {2, false, false, "xlsx", ""}, {2, false, true, "ods", ""},
        {1, true, true, "ods", "1_svod.ods"}, {1, false, true, "ods", "1.ods"}, {2, true, true, "xlsx", ""},
    };
    for (const Case& c : cases) {
        const QString got = chooseTemplate(dir.path(), c.ntbl, c.sum, c.dotUsed, QLatin1String(c.ext));
        EXPECT_EQ(QFileInfo(got).fileName(), QLatin1String(c.chosen)) << c.ntbl << c.sum << c.dotUsed << c.ext;
    }
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5));
    // The copy name is the template's stem, an underscore, the time as yyyyMMddhhmmss, then the
    // extension; a second call within the same second gets _2 added.
    const QString first = copyName(dir.filePath(QStringLiteral("Temp")), QStringLiteral("Xlts/1_svod.ods"), now);
    const QString second = copyName(dir.filePath(QStringLiteral("Temp")), QStringLiteral("Xlts/1_svod.ods"), now);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("1_svod_20250102030405.ods"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("1_svod_20250102030405_2.ods")) << "same second, new name";
}

// exportHtml must refuse a target in a missing folder or an unwritable one, name the reason, and
// show that same text as its last message.
TEST(ExportHtml, AnUnwritableTargetSaysWhy)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    NullProgress progress;
    FixedClock clock(QDate(2025, 4, 7));
    ExportContext c(dir.path(), prompter, progress, clock);
    auto refusal = [&](const QString& target) {
        ExportRequest r = beds();
        r.outputFile = target;
        const ExportResult res = exportHtml(r, c);
        EXPECT_EQ(res.status, ExportStatus::Failed);
        EXPECT_EQ(prompter.messages().value(prompter.messages().size() - 1), res.error);
        return res.error;
    };
    EXPECT_EQ(refusal(dir.filePath(QStringLiteral("none/page.htm"))),
              QStringLiteral("Папки %1 нет: файл page.htm не создан.").arg(dir.filePath(QStringLiteral("none"))));

    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Checked only when the folder really is unwritable; a process allowed to write anyway, such
    // as one run as root, skips this case.
    if (!QFileInfo(locked).isWritable())
        EXPECT_EQ(refusal(locked + QStringLiteral("/page.htm")),
                  QStringLiteral("Нет прав на запись файла page.htm в папку %1.").arg(locked));
    // Write permission comes back so the temporary directory can be removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The page starts with the escaped heading, placed before the table, and lists only visible
// columns; with the rows cleared it keeps just the header row. Each run writes temp.htm and opens
// it in the browser.
TEST(ExportHtml, HeadingFirstEscapedAndTheGrid)
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    NullProgress progress;
    FixedClock clock(QDate(2025, 4, 7));
    RecordingLauncher launcher;
    ExportContext c(dir.path(), prompter, progress, clock);
    c.launcher = &launcher;
    ExportRequest r = beds();
    r.table.name = QStringLiteral("Койки <b>&</b> \"места\"");
    r.grid.columns[0].visible = false;
    for (bool empty : {false, true}) {
        if (empty)
            r.grid.rows.clear();
        const ExportResult res = exportHtml(r, c);
        ASSERT_EQ(res.status, ExportStatus::Done);
        EXPECT_EQ(QFileInfo(res.file).fileName(), QStringLiteral("temp.htm"));
        QFile f(res.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(f.readAll());
        const QString heading = QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ.   Койки &lt;b&gt;&amp;&lt;/b&gt; &quot;места&quot;;   "
                                               "Территория: Озерская ЦРБ (170301);    Отчетный период: I квартал, 2025 год");
        const qsizetype body = page.indexOf(QStringLiteral("<body>"));
        const qsizetype at = page.indexOf(heading, body);
        ASSERT_GT(body, 0);
        ASSERT_GT(at, body) << page.toStdString();
        EXPECT_LT(at, page.indexOf(QStringLiteral("<table>"))) << "the heading is the first text of the page";
        EXPECT_FALSE(page.contains(QStringLiteral("<b>&</b>")));
        EXPECT_TRUE(page.contains(QStringLiteral("<th>Год</th>")));
        EXPECT_FALSE(page.contains(QStringLiteral("<th>Период</th>"))) << "only visible columns";
        EXPECT_EQ(page.contains(QStringLiteral("118,5")), !empty);
        // One header row plus three data rows, or the header alone.
        EXPECT_EQ(page.count(QStringLiteral("<tr>")), empty ? 1 : 4);
    }
    ASSERT_EQ(launcher.calls().size(), 2u);
    EXPECT_EQ(launcher.calls()[0].kind, RecordingLauncher::Kind::Browser);
}

// Export targets that resolve to the open database file must be refused with DatabaseTargetText,
// naming the target as given. Nothing is launched, the link is left in place, and the file is
// still a database.
TEST(ExportTargets, NoDocumentGoesOverTheDatabaseInUse)
{
    vexa::test::TempDatabase t = vexa::test::makeDatabase(false);
    QTemporaryDir home;
    ScriptedPrompter prompter;
    NullProgress progress;
    FixedClock clock(QDate(2025, 4, 7));
    RecordingLauncher launcher;
    ExportContext c(home.path(), prompter, progress, clock);
    c.launcher = &launcher;
    c.hasApplication = [](const QString&) { return true; };
    // The main window's page goes to temp.htm of the program folder; here
    // that name is a link to the database.
    const QString page = QDir(home.path()).filePath(HtmlFileName);
    // temp.htm in the program folder becomes a symbolic link to the database, so the HTML default
    // target resolves to it.
    ASSERT_TRUE(QFile::link(t.path, page));
    // Three ways to name the file: the HTML default name through the link, a relative path and an
    // absolute path.
    const struct {
        DocumentKind kind;
        QString target; // empty: the window's own choice
        QString named;
    } cases[] = {
        {DocumentKind::Html, {}, page},
        {DocumentKind::Spreadsheet, QDir::current().relativeFilePath(t.path), QDir::current().relativeFilePath(t.path)},
        {DocumentKind::Text, t.path, t.path},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.named.toStdString());
        ExportRequest r = beds();
        r.settings.dotUsed = false;
        r.outputFile = k.target;
        const ExportResult res = exportDocument(k.kind, r, c);
        EXPECT_EQ(res.status, ExportStatus::Failed);
        EXPECT_EQ(prompter.messages().value(prompter.messages().size() - 1), db::DatabaseTargetText.arg(k.named));
    }
    EXPECT_TRUE(launcher.calls().empty());
    EXPECT_TRUE(QFileInfo(page).isSymLink());
    // The test's own connection is closed, and a new one proves the file still opens and answers.
    t.db.reset();
    db::ConnectionParams p;
    p.database = t.path;
    EXPECT_EQ(db::Database::connect(p)->scalarInt(QStringLiteral("select count(*) from rdb$database")), 1)
        << "the file is still the database";
}
