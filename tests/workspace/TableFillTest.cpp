// Forming and clearing tables: what is created and deleted, the questions,
// the rights, and that a failure changes nothing.

#include "WorkspaceFixture.h"

#include <functional>

using namespace vexa;
using namespace vexa::workspace;
using vexa::test::WorkspaceFixture;

namespace {

const QString Q1 = QStringLiteral("I квартал");
const QString Year = QStringLiteral("Весь год");
const QString Half1 = QStringLiteral("I полугодие");
const QString Beds2025 = QStringLiteral("ntbl = 2 and lpu = '170201' and period = 'I' and god = 2025");

class TableFillTest : public WorkspaceFixture {
protected:
    // Count and sums of the figures of a selection: equal before and after means untouched.
    QString snapshot(const QString& where)
    {
        // snapshot joins the count, the sums of n1, n3 and n6, and the largest ROW with '|'. Equal
        // strings before and after are taken to mean the selection was not touched.
        db::Query q(db(), QStringLiteral("select count(*), sum(n1), sum(n3), sum(n6), max(\"ROW\") from tbl where ") + where);
        q.execute();
        q.next();
        QStringList parts;
        for (int i = 0; i < 5; ++i)
            parts << q.value(i).toString();
        return parts.join(QLatin1Char('|'));
    }
};

TEST_F(TableFillTest, FillCreatesOneEmptyRowPerRowOfTheYearsRowSet)
{
    struct Case {
        int ntbl;
        const QString& entry;
        int year;
        const char* nullItem; // a row of ROWS made no part of the table first
        int rows;
    };
    // Year 2027 takes the 8 rows of structure year 2024, and 2023 its own 7. A table without
    // structure years, like table 2 for 2030, gives all its rows.
    const Case cases[] = {
        {260, Year, 2027, nullptr, 8}, // structure year 2024 (8 rows)
        {260, Year, 2023, nullptr, 7}, // structure year 2023
        {400, Year, 2023, nullptr, 6},
        {2, Q1, 2030, nullptr, 6},     // no structure year: all rows of the table
        {3, Q1, 2030, "006", 5},       // a row with a null ITEM never gets a data row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ntbl);
        SCOPED_TRACE(c.year);
        // The ITEM change is made before load, so the model forms table 3 without row 006 and ends
        // with 5 rows.
        if (c.nullItem)
            db().execute(QStringLiteral("update \"ROWS\" set item = null where tbl = ? and a = ?"),
                         {c.ntbl, QString::fromLatin1(c.nullItem)});
        load(c.ntbl, c.entry, c.year);
        ASSERT_EQ(model().rowCount(), 0);
        // Filling an empty table returns -1, asks nothing and stores one row per structure row.
        // The stored rows have null n1 and n3 and tipsvoda 0.
        EXPECT_EQ(model().fill(CommandSource::Grid), -1);
        EXPECT_TRUE(prompter_.shown().empty()); // an empty table is formed without a question
        EXPECT_EQ(model().rowCount(), c.rows);
        const QString key = QStringLiteral("ntbl = %1 and god = %2 and lpu = '170201'").arg(c.ntbl).arg(c.year);
        EXPECT_EQ(count(key), c.rows);
        EXPECT_EQ(count(key + QStringLiteral(" and (n1 is not null or n3 is not null or tipsvoda <> 0)")), 0);
        if (c.nullItem) {
            EXPECT_EQ(count(key + QStringLiteral(" and \"ROW\" = '006'")), 0);
        }
    }
}

// On a formed table, Cancel leaves the selection as it was. Ok rebuilds its 6 rows with n1 null,
// while the neighbour selection of other territories, periods and years keeps its snapshot.
TEST_F(TableFillTest, FillingAFormedTableAsksFirst)
{
    const QString before = snapshot(Beds2025);
    const QString neighbour = QStringLiteral("ntbl = 2 and not (lpu = '170201' and period = 'I' and god = 2025)");
    const QString neighbourBefore = snapshot(neighbour);
    load(2, Q1, 2025);
    ASSERT_EQ(model().rowCount(), 6);
    prompter_.answer(Answer::Cancel);
    model().fill(CommandSource::Menu);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("Запрос"));
    EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("Таблица уже сформирована.\rОчистить все строки таблицы?"));
    EXPECT_EQ(prompter_.shown()[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(snapshot(Beds2025), before);

    prompter_.answer(Answer::Ok);
    model().fill(CommandSource::Menu);
    EXPECT_EQ(model().rowCount(), 6);
    EXPECT_EQ(count(Beds2025), 6);
    EXPECT_EQ(count(Beds2025 + QStringLiteral(" and n1 is not null")), 0);
    // other territories, periods and years are not touched
    EXPECT_EQ(snapshot(neighbour), neighbourBefore);
}

TEST_F(TableFillTest, FillThatFailsMidwayLeavesTheTableAsItWas)
{
    // The insert of row 004 fails after the old rows were deleted.
    db().execute(QStringLiteral("create exception test_stop 'stop'"), {}, true);
    // The trigger raises test_stop only on the insert of table 2 row 004, so the fill fails after
    // the old rows were removed. The equal snapshot and the model still showing 60 in row 002's N1
    // show that the deletion was undone.
    db().execute(QStringLiteral("create trigger test_stop_004 for tbl before insert as begin "
                                "if (new.ntbl = 2 and new.\"ROW\" = '004') then exception test_stop; end"),
                 {}, true);
    const QString before = snapshot(Beds2025);
    load(2, Q1, 2025);
    prompter_.answer(Answer::Ok);
    model().fill(CommandSource::Grid);
    ASSERT_EQ(prompter_.messages(), QStringList{QStringLiteral("Ошибка при формировании таблицы!")});
    EXPECT_EQ(prompter_.shown().back().caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(snapshot(Beds2025), before);
    EXPECT_EQ(model().rowCount(), 6);
    EXPECT_EQ(shown(rowOf(QStringLiteral("002")), "N1"), QStringLiteral("60"));
}

TEST_F(TableFillTest, FillOfOneLineTableAddsOneRecordAndDeletesNothing)
{
    // A one-line table is filled by appending a model row at index 1 in Insert state. The stored
    // count of table 1 stays the same and no question is asked.
    load(1, Q1, 2025);
    ASSERT_EQ(model().rowCount(), 1);
    const std::int64_t stored = count(QStringLiteral("ntbl = 1"));
    const int r = model().fill(CommandSource::Menu);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_EQ(model().rowState(r), TableModel::RowState::Insert);
    EXPECT_EQ(count(QStringLiteral("ntbl = 1")), stored);
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(TableFillTest, ClearDeletesExactlyWhatTheQuestionNames)
{
    // a list table shown for every period, year and territory
    settings_.setNow(db::key::LPUyn, QStringLiteral("0"));
    load(10, Half1, 2025, /*periodOnly=*/false);
    const QString named = QStringLiteral("ntbl = 10 and lpu = '170201' and period = 'Iп' and god = 2025");
    const std::int64_t all = count(QStringLiteral("ntbl = 10")), selected = count(named);
    ASSERT_GT(selected, 0);
    ASSERT_EQ(model().rowCount(), all);

    prompter_.answer(Answer::Cancel);
    model().clearData(0);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(prompter_.shown()[0].text,
              QStringLiteral("Будут удалены все сведения из таблицы 'Список медицинских работников "
                             "(персонифицированный учет)' за I полугодие 2025 года по территории Березовская ЦРБ."
                             "\rУдалить данные?"));
    EXPECT_EQ(prompter_.shown()[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(count(QStringLiteral("ntbl = 10")), all);

    // Ok deletes only the selection the question names. The model drops the same number of rows
    // and no further message is shown.
    prompter_.answer(Answer::Ok);
    model().clearData(0);
    EXPECT_EQ(count(named), 0);
    EXPECT_EQ(count(QStringLiteral("ntbl = 10")), all - selected);
    EXPECT_EQ(model().rowCount(), all - selected);
    EXPECT_EQ(prompter_.messages().size(), 0);
}

TEST_F(TableFillTest, CtrlDelClearsAMultiRowTableAndCommits)
{
    load(2, Q1, 2025);
    prompter_.answer(Answer::Ok);
    // Pressing the delete key on one row of a multi-row table clears the whole table after the
    // Удаление question; the model is left with 0 rows.
    model().deleteKey(rowOf(QStringLiteral("003")));
    EXPECT_EQ(prompter_.shown().at(0).caption, QStringLiteral("Удаление"));
    EXPECT_EQ(model().rowCount(), 0);
    // another workstation sees the rows gone: the clear was committed
    db::ConnectionParams p;
    p.database = t_.path;
    auto other = db::Database::connect(p);
    EXPECT_EQ(other->scalarInt(QStringLiteral("select count(*) from tbl where ") + Beds2025), 0);
}

TEST_F(TableFillTest, ClearWhileAnotherWorkstationHoldsARowDeletesNothing)
{
    db::ConnectionParams p;
    p.database = t_.path;
    // The other connection's uncommitted update holds row 005. The clear then shows one error
    // message, stores nothing and keeps all 6 model rows, and rollbackRetaining frees the row at
    // the end.
    auto other = db::Database::connect(p);
    other->execute(QStringLiteral("update tbl set n3 = 1 where ") + Beds2025 + QStringLiteral(" and \"ROW\" = '005'"));
    const QString before = snapshot(Beds2025);
    load(2, Q1, 2025);
    prompter_.answer(Answer::Ok);
    model().clearData(0);
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages()[0].startsWith(QStringLiteral("Ошибка при удалении данных!")));
    EXPECT_EQ(snapshot(Beds2025), before);
    EXPECT_EQ(model().rowCount(), 6);
    other->rollbackRetaining();
}

TEST_F(TableFillTest, RightsOfFillAndClear)
{
    struct Case {
        const char* name;
        bool viewAll;
        bool editAll;
        std::function<void(TableModel&)> command;
        admin::RightsError::Kind refused;
    };
    const Case cases[] = {
        {"menu fill without view", false, true, [](TableModel& m) { m.fill(CommandSource::Menu); },
         admin::RightsError::Kind::View},
        {"Ins without edit", true, false, [](TableModel& m) { m.fill(CommandSource::Grid); },
         admin::RightsError::Kind::Edit},
        {"clear without view", false, true, [](TableModel& m) { m.clearData(0); }, admin::RightsError::Kind::View},
        {"clear without edit", true, false, [](TableModel& m) { m.clearData(0); }, admin::RightsError::Kind::Edit},
    };
    const QString before = snapshot(Beds2025);
    // Each case logs in with full rights and loads before restrictRights, so loading is never
    // refused. A menu fill needs the view right, an Ins fill from the grid needs the edit right,
    // and a clear needs both. No case reaches a question or changes the data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_.logIn(admin::Rights::passwordSystemOff());
        load(2, Q1, 2025);
        restrictRights(c.viewAll, QString(), c.editAll, QString());
        try {
            c.command(model());
            ADD_FAILURE() << "not refused";
        } catch (const admin::RightsError& e) {
            EXPECT_EQ(e.kind(), c.refused);
        }
    }
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(snapshot(Beds2025), before);
}

} // namespace
