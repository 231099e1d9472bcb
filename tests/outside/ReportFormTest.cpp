// Report forms: directives replaced from TBL and SVOD in a fresh copy of the
// template, the period line, the list form's row removal, refusals before
// anything is written, and the stop between rows; for .xlsx and .ods.

#include "FormFixtures.h"
#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/Progress.h"
#include "documents/Spreadsheet.h"
#include "outside/ReportForm.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::outside;
using documents::CellValue;

namespace {

// The shared database keeps data between tests, so the static flag loads these rows only once. TBL
// table 1 gives N1=100, N5=7.5 and C1 for 170101 row 001 in period I. SVOD gives only N1=900 for
// 170598. Table 2 for 170202 in the year 'год' has row 002 and row 004 with data, and row 003
// empty.
void loadData(db::Database& db)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* rows[] = {
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, N5, C1) values (1, '170101', 'I', 2025, '001', 100, 7.5, 'Иванов')",
        "insert into SVOD (NTBL, LPU, PERIOD, GOD, \"ROW\", N1) values (1, '170598', 'I', 2025, '001', 900)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, C1) values (2, '170202', 'год', 2025, '002', 15, 'терапевтические')",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\") values (2, '170202', 'год', 2025, '003')",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, C1) values (2, '170202', 'год', 2025, '004', 5, 'педиатрические')",
    };
    for (const char* sql : rows)
        db.execute(QString::fromUtf8(sql), {}, true);
}

// Every test runs once per extension; family() maps ods to Open and anything else to Office, and
// the template path uses the same extension.
class ReportFormTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        loadData(db());
        QDir().mkpath(home.filePath(QStringLiteral("Xlss")));
    }
    db::Database& db() { return vexa::test::sharedDatabase(); }
    QString ext() const { return QLatin1String(GetParam()); }
    documents::Family family() const
    {
        return ext() == QLatin1String("ods") ? documents::Family::Open : documents::Family::Office;
    }
    QString templateFile(int number) const
    {
        return home.filePath(QStringLiteral("Xlss/%1.").arg(number) + ext());
    }
    void writeTemplate(int number, const outside::test::SheetCells& cells)
    {
        outside::test::writeSheets(templateFile(number), {cells});
    }
    ReportFormRequest request(int number, const QString& periodName, const QString& code, bool svod = false)
    {
        ReportFormRequest r;
        r.form.number = number;
        r.periodName = periodName;
        r.periodCode = code;
        r.year = 2025;
        r.consolidated = svod;
        r.programFolder = home.path();
        r.family = family();
        return r;
    }
    // A new ReportFormMaker per call, with the recording launcher set, so launcher.calls()
    // accumulates across the makes of one test.
    ReportFormResult make(const ReportFormRequest& r, Progress& progress)
    {
        ReportFormMaker maker(db(), rights, progress, clock);
        maker.setLauncher(&launcher);
        return maker.make(r);
    }
    ReportFormResult make(const ReportFormRequest& r)
    {
        NullProgress progress;
        return make(r, progress);
    }
    // Lists the Temp folder, where made forms go, so a refusal can be shown to have written no
    // file.
    QStringList tempFiles() const { return QDir(home.filePath(QStringLiteral("Temp"))).entryList(QDir::Files); }

    QTemporaryDir home;
    outside::test::TableRights rights;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 15))};
    RecordingLauncher launcher;
};

// Traced in the entered source with period I. At (5,2), "1|1|5" pads row 1 to 001 and reads
// N5=7.5. At (5,3), the repeated bars collapse and C1 reads the text. At (5,4), row 002 does not
// exist, which gives 0. At (5,5), C2 is empty, which gives "". At (6,2), 170598 exists only in
// SVOD.
const outside::test::SheetCells Figures = {
    {1, 1, "Форма"},
    {5, 2, "[**]170101|1|1|5"},          // a value column by number, the row padded
    {5, 3, "[**]170101||1|||001|C1"},    // several bars count as one; a text column
    {5, 4, "[**]170101|1|002|N1"},       // no such row: 0
    {5, 5, "[**]170101|1|001|c2"},       // an empty text column: ""
    {6, 2, "[**]170598|1|001|1"},        // consolidated only
    {30, 30, "[**]170101|1|001|1"},      // outside the search area
};

} // namespace

TEST_P(ReportFormTest, DirectivesTakeNumbersAndTextsFromTheChosenSource)
{
    writeTemplate(7, Figures);
    ReportFormRequest r = request(7, QStringLiteral("I квартал"), QStringLiteral("I"));
    r.form.rangeBegin = QStringLiteral("1|1");
    r.form.rangeEnd = QStringLiteral("20|10");

    const ReportFormResult entered = make(r);
    ASSERT_EQ(entered.status, ReportFormResult::Status::Done) << entered.message.toStdString();
    // Five, because the directive at (30,30) lies outside the 1|1 to 20|10 area and is neither
    // counted nor replaced.
    EXPECT_EQ(entered.filled, 5);
    EXPECT_EQ(QFileInfo(entered.file).dir().dirName(), QStringLiteral("Temp"));
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].target, entered.file);
    auto s = documents::openSpreadsheet(entered.file);
    // The period line is written at row 3, column 1 from the request's period name and year.
    EXPECT_EQ(s->text(3, 1), QStringLiteral("Отчетный период: I квартал, 2025 год"));
    EXPECT_EQ(s->cell(5, 2), CellValue::num(7.5));
    EXPECT_EQ(s->cell(5, 3), CellValue::str(QStringLiteral("Иванов")));
    EXPECT_EQ(s->cell(5, 4), CellValue::num(0));
    EXPECT_EQ(s->cell(5, 5), CellValue::str(QString()));
    EXPECT_EQ(s->cell(6, 2), CellValue::num(0));
    EXPECT_EQ(s->text(30, 30), QStringLiteral("[**]170101|1|001|1")) << "outside the area nothing changes";
    EXPECT_EQ(documents::openSpreadsheet(templateFile(7))->text(5, 2), QStringLiteral("[**]170101|1|1|5"))
        << "the template itself is never written";

    // Switching to SVOD as the source flips the two cells: 170598 gives 900, and 170101, which has
    // no SVOD rows, gives 0.
    r.consolidated = true;
    const ReportFormResult consolidated = make(r);
    ASSERT_EQ(consolidated.status, ReportFormResult::Status::Done);
    EXPECT_NE(consolidated.file, entered.file) << "every form is a new file";
    auto c = documents::openSpreadsheet(consolidated.file);
    EXPECT_EQ(c->cell(6, 2), CellValue::num(900));
    EXPECT_EQ(c->cell(5, 2), CellValue::num(0));
}

// Row 003 (row 9) exists but holds no data, and row 005 (row 11) does not exist, so both rows go,
// together with the (11,4) directive. The rows with text move up: а stays at 8, в moves to 9 and
// итог to 10.
TEST_P(ReportFormTest, ListFormLosesTheRowsWithoutData)
{
    writeTemplate(ListForm, {
                                {1, 1, "Перечень"},
                                {8, 1, "а"}, {8, 2, "[**]170202|2|2|C1"}, {8, 3, "[**]170202|2|2|1"},
                                {9, 1, "б"}, {9, 2, "[**]170202|2|3|C1"}, {9, 3, "[**]170202|2|3|1"},
                                {10, 1, "в"}, {10, 2, "[**]170202|2|4|C1"}, {10, 3, "[**]170202|2|4|1"},
                                {11, 1, "г"}, {11, 2, "[**]170202|2|5|C1"}, {11, 3, "[**]170202|2|5|1"},
                                {11, 4, "[**]170202|2|2|1"}, // goes with its row
                                {12, 1, "итог"}, {12, 2, "всего"},
                                {770, 1, "Подпись"},
                            });
    const ReportFormResult res = make(request(ListForm, QStringLiteral("Весь год"), QStringLiteral("год")));
    ASSERT_EQ(res.status, ReportFormResult::Status::Done) << res.message.toStdString();
    auto s = documents::openSpreadsheet(res.file);
    const QStringList expected[] = {{QStringLiteral("а"), QStringLiteral("терапевтические")},
                                    {QStringLiteral("в"), QStringLiteral("педиатрические")},
                                    {QStringLiteral("итог"), QStringLiteral("всего")}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s->text(8 + i, 1), expected[i][0]) << "row " << 8 + i;
        EXPECT_EQ(s->text(8 + i, 2), expected[i][1]) << "row " << 8 + i;
    }
    EXPECT_EQ(s->cell(8, 3), CellValue::num(15)) << "the area's directives moved up with their rows";
    EXPECT_EQ(s->cell(9, 3), CellValue::num(5));
    EXPECT_TRUE(s->text(11, 1).isEmpty());
    EXPECT_TRUE(s->cell(10, 4).isEmpty() && s->cell(11, 4).isEmpty()) << "a deleted row's directive is not written";
    // Four C1 directives are read in column 2, then only the two kept rows' column-3 values are
    // written: 4 + 2 = 6.
    EXPECT_EQ(res.filled, 4 + 2) << "the list column, then the value column of the rows kept";
    // Rows 8 to 762 are 755 rows; keeping 3 of them removes 752, so the signature at row 770 lands
    // at row 18.
    EXPECT_EQ(s->text(770 - 752, 1), QStringLiteral("Подпись")) << "752 of the rows 8..762 went";
}

TEST_P(ReportFormTest, RefusalsComeBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        const char* directive;
        std::set<int> hidden;
        const char* message;
    } cases[] = {
        {"hostile directive", "[**]x|1;drop|001|5", {}, "B5"},
        {"column past N30", "[**]170101|1|001|31", {}, "[**]170101|1|001|31"},
        {"table without the view right", "[**]170101|1|001|1", {1}, "нет прав на просмотр"},
    };
    for (const Case& c : cases) {
        // Each template puts a valid table-2 directive at B4 before the bad one at B5, so a
        // refusal must come before even that earlier cell is written.
        writeTemplate(8, {{4, 2, "[**]170101|2|002|1"}, {5, 2, c.directive}});
        // The rights are replaced before each make; only the last case hides table 1.
        rights = outside::test::TableRights(c.hidden);
        const ReportFormResult res = make(request(8, QStringLiteral("I квартал"), QStringLiteral("I")));
        EXPECT_EQ(res.status, ReportFormResult::Status::Failed) << c.what;
        // The message names the offending cell (B5), the bad directive text, or the missing view
        // right, and in every case no file, no Temp entry and no launch may follow.
        EXPECT_TRUE(res.message.contains(QString::fromUtf8(c.message))) << c.what << ": " << res.message.toStdString();
        EXPECT_TRUE(res.file.isEmpty()) << c.what;
        EXPECT_TRUE(tempFiles().isEmpty()) << c.what;
    }
    EXPECT_TRUE(launcher.calls().empty());
}

TEST_P(ReportFormTest, StopKeepsWhatWasFilled)
{
    writeTemplate(9, {{5, 2, "[**]170101|1|001|1"}, {6, 2, "[**]170101|1|001|5"}});
    // A stop is requested at the first row boundary, so row 5 gets 100 while row 6 keeps its
    // directive text, and the partial file is still opened.
    ScriptedProgress progress(0); // asks to stop at the first row boundary
    const ReportFormResult res = make(request(9, QStringLiteral("I квартал"), QStringLiteral("I")), progress);
    EXPECT_EQ(res.status, ReportFormResult::Status::Stopped);
    ASSERT_FALSE(res.file.isEmpty());
    EXPECT_EQ(launcher.calls().size(), 1u) << "the part made is opened";
    auto s = documents::openSpreadsheet(res.file);
    EXPECT_EQ(s->cell(5, 2), CellValue::num(100));
    EXPECT_EQ(s->text(6, 2), QStringLiteral("[**]170101|1|001|5"));
}

TEST_P(ReportFormTest, TemplateOfTheSettingOrTheOther)
{
    // Only one template for form 11 exists, so asking for either family returns it; form 12 has
    // none, which gives an empty path and a failed make.
    const QString own = templateFile(11);
    outside::test::writeSheets(own, {{{1, 1, "x"}}});
    const auto other = ext() == QLatin1String("ods") ? documents::Family::Office : documents::Family::Open;
    EXPECT_EQ(ReportFormMaker::templateOf(home.path(), 11, family()), own);
    EXPECT_EQ(ReportFormMaker::templateOf(home.path(), 11, other), own) << "the only one there serves either setting";
    EXPECT_TRUE(ReportFormMaker::templateOf(home.path(), 12, family()).isEmpty());
    const ReportFormResult res = make(request(12, QStringLiteral("I квартал"), QStringLiteral("I")));
    EXPECT_EQ(res.status, ReportFormResult::Status::Failed);
    EXPECT_TRUE(res.message.contains(QStringLiteral("Не найден шаблон отчетной формы 12")));
}

INSTANTIATE_TEST_SUITE_P(Formats, ReportFormTest, ::testing::Values("xlsx", "ods"),
                         [](const auto& info) { return std::string(info.param); });

// An accepted directive needs the [**] prefix and exactly four non-empty parts once stray bars are
// dropped. The table is read as a number, so 001 becomes 1. The row must be digits and is padded
// to three (12 becomes 012). The column is N1 to N30 or C1 to C12; a bare number means N, and the
// letter is upper-cased. A quote, a semicolon or a space refuses the whole directive.
TEST(ReportFormDirective, OnlyWellFormedDirectivesAreRead)
{
    struct Case {
        const char* text;
        const char* column; // nullptr: refused
        const char* row = "001";
    } cases[] = {
        {"[**]170101|1|1|5", "N5"},
        {"[**]|170101|001|001|n30|", "N30"},
        {"[**]170101|1|12|c12", "C12", "012"},
        {"[**]170101|1|001|N31", nullptr},
        {"[**]170101|1|001|C13", nullptr},
        {"[**]170101|1|001|0", nullptr},
        {"[**]170101|1|001", nullptr},
        {"[**]170101|1|001|1|2", nullptr},
        {"[**]170101|1|00a|1", nullptr},
        {"[**]170101|1;drop|001|1", nullptr},
        {"[**]17'01|1|001|1", nullptr},
        {"[**]170101|1|001|N1 or 1=1", nullptr},
        {"170101|1|001|1", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = parseDirective(QString::fromUtf8(c.text));
        if (!c.column) {
            EXPECT_FALSE(d) << c.text;
            continue;
        }
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->column, QLatin1String(c.column)) << c.text;
        EXPECT_EQ(d->row, QLatin1String(c.row)) << c.text;
        EXPECT_EQ(d->table, 1) << c.text;
        EXPECT_EQ(d->territory, QStringLiteral("170101")) << c.text;
    }
}

// The counts are 1, 3, 8 and 27 names for yearly, half-yearly, quarterly and monthly data. Each
// name and its code convert both ways, for example 1-3 кварталы and 1-3, or Январь - Май and 105.
// Январь - Март has no code.
TEST(ReportFormPeriods, NamesAndCodesByPeriodicity)
{
    using workspace::PeriodClass;
    const QStringList quarters{QStringLiteral("I квартал"), QStringLiteral("II квартал"), QStringLiteral("III квартал"),
                               QStringLiteral("IV квартал")};
    EXPECT_EQ(reportPeriodNames(PeriodClass::Year, quarters), QStringList{QStringLiteral("Весь год")});
    EXPECT_EQ(reportPeriodNames(PeriodClass::HalfYear, quarters),
              (QStringList{QStringLiteral("I полугодие"), QStringLiteral("II полугодие"), QStringLiteral("Весь год")}));
    EXPECT_EQ(reportPeriodNames(PeriodClass::Quarter, quarters).size(), 8);
    const QStringList months = reportPeriodNames(PeriodClass::Month, quarters);
    EXPECT_EQ(months.size(), 27);
    EXPECT_EQ(months.last(), QStringLiteral("Январь - Ноябрь"));
    struct Case {
        const char* name;
        const char* code;
    } cases[] = {{"II квартал", "II"},     {"I полугодие", "Iп"}, {"1-3 кварталы", "1-3"}, {"II полугодие", "IIп"},
                 {"Весь год", "год"},      {"Март", "03"},        {"Январь - Май", "105"}, {"Январь - Ноябрь", "111"}};
    for (const Case& c : cases) {
        EXPECT_EQ(reportPeriodCode(QString::fromUtf8(c.name), quarters), QString::fromUtf8(c.code)) << c.name;
        EXPECT_EQ(reportPeriodName(QString::fromUtf8(c.code), quarters), QString::fromUtf8(c.name)) << c.code;
    }
    EXPECT_FALSE(reportPeriodCode(QStringLiteral("Январь - Март"), quarters));
}

TEST(ReportFormArea, DefaultsAndRefusals)
{
    // Two empty bounds give the default area of rows and columns 1 to 100. In "5||2" the empty
    // part is skipped. A single number, or a begin row after the end row (50 against 40), throws
    // std::invalid_argument.
    EXPECT_EQ(searchArea({}, {}), (SearchArea{1, 1, 100, 100}));
    EXPECT_EQ(searchArea(QStringLiteral("5||2"), QStringLiteral("40|12")), (SearchArea{5, 2, 40, 12}));
    EXPECT_THROW(searchArea(QStringLiteral("5"), {}), std::invalid_argument);
    EXPECT_THROW(searchArea(QStringLiteral("50|1"), QStringLiteral("40|12")), std::invalid_argument);
}
