// Filling a text template and reading it back, for both formats.

#include "Fixtures.h"
#include "documents/TextDocument.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::documents;

namespace {

// Extension and template writer for one text format; the extension also serves as the test-name
// suffix.
struct Format {
    const char* ext;
    void (*write)(const QString&);
};

// Same layout as the sheet fixture: each test writes form.<ext> in its own temporary directory and
// checks only what out.<ext> holds after reopening.
class TextDocumentTest : public ::testing::TestWithParam<Format> {
protected:
    QTemporaryDir dir;
    QString file(const char* stem) const { return dir.filePath(QLatin1String(stem) + QLatin1Char('.') + QLatin1String(GetParam().ext)); }
    std::unique_ptr<TextDocument> form()
    {
        GetParam().write(file("form"));
        return openTextDocument(file("form"));
    }
    std::unique_ptr<TextDocument> saveAndReopen(TextDocument& d)
    {
        d.save(file("out"));
        return openTextDocument(file("out"));
    }
};

using Rows = std::vector<std::vector<QString>>;

} // namespace

// Keys are given without brackets, while the template holds them as [key]. The count returned
// covers every occurrence replaced, including the one in the page header.
TEST_P(TextDocumentTest, PlaceholdersSplitOverRunsAreReplaced)
{
    auto d = form();
    const int n = d->replacePlaceholders({{QStringLiteral("лпу"), QStringLiteral("Озерский район")},
                                          {QStringLiteral("отчетный период"), QStringLiteral("I квартал, 2025 год. ")},
                                          {QStringLiteral("состав свода"), QStringLiteral("Состав свода: А; Б.")}});
    EXPECT_EQ(n, 5) << "two of [лпу], two of [отчетный период] (one in the page header), one composition";
    auto r = saveAndReopen(*d);
    const QString text = r->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Территория: Озерский район"))) << text.toStdString();
    // The replacement's trailing space plus the space that follows the placeholder in the template
    // give the two spaces before "и снова".
    EXPECT_TRUE(text.contains(QStringLiteral("Период: I квартал, 2025 год.  и снова Озерский район"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Состав свода: А; Б.")));
    for (const char* left : {"[лп", "[отчетный", "[состав"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(left))) << left;
    EXPECT_TRUE(text.contains(QStringLiteral("[начало]"))) << "what is no placeholder stays";
}

// findStart locates the [начало] marker, and data rows are filled from that cell onward;
// startColumn 1 means the marker stands in the first column.
TEST_P(TextDocumentTest, RowsFillTheTableFromTheStartCell)
{
    auto d = form();
    ASSERT_TRUE(d->findStart(QStringLiteral("[начало]")));
    EXPECT_EQ(d->startColumn(), 1);
    d->addRow({QStringLiteral("терапевтические"), QStringLiteral("12,50"), QStringLiteral(" ")});
    // The fourth value has no column to go to and is dropped, as the expected third row shows. The
    // single space in the first row is kept as given.
    d->addRow({QStringLiteral("хирургические"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("лишнее")});
    d->finishRows();
    EXPECT_EQ(d->rowsAdded(), 2);
    auto r = saveAndReopen(*d);
    const Rows expected{{QStringLiteral("Профиль"), QStringLiteral("Коечный фонд")},
                        {QStringLiteral("терапевтические"), QStringLiteral("12,50"), QStringLiteral(" ")},
                        {QStringLiteral("хирургические"), QStringLiteral("7"), QStringLiteral("8")}};
    EXPECT_EQ(r->table(0), expected);
}

// With no addRow before finishRows, the marker row stays but is blanked: its first cell reads back
// as one space and the other cells as empty.
TEST_P(TextDocumentTest, NoDataLeavesTheStartRowBlank)
{
    auto d = form();
    ASSERT_TRUE(d->findStart(QStringLiteral("[начало]")));
    d->finishRows();
    auto r = saveAndReopen(*d);
    const Rows expected{{QStringLiteral("Профиль"), QStringLiteral("Коечный фонд")},
                        {QStringLiteral(" "), QString(), QString()}};
    EXPECT_EQ(r->table(0), expected);
}

// The column is deleted after findStart and before any row is added. The header row still reads as
// two cells, while data rows shrink from three cells to two.
TEST_P(TextDocumentTest, DeletedColumnNarrowsTheMergedHeading)
{
    auto d = form();
    ASSERT_TRUE(d->findStart(QStringLiteral("[начало]")));
    d->deleteColumn(2);
    d->addRow({QStringLiteral("педиатрические"), QStringLiteral("5")});
    d->finishRows();
    auto r = saveAndReopen(*d);
    const Rows expected{{QStringLiteral("Профиль"), QStringLiteral("Коечный фонд")},
                        {QStringLiteral("педиатрические"), QStringLiteral("5")}};
    EXPECT_EQ(r->table(0), expected);
}

// Runs each TextDocumentTest once for docx and once for odt.
INSTANTIATE_TEST_SUITE_P(Formats, TextDocumentTest,
                         ::testing::Values(Format{"docx", test::writeFormDocx}, Format{"odt", test::writeFormOdt}),
                         [](const auto& info) { return std::string(info.param.ext); });
