// The column array: members across, checked rows down, stored
// consolidations before entered sums, refusals, and builds of two
// workstations at once.

#include "ArraysFixture.h"
#include "arrays/ColumnArray.h"
#include "db/DbError.h"
#include "db/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace vexa;
using namespace vexa::arrays;
using namespace vexa::test;

namespace {

const QString Ozersk = QStringLiteral("010300"); // A3 "03010302"

ColumnArrayRequest request(const QString& territory, const QString& field = QStringLiteral("N1"))
{
    ColumnArrayRequest r;
    r.source = {BedsTable, false, QStringLiteral("Коечный фонд")};
    r.territory = territory;
    r.periodText = QStringLiteral("I квартал");
    r.periodicity = workspace::PeriodClass::Quarter;
    r.year = ArrayYear;
    r.field = field;
    r.columnCaption = QStringLiteral("Коек на конец периода");
    r.rows = {{QStringLiteral("002"), QStringLiteral("терапевтические")},
              {QStringLiteral("003"), QStringLiteral("хирургические")}};
    return r;
}

// Flattens a grid into slash-joined text: the column titles first, then one line per row. An empty
// cell shows as two slashes together, as in "хирургические/003/6//13".
QStringList lines(const ArrayGrid& g)
{
    QStringList out;
    QStringList titles;
    for (const ArrayColumn& c : g.columns)
        titles << c.title;
    out << titles.join(QLatin1Char('/'));
    for (const QStringList& r : g.rows)
        out << r.join(QLatin1Char('/'));
    return out;
}

// Runs `action` the first time the build polls.
class PollHook final : public Progress {
public:
    explicit PollHook(std::function<void()> action) : action_(std::move(action)) {}
    // The action is moved out and cleared before it runs. A poll made from inside the action, or
    // any later poll, therefore does nothing, and the hook never asks for a stop.
    bool isStopRequested() override
    {
        if (action_) {
            auto a = std::move(action_);
            action_ = nullptr;
            a();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

class ColumnArrayTest : public ArraysFixture {};

} // namespace

TEST_F(ColumnArrayTest, MembersThenTheTerritoryStoredBeforeEntered)
{
    entered(QStringLiteral("170301"), QStringLiteral("I"), QStringLiteral("002"), 5);
    entered(QStringLiteral("170301"), QStringLiteral("I"), QStringLiteral("003"), 6);
    entered(QStringLiteral("170301"), QStringLiteral("I"), QStringLiteral("001"), 1000); // not checked
    entered(QStringLiteral("170301"), QStringLiteral("II"), QStringLiteral("002"), 1000); // another period
    entered(QStringLiteral("170302"), QStringLiteral("I"), QStringLiteral("002"), 7);
    // 170302 has both an entered 7 and a stored 70 for row 002; its column shows 70, so the stored
    // value wins.
    stored(QStringLiteral("170302"), QStringLiteral("I"), QStringLiteral("002"), 70);
    stored(Ozersk, QStringLiteral("I"), QStringLiteral("002"), 12);
    stored(Ozersk, QStringLiteral("I"), QStringLiteral("003"), 13);
    // A second record under the code 0301: both count.
    db().execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values ('170399', '0301', 'Филиал', "
                                "'Филиал', '03')"));
    // 170399 shares code 0301 with 170301, so its 100 adds to 170301's 5, giving 105 in that
    // member's column.
    entered(QStringLiteral("170399"), QStringLiteral("I"), QStringLiteral("002"), 100);

    ColumnArray array(db(), settings_);
    const BuildOutcome o = array.build(request(Ozersk), progress_);
    ASSERT_TRUE(o.started()) << o.refusal.toStdString();
    // Row 003 of 170302 has nothing entered or stored, so that cell stays empty between 6 and the
    // territory's 13.
    EXPECT_EQ(lines(o.grid), (QStringList{QStringLiteral("Строки/стр/Озерская ЦРБ/Луговская врачебная амбулатория/"
                                                         "Озерский район"),
                                          QStringLiteral("терапевтические/002/105/70/12"),
                                          QStringLiteral("хирургические/003/6//13")}));
    // One grarray record per checked row fits both counts: two rows here, and two rows in the
    // server test's single-institution build.
    EXPECT_EQ(count(QStringLiteral("select count(*) from grarray where workkey = ?"), {array.workKey()}), 2);
    EXPECT_EQ(o.grid.heading.subjectLabel + o.grid.heading.subjectCaption,
              QStringLiteral("Графа: Коек на конец периода 1"));

    // An institution: one column, its entered rows; no row-number column without ShowNstr.
    settings_.showRowNumbers = false;
    // With row numbers off, the titles drop "стр", and each row holds only its caption and the one
    // member's value.
    ColumnArray single(db(), settings_);
    EXPECT_EQ(lines(single.build(request(QStringLiteral("170301")), progress_).grid),
              (QStringList{QStringLiteral("Строки/Озерская ЦРБ"), QStringLiteral("терапевтические/105"),
                           QStringLiteral("хирургические/6")}));
}

TEST_F(ColumnArrayTest, RefusesTextColumnsAndCompositionsBeyondTheRecord)
{
    ColumnArray array(db(), settings_);
    // N1 yields a grid, but a C field is refused with TextColumnText.
    EXPECT_EQ(array.build(request(Ozersk, QStringLiteral("C1")), progress_).refusal, TextColumnText);

    // KODIF.A3 as other installations may have widened it.
    db().execute(QStringLiteral("alter table kodif alter column a3 type varchar(1000)"));
    db().commit();
    // The codes 1000 to 1098 are 99 four-digit codes, a 396-character A3 string.
    QString wide;
    for (int i = 0; i < 99; ++i)
        wide += QStringLiteral("%1").arg(1000 + i);
    db().execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values ('015555', '5555', 'Сводная', "
                                "'Сводная', ?, '99')"),
                 {wide});
    const BuildOutcome o = array.build(request(QStringLiteral("015555")), progress_);
    // The refusal comes before anything is written, so grarray stays empty.
    EXPECT_EQ(o.refusal, TooManyMembersText);
    EXPECT_EQ(count(QStringLiteral("select count(*) from grarray")), 0);
}

TEST_F(ColumnArrayTest, CaptionsComeFromTheStructureOfTheYearRead)
{
    constexpr int table = 901; // 2030 reads the structure of 2024
    db().execute(QStringLiteral("delete from \"ROWS\" where tbl = ?"), {table});
    db().execute(QStringLiteral("delete from columns where tbl = ?"), {table});
    // Only the 2022 and 2024 versions exist, and their captions name their year, so the output
    // shows which structure the build read.
    for (int god : {2022, 2024}) {
        db().execute(QStringLiteral("insert into \"ROWS\" (a, b, c, item, tbl, god) values ('001', ?, '0000000000000', 1, ?, ?)"),
                     {QStringLiteral("Строка %1 года").arg(god), table, god});
        db().execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus, next, god) values "
                                    "(gen_id(gen_columns_id, 1), ?, 'N1', ?, 1, ?)"),
                     {table, QStringLiteral("Графа %1 года|1=70").arg(god), god});
    }
    db().commitRetaining();

    // The lists a window made for 2022, used for a build of 2030.
    ColumnArrayRequest r = request(QStringLiteral("170301"));
    r.source.table = table;
    r.rows = {{QStringLiteral("001"), QStringLiteral("Строка 2022 года")}};
    r.columnCaption = QStringLiteral("Графа 2022 года|1");
    ColumnArray array(db(), settings_);
    const BuildOutcome o = array.build(r, progress_);
    // The row caption is 2024's although the request carries 2022's. The cell after 001 is empty
    // because 170301 has no data in table 901.
    EXPECT_EQ(lines(o.grid).value(1), QStringLiteral("Строка 2024 года/001/"));
    // The column caption is also 2024's: "|1=70" becomes " 1", with the part from "=" dropped and
    // the pipe turned into a space.
    EXPECT_EQ(o.grid.heading.subjectCaption, QStringLiteral("Графа 2024 года 1"));
}

// Two workstations on one server database: each build sees and deletes its
// own records only, even when one starts while the other is under way.
TEST(ColumnArrayServerTest, BuildsOfTwoWorkstationsKeepTheirRecordsApart)
{
    if (qEnvironmentVariableIsSet("VEXA_SKIP_SERVER_TESTS"))
        GTEST_SKIP() << "VEXA_SKIP_SERVER_TESTS is set";
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-arrays-XXXXXX"));
    // The server creates the file through a localhost: path, so the directory must be writable by
    // users other than its owner.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    db::ConnectionParams p;
    p.database = QStringLiteral("localhost:") + dir.filePath(QStringLiteral("vexa.gdb"));
    p.password = serverPassword();
    std::unique_ptr<db::Database> one, two;
    // Only a lost connection or a refused password turns into a skip; any other database error
    // fails the test.
    try {
        db::createDatabase(p.database, p.password, /*demo=*/true, /*forcedWrites=*/false);
        one = db::Database::connect(p);
        two = db::Database::connect(p);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::LostConnection && e.kind() != db::ErrorKind::WrongPassword)
            throw;
        GTEST_SKIP() << "no local server: " << e.message().toStdString();
    }
    // Both Ozersk members get 4 in row 002 through the first connection, committed before either
    // build starts.
    for (const char* lpu : {"170301", "170302"})
        one->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", n1) values (2, ?, 'I', ?, '002', 4)"),
                     {QString::fromLatin1(lpu), ArrayYear});
    one->commitRetaining();

    ArraySettings settings;
    ColumnArray first(*one, settings), second(*two, settings);
    NullProgress none;
    BuildOutcome secondOutcome;
    // The second build runs to completion inside the first build's first poll, so the two are
    // under way at once on separate connections.
    PollHook duringFirst([&] { secondOutcome = second.build(request(QStringLiteral("170301")), none); });
    const BuildOutcome firstOutcome = first.build(request(Ozersk), duringFirst);

    // The first build gives 4 for each member and an empty territory cell, because no
    // consolidation is stored for Ozersk.
    EXPECT_EQ(lines(firstOutcome.grid).value(1), QStringLiteral("терапевтические/002/4/4/"));
    EXPECT_EQ(lines(secondOutcome.grid).value(1), QStringLiteral("терапевтические/002/4"));
    const QString records = QStringLiteral("select count(*) from grarray where workkey = ?");
    // The records are counted through the first connection, so the second build's two records are
    // visible outside its own connection.
    EXPECT_EQ(one->scalarInt(records, {second.workKey()}), 2);

    // Rebuilding the first array leaves the second's two records untouched; the table then holds 2
    // + 2 = 4.
    first.build(request(Ozersk), none);
    EXPECT_EQ(two->scalarInt(records, {second.workKey()}), 2);
    EXPECT_EQ(two->scalarInt(QStringLiteral("select count(*) from grarray")), 4);
    // Each release removes only its own records, and once both have run grarray is empty.
    first.release();
    second.release();
    EXPECT_EQ(one->scalarInt(QStringLiteral("select count(*) from grarray")), 0);
}
