// Filling a template sheet and reading it back, for both formats.

#include "Fixtures.h"
#include "documents/DocumentError.h"
#include "documents/OdsSpreadsheet.h"
#include "documents/XlsxSpreadsheet.h"
#include "documents/ZipPackage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::documents;

namespace {

// One output format of the parameterized suite: name becomes the test-name suffix, ext the file
// extension, and write creates the template file at the given path.
struct Format {
    const char* name;
    const char* ext;
    void (*write)(const QString&);
};

// Each test gets its own temporary directory. form writes the template there and opens it;
// saveAndReopen saves to out.<ext> and opens that file. Every assertion therefore reads what was
// actually written to disk, not the in-memory state.
class SheetTest : public ::testing::TestWithParam<Format> {
protected:
    QTemporaryDir dir;
    // Builds <dir>/<stem>.<ext> from the current parameter, so stem "form" with the ods parameter
    // gives form.ods. The template and the saved copy share the directory but never the name.
    QString file(const char* stem) const { return dir.filePath(QLatin1String(stem) + QLatin1Char('.') + QLatin1String(GetParam().ext)); }
    // Writes the template afresh on each call and opens it. formula and printArea below expect the
    // opened object to be an XlsxSpreadsheet or an OdsSpreadsheet.
    std::unique_ptr<Spreadsheet> form()
    {
        GetParam().write(file("form"));
        return openSpreadsheet(file("form"));
    }
    // Saves under a different name from the template, so the reopened object holds only what the
    // saved file contains; the object passed in stays open and usable.
    std::unique_ptr<Spreadsheet> saveAndReopen(Spreadsheet& s)
    {
        s.save(file("out"));
        return openSpreadsheet(file("out"));
    }
    // Formula text is not part of the Spreadsheet interface, so it is reached through the concrete
    // type. An xlsx object answers directly; anything else is taken as ods, and the reference cast
    // throws std::bad_cast if it is neither.
    QString formula(Spreadsheet& s, int row, int col)
    {
        if (auto* x = dynamic_cast<XlsxSpreadsheet*>(&s))
            return x->formula(row, col);
        return dynamic_cast<OdsSpreadsheet&>(s).formula(row, col);
    }
    // Dispatches the same way as formula; the two formats spell a print area differently, as the
    // column and row deletion tests show.
    QString printArea(Spreadsheet& s)
    {
        if (auto* x = dynamic_cast<XlsxSpreadsheet*>(&s))
            return x->printArea();
        return dynamic_cast<OdsSpreadsheet&>(s).printArea();
    }
};

} // namespace

// Round trip of each value kind. Text, number, date and empty must come back as the same
// CellValue, including texts a reader could mistake for a formula ("=1+2") or a number ("007"),
// and a text with leading and doubled spaces.
TEST_P(SheetTest, ValuesKeepTheirKind)
{
    auto s = form();
    const QDate day(2025, 3, 31);
    // Rows and columns are 1-based, with the block's top-left at (10, 1). The 3x3 block therefore
    // covers rows 10..12 and columns 1..3, and (11, 2) receives the default CellValue{}, which
    // must read back empty.
    s->setBlock(10, 1,
                {{CellValue::str(QStringLiteral("терапевтические")), CellValue::num(12.5), CellValue::str(QStringLiteral("=1+2"))},
                 {CellValue::str(QStringLiteral("007")), CellValue{}, CellValue::day(day)},
                 {CellValue::num(-1234567890.25), CellValue::str(QStringLiteral("  два  пробела")), CellValue::num(0)}});
    s->setCell(3, 1, CellValue::str(QStringLiteral("Территория: Озерский район")));
    s->setBlock(5, 1, {{CellValue{}}}); // clears a value, keeps the cell
    auto r = saveAndReopen(*s);
    EXPECT_EQ(r->cell(10, 1), CellValue::str(QStringLiteral("терапевтические")));
    EXPECT_EQ(r->cell(10, 2), CellValue::num(12.5));
    EXPECT_EQ(r->cell(10, 3), CellValue::str(QStringLiteral("=1+2"))) << "a text beginning with = stays text";
    EXPECT_EQ(r->cell(11, 1), CellValue::str(QStringLiteral("007"))) << "a text that looks like a number stays text";
    EXPECT_TRUE(r->cell(11, 2).isEmpty());
    EXPECT_EQ(r->cell(11, 3), CellValue::day(day));
    EXPECT_EQ(r->cell(12, 1), CellValue::num(-1234567890.25));
    EXPECT_EQ(r->cell(12, 2), CellValue::str(QStringLiteral("  два  пробела")));
    EXPECT_EQ(r->cell(3, 1), CellValue::str(QStringLiteral("Территория: Озерский район")));
    EXPECT_TRUE(r->cell(5, 1).isEmpty());
    // The template is expected to hold 2 at (5, 2); clearing (5, 1) must not shift it left or
    // change it.
    EXPECT_EQ(r->cell(5, 2), CellValue::num(2)) << "the cell beside the cleared one is untouched";
    // (2, 5) holds the template's own heading text; reading it back shows the unfilled parts of
    // the template survive the save.
    EXPECT_EQ(r->text(2, 5), QStringLiteral("Умерло"));
}

// CellRange is {row1, col1, row2, col2}, so {10, 1, 11, 2} is exactly the 2x2 block just filled.
// The decimals range {10, 2, 11, 2} covers only its second column.
TEST_P(SheetTest, BoldBordersAndDecimals)
{
    auto s = form();
    s->setBlock(10, 1, {{CellValue::num(1), CellValue::num(2)}, {CellValue::num(3), CellValue::num(4.5)}});
    s->setBorders({10, 1, 11, 2});
    s->setDecimals({10, 2, 11, 2}, 2);
    s->setBold(2, 1);
    auto r = saveAndReopen(*s);
    for (int row = 10; row <= 11; ++row)
        for (int col = 1; col <= 2; ++col)
            EXPECT_TRUE(r->hasBorders(row, col)) << row << "," << col;
    // One cell below and one cell to the right of the bordered range; borders must not spill past
    // the range's edges.
    EXPECT_FALSE(r->hasBorders(12, 1));
    EXPECT_FALSE(r->hasBorders(10, 3));
    EXPECT_TRUE(r->isBold(2, 1));
    EXPECT_FALSE(r->isBold(2, 2));
    EXPECT_TRUE(r->isBold(1, 1)) << "the template's own bold title stays";
    EXPECT_EQ(r->cell(11, 2), CellValue::num(4.5)) << "a number format changes no value";
}

TEST_P(SheetTest, DeletedColumnTakesEverythingAlong)
{
    auto s = form();
    s->deleteColumn(2);
    auto r = saveAndReopen(*s);
    auto merges = r->merges();
    std::sort(merges.begin(), merges.end(), [](const CellRange& a, const CellRange& b) { return a.row1 < b.row1; });
    // Sorting by first row makes the order independent of how each format lists merges. The
    // template's row-6 merge spans columns 2..3; losing column 2 leaves it one cell wide, so only
    // the title and the heading remain.
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0], (CellRange{1, 1, 1, 4})) << "the title narrows";
    EXPECT_EQ(merges[1], (CellRange{2, 2, 2, 3})) << "the heading moves left whole";
    EXPECT_EQ(r->text(1, 1), QStringLiteral("Заголовок"));
    EXPECT_EQ(r->text(2, 1), QStringLiteral("Профиль"));
    EXPECT_EQ(r->text(2, 2), QStringLiteral("Коечный фонд"));
    EXPECT_EQ(r->text(2, 4), QStringLiteral("Умерло"));
    EXPECT_EQ(r->text(6, 2), QStringLiteral("якорь")) << "a merged range starting in the column keeps its text";
    EXPECT_EQ(r->cell(5, 2), CellValue::num(3));
    const bool ods = QLatin1String(GetParam().ext) == QLatin1String("ods");
    // The template's $C$5*2 refers to a column right of the deleted one, so it becomes $B$5*2. ods
    // adds the of:= prefix and bracketed [.ref] references; xlsx has neither.
    EXPECT_EQ(formula(*r, 5, 3), ods ? QStringLiteral("of:=[.$B$5]*2") : QStringLiteral("$B$5*2"));
    // SUM(C5:D5)+B5 becomes SUM(B5:C5) for the shifted range, and B5 itself, which pointed into
    // the deleted column, becomes #REF!.
    EXPECT_EQ(formula(*r, 5, 4), ods ? QStringLiteral("of:=SUM([.B5:.C5])+[#REF!]") : QStringLiteral("SUM(B5:C5)+#REF!"));
    EXPECT_EQ(printArea(*r), ods ? QStringLiteral("Лист1.A1:Лист1.D20") : QStringLiteral("$A$1:$D$20"));
    // Only XlsxSpreadsheet exposes columnWidth here, so width movement is checked for xlsx alone.
    if (!ods) {
        EXPECT_GT(dynamic_cast<XlsxSpreadsheet&>(*r).columnWidth(2), dynamic_cast<XlsxSpreadsheet&>(*r).columnWidth(1))
            << "widths move with their columns (B was the narrowest)";
    }
}

// Deleting row 2 removes the heading merge that lies wholly in it and moves everything below up
// one row. The row-6 merge becomes row 5, $C$5 becomes $C$4, SUM(C5:D5)+B5 becomes SUM(C4:D4)+B4,
// and the print area ends at E19 instead of E20.
TEST_P(SheetTest, DeletedRowTakesEverythingAlong)
{
    auto s = form();
    s->deleteRow(2);
    auto r = saveAndReopen(*s);
    auto merges = r->merges();
    std::sort(merges.begin(), merges.end(), [](const CellRange& a, const CellRange& b) { return a.row1 < b.row1; });
    ASSERT_EQ(merges.size(), 2u) << "the heading merged inside the deleted row goes with it";
    EXPECT_EQ(merges[0], (CellRange{1, 1, 1, 5}));
    EXPECT_EQ(merges[1], (CellRange{5, 2, 5, 3})) << "a merge below moves up";
    EXPECT_EQ(r->text(1, 1), QStringLiteral("Заголовок"));
    EXPECT_TRUE(r->cell(2, 1).isEmpty()) << "the rows below moved up";
    // The value 3 that $C$5 referred to in the template, now one row higher at (4, 3).
    EXPECT_EQ(r->cell(4, 3), CellValue::num(3));
    EXPECT_EQ(r->text(5, 2), QStringLiteral("якорь"));
    EXPECT_TRUE(r->cell(6, 2).isEmpty());
    const bool ods = QLatin1String(GetParam().ext) == QLatin1String("ods");
    EXPECT_EQ(formula(*r, 4, 4), ods ? QStringLiteral("of:=[.$C$4]*2") : QStringLiteral("$C$4*2"));
    EXPECT_EQ(formula(*r, 4, 5), ods ? QStringLiteral("of:=SUM([.C4:.D4])+[.B4]") : QStringLiteral("SUM(C4:D4)+B4"));
    EXPECT_EQ(printArea(*r), ods ? QStringLiteral("Лист1.A1:Лист1.E19") : QStringLiteral("$A$1:$E$19"));
}

// selectSheet sets which sheet the later reads and writes address. Edits made while sheet 1 is
// selected must leave sheet 0 untouched, and the choice made before saving does not carry into the
// reopened file.
TEST_P(SheetTest, SecondSheetIsFilledAndItsRowsDeleted)
{
    auto s = form();
    ASSERT_EQ(s->sheetCount(), 2);
    s->selectSheet(1);
    EXPECT_EQ(s->text(1, 2), QStringLiteral("второй лист"));
    s->deleteRow(1); // the start of a merge spanning three rows
    s->setCell(5, 1, CellValue::str(QStringLiteral("на втором")));
    s->selectSheet(0);
    s->setCell(10, 1, CellValue::num(42));
    auto r = saveAndReopen(*s);
    EXPECT_EQ(r->cell(10, 1), CellValue::num(42));
    EXPECT_EQ(r->text(1, 1), QStringLiteral("Заголовок")) << "the first sheet lost no row";
    r->selectSheet(1);
    // The three-row vertical merge in column 1 loses its first row; its content stays at the new
    // row 1, and it now spans rows 1..2.
    EXPECT_EQ(r->text(1, 1), QStringLiteral("вертикаль")) << "the merge keeps its content";
    EXPECT_EQ(r->merges(), (std::vector<CellRange>{{1, 1, 2, 1}}));
    EXPECT_TRUE(r->cell(1, 2).isEmpty());
    EXPECT_EQ(r->cell(3, 2), CellValue::num(7));
    EXPECT_EQ(r->text(5, 1), QStringLiteral("на втором"));
    // Sheets are numbered from 0; with two sheets, index 2 is out of range and throws
    // DocumentError.
    EXPECT_THROW(r->selectSheet(2), DocumentError);
}

// Runs each SheetTest once per format. The name lambda makes the param's name the test suffix,
// giving names such as ValuesKeepTheirKind/xlsx.
INSTANTIATE_TEST_SUITE_P(Formats, SheetTest,
                         ::testing::Values(Format{"xlsx", "xlsx", test::writeFormXlsx}, Format{"ods", "ods", test::writeFormOds}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OdsSheet, DocumentWithoutStylesPartStaysReadable)
{
    // styles.xml is optional in a spreadsheet package; saving must not add a broken one.
    QTemporaryDir dir;
    // A minimal package built by hand: a mimetype part and a content.xml with one sheet holding a
    // single text cell, and no styles.xml at all.
    ZipPackage pkg;
    pkg.setPart(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    pkg.setPart(QStringLiteral("content.xml"),
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                "<table:table table:name=\"Лист1\"><table:table-row><table:table-cell office:value-type=\"string\">"
                "<text:p>есть</text:p></table:table-cell></table:table-row></table:table>"
                "</office:spreadsheet></office:body></office:document-content>");
    pkg.write(dir.filePath(QStringLiteral("bare.ods")));
    auto s = openSpreadsheet(dir.filePath(QStringLiteral("bare.ods")));
    // Row 2 does not exist in the bare content, so the writer has to add a row to a document that
    // has no styles part.
    s->setCell(2, 1, CellValue::num(5));
    s->save(dir.filePath(QStringLiteral("out.ods")));
    auto r = openSpreadsheet(dir.filePath(QStringLiteral("out.ods")));
    EXPECT_EQ(r->text(1, 1), QStringLiteral("есть"));
    EXPECT_EQ(r->cell(2, 1), CellValue::num(5));
}

// newSpreadsheet starts from an empty sheet with no template. The same calls run for both formats,
// and each reopened file must answer the same checks.
TEST(PlainSheet, BothWritersGiveTheSameSheet)
{
    QTemporaryDir dir;
    for (SheetFormat f : {SheetFormat::Xlsx, SheetFormat::Ods}) {
        const QString path = dir.filePath(f == SheetFormat::Xlsx ? QStringLiteral("p.xlsx") : QStringLiteral("p.ods"));
        auto s = newSpreadsheet(f);
        // The embedded newline must come back inside the one cell text, not split into rows.
        s->setCell(9, 1, CellValue::str(QStringLiteral("Профиль\nкоек")));
        s->setBold(9, 1);
        s->setWrap(9, 1);
        s->setColumnWidth(1, 30);
        s->setBlock(10, 1, {{CellValue::str(QStringLiteral("хирургические")), CellValue::num(3)}});
        s->setBorders({9, 1, 10, 2});
        s->setDecimals({10, 2, 10, 2}, 1);
        s->deleteColumn(3); // nothing there: nothing moves
        s->save(path);
        auto r = openSpreadsheet(path);
        EXPECT_EQ(r->text(9, 1), QStringLiteral("Профиль\nкоек")) << path.toStdString();
        EXPECT_TRUE(r->isBold(9, 1));
        EXPECT_TRUE(r->hasBorders(10, 2));
        // Row 11 lies just outside the bordered range {9, 1, 10, 2}.
        EXPECT_FALSE(r->hasBorders(11, 2));
        EXPECT_EQ(r->cell(10, 2), CellValue::num(3));
    }
}
