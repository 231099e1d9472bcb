// The analytic table and its indicator list on small rows of 2030.

#include "ArraysFixture.h"
#include "arrays/AnalyticTable.h"
#include "arrays/ChartData.h"
#include "workspace/AccessRights.h"

#include <set>

using namespace vexa;
using namespace vexa::test;
using arrays::AnalyticOutcome;
using arrays::AnalyticRequest;
using arrays::AnalyticTable;
using arrays::IndicatorStore;

namespace {

constexpr const char* Region = "170598";

// Grants viewing of every table and editing only of the tables in editable_. The require checks do
// nothing, so any refusal seen in these tests comes from the store, not from an exception. An
// empty set makes every table read-only.
class Rights final : public workspace::AccessRights {
public:
    explicit Rights(std::set<int> editable = {BedsTable}) : editable_(std::move(editable)) {}
    bool mayView(int) const override { return true; }
    bool mayEdit(int ntbl) const override { return editable_.count(ntbl) > 0; }
    void requireView(int) const override {}
    void requireEdit(int) const override {}
    bool isAdministrator() const override { return false; }

private:
    std::set<int> editable_;
};

// Row 002, N1 ("end") in the first quarter: 170201 has 30, 170202 has 10,
// the region's stored consolidation 80.
class AnalyticTableTest : public ArraysFixture {
protected:
    void SetUp() override
    {
        ArraysFixture::SetUp();
        // Indicators saved by earlier tests for the same year would otherwise turn up as the
        // reference or break the list counts.
        db().execute(QStringLiteral("delete from analytic where god = ?"), {ArrayYear});
        db().commitRetaining();
        entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 30);
        entered(QStringLiteral("170202"), QStringLiteral("I"), QStringLiteral("002"), 10);
        stored(QString::fromLatin1(Region), QStringLiteral("I"), QStringLiteral("002"), 80);
    }

    // By default this asks for the region's row 002, column N1, in the first quarter.
    AnalyticRequest request(const QString& territory = QString::fromLatin1(Region),
                            const QString& field = QStringLiteral("N1"),
                            const QString& period = QStringLiteral("I квартал")) const
    {
        AnalyticRequest r;
        r.source = source();
        r.territory = territory;
        r.periodText = period;
        r.periodicity = workspace::PeriodClass::Quarter;
        r.year = ArrayYear;
        r.row = QStringLiteral("002");
        r.field = field;
        return r;
    }

    // A new table is built on each call, so changes made to settings_ earlier in a test take
    // effect.
    AnalyticOutcome build(const AnalyticRequest& r, Progress& progress)
    {
        AnalyticTable table(db(), prompter_, settings_);
        return table.build(r, progress);
    }
    AnalyticOutcome build(const AnalyticRequest& r) { return build(r, progress_); }

    // Adds the indicator of a request's cell with OBL.
    void addIndicator(const AnalyticRequest& r, int obl)
    {
        AnalyticTable table(db(), prompter_, settings_);
        std::optional<arrays::Indicator> i = table.newIndicator(r, db::Decimal(obl * 100, 2));
        ASSERT_TRUE(i);
        ASSERT_EQ(store_.append(*i), QString());
    }

    Rights rights_;
    IndicatorStore store_{db(), rights_};
};

QStringList cells(std::initializer_list<const char*> texts)
{
    QStringList l;
    for (const char* t : texts)
        l << QString::fromUtf8(t);
    return l;
}

} // namespace

TEST_F(AnalyticTableTest, WithoutAnIndicatorTheRegionIsItsOwnReferenceAndBecomesTheIndicator)
{
    // With no stored indicator, the region's consolidation of 80 is the reference.
    const AnalyticOutcome o = build(request());
    ASSERT_TRUE(o.started()) << o.refusal.toStdString();
    EXPECT_FALSE(o.indicator);
    ASSERT_TRUE(o.regionValue);
    // The units are hundredths: 80.00 is 8000.
    EXPECT_EQ(o.regionValue->units(), 8000);
    EXPECT_EQ(o.grid.columns[1].title, QStringLiteral("Коек на конец периода"));
    EXPECT_EQ(o.grid.columns[2].title, QStringLiteral("Отклонение от показателя по области"));
    ASSERT_EQ(o.grid.rows.size(), 3u);
    // 30 − 80 = −50.00, and 30 / 80 = 37.50 %.
    EXPECT_EQ(o.grid.rows[0], cells({"Березовская ЦРБ", "30", "-50.00", "37.50"}));
    // 10 − 80 = −70.00, and 10 / 80 = 12.50 %.
    EXPECT_EQ(o.grid.rows[1], cells({"Сосновская участковая больница", "10", "-70.00", "12.50"}));
    // The reference line leaves both comparison cells empty.
    EXPECT_EQ(o.grid.rows[2], cells({"Зелмская область", "80", "", ""}));
    EXPECT_TRUE(prompter_.transcript().isEmpty()) << prompter_.transcript().join(QLatin1Char('\n')).toStdString();

    // "Добавить в список" keeps the region's value; the label then shows it.
    AnalyticTable table(db(), prompter_, settings_);
    std::optional<arrays::Indicator> added = table.newIndicator(request(), o.regionValue);
    ASSERT_TRUE(added);
    // The name joins the row title with its code and the column title.
    EXPECT_EQ(added->name, QStringLiteral("терапевтические (002) / Коек на конец периода"));
    ASSERT_EQ(store_.append(*added), QString());
    const arrays::IndicatorLookup l = table.lookup(request());
    ASSERT_TRUE(l.indicator);
    // The period is kept as the quarter's numeral, and the label adds the value with two decimals.
    EXPECT_EQ(l.indicator->period, QStringLiteral("I"));
    EXPECT_EQ(l.text, QStringLiteral("терапевтические (002) / Коек на конец периода (80.00)"));

    // The chart shows the grid's values and the reference.
    const arrays::ChartData chart = arrays::analyticChart(o.grid, o.valueColumn, 80.0, QStringLiteral("обл."));
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.categories, QStringList({QStringLiteral("Березовская ЦРБ"),
                                             QStringLiteral("Сосновская участковая больница"),
                                             QStringLiteral("Зелмская область")}));
    EXPECT_EQ(chart.series[0].values, (std::vector<std::optional<double>>{30.0, 10.0, 80.0}));
}

TEST_F(AnalyticTableTest, AMismatchedIndicatorIsReportedAndCorrected)
{
    // The stored 75.00 differs from the region's 80, which must give exactly one MismatchText
    // message.
    addIndicator(request(), 75);
    const AnalyticOutcome o = build(request());
    ASSERT_TRUE(o.indicator);
    EXPECT_TRUE(o.mismatch);
    EXPECT_EQ(prompter_.messages(), QStringList{arrays::MismatchText});
    // The lines are compared with the indicator as it stands.
    EXPECT_EQ(o.grid.rows[0], cells({"Березовская ЦРБ", "30", "-45.00", "40.00"}));

    // correct writes the region's current value into the indicator under the same key, so the next
    // build sees 80 on both sides.
    ASSERT_EQ(store_.correct(*AnalyticTable(db(), prompter_, settings_).keyOf(request()), *o.regionValue), QString());
    prompter_.clear();
    const AnalyticOutcome again = build(request());
    EXPECT_FALSE(again.mismatch);
    EXPECT_TRUE(prompter_.messages().isEmpty());
    EXPECT_EQ(again.indicator->region->units(), 8000);
}

TEST_F(AnalyticTableTest, ADistrictIsComparedWithTheIndicatorAndShowsTheRegionLine)
{
    // Against the indicator of 40: 30 − 40 = −10.00 and 30 / 40 = 75.00 %, while the district's
    // own 40 gives 100.00 %.
    addIndicator(request(), 40);
    stored(QStringLiteral("010200"), QStringLiteral("I"), QStringLiteral("002"), 40);
    const AnalyticOutcome o = build(request(QStringLiteral("010200")));
    ASSERT_TRUE(o.started());
    ASSERT_EQ(o.grid.rows.size(), 4u);
    EXPECT_EQ(o.grid.rows[0], cells({"Березовская ЦРБ", "30", "-10.00", "75.00"}));
    EXPECT_EQ(o.grid.rows[2], cells({"Березовский район", "40", "", "100.00"}));
    // The region line carries the indicator's 40, not the stored consolidation of 80.
    EXPECT_EQ(o.grid.rows[3], cells({"Зелмская область", "40", "", ""}));
    EXPECT_FALSE(o.mismatch);
}

TEST_F(AnalyticTableTest, EachCodeOfSeveralRegionCodesIsTheRegion)
{
    // The first code names no territory: the build for the second needs no
    // question, and a district without an indicator is switched to it.
    settings_.regionCodes = QStringLiteral("170599|170598");
    // 170598 is the second of the codes, and it is still treated as the region.
    const AnalyticOutcome own = build(request());
    ASSERT_TRUE(own.started());
    EXPECT_TRUE(prompter_.transcript().isEmpty());
    EXPECT_EQ(own.regionValue->units(), 8000);

    prompter_.answer(Answer::Yes);
    // Yes to the switch question builds the region instead of the district.
    const AnalyticOutcome district = build(request(QStringLiteral("010200")));
    EXPECT_TRUE(district.switchedToRegion);
    EXPECT_EQ(district.territory, QStringLiteral("170598"));
    EXPECT_EQ(district.grid.rows.back().value(0), QStringLiteral("Зелмская область"));

    prompter_.answer(Answer::No);
    // No ends the build as cancelled.
    EXPECT_TRUE(build(request(QStringLiteral("010200"))).cancelled);
}

TEST_F(AnalyticTableTest, ACompositePeriodFollowsTheColumnsCountRule)
{
    // Four quarters of 170201: N1 ("end") 5, 6, 7, 8; N2 ("avg") 10, 20, 30, 41.
    db().execute(QStringLiteral("delete from tbl where god = ?"), {ArrayYear});
    db().execute(QStringLiteral("delete from svod where god = ?"), {ArrayYear});
    const char* quarters[] = {"I", "II", "III", "IV"};
    const int n1[] = {5, 6, 7, 8}, n2[] = {10, 20, 30, 41};
    for (int q = 0; q < 4; ++q)
        entered(QStringLiteral("170201"), QString::fromLatin1(quarters[q]), QStringLiteral("002"), n1[q], n2[q]);
    struct Case {
        const char* field;
        const char* value;
    } cases[] = {{"N1", "8"}, {"N2", "25.3"}};
    for (const Case& c : cases) {
        prompter_.clear();
        const AnalyticOutcome o = build(request(QString::fromLatin1(Region), QString::fromLatin1(c.field),
                                                QStringLiteral("Весь год")));
        ASSERT_FALSE(o.grid.rows.empty()) << c.field;
        EXPECT_EQ(o.grid.rows[0].value(1), QString::fromLatin1(c.value)) << c.field;
    }
}

TEST_F(AnalyticTableTest, MissingConsolidationsGiveOneMessage)
{
    // In regional mode, with no consolidations at all, every district and the region are reported
    // as missing.
    settings_.regionalMode = true;
    db().execute(QStringLiteral("delete from svod where god = ?"), {ArrayYear});
    entered(QStringLiteral("170301"), QStringLiteral("I"), QStringLiteral("002"), 4);
    // The answer consumed by the build's question about going through the institutions of each
    // district.
    prompter_.answer(Answer::Yes); // the institutions of each district
    const AnalyticOutcome o = build(request());
    EXPECT_EQ(o.missingConsolidations, QStringList({QStringLiteral("010200"), QStringLiteral("010300"),
                                                    QString::fromLatin1(Region)}));
    EXPECT_EQ(prompter_.messages().size(), 1);
    // Without its consolidation the region's value is the sum of its members.
    EXPECT_EQ(o.regionValue->units(), 4400);
    // The members sum to 30 + 10 + 4 = 44, so 30 − 44 = −14.00 and 30 / 44 = 68.18 %.
    EXPECT_EQ(o.grid.rows[0], cells({"Березовская ЦРБ", "30", "-14.00", "68.18"}));
}

TEST_F(AnalyticTableTest, AStopAfterTheFirstMemberKeepsItsLineOnly)
{
    class StopAfterFirst final : public Progress {
        // The stop is requested once one member has been counted, so neither the second
        // institution nor the region line is built.
        bool isStopRequested() override { return position() >= 1; }
    } stop;
    const AnalyticOutcome o = build(request(), stop);
    EXPECT_TRUE(o.stopped);
    ASSERT_EQ(o.grid.rows.size(), 1u);
    EXPECT_EQ(o.grid.rows[0].value(0), QStringLiteral("Березовская ЦРБ"));
}

TEST_F(AnalyticTableTest, TheIndicatorListNeedsTheEditRightAndOrdersByName)
{
    addIndicator(request(), 80);
    addIndicator(request(QString::fromLatin1(Region), QStringLiteral("N2")), 5);
    // Without the flag, the list starts with the N1 indicator, which was added first.
    std::vector<arrays::Indicator> stored = store_.list(false);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].field, QStringLiteral("N1"));
    // The new name sorts first alphabetically, so the flagged list must put it ahead of N1, while
    // the unflagged list is unchanged.
    stored[1].name = QStringLiteral("А первый по алфавиту");
    stored[1].federation = db::Decimal(9000, 2);
    ASSERT_EQ(store_.update(stored[1]), QString());
    EXPECT_EQ(store_.list(true)[0].name, QStringLiteral("А первый по алфавиту"));
    EXPECT_EQ(store_.list(false)[0].field, QStringLiteral("N1"));
    // 9000 units is a federation value of 90.00.
    EXPECT_EQ(store_.byId(stored[1].id)->federation->units(), 9000);
    const arrays::IndicatorDetails d = store_.details(stored[0], false);
    EXPECT_EQ(d.territory, QStringLiteral("Зелмская область"));
    EXPECT_EQ(d.row, QStringLiteral("терапевтические (002)"));

    // An empty set leaves no table editable.
    Rights readOnly(std::set<int>{});
    IndicatorStore refused(db(), readOnly);
    const QString text = arrays::IndicatorRightText.arg(BedsTable);
    arrays::Indicator copy = stored[1];
    copy.field = QStringLiteral("N3");
    // Each of the four writes returns the same right text with the table number, and none of them
    // changes the list.
    EXPECT_EQ(refused.append(copy), text);
    EXPECT_EQ(refused.update(stored[1]), text);
    EXPECT_EQ(refused.remove(stored[1].id), text);
    EXPECT_EQ(refused.correct(stored[1].key(), db::Decimal(1, 0)), text);
    EXPECT_EQ(store_.list(false).size(), 2u);

    ASSERT_EQ(store_.remove(stored[1].id), QString());
    EXPECT_EQ(store_.list(false).size(), 1u);
}

TEST_F(AnalyticTableTest, TheFederationComparisonUsesRF)
{
    addIndicator(request(), 80);
    std::vector<arrays::Indicator> all = store_.list(false);
    // The federation value 20.00 is the reference once federal is set.
    all[0].federation = db::Decimal(2000, 2);
    ASSERT_EQ(store_.update(all[0]), QString());
    AnalyticRequest r = request(QStringLiteral("010200"));
    r.federal = true;
    stored(QStringLiteral("010200"), QStringLiteral("I"), QStringLiteral("002"), 40);
    const AnalyticOutcome o = build(r);
    EXPECT_EQ(o.grid.columns[3].title, QStringLiteral("% от показателя по РФ"));
    // 30 − 20 = 10.00, and 30 / 20 = 150.00 %. The last line is the federation with 20.
    EXPECT_EQ(o.grid.rows[0], cells({"Березовская ЦРБ", "30", "10.00", "150.00"}));
    EXPECT_EQ(o.grid.rows.back(), cells({"Российская Федерация", "20", "", ""}));
}
