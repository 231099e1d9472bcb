// The row array on table 2 of the demo in a year of its own: members in
// code order, the value rule, the total row, its work key and a stop.

#include "ArraysFixture.h"
#include "arrays/RowArray.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vexa;
using namespace vexa::arrays;
using namespace vexa::test;

namespace {

const QString District = QStringLiteral("010200"); // members 0201, 0202, 0203

// Stops at the first poll after `items` source rows were counted.
class StopAfterRows final : public Progress {
public:
    explicit StopAfterRows(int items) : items_(items) {}
    // stop_ stays true once set, so every poll after position() first reaches items_ keeps asking
    // for the stop.
    bool isStopRequested() override { return stop_ = stop_ || position() >= items_; }

private:
    int items_;
};

class RowArrayTest : public ArraysFixture {
protected:
    // The request selects all seven columns N1..N7 and gives the row as "2". The heading still
    // shows the padded "(002)".
    RowArrayRequest request(const QString& territory, const QString& period = QStringLiteral("I квартал"))
    {
        RowArrayRequest r;
        r.source = source();
        r.territory = territory;
        r.periodText = period;
        r.periodicity = workspace::PeriodClass::Quarter;
        r.year = ArrayYear;
        r.row = QStringLiteral("2");
        r.columns = {1, 2, 3, 4, 5, 6, 7};
        return r;
    }

    // "name N1" per grid row (the first and the N1 column of table 2's grid).
    static QStringList nameAndN1(const ArrayGrid& g)
    {
        int n1 = -1;
        for (int i = 0; i < int(g.columns.size()); ++i)
            if (g.columns[std::size_t(i)].title.startsWith(QStringLiteral("Коек на конец")))
                n1 = i;
        QStringList out;
        for (const QStringList& r : g.rows)
            out << r.value(0) + QLatin1Char(' ') + r.value(n1);
        return out;
    }
};

} // namespace

TEST_F(RowArrayTest, MembersInCodeOrderThenTheTerritorysStoredConsolidation)
{
    // The rows are inserted out of code order, yet the grid lists 170201, 170202, 170203.
    entered(QStringLiteral("170203"), QStringLiteral("I"), QStringLiteral("002"), 30);
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 10, 5);
    // A zero is shown as an empty cell, as the second expected line below has no number.
    entered(QStringLiteral("170202"), QStringLiteral("I"), QStringLiteral("002"), 0);
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("003"), 1000);
    entered(QStringLiteral("170301"), QStringLiteral("I"), QStringLiteral("002"), 1000); // another district
    stored(District, QStringLiteral("I"), QStringLiteral("002"), 40, 5);

    RowArrayRequest r = request(District);
    r.columns = {1, 3};
    RowArray array(db(), prompter_, settings_);
    const BuildOutcome o = array.build(r, progress_);

    ASSERT_TRUE(o.started());
    EXPECT_FALSE(o.stopped);
    QStringList titles;
    for (const ArrayColumn& c : o.grid.columns)
        titles << c.title;
    // After the institution and row-name columns and "стр", only the requested columns 1 and 3
    // follow, their captions kept with the pipe and number.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Учреждение"), QStringLiteral("Профиль коек"), QStringLiteral("стр"),
                                   QStringLiteral("Коек на конец периода|1"), QStringLiteral("Поступило больных|3")}));
    EXPECT_EQ(nameAndN1(o.grid), (QStringList{QStringLiteral("Березовская ЦРБ 10"),
                                              QStringLiteral("Сосновская участковая больница "),
                                              QStringLiteral("Березовская стоматологическая поликлиника 30"),
                                              QStringLiteral("Березовский район 40")}));
    EXPECT_EQ(o.grid.rows.front().value(1), QStringLiteral("терапевтические"));
    EXPECT_TRUE(o.grid.lastRowIsTotal);
    EXPECT_EQ(o.grid.heading.subjectCaption, QStringLiteral("терапевтические (002)"));
    // temp holds one row per grid line under autoinc equal to the work key: three members plus the
    // district, 4 in all.
    EXPECT_EQ(count(QStringLiteral("select count(*) from temp where autoinc = ? and period = 'I' and \"ROW\" = '002'"),
                    {array.workKey()}),
              4);
}

TEST_F(RowArrayTest, WholeYearSumsTheQuartersUnlessTheYearIsStored)
{
    const QStringList quarters = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")};
    for (int q = 0; q < 4; ++q) {
        // 170201 sums to 1+2+3+4 = 10 over the year. 170203 would sum to 5*4 = 20, but its stored
        // year value 99 takes its place.
        entered(QStringLiteral("170201"), quarters[q], QStringLiteral("002"), q + 1);
        entered(QStringLiteral("170203"), quarters[q], QStringLiteral("002"), 5);
    }
    stored(QStringLiteral("170203"), QStringLiteral("год"), QStringLiteral("002"), 99);
    stored(District, QStringLiteral("I"), QStringLiteral("002"), 500); // not the chosen period

    RowArray array(db(), prompter_, settings_);
    const BuildOutcome o = array.build(request(District, QStringLiteral("Весь год")), progress_);
    // No consolidation of the year is stored for the district: its row is empty.
    EXPECT_EQ(nameAndN1(o.grid), (QStringList{QStringLiteral("Березовская ЦРБ 10"),
                                              QStringLiteral("Березовская стоматологическая поликлиника 99"),
                                              QStringLiteral("Березовский район ")}));
}

TEST_F(RowArrayTest, InstitutionAsTerritoryGivesItsOwnRowWithoutTotal)
{
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 10);
    entered(QStringLiteral("170202"), QStringLiteral("I"), QStringLiteral("002"), 20);
    RowArray array(db(), prompter_, settings_);
    const BuildOutcome o = array.build(request(QStringLiteral("170201")), progress_);
    // An institution gives only its own line, and 170202's 20 does not appear.
    EXPECT_EQ(nameAndN1(o.grid), QStringList{QStringLiteral("Березовская ЦРБ 10")});
    EXPECT_FALSE(o.grid.lastRowIsTotal);
}

TEST_F(RowArrayTest, EachBuildReplacesOnlyItsOwnRows)
{
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 10);
    RowArray first(db(), prompter_, settings_), other(db(), prompter_, settings_);
    // The two arrays share one database but build under separate work keys.
    first.build(request(District), progress_);
    other.build(request(District), progress_);
    const int firstKey = first.workKey();
    first.build(request(District), progress_);

    const QString rowsOf = QStringLiteral("select count(*) from temp where autoinc = ?");
    // Every build takes a new work key, and the rows under the old one are removed.
    EXPECT_NE(first.workKey(), firstKey);
    EXPECT_EQ(count(rowsOf, {firstKey}), 0);
    // Two temp rows per build: 170201's line and the district's line, which is written although
    // nothing is stored for it.
    EXPECT_EQ(count(rowsOf, {first.workKey()}), 2);
    EXPECT_EQ(count(rowsOf, {other.workKey()}), 2);
    first.release();
    // release clears only the first array's rows, and the other array's two stay.
    EXPECT_EQ(count(rowsOf, {first.workKey()}), 0);
    EXPECT_EQ(count(rowsOf, {other.workKey()}), 2);
}

TEST_F(RowArrayTest, StopKeepsTheRowsWrittenSoFar)
{
    for (const char* lpu : {"170201", "170202", "170203"})
        entered(QString::fromLatin1(lpu), QStringLiteral("I"), QStringLiteral("002"), 10);
    RowArray array(db(), prompter_, settings_);
    StopAfterRows stop(2);
    // Polling stops once two source rows are counted. Only the first member's line is kept, and a
    // stopped grid gets no total row.
    const BuildOutcome o = array.build(request(District), stop);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(nameAndN1(o.grid), QStringList{QStringLiteral("Березовская ЦРБ 10")});
    EXPECT_FALSE(o.grid.lastRowIsTotal);
}

TEST_F(RowArrayTest, SpecialAggregateGroupsByDistrictAsAnswered)
{
    db().execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values ('015555', '5555', 'Сводная', "
                                "'Сводная', '01000200', '99')"));
    entered(QStringLiteral("170101"), QStringLiteral("I"), QStringLiteral("002"), 1);
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 2);
    // Besides the two institutions, the stored consolidations of both districts and of the
    // composite 015555 each carry a distinct value, so every line below can be traced.
    stored(QStringLiteral("010100"), QStringLiteral("I"), QStringLiteral("002"), 11);
    stored(District, QStringLiteral("I"), QStringLiteral("002"), 22);
    stored(QStringLiteral("015555"), QStringLiteral("I"), QStringLiteral("002"), 33);
    settings_.regionalMode = true;

    struct Case {
        Answer answer;
        QStringList rows;
    } cases[] = {
        {Answer::Yes,
         {QStringLiteral("Областная клиническая больница 1"), QStringLiteral("г. Зелмск 11"),
          QStringLiteral("Березовская ЦРБ 2"), QStringLiteral("Березовский район 22"), QStringLiteral("Сводная 33")}},
        {Answer::No, {QStringLiteral("г. Зелмск 11"), QStringLiteral("Березовский район 22"), QStringLiteral("Сводная 33")}},
    };
    // The prompter is cleared and scripted per case. The single regional question is asked once
    // per build: Yes lists institutions before each district's line, No keeps only district lines.
    for (const Case& c : cases) {
        prompter_.clear();
        prompter_.answer(c.answer);
        RowArray array(db(), prompter_, settings_);
        const BuildOutcome o = array.build(request(QStringLiteral("015555")), progress_);
        EXPECT_EQ(prompter_.transcript(), QStringList{QStringLiteral("Запрос: ") + RegionalDetailQuestion});
        EXPECT_EQ(nameAndN1(o.grid), c.rows);
        array.release();
    }
}

TEST_F(RowArrayTest, RegionTakesItsRowsFromTheListFile)
{
    QTemporaryDir home;
    QFile f(home.filePath(QStringLiteral("strarray.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The [0598] section lists 170203, 010200, 999999 and 170201, then a blank line and 170202;
    // [0100] belongs to another region.
    f.write("[0100]\n170101\n\n[0598]\n170203\n010200\n999999\n170201\n\n170202\n");
    f.close();
    // VEXA_HOME points the build at the temporary directory with strarray.txt, and it is unset
    // right after so no later test reads the file.
    qputenv("VEXA_HOME", home.path().toUtf8());
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 7);
    entered(QStringLiteral("170202"), QStringLiteral("I"), QStringLiteral("002"), 8);
    stored(District, QStringLiteral("I"), QStringLiteral("002"), 22);
    settings_.regionalMode = true;
    // Region 170598 selects the [0598] section of the list file.
    settings_.regionCodes = QStringLiteral("170598");

    RowArray array(db(), prompter_, settings_);
    const BuildOutcome o = array.build(request(QStringLiteral("170598")), progress_);
    qunsetenv("VEXA_HOME");
    // Lines follow the section in order: 170203 with no data, the district's stored 22, 999999 as
    // an empty line, then 170201. 170202, after the blank line, is left out although it has 8
    // entered.
    EXPECT_EQ(nameAndN1(o.grid), (QStringList{QStringLiteral("Березовская стоматологическая поликлиника "),
                                              QStringLiteral("Березовский район 22"), QStringLiteral(" "),
                                              QStringLiteral("Березовская ЦРБ 7")}));
    EXPECT_FALSE(o.grid.lastRowIsTotal);
}

TEST_F(RowArrayTest, StoredMembersMixWithSummedOnesAndSeveralStoredRecordsAddUp)
{
    entered(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 10);
    stored(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 7);
    stored(QStringLiteral("170201"), QStringLiteral("I"), QStringLiteral("002"), 8);
    stored(QStringLiteral("170201"), QStringLiteral("II"), QStringLiteral("002"), 1000); // another period
    entered(QStringLiteral("170203"), QStringLiteral("I"), QStringLiteral("002"), 30);
    stored(QStringLiteral("170203"), QStringLiteral("I"), QStringLiteral("003"), 1000); // another row

    RowArray array(db(), prompter_, settings_);
    const BuildOutcome o = array.build(request(District), progress_);
    ASSERT_TRUE(o.started());
    // 170201 shows its two stored records added, 7+8 = 15, instead of its entered 10. 170203 shows
    // its entered 30, because its only stored record is for row 003.
    EXPECT_EQ(nameAndN1(o.grid), (QStringList{QStringLiteral("Березовская ЦРБ 15"),
                                              QStringLiteral("Березовская стоматологическая поликлиника 30"),
                                              QStringLiteral("Березовский район ")}));
}
