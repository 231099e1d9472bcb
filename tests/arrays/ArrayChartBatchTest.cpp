// vexa-batch array analytic|time|territory-time on the demo data of 2025,
// with the chart written beside the grid.

#include "ArraysFixture.h"
#include "arrays/ArrayBatch.h"
#include "support/BatchRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace vexa;
using namespace vexa::test;

namespace {

// Runs the array commands with the chart option, writing an SVG into a temporary directory that is
// removed together with the fixture.
class ArrayChartBatchTest : public ArraysFixture {
protected:
    ArrayChartBatchTest() { arrays::addArrayCommands(commands_); }

    // Adds table 2, year 2025, row 2 and the chart path to the caller's options. Flags are passed
    // on as bare switches, such as mean.
    BatchOutcome run(const QString& kind, QMap<QString, QString> options, const QStringList& flags = {})
    {
        options.insert(QStringLiteral("table"), QStringLiteral("2"));
        options.insert(QStringLiteral("year"), QStringLiteral("2025"));
        options.insert(QStringLiteral("row"), QStringLiteral("2"));
        options.insert(QStringLiteral("chart"), chartPath());
        return runBatch(commands_, QStringLiteral("array"), {kind, db().databaseName()}, options, flags);
    }

    QString chartPath() const { return dir_.filePath(QStringLiteral("chart.svg")); }

    // The texts of the chart file; fails the test when it is not well-formed.
    QStringList chartTexts() const
    {
        QFile f(chartPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        QStringList texts;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
                texts << xml.readElementText();
        // A parse error ends the loop at atEnd, so checking hasError here catches a chart that is
        // not well-formed.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return texts;
    }

    static QStringList lines(const BatchOutcome& o) { return o.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    batch::Registry commands_;
    QTemporaryDir dir_;
};

} // namespace

TEST_F(ArrayChartBatchTest, AnalyticTableOfTheRegionAgainstItsOwnValue)
{
    // The region with no indicator is compared with its own consolidation of 480.
    const BatchOutcome o = run(QStringLiteral("analytic"), {{QStringLiteral("lpu"), QStringLiteral("170598")},
                                                            {QStringLiteral("period"), QStringLiteral("I квартал")},
                                                            {QStringLiteral("column"), QStringLiteral("1")}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    const QStringList l = lines(o);
    EXPECT_EQ(l.value(0), QStringLiteral("Учреждение\tКоек на конец периода\tОтклонение от показателя по области\t"
                                         "% от показателя по области"));
    // 60 − 480 = −420.00, and 60 / 480 = 12.50 %.
    EXPECT_TRUE(l.contains(QStringLiteral("Березовская ЦРБ\t60\t-420.00\t12.50")));
    // The region line ends with two empty cells, so it ends with two tabs.
    EXPECT_EQ(l.last(), QStringLiteral("Зелмская область\t480\t\t"));
    // The reference line is labelled with the value it shows.
    EXPECT_TRUE(chartTexts().contains(QStringLiteral("Показатель по области (480)")));
}

TEST_F(ArrayChartBatchTest, RowTimeArrayOfAnInstitution)
{
    const BatchOutcome o = run(QStringLiteral("time"), {{QStringLiteral("lpu"), QStringLiteral("170201")}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    const QStringList l = lines(o);
    // One header line and four quarters.
    ASSERT_EQ(l.size(), 5);
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("I квартал\t2025\t60\t60.0\t534\t"))) << l[1].toStdString();
    EXPECT_TRUE(l[4].startsWith(QStringLiteral("IV квартал\t"))) << l[4].toStdString();
    // Series are named by the column title and its number.
    EXPECT_TRUE(chartTexts().contains(QStringLiteral("Поступило больных 3")));

    // The same grid as a document.
    const QString page = dir_.filePath(QStringLiteral("time.html"));
    // The out option writes the same grid to an HTML file as well.
    const BatchOutcome doc = run(QStringLiteral("time"), {{QStringLiteral("lpu"), QStringLiteral("170201")},
                                                          {QStringLiteral("out"), page}});
    ASSERT_EQ(doc.rc, 0) << doc.err.toStdString();
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("IV квартал")));
}

TEST_F(ArrayChartBatchTest, TerritorialTimeArrayWithTheMean)
{
    // The mean flag adds a final Итого column to the four quarters of 2025.
    const BatchOutcome o = run(QStringLiteral("territory-time"), {{QStringLiteral("lpu"), QStringLiteral("010200")},
                                                                  {QStringLiteral("column"), QStringLiteral("N1")}},
                               {QStringLiteral("mean")});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    const QStringList l = lines(o);
    EXPECT_EQ(l.value(0), QStringLiteral("Территории\t2025 1-й квартал\t2025 2-й квартал\t2025 3-й квартал\t"
                                         "2025 4-й квартал\tИтого"));
    // A steady 60 in each quarter gives a mean of 60.00.
    EXPECT_TRUE(l.contains(QStringLiteral("Березовская ЦРБ\t60\t60\t60\t60\t60.00")));
    EXPECT_TRUE(chartTexts().contains(QStringLiteral("Березовская ЦРБ")));
}
