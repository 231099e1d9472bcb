// The row time array and the territorial time array on small rows of 2030,
// and the charts drawn from their grids.

#include "ArraysFixture.h"
#include "arrays/ChartData.h"
#include "arrays/TimeArrays.h"

#include <QXmlStreamReader>

using namespace vexa;
using namespace vexa::test;
using arrays::BuildOutcome;

namespace {

// Each helper fills a request with the fixture's source, ArrayYear and row 002. It then runs that
// request on a fresh TimeArrays built from the fixture's database, prompter_ and settings_, so
// nothing carries over between builds.
class TimeArraysTest : public ArraysFixture {
protected:
    // Asks for columns 1 and 2 of row 002 over every period of one territory. Each grid row reads
    // period name, year, then one cell per asked column, as in the first row checked below.
    BuildOutcome rowTime(const QString& territory)
    {
        arrays::RowTimeRequest r;
        r.source = source();
        r.territory = territory;
        r.year = ArrayYear;
        r.row = QStringLiteral("002");
        r.columns = {1, 2};
        return arrays::TimeArrays(db(), prompter_, settings_).buildRowTime(r, progress_);
    }

    // Quarters are the periodicity and N1 is the field, so each member gets one cell per quarter
    // plus a total. mean switches that total from a sum to a mean. progress is a parameter so that
    // a test can pass one that asks to stop.
    BuildOutcome territoryTime(const QString& territory, bool mean, Progress& progress)
    {
        arrays::TerritoryTimeRequest r;
        r.source = source();
        r.territory = territory;
        r.year = ArrayYear;
        r.periodicity = workspace::PeriodClass::Quarter;
        r.row = QStringLiteral("002");
        r.field = QStringLiteral("N1");
        r.mean = mean;
        return arrays::TimeArrays(db(), prompter_, settings_).buildTerritoryTime(r, progress);
    }
    BuildOutcome territoryTime(const QString& territory, bool mean) { return territoryTime(territory, mean, progress_); }

    // N1 of row 002: 170201 10, 20 and 5 in the first, second and fourth
    // quarters, 170202 5 in the third, 170203 nothing, the district's stored
    // consolidation 15 in the first.
    void districtRows()
    {
        entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 10);
        entered(QStringLiteral("170201"), QStringLiteral("II"), QStringLiteral("002"), 20);
        entered(QStringLiteral("170201"), QStringLiteral("IV"), QStringLiteral("002"), 5);
        entered(QStringLiteral("170202"), QStringLiteral("III"), QStringLiteral("002"), 5);
        // 010200 is also the territory the tests build, and its stored value shows up as a member
        // row of its own, with 15 in the first quarter.
        stored(QStringLiteral("010200"), QStringLiteral("I"), QStringLiteral("002"), 15);
    }
};

// Turns UTF-8 literals into a QStringList, so Cyrillic grid rows can be written as plain string
// literals.
QStringList texts(std::initializer_list<const char*> list)
{
    QStringList l;
    for (const char* t : list)
        l << QString::fromUtf8(t);
    return l;
}

} // namespace

TEST_F(TimeArraysTest, RowTimeListsThePeriodsInThePeriodTablesOrder)
{
    // Written in an order unlike both the chronological and the text order.
    const char* periods[] = {"год", "IV", "Iп", "III", "IIп", "II", "I"};
    int n = 1;
    // n gives each period its own column 1 value in written order: I, written last, gets 7 and
    // год, written first, gets 1. Read back in period-table order they form the series 7, 6, 4, 2,
    // 3, 5, 1 checked below.
    for (const char* p : periods)
        entered(QStringLiteral("170201"), QString::fromUtf8(p), QStringLiteral("002"), n++, 7);
    const BuildOutcome o = rowTime(QStringLiteral("170201"));
    ASSERT_TRUE(o.started()) << o.refusal.toStdString();
    QStringList shown;
    for (const QStringList& row : o.grid.rows)
        shown << row.value(0);
    // Quarters, then halves, then the whole year: the period table's order, which neither the
    // write order nor a text sort would give.
    EXPECT_EQ(shown, texts({"I квартал", "II квартал", "III квартал", "IV квартал", "I полугодие", "II полугодие",
                            "Весь год"}));
    EXPECT_EQ(o.grid.rows[0], texts({"I квартал", "2030", "7", "7.0"}));
    EXPECT_EQ(o.grid.columns[2].title, QStringLiteral("Коек на конец периода|1"));
    EXPECT_EQ(o.grid.heading.subjectCaption, QStringLiteral("терапевтические (002)"));

    // Each numeric column is a line over the periods, as the grid shows it.
    const arrays::ChartData chart = arrays::rowTimeChart(o.grid);
    EXPECT_EQ(chart.categories, shown);
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].values,
              (std::vector<std::optional<double>>{7.0, 6.0, 4.0, 2.0, 3.0, 5.0, 1.0}));
}

TEST_F(TimeArraysTest, TerritoryTimeTotalsAsASumAndAsAMeanOfTheValuesFound)
{
    districtRows();
    // The mean divides by the quarters that hold a value, not by four: the central hospital's 10 +
    // 20 + 5 = 35 over three quarters gives 11.67. Mean totals print with two decimals and sums
    // stay whole. A member with no value at all gets an empty total either way.
    struct Case {
        bool mean;
        std::vector<QStringList> rows;
    } cases[] = {
        {false,
         {texts({"Березовская стоматологическая поликлиника", "", "", "", "", ""}),
          texts({"Сосновская участковая больница", "", "", "5", "", "5"}),
          texts({"Березовская ЦРБ", "10", "20", "", "5", "35"}),
          texts({"Березовский район", "15", "", "", "", "15"})}},
        {true,
         {texts({"Березовская стоматологическая поликлиника", "", "", "", "", ""}),
          texts({"Сосновская участковая больница", "", "", "5", "", "5.00"}),
          texts({"Березовская ЦРБ", "10", "20", "", "5", "11.67"}),
          texts({"Березовский район", "15", "", "", "", "15.00"})}},
    };
    for (const Case& c : cases) {
        const BuildOutcome o = territoryTime(QStringLiteral("010200"), c.mean);
        ASSERT_TRUE(o.started());
        EXPECT_EQ(o.grid.rows, c.rows) << (c.mean ? "mean" : "sum");
        // Column 0 names the member, the quarter columns are titled year|quarter, and the last
        // column holds the total.
        EXPECT_EQ(o.grid.columns[1].title, QStringLiteral("2030|1-й квартал"));
        EXPECT_EQ(o.grid.columns.back().title, QStringLiteral("Итого"));
    }
}

TEST_F(TimeArraysTest, TerritoryTimeChartFollowsTheGridAndIsValidSvg)
{
    districtRows();
    const BuildOutcome o = territoryTime(QStringLiteral("010200"), false);
    // The categories are the quarter titles with '|' shown as a space, and the total column is
    // left out. Each member row becomes a series, and an empty cell becomes nullopt, not zero.
    const arrays::ChartData chart = arrays::territoryTimeChart(o.grid);
    EXPECT_EQ(chart.categories, texts({"2030 1-й квартал", "2030 2-й квартал", "2030 3-й квартал", "2030 4-й квартал"}));
    ASSERT_EQ(chart.series.size(), 4u);
    EXPECT_EQ(chart.series[2].name, QStringLiteral("Березовская ЦРБ"));
    EXPECT_EQ(chart.series[2].values, (std::vector<std::optional<double>>{10.0, 20.0, std::nullopt, 5.0}));

    const QString svg = arrays::svgText(chart);
    // Walks the SVG element by element: each path is counted and each text element's content is
    // kept as a label. hasError then shows whether the whole text parsed as XML.
    QXmlStreamReader xml(svg);
    QStringList labels;
    int paths = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("path"))
            ++paths;
        if (xml.name() == QLatin1String("text"))
            labels << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(paths, 3); // the member without values draws no line
    EXPECT_TRUE(labels.contains(QStringLiteral("Березовская ЦРБ")));
    EXPECT_TRUE(labels.contains(QStringLiteral("2030 4-й квартал")));
}

TEST_F(TimeArraysTest, TerritoryTimeReadsACodeOnceAndStopsBetweenMembers)
{
    districtRows();
    // A composition naming 0201 twice.
    db().execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values ('015555', '5555', 'Двойной', 'Двойной', "
                                "'02010201', '55')"));
    // commitRetaining makes the new composition row visible to the build, which reads through the
    // same db().
    db().commitRetaining();
    const BuildOutcome twice = territoryTime(QStringLiteral("015555"), false);
    // The grid holds two rows, with the central hospital first, even though the composition names
    // its code twice.
    ASSERT_EQ(twice.grid.rows.size(), 2u);
    EXPECT_EQ(twice.grid.rows[0].value(0), QStringLiteral("Березовская ЦРБ"));

    // Asks to stop once the progress position reaches 1. The build then reports stopped and keeps
    // the one row it had already made.
    class StopAfterFirst final : public Progress {
        bool isStopRequested() override { return position() >= 1; }
    } stop;
    const BuildOutcome stopped = territoryTime(QStringLiteral("010200"), false, stop);
    EXPECT_TRUE(stopped.stopped);
    ASSERT_EQ(stopped.grid.rows.size(), 1u);
    EXPECT_EQ(stopped.grid.rows[0].value(0), QStringLiteral("Березовская ЦРБ"));
}
