// The yearly theme's copy and move between institutions (TBL) and
// consolidated territories (SVOD); the lists of reporters and filled
// tables; the search and removal of stray records.

#include "TransferFixture.h"
#include "db/DbError.h"
#include "db/KeyLock.h"
#include "transfer/DataLists.h"
#include "transfer/YearlyTransfer.h"

using namespace vexa;
using namespace vexa::test;
using namespace vexa::transfer;
using Result = TransferOutcome::Result;

namespace {

// Institution and Institution2 are read through rows() without "svod", and District with it; the
// two isConsolidatedTerritory assertions below confirm which store each code uses.
const QString Institution = QStringLiteral("170101");
const QString Institution2 = QStringLiteral("170102");
const QString District = QStringLiteral("010100"); // has a composition: its rows live in SVOD
// YearPeriod rows are the yearly theme's data. Rows added under period "I" are a different period,
// so the transfer must leave them alone.
const QString YearPeriod = QStringLiteral("год");

} // namespace

class YearlyTransferTest : public TransferFixture {
protected:
    // Each call builds a fresh YearlyTransfer over the fixture's database, session and prompter.
    // An answer queued or a login made before the call therefore applies to that run. Year is the
    // fixture's year.
    TransferOutcome run(TransferMode mode, const QString& from, const QString& to, std::vector<int> tables)
    {
        return YearlyTransfer(db(), session_, prompter_).run({mode, from, to, std::move(tables), Year});
    }
};

TEST_F(YearlyTransferTest, CopiesToATerritoryAndMovesBackKeepingTextAndDateCells)
{
    addRow(400, Institution, YearPeriod, Year, QStringLiteral("001"), 50, 5, QStringLiteral("примечание"));
    addRow(401, Institution, YearPeriod, Year, QStringLiteral("001"), 7);
    addRow(402, Institution, YearPeriod, Year, QStringLiteral("001"), 9); // not chosen
    addRow(400, Institution, QStringLiteral("I"), Year, QStringLiteral("001"), 1); // another period
    // t400 is the full row text of table 400 for the yearly period. Comparing it after the copy
    // and after the move back shows that every column, including the note in the first row, comes
    // through unchanged.
    const QStringList t400 = rows(400, Institution, YearPeriod, Year);
    ASSERT_TRUE(isConsolidatedTerritory(db(), District));
    ASSERT_FALSE(isConsolidatedTerritory(db(), Institution));

    // Copying from an institution to a consolidated territory writes into svod. Tables 400 and 401
    // get their rows there, and the unchosen 402 stays absent.
    EXPECT_EQ(run(TransferMode::Copy, Institution, District, {400, 401}).result, Result::Done);
    EXPECT_EQ(prompter_.messages(), QStringList{text::YearlyDone});
    EXPECT_EQ(rows(400, District, YearPeriod, Year, QStringLiteral("svod")), t400);
    EXPECT_EQ(rows(401, District, YearPeriod, Year, QStringLiteral("svod")).size(), 1);
    EXPECT_TRUE(rows(402, District, YearPeriod, Year, QStringLiteral("svod")).isEmpty());
    EXPECT_EQ(rows(400, Institution, YearPeriod, Year), t400); // a copy keeps the source

    prompter_.clear();
    EXPECT_EQ(run(TransferMode::Move, District, Institution2, {400}).result, Result::Done);
    EXPECT_EQ(rows(400, Institution2, YearPeriod, Year), t400);
    EXPECT_TRUE(rows(400, District, YearPeriod, Year, QStringLiteral("svod")).isEmpty());
    EXPECT_EQ(rows(401, District, YearPeriod, Year, QStringLiteral("svod")).size(), 1);
}

// When the target already has rows, one question is asked with Cancel as the default. Cancel
// returns Cancelled and leaves the dataDigest unchanged. Ok replaces the target's rows:
// Institution2's own row 002 disappears and only the moved 001 remains, while the moved source is
// emptied.
TEST_F(YearlyTransferTest, ExistingTargetRowsNeedTheAnswerOk)
{
    addRow(400, Institution, YearPeriod, Year, QStringLiteral("001"), 50);
    addRow(400, Institution2, YearPeriod, Year, QStringLiteral("002"), 60);
    const QByteArray before = dataDigest();
    // The prompter returns the queued answer to the question the run asks.
    prompter_.answer(Answer::Cancel);
    EXPECT_EQ(run(TransferMode::Move, Institution, Institution2, {400}).result, Result::Cancelled);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text,
              QStringLiteral("Выходные данные уже присутствуют в базе.\rЕсть возможность перенести информацию поверх "
                             "существующих данных\rлибо прервать процесс переноса. Перенести данные поверх существующих?"));
    EXPECT_EQ(prompter_.shown()[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(dataDigest(), before);

    prompter_.answer(Answer::Ok);
    EXPECT_EQ(run(TransferMode::Move, Institution, Institution2, {400}).result, Result::Done);
    EXPECT_EQ(rows(400, Institution2, YearPeriod, Year), QStringList{QStringLiteral("001 50.00 - - -")});
    EXPECT_TRUE(rows(400, Institution, YearPeriod, Year).isEmpty());
}

// Every refusal case returns a result other than Done, shows exactly its one message and writes
// nothing. "no source rows" uses Institution2, which has no rows in 400 or 401.
TEST_F(YearlyTransferTest, RefusalsAndRightsOnEveryChosenTable)
{
    addRow(400, Institution, YearPeriod, Year, QStringLiteral("001"), 50);
    const QByteArray before = dataDigest();
    struct Case {
        const char* what;
        QString from, to;
        std::vector<int> tables;
        QString message;
    };
    const Case cases[] = {
        {"same territory", Institution, Institution, {400}, text::YearlySameTerritory},
        {"no table", Institution, District, {}, text::ChooseTable},
        {"no source rows", Institution2, District, {400, 401}, text::NoSourceData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_.clear();
        EXPECT_NE(run(TransferMode::Copy, c.from, c.to, c.tables).result, Result::Done);
        EXPECT_EQ(prompter_.messages(), QStringList{c.message});
        EXPECT_EQ(dataDigest(), before);
    }

    // The user may edit table 400 only, so choosing 400 and 401 makes the run throw RightsError
    // rather than return a result. The digest shows that table 400 was not written either.
    admin::UserRecord u;
    u.name = QStringLiteral("user");
    u.editAll = false;
    u.editList = QStringLiteral("400;");
    session_.logIn(admin::Rights::ofUser(u));
    EXPECT_THROW(run(TransferMode::Copy, Institution, District, {400, 401}), admin::RightsError);
    EXPECT_EQ(dataDigest(), before);
}

TEST_F(YearlyTransferTest, KeysHeldByAnotherWorkstationAreNotWritten)
{
    // The other workstation holds one key of the work: the target's, or for
    // a move the source's. The work is refused whole, nothing changes, and
    // it runs once the key is free again.
    struct Case {
        const char* what;
        TransferMode mode;
        db::KeyRows rows;
        QString lpu;
        int ntbl;
    };
    const Case cases[] = {
        {"copy, target table", TransferMode::Copy, db::KeyRows::Svod, District, 401},
        {"move, source table", TransferMode::Move, db::KeyRows::Tbl, Institution, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same two source rows and empty stores. The clear is committed
        // before the second connection is opened and takes its key.
        db().execute(QStringLiteral("delete from tbl"));
        db().execute(QStringLiteral("delete from svod"));
        db().commitRetaining();
        addRow(400, Institution, YearPeriod, Year, QStringLiteral("001"), 50);
        addRow(401, Institution, YearPeriod, Year, QStringLiteral("001"), 7);
        const QByteArray before = dataDigest();
        prompter_.clear();

        // A second connection to the same database file plays the other workstation. lockReportKey
        // holds one key, given by store, table, territory, period and year.
        db::ConnectionParams p;
        p.database = t_.path;
        auto other = db::Database::connect(p);
        db::lockReportKey(*other, c.rows, c.ntbl, c.lpu, YearPeriod, Year);
        // The run is expected to throw DbError carrying ConcurrentChangeText. Reaching the line
        // after run counts as a failure.
        try {
            run(c.mode, Institution, District, {400, 401});
            ADD_FAILURE() << "the held key did not stop the work";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), db::ConcurrentChangeText);
        }
        EXPECT_EQ(dataDigest(), before);
        // Rolling back the other connection frees the key. The same work then completes and leaves
        // table 401's row in svod in both modes.
        other->rollbackRetaining();

        EXPECT_EQ(run(c.mode, Institution, District, {400, 401}).result, Result::Done);
        EXPECT_EQ(rows(401, District, YearPeriod, Year, QStringLiteral("svod")).size(), 1);
    }
}

class DataListsTest : public TransferFixture {};

TEST_F(DataListsTest, ReportersAreCountedByCode)
{
    // Two institutions of one short name are two reporters.
    db().execute(QStringLiteral("update kodif set b = 'Больница' where a in ('170101', '170102')"));
    addRow(2, Institution, QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    addRow(2, Institution, QStringLiteral("I"), Year, QStringLiteral("002"), 1);
    addRow(2, Institution2, QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    addRow(2, QStringLiteral("170201"), QStringLiteral("II"), Year, QStringLiteral("001"), 1); // another period

    // The padded period "I  " and the plain "I" at the next call both give the 2 reporters.
    const std::vector<Territory> list = reporters(db(), 2, QStringLiteral("I  "), Year, false);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, QStringLiteral("Больница"));
    EXPECT_EQ(list[1].name, QStringLiteral("Больница"));
    EXPECT_NE(list[0].code, list[1].code);

    // With the last argument true, the entry carries a long name rather than the updated short
    // one.
    const std::vector<Territory> full = reporters(db(), 2, QStringLiteral("I"), Year, true);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(full[0].name, QStringLiteral("ГБУЗ «Городская больница № 1 г. Зелмска»"));

    // Table 3 has no rows here, so the list is empty.
    EXPECT_TRUE(reporters(db(), 3, QStringLiteral("I"), Year, false).empty());
}

// For theme "010", territory Institution and period I, only table 1 qualifies. Table 3 has a row
// but not 001, table 2's row 001 belongs to Institution2, and table 10 is outside the theme.
TEST_F(DataListsTest, FilledTablesNeedARow001OfTheTerritory)
{
    addRow(1, Institution, QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    addRow(3, Institution, QStringLiteral("I"), Year, QStringLiteral("002"), 1); // no row 001
    addRow(2, Institution2, QStringLiteral("I"), Year, QStringLiteral("001"), 1); // another territory
    addRow(10, Institution, QStringLiteral("I"), Year, QStringLiteral("001"), 1); // table of another theme

    const std::vector<FilledTable> list = filledTables(db(), QStringLiteral("010"), Institution, QStringLiteral("I"), Year);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ntbl, 1);
    EXPECT_EQ(list[0].formKod, QStringLiteral("0170000"));
    EXPECT_EQ(list[0].tblKod, QStringLiteral("001000"));
    // The theme is its code as text: "10" is no theme.
    EXPECT_TRUE(filledTables(db(), QStringLiteral("10"), Institution, QStringLiteral("I"), Year).empty());
}

TEST_F(DataListsTest, StrayRecordsAreFoundUnderTheSearchsOwnKeyAndRemoved)
{
    addRow(2, QStringLiteral("990001"), QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    addRow(2, QStringLiteral("990001"), QStringLiteral("I"), Year, QStringLiteral("002"), 1);
    addRow(2, QStringLiteral("990002"), QStringLiteral("II"), Year, QStringLiteral("001"), 1);
    addRow(3, QStringLiteral("990001"), QStringLiteral("I"), Year, QStringLiteral("001"), 1); // another table
    const std::int64_t known = count(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu not starting '99'"));

    StraySearch other(db(), session_);
    NullProgress progress;
    EXPECT_EQ(other.search(2, progress), 3);
    {
        StraySearch search(db(), session_);
        EXPECT_NE(search.workKey(), other.workKey());
        EXPECT_EQ(search.search(2, progress), 3);
        EXPECT_EQ(search.search(2, progress), 3); // a second search replaces the first one's findings
        const std::vector<StrayRecord> found = search.findings(2);
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[0].lpu, QStringLiteral("990001"));
        EXPECT_EQ(found[0].periodName, QStringLiteral("I квартал"));
        EXPECT_EQ(found[0].rowCaption, QStringLiteral("Всего коек (сумма строк 2-6)"));

        // Deleting needs the edit right.
        admin::UserRecord u;
        u.name = QStringLiteral("viewer");
        u.editAll = false;
        session_.logIn(admin::Rights::ofUser(u));
        // The viewer has editAll false and no edit list, so remove throws RightsError.
        // passwordSystemOff then restores the rights for the deletions below.
        EXPECT_THROW(search.remove(found[0]), admin::RightsError);
        session_.logIn(admin::Rights::passwordSystemOff());

        // Removing one finding deletes its tbl row and leaves 2 findings. removeAll deletes and
        // reports the other 2, so no '99' rows of table 2 remain.
        search.remove(found[0]);
        EXPECT_EQ(search.findings(2).size(), 2u);
        EXPECT_EQ(search.removeAll(2), 2);
        EXPECT_TRUE(search.findings(2).empty());
    }
    // The other search's findings stay; the rows of known codes and of table 3 too.
    EXPECT_EQ(other.findings(2).size(), 3u);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu starting '99'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu not starting '99'")), known);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where ntbl = 3 and lpu = '990001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from temp where autoinc <> ?"), {other.workKey()}), 0);

    // A stop keeps what was found so far.
    addRow(2, QStringLiteral("990003"), QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    addRow(2, QStringLiteral("990004"), QStringLiteral("I"), Year, QStringLiteral("001"), 1);
    // Two new strays are added, but with the stopping progress the search returns only 1 finding
    // and the progress position stays 0.
    ScriptedProgress stopping(1);
    EXPECT_EQ(other.search(2, stopping), 1);
    EXPECT_EQ(stopping.position(), 0);
}
