// Forms for verification: the control file's line, the rows of two years on
// two worksheets in the common and the form-14 layout, refusals without a
// workbook.

#include "FormFixtures.h"
#include "common/Clock.h"
#include "common/Launcher.h"
#include "documents/Spreadsheet.h"
#include "outside/CheckForm.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::outside;
using documents::CellValue;

namespace {

// Tests makeCheckForms, which reads a control file, takes the rows of the tables it names for two
// years from the shared database, and writes them into a two-sheet workbook built from a template.
// loadData seeds the shared database once per process. The fixture writes an xlsx and an ods
// template plus a control file into a temporary home. make() builds a request for territory 170909
// and current year 2025, with a fixed clock and a recording launcher. Tests reopen the result and
// compare cells, borders and launches, or check refusal messages and that Temp stays empty.
void loadData(db::Database& db)
{
    // The database is shared by every test in the process, so the static flag stops the same
    // inserts from running a second time.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Table 51 has rows for 2023 and 2024, but 52 has one only for 2024. With current year 2025,
    // the previous-year sheet gets two rows and the year-before sheet one. Table 53 is named in no
    // control line. Tables 300, 299 and 529 serve the form-14 layout.
    const char* rows[] = {
        "insert into KODIF (A, C, B, B1, RAION) values ('170909', '0909', 'Проверочная больница', 'Проверочная больница', '09')",
        "insert into TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B) values ('777', '0120000', '001000', '051', 'т51')",
        "insert into TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B) values ('777', '0120000', '002000', '052', 'т52')",
        "insert into TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B) values ('777', '0140000', '300000', '300', 'т300')",
        "insert into TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B) values ('777', '0140000', '299000', '299', 'т299')",
        "insert into TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B) values ('777', '0140000', '529000', '529', 'т529')",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, N2) values (51, '170909', 'год', 2023, '001', 5, 0)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, N30) values (51, '170909', 'год', 2024, '001', 6, 30)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N3) values (52, '170909', 'год', 2024, '002', 1.5)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1) values (53, '170909', 'год', 2024, '001', 99)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, N19) values (300, '170909', 'год', 2024, '003', 31, 319)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N4, N19) values (299, '170909', 'год', 2024, '003', 294, 2919)",
        "insert into TBL (NTBL, LPU, PERIOD, GOD, \"ROW\", N1, N30) values (529, '170909', 'год', 2024, '004', 51, 530)",
    };
    for (const char* sql : rows)
        db.execute(QString::fromUtf8(sql), {}, true);
}

class CheckFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadData(vexa::test::sharedDatabase());
        QDir().mkpath(home.filePath(QStringLiteral("Xlts")));
        // Leftovers on the first worksheet of the template go before it is filled.
        for (const char* ext : {"xlsx", "ods"})
            outside::test::writeSheets(home.filePath(QStringLiteral("Xlts/check_f.") + QLatin1String(ext)),
                                       {{{1, 2, "Год"}, {5, 2, "старое"}, {3, 45, "в стороне"}}, {{1, 2, "Год"}}});
        writeControlFile("1|12|51\n2||12|||51,52\n3|14|51\n");
    }
    void writeControlFile(const char* text)
    {
        QFile f(home.filePath(CheckFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    CheckFormResult make(CheckFormItem item, documents::Family family = documents::Family::Office)
    {
        CheckFormRequest r;
        r.family = family;
        r.item = item;
        r.territory = QStringLiteral("170909");
        r.programFolder = home.path();
        r.currentYear = 2025;
        return makeCheckForms(vexa::test::sharedDatabase(), r, clock, &launcher);
    }
    // Refusals are checked to leave no file in this folder.
    QStringList tempFiles() const { return QDir(home.filePath(QStringLiteral("Temp"))).entryList(QDir::Files); }

    QTemporaryDir home;
    FixedClock clock{QDateTime(QDate(2025, 5, 6), QTime(9, 0))};
    RecordingLauncher launcher;
};

} // namespace

TEST_F(CheckFormTest, TwoYearsOnTwoWorksheets)
{
    // Both families run in one test, so the launcher ends with two calls, one per workbook.
    for (const auto family : {documents::Family::Office, documents::Family::Open}) {
        SCOPED_TRACE(family == documents::Family::Office ? "xlsx" : "ods");
        const CheckFormResult res = make(CheckFormItem::Form12, family);
        ASSERT_TRUE(res.ok) << res.message.toStdString();
        // The year before, 2023, has only table 51's row. The previous year, 2024, has tables 51
        // and 52.
        EXPECT_EQ(res.yearBeforeRows, 1);
        EXPECT_EQ(res.previousYearRows, 2);
        EXPECT_EQ(QFileInfo(res.file).suffix(), family == documents::Family::Office ? "xlsx" : "ods");
        auto s = documents::openSpreadsheet(res.file);
        ASSERT_EQ(s->sheetCount(), 2);

        // The first worksheet: the last year, cleared first.
        EXPECT_EQ(s->text(1, 2), QStringLiteral("Год"));
        // Column B holds the year in two digits: 2024 becomes 24.
        EXPECT_EQ(s->cell(2, 2), CellValue::num(24));
        EXPECT_EQ(s->cell(2, 3), CellValue::str(QStringLiteral("0909"))) << "codes are text";
        EXPECT_EQ(s->cell(2, 4), CellValue::str(QStringLiteral("0120000")));
        EXPECT_EQ(s->cell(2, 5), CellValue::str(QStringLiteral("001000")));
        EXPECT_EQ(s->cell(2, 6), CellValue::str(QStringLiteral("001")));
        // N-values start in column 7, so Nk lands in column k + 6; N3 of table 52 is in column 9.
        EXPECT_EQ(s->cell(2, 7), CellValue::num(6)) << "N1";
        EXPECT_TRUE(s->cell(2, 8).isEmpty()) << "N2 unset";
        EXPECT_EQ(s->cell(2, 36), CellValue::num(30)) << "N30 in the 35th column";
        EXPECT_EQ(s->cell(3, 5), CellValue::str(QStringLiteral("002000")));
        EXPECT_EQ(s->cell(3, 9), CellValue::num(1.5));
        EXPECT_TRUE(s->cell(4, 2).isEmpty()) << "a table not in the line is left out";
        EXPECT_TRUE(s->cell(5, 2).isEmpty()) << "the template's leftovers are cleared";
        EXPECT_EQ(s->text(3, 45), QStringLiteral("в стороне")) << "only the data area is cleared";
        // Borders frame only the filled rows, from column 2 through 36.
        EXPECT_TRUE(s->hasBorders(2, 2));
        EXPECT_TRUE(s->hasBorders(3, 36));
        EXPECT_FALSE(s->hasBorders(3, 37));
        EXPECT_FALSE(s->hasBorders(4, 2));

        // The second: the year before, a zero left empty.
        s->selectSheet(1);
        EXPECT_EQ(s->cell(2, 2), CellValue::num(23));
        EXPECT_EQ(s->cell(2, 7), CellValue::num(5));
        EXPECT_TRUE(s->cell(2, 8).isEmpty()) << "N2 = 0 stays empty";
        EXPECT_TRUE(s->cell(3, 2).isEmpty());
    }
    EXPECT_EQ(launcher.calls().size(), 2u);
}

TEST_F(CheckFormTest, FormFourteenLayout)
{
    const CheckFormResult res = make(CheckFormItem::Form14);
    ASSERT_TRUE(res.ok) << res.message.toStdString();
    // Three rows: table 51, one row joining 300 and 299, and 529.
    EXPECT_EQ(res.previousYearRows, 3);
    auto s = documents::openSpreadsheet(res.file);
    // Table 51, then 300 with 299, then 529; 40 columns from B.
    EXPECT_EQ(s->cell(2, 5), CellValue::str(QStringLiteral("001000")));
    EXPECT_TRUE(s->hasBorders(2, 41));
    EXPECT_FALSE(s->hasBorders(2, 42));
    EXPECT_EQ(s->cell(3, 5), CellValue::str(QStringLiteral("300000")));
    EXPECT_EQ(s->cell(3, 6), CellValue::str(QStringLiteral("003")));
    EXPECT_EQ(s->cell(3, 7), CellValue::num(31)) << "N1 of table 300";
    EXPECT_EQ(s->cell(3, 25), CellValue::num(319)) << "N19 of table 300";
    // Table 300's N1..N19 fill columns 7..25, and table 299 continues at 26 with N4, so its N19
    // reaches 41.
    EXPECT_EQ(s->cell(3, 26), CellValue::num(294)) << "N4 of table 299 follows";
    EXPECT_EQ(s->cell(3, 41), CellValue::num(2919)) << "N19 of table 299 ends the row";
    EXPECT_EQ(s->cell(4, 5), CellValue::str(QStringLiteral("529000")));
    EXPECT_TRUE(s->cell(4, 7).isEmpty() && s->cell(4, 9).isEmpty()) << "three empty columns";
    // Table 529 starts three columns later, so N1 lands in column 10 and N30 in column 39.
    EXPECT_EQ(s->cell(4, 10), CellValue::num(51)) << "N1 of table 529";
    EXPECT_EQ(s->cell(4, 39), CellValue::num(530));
}

TEST_F(CheckFormTest, ControlFileRefusals)
{
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"2|12|51\n3|14|51\n", "нет строки для формы с кодом 1"},
        {"1|12|51;drop table TBL\n", "не является номером таблицы"},
        {"1|12|\n", "не называет ни одной таблицы"},
    };
    // Each bad control file must give its message and leave Temp empty.
    for (const Case& c : cases) {
        writeControlFile(c.file);
        const CheckFormResult res = make(CheckFormItem::Village12);
        EXPECT_FALSE(res.ok) << c.file;
        EXPECT_TRUE(res.message.contains(QString::fromUtf8(c.message))) << res.message.toStdString();
        EXPECT_TRUE(tempFiles().isEmpty()) << c.file;
    }
    QFile::remove(home.filePath(CheckFileName));
    // Without any control file the refusal names the missing file.
    EXPECT_TRUE(make(CheckFormItem::Village12).message.contains(QStringLiteral("Не найден файл")));
    // No case launched a workbook.
    EXPECT_TRUE(launcher.calls().empty());
}

TEST(CheckFormItems, MenuWordsAndCodes)
{
    EXPECT_EQ(checkFormItem(QStringLiteral("12-село")), CheckFormItem::Village12);
    EXPECT_EQ(checkFormItem(QStringLiteral("12")), CheckFormItem::Form12);
    EXPECT_EQ(checkFormItem(QStringLiteral("3")), CheckFormItem::Form14);
    // A word that matches no menu item yields nothing.
    EXPECT_FALSE(checkFormItem(QStringLiteral("13")));
}
