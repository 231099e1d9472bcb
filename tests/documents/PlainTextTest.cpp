// The text documents made without a template: the columns are wide enough
// for their values and the words of their titles, whatever the grid's widths.

#include "documents/PlainText.h"
#include "documents/ZipPackage.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

using namespace vexa::documents;

namespace {

// A wide grid where the year and a short-titled column are narrow.
PlainTable wideGrid()
{
    PlainTable t;
    t.heading << "Заголовок";
    t.titles << "Наименование показателя" << "Год" << "Численность";
    t.widths = {400, 30, 30};
    t.rightAligned = {false, true, true};
    for (int i = 0; i < 12; ++i) {
        t.titles << QStringLiteral("Графа %1").arg(i + 4);
        t.widths.push_back(120);
        t.rightAligned.push_back(true);
    }
    for (int r = 0; r < 3; ++r) {
        QStringList row{"Больницы", "2026", "1234567"};
        for (int i = 0; i < 12; ++i)
            row << "12";
        t.rows.push_back(row);
    }
    return t;
}

// Column widths in points, read back from the document.
std::vector<double> docxColumns(const QString& path)
{
    const QString xml = QString::fromUtf8(ZipPackage::read(path).part("word/document.xml"));
    std::vector<double> out;
    QRegularExpression re(R"re(<w:gridCol w:w="(\d+)")re");
    for (auto it = re.globalMatch(xml); it.hasNext();)
        out.push_back(it.next().captured(1).toDouble() / 20.0);
    return out;
}

std::vector<double> odtColumns(const QString& path)
{
    const QString xml = QString::fromUtf8(ZipPackage::read(path).part("content.xml"));
    std::vector<double> out;
    QRegularExpression re(R"re(style:column-width="([0-9.]+)cm")re");
    for (auto it = re.globalMatch(xml); it.hasNext();)
        out.push_back(it.next().captured(1).toDouble() / 2.54 * 72);
    return out;
}

} // namespace

TEST(PlainText, ColumnsHoldTheirValuesAndTitleWords)
{
    QTemporaryDir dir;
    const PlainTable t = wideGrid();
    struct Case {
        const char* name;
        void (*write)(const PlainTable&, const QString&);
        std::vector<double> (*columns)(const QString&);
        double page; // text width of a landscape A4 page, points
    };
    const Case cases[] = {
        {"t.docx", writePlainDocx, docxColumns, 15138 / 20.0},
        {"t.odt", writePlainOdt, odtColumns, 26.7 / 2.54 * 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        c.write(t, path);
        const std::vector<double> cols = c.columns(path);
        ASSERT_EQ(cols.size(), t.widths.size());
        // "2026" at 10 points needs some 21 points of text and the cell's
        // margins (about 11 points in a word processor) beside it.
        EXPECT_GE(cols[1], 32.0);
        // "Численность" in bold: eleven letters, some 60 points, plus margins.
        EXPECT_GE(cols[2], 70.0);
        EXPECT_GE(cols[2], cols[1]);
        // the wide column still leads and the table stays on the page
        EXPECT_GT(cols[0], cols[3]);
        EXPECT_LE(std::accumulate(cols.begin(), cols.end(), 0.0), c.page + 1);
    }
}
