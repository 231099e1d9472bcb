// The documents of the analytic arrays, written and read back: headings,
// the spreadsheet's orientation, blanks and the row-number column, a part
// of the grid, the text document's bold total, and the messages.

#include "arrays/ArrayDocuments.h"
#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/OpenFiles.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "documents/HtmlPage.h"
#include "documents/Spreadsheet.h"
#include "documents/TextDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::arrays;
using documents::DocumentKind;
using documents::ExportStatus;
using documents::Family;

namespace {

// A text column has -1 where a number column has its decimals, and 120 as its third field against
// 60 for numbers.
ArrayColumn text(const char* title)
{
    return {QString::fromUtf8(title), -1, 120};
}
ArrayColumn number(const char* title, int decimals = 0)
{
    return {QString::fromUtf8(title), decimals, 60};
}

// A row array of the beds row: two districts and the region's total.
ArrayGrid rowArray()
{
    // The table name carries <, > and & so the HTML page can be checked for escaping. The eighth
    // field, the column line, is left empty.
    ArrayGrid g;
    g.heading = {QStringLiteral("Коечный фонд <стационар> & движение"), QStringLiteral("Зелмская область"),
                 QStringLiteral("170598"), QStringLiteral("I квартал"), 2025, QStringLiteral("Строка: "),
                 QStringLiteral("Всего коек (001)"), {}};
    // A "|" in a title splits it. On the sheet, "Коек|1" is read back as "Коек\n1".
    g.columns = {text("Территория"), text("стр"), number("Коек|1"), number("Среднее число коек|2", 1)};
    // The second district has "0" and an empty value. Both must come out blank on the sheet. The
    // third row is the total, marked by lastRowIsTotal.
    g.rows = {{QStringLiteral("г. Зелмск"), QStringLiteral("001"), QStringLiteral("120"), QStringLiteral("118.5")},
              {QStringLiteral("Березовский район"), QStringLiteral("001"), QStringLiteral("0"), QString()},
              {QStringLiteral("Зелмская область"), QStringLiteral("001"), QStringLiteral("120"), QStringLiteral("118.5")}};
    g.lastRowIsTotal = true;
    return g;
}

// A column array of column 1: rows down, two members across.
ArrayGrid columnArray()
{
    ArrayGrid g;
    g.heading = {QStringLiteral("Коечный фонд"), QStringLiteral("Зелмская область"), QStringLiteral("170598"),
                 QStringLiteral("Весь год"), 2024, QStringLiteral("Графа: "), QStringLiteral("Коек на конец периода"), {}};
    g.columns = {text("Наименование"), text("стр"), number("г. Зелмск"), number("Березовский район")};
    // Row 002 has 0 for the first member and 35 for the second. The tests look for the 35 wherever
    // the orientation puts it.
    g.rows = {{QStringLiteral("Всего коек"), QStringLiteral("001"), QStringLiteral("120"), QStringLiteral("40")},
              {QStringLiteral("хирургические"), QStringLiteral("002"), QStringLiteral("0"), QStringLiteral("35")}};
    return g;
}

// Column 1 is the "стр" column in both grids. showNstr then decides whether it is written.
ArrayDocumentOptions options(ArrayKind kind, Family family = Family::Office)
{
    ArrayDocumentOptions o;
    o.kind = kind;
    o.family = family;
    o.rowNumberColumn = 1;
    return o;
}

} // namespace

TEST(ArrayHeadingTest, LinesAndTheHtmlLineOfEachArray)
{
    // headingLines gives five lines: the fixed title, the table name, the territory with its code
    // in brackets, the period with its year, and the subject label joined to its caption.
    const QStringList row = headingLines(rowArray().heading);
    EXPECT_EQ(row, (QStringList{QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ"), QStringLiteral("Коечный фонд <стационар> & движение"),
                                QStringLiteral("Территория: Зелмская область (170598)"),
                                QStringLiteral("Отчетный период: I квартал, 2025 год"),
                                QStringLiteral("Строка: Всего коек (001)")}));

    struct Case {
        ArrayHeading heading;
        QString html;
    };
    // timeRow has no period text, so its period line is only "2023 год". In its HTML line the
    // subject follows the territory, and the period starts a new line.
    ArrayHeading timeRow{QStringLiteral("Т"), QStringLiteral("Город"), QStringLiteral("170100"), {}, 2023,
                         QStringLiteral("Строка: "), QStringLiteral("Всего (001)"), {}};
    // Adding a column line puts "Графа: Коек;  " before that line break. It also becomes the last
    // of the heading lines.
    ArrayHeading territorial = timeRow;
    territorial.columnLine = QStringLiteral("Графа: Коек");
    const Case cases[] = {
        {columnArray().heading,
         QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ.   Коечный фонд;   Территория: Зелмская область (170598);    "
                        "Отчетный период: Весь год, 2024 год;    Графа: Коек на конец периода")},
        {timeRow, QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ.   Т;   Территория: Город (170100);  Строка: Всего (001);\n"
                                 "Отчетный период: 2023 год")},
        {territorial, QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ.   Т;   Территория: Город (170100);  Строка: Всего (001);  "
                                     "Графа: Коек;  \nОтчетный период: 2023 год")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(htmlHeadingText(c.heading), c.html);
    EXPECT_EQ(headingLines(territorial).last(), QStringLiteral("Графа: Коек"));
}

TEST(ArrayDocumentTest, HtmlPageCarriesTheEscapedHeadingAndTheSelection)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.htm"));
    ArrayDocumentOptions o = options(ArrayKind::Row);
    // Going by the cases, the fields are first row, last row, first column, last column. Here {1,
    // 2, 0, 2} keeps grid rows 1–2 and columns 0–2, so row 0 and column 3 are dropped.
    o.selection = GridSelection{1, 2, 0, 2};
    writeArrayDocument(rowArray(), ArrayFormat::Html, path, o);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    // <, > and & in the table name must appear as entities in the page's heading.
    EXPECT_TRUE(page.contains(QStringLiteral("ВЕКСАРНАЯ ОТЧЕТНОСТЬ.   Коечный фонд &lt;стационар&gt; &amp; движение;   "
                                             "Территория: Зелмская область (170598);    Отчетный период: I квартал, "
                                             "2025 год;    Строка: Всего коек (001)")));
    EXPECT_FALSE(page.contains(QStringLiteral("г. Зелмск"))) << "a row outside the selection";
    EXPECT_TRUE(page.contains(QStringLiteral("Березовский район")));
    EXPECT_FALSE(page.contains(QStringLiteral("Среднее"))) << "a column outside the selection";
}

class ArraySheetTest : public ::testing::TestWithParam<Family> {
protected:
    QTemporaryDir dir;
    // The file's extension follows the family: Office writes xlsx, Open writes ods.
    QString path() const
    {
        return dir.filePath(GetParam() == Family::Office ? QStringLiteral("s.xlsx") : QStringLiteral("s.ods"));
    }
    ArrayFormat format() const { return GetParam() == Family::Office ? ArrayFormat::Xlsx : ArrayFormat::Ods; }
    // The family is overridden from the test parameter, so the callers' options only vary kind,
    // selection and layout.
    std::unique_ptr<documents::Spreadsheet> write(const ArrayGrid& g, ArrayDocumentOptions o)
    {
        o.family = GetParam();
        writeArrayDocument(g, format(), path(), o);
        return documents::openSpreadsheet(path());
    }
};

TEST_P(ArraySheetTest, FullSheetHasTheHeadingTitlesAndBlankZeros)
{
    // The full sheet has the heading in column 1 of rows 1–4, titles on row 6 and data from row 7.
    // The three grid rows land on rows 7–9.
    auto s = write(rowArray(), options(ArrayKind::Row));
    EXPECT_EQ(s->text(1, 1), QStringLiteral("Коечный фонд <стационар> & движение"));
    EXPECT_EQ(s->text(2, 1), QStringLiteral("Территория: Зелмская область (170598)"));
    EXPECT_EQ(s->text(3, 1), QStringLiteral("Отчетный период: I квартал, 2025 год"));
    EXPECT_EQ(s->text(4, 1), QStringLiteral("Строка: Всего коек (001)"));
    EXPECT_EQ(s->text(6, 1), QStringLiteral("Территория"));
    EXPECT_EQ(s->text(6, 3), QStringLiteral("Коек\n1"));
    EXPECT_EQ(s->cell(7, 3), documents::CellValue::num(120)) << "numbers stay numbers";
    EXPECT_EQ(s->text(7, 4), QStringLiteral("118.5"));
    EXPECT_TRUE(s->cell(8, 3).isEmpty()) << "a zero stays blank";
    EXPECT_TRUE(s->cell(8, 4).isEmpty());
    EXPECT_EQ(s->text(9, 1), QStringLiteral("Зелмская область"));
    // Borders cover the title row through the last data row, 6..9 by 1..4, and nothing below.
    EXPECT_TRUE(s->hasBorders(6, 1));
    EXPECT_TRUE(s->hasBorders(9, 4));
    EXPECT_FALSE(s->hasBorders(10, 1));
}

TEST_P(ArraySheetTest, RowNumberColumnGoesWithShowNstrOffInBothOrientations)
{
    struct Case {
        bool transpose;
        bool showNstr;
        // Where the first member's title and the cell of row 002 land.
        int titleRow, titleCol, valueRow, valueCol;
    };
    // Not transposed: the member "г. Зелмск" sits in column 3 after the name and "стр", or in
    // column 2 without "стр". Transposed, the grid's columns go down from row 6: name, "стр", then
    // the members. So the member lands on row 8, or row 7 without "стр". Row 002's value moves to
    // column 3.
    const Case cases[] = {
        {false, true, 6, 3, 8, 4},
        {false, false, 6, 2, 8, 3},
        {true, true, 8, 1, 9, 3},
        {true, false, 7, 1, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "transpose " << c.transpose << " showNstr " << c.showNstr);
        ArrayDocumentOptions o = options(ArrayKind::Column);
        o.transpose = c.transpose;
        o.showNstr = c.showNstr;
        auto s = write(columnArray(), o);
        EXPECT_EQ(s->text(4, 1), QStringLiteral("Графа: Коек на конец периода"));
        EXPECT_EQ(s->text(c.titleRow, c.titleCol), QStringLiteral("г. Зелмск"));
        EXPECT_EQ(s->text(c.valueRow, c.valueCol), QStringLiteral("35"));
        // The flag is set when the "стр" title appears anywhere in the first 10 rows by 5 columns.
        // It must match showNstr.
        bool anyNumbers = false;
        for (int r = 1; r <= 10; ++r)
            for (int k = 1; k <= 5; ++k)
                anyNumbers = anyNumbers || s->text(r, k) == QStringLiteral("стр");
        EXPECT_EQ(anyNumbers, c.showNstr);
    }
}

TEST_P(ArraySheetTest, SelectionHasNoHeading)
{
    ArrayDocumentOptions o = options(ArrayKind::Column);
    // The selection is row 1 and columns 2–3. The part starts at row 1 with no heading: the two
    // members' titles, then row 1's values. Its "0" stays blank.
    o.selection = GridSelection{1, 1, 2, 3};
    o.showNstr = false;
    auto s = write(columnArray(), o);
    EXPECT_EQ(s->text(1, 1), QStringLiteral("г. Зелмск"));
    EXPECT_EQ(s->text(1, 2), QStringLiteral("Березовский район"));
    EXPECT_TRUE(s->cell(2, 1).isEmpty());
    EXPECT_EQ(s->text(2, 2), QStringLiteral("35"));
    EXPECT_TRUE(s->cell(3, 1).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Families, ArraySheetTest, ::testing::Values(Family::Office, Family::Open));

TEST(ArrayDocumentTest, TextDocumentBoldsTheTotalOfTheRowArrayOnly)
{
    QTemporaryDir dir;
    struct Case {
        ArrayGrid grid;
        ArrayKind kind;
        ArrayFormat format;
        std::optional<GridSelection> selection;
        bool bold;
    };
    // The full row array's total is bold in docx and odt. The same rows under a selection are not
    // bold, and neither is the column array.
    const Case cases[] = {
        {rowArray(), ArrayKind::Row, ArrayFormat::Docx, {}, true},
        {rowArray(), ArrayKind::Row, ArrayFormat::Odt, {}, true},
        {rowArray(), ArrayKind::Row, ArrayFormat::Docx, GridSelection{0, 1, 0, 3}, false},
        {columnArray(), ArrayKind::Column, ArrayFormat::Docx, {}, false},
    };
    for (const Case& c : cases) {
        const QString path =
            dir.filePath(c.format == ArrayFormat::Docx ? QStringLiteral("t.docx") : QStringLiteral("t.odt"));
        ArrayDocumentOptions o = options(c.kind);
        o.selection = c.selection;
        writeArrayDocument(c.grid, c.format, path, o);
        auto d = documents::openTextDocument(path);
        const QStringList lines = d->text().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 5);
        // The document's text opens with exactly the heading lines before the table.
        EXPECT_EQ(lines.mid(0, 5), headingLines(c.grid.heading));
        const auto rows = d->table(0);
        ASSERT_FALSE(rows.empty());
        // The table counts its title row, so its size is the 1-based number of the last data row.
        // For the full row array that is 4, the total.
        const int last = int(rows.size()); // rows and columns of isBold count from 1
        EXPECT_EQ(d->isBold(0, last, 1), c.bold) << rows.back()[0].toStdString();
        // The table holds a title row plus each grid row. For the selection it holds a title row
        // plus two data rows.
        EXPECT_EQ(rows.size(), c.selection ? 3u : c.grid.rows.size() + 1);
    }
}

class ArrayExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The prompter answers questions from a script and records what was shown. The launcher
    // records what would have been opened instead of opening it.
    ScriptedPrompter prompter;
    NullProgress progress;
    FixedClock clock{QDateTime(QDate(2025, 4, 7), QTime(10, 30, 5))};
    RecordingLauncher launcher;
    documents::ExportContext ctx{dir.path(), prompter, progress, clock};
    bool haveApplication = true;

    void SetUp() override
    {
        // ctx is built before SetUp runs, so the launcher and the application check are attached
        // here. The lambda reads haveApplication on each call, so a test can switch it off later.
        ctx.launcher = &launcher;
        ctx.hasApplication = [this](const QString&) { return haveApplication; };
    }
    // Exports land in the Temp folder under the context's directory.
    QString temp(const QString& name) const { return dir.filePath(QStringLiteral("Temp/") + name); }
};

TEST_F(ArrayExportTest, ColumnArrayAsksWhetherToSwapAndOpensTheSheet)
{
    // Yes to the swap question transposes the sheet. The grid's rows then run across row 6, after
    // "Наименование".
    prompter.answer(Answer::Yes);
    const auto res = exportArrayDocument(columnArray(), DocumentKind::Spreadsheet, options(ArrayKind::Column), ctx);
    ASSERT_EQ(res.status, ExportStatus::Done) << res.error.toStdString();
    // The column array's file is temp.xlsx, and the row array's is tempStr.xlsx.
    EXPECT_EQ(res.file, temp(QStringLiteral("temp.xlsx")));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, TransposeQuestion);
    EXPECT_EQ(prompter.shown()[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompter.shown()[0].defaultButton, Answer::No);
    auto s = documents::openSpreadsheet(res.file);
    EXPECT_EQ(s->text(6, 1), QStringLiteral("Наименование"));
    EXPECT_EQ(s->text(6, 2), QStringLiteral("Всего коек"));
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].target, res.file);

    // A part of the grid is never swapped, and the row array is not asked.
    ArrayDocumentOptions part = options(ArrayKind::Column);
    part.selection = GridSelection{0, 0, 0, 0};
    EXPECT_EQ(exportArrayDocument(columnArray(), DocumentKind::Spreadsheet, part, ctx).status, ExportStatus::Done);
    const auto row = exportArrayDocument(rowArray(), DocumentKind::Spreadsheet, options(ArrayKind::Row), ctx);
    EXPECT_EQ(row.file, temp(QStringLiteral("tempStr.xlsx")));
    // Still one question shown: the selection export and the row export each finished without
    // asking.
    EXPECT_EQ(prompter.shown().size(), 1u);
}

TEST_F(ArrayExportTest, NothingIsWrittenWithoutAnApplicationOrOverAHeldFile)
{
    // Each kind and family ends as NoApplication with exactly one message naming the missing
    // application.
    haveApplication = false;
    struct Case {
        DocumentKind kind;
        Family family;
        QString text;
    };
    const Case cases[] = {
        {DocumentKind::Text, Family::Office, QStringLiteral("На Вашем компьютере не установлена программа Microsoft Word")},
        {DocumentKind::Spreadsheet, Family::Office,
         QStringLiteral("На Вашем компьютере не установлена программа Microsoft Excel")},
        {DocumentKind::Spreadsheet, Family::Open, QStringLiteral("На Вашем компьютере не установлена программа OpenOffice")},
        {DocumentKind::Text, Family::Open, QStringLiteral("На Вашем компьютере не установлена программа OpenOffice")},
    };
    for (const Case& c : cases) {
        prompter.clear();
        const auto res = exportArrayDocument(rowArray(), c.kind, options(ArrayKind::Row, c.family), ctx);
        EXPECT_EQ(res.status, ExportStatus::NoApplication);
        EXPECT_EQ(prompter.messages(), QStringList{c.text});
    }
    // Temp may exist, but nothing may have been written into it, and nothing launched.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Temp"))).exists() &&
                 !QDir(dir.filePath(QStringLiteral("Temp"))).isEmpty());
    EXPECT_TRUE(launcher.calls().empty());

    // The page goes to the browser whatever the office applications; a
    // page the program holds open is not written over.
    prompter.clear();
    QDir().mkpath(dir.filePath(QStringLiteral("Temp")));
    const QString page = temp(QStringLiteral("temp.htm"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The owner's address is the key that holds the page and later releases it. While it is held,
    // the export fails with one message and the old contents stay.
    int owner = 0;
    holdFile(&owner, page, HeldFileKind::Source);
    const auto held = exportArrayDocument(rowArray(), DocumentKind::Html, options(ArrayKind::Row), ctx);
    releaseFile(&owner);
    EXPECT_EQ(held.status, ExportStatus::Failed);
    EXPECT_EQ(prompter.messages().size(), 1);
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();

    // Once the page is released it is written and sent to the browser, although haveApplication is
    // still false.
    const auto html = exportArrayDocument(rowArray(), DocumentKind::Html, options(ArrayKind::Row), ctx);
    EXPECT_EQ(html.status, ExportStatus::Done);
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].kind, RecordingLauncher::Kind::Browser);
}

TEST_F(ArrayExportTest, UnwritableTempWarnsNamingTheFile)
{
    // A folder in the file's place makes the write fail. The message names temp.docx, and nothing
    // is launched.
    QDir().mkpath(dir.filePath(QStringLiteral("Temp/temp.docx"))); // a folder where the file should go
    const auto res = exportArrayDocument(rowArray(), DocumentKind::Text, options(ArrayKind::Row), ctx);
    EXPECT_EQ(res.status, ExportStatus::Failed);
    EXPECT_EQ(prompter.messages(),
              QStringList{QStringLiteral("Проблема при создании файла temp.docx. Скорее всего этот файл открыт в MS "
                                         "Word. Закройте его и повторите процедуру экспорта!")});
    EXPECT_TRUE(launcher.calls().empty());
}
