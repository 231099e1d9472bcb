// Copy and move of a table's data between institutions, periods, years and
// tables of one layout: the questions, the refusals, the rights, and the
// guarantee that a run lands whole or not at all.

#include "TransferFixture.h"
#include "db/Settings.h"
#include "transfer/DataTransfer.h"

using namespace vexa;
using namespace vexa::test;
using namespace vexa::transfer;
using Result = TransferOutcome::Result;

namespace {

// Source holds the source rows. Other is the target institution of most cases.
const QString Source = QStringLiteral("170101");
const QString Other = QStringLiteral("170102");

} // namespace

class DataTransferTest : public TransferFixture {
protected:
    // Table 002, rows 001..003 of the source institution, first quarter.
    void addSource()
    {
        addRow(2, Source, QStringLiteral("I"), Year, QStringLiteral("001"), 30, 3, QStringLiteral("всего"));
        addRow(2, Source, QStringLiteral("I"), Year, QStringLiteral("002"), 10, 1);
        addRow(2, Source, QStringLiteral("I"), Year, QStringLiteral("003"), 20, 2, QStringLiteral("хирургия"));
    }

    TransferRequest request(TransferMode mode, int toTable, const QString& toLpu, const QString& toPeriod, int toYear)
    {
        TransferRequest r;
        r.mode = mode;
        r.sourceTable = 2;
        r.sourceLpu = Source;
        r.sourcePeriod = QStringLiteral("I");
        r.sourceYear = Year;
        r.targetTable = toTable;
        r.targetLpu = toLpu;
        r.targetPeriod = toPeriod;
        r.targetYear = toYear;
        return r;
    }

    // A fresh DataTransfer is built on each call with the fixture's session and prompter. It uses
    // the given progress, or the fixture's own when none is given.
    TransferOutcome run(const TransferRequest& r, Progress* progress = nullptr)
    {
        return DataTransfer(db(), session_, prompter_, progress ? *progress : progress_).run(r);
    }
};

TEST_F(DataTransferTest, CopiesAndMovesToAnotherInstitutionPeriodYearOrTable)
{
    struct Case {
        TransferMode mode;
        int table;
        QString lpu, period;
        int year;
        QString done;
    };
    // Each case changes the target institution, period, year or table, or several of them. Copies
    // keep the source rows; moves must leave none.
    const Case cases[] = {
        {TransferMode::Copy, 2, Other, QStringLiteral("I"), Year, text::CopyDone},
        {TransferMode::Copy, 2, Source, QStringLiteral("II"), Year, text::CopyDone},
        {TransferMode::Copy, 2, Source, QStringLiteral("I"), Year + 1, text::CopyDone},
        {TransferMode::Copy, 3, Source, QStringLiteral("I"), Year, text::CopyDone},
        {TransferMode::Move, 2, Other, QStringLiteral("IV"), Year + 1, text::MoveDone},
        {TransferMode::Move, 3, Other, QStringLiteral("I"), Year, text::MoveDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2 %3 %4 %5").arg(c.mode == TransferMode::Copy ? "copy" : "move")
                         .arg(c.table).arg(c.lpu, c.period).arg(c.year).toStdString());
        // All data from Year on is cleared, so each case starts with only the three source rows,
        // including targets of Year + 1 left by earlier cases.
        db().execute(QStringLiteral("delete from tbl where god >= ?"), {Year});
        addSource();
        const QStringList source = rows(2, Source, QStringLiteral("I"), Year);
        prompter_.clear();

        const TransferOutcome o = run(request(c.mode, c.table, c.lpu, c.period, c.year));

        EXPECT_EQ(o.result, Result::Done);
        EXPECT_EQ(o.rows, 3);
        EXPECT_EQ(rows(c.table, c.lpu, c.period, c.year), source);
        EXPECT_EQ(rows(2, Source, QStringLiteral("I"), Year),
                  c.mode == TransferMode::Copy ? source : QStringList());
        EXPECT_EQ(prompter_.messages(), QStringList{c.done});
        // An empty temp table shows that the transfer removes its own work rows.
        EXPECT_EQ(count(QStringLiteral("select count(*) from temp")), 0);
    }
}

TEST_F(DataTransferTest, ExistingTargetRowsAreReplacedOnlyWhenTheAnswerIsOk)
{
    for (TransferMode mode : {TransferMode::Copy, TransferMode::Move})
        for (Answer answer : {Answer::Cancel, Answer::Ok}) {
            SCOPED_TRACE(int(mode) * 10 + int(answer));
            db().execute(QStringLiteral("delete from tbl where god >= ?"), {Year});
            addSource();
            // Row 006 in the target makes data already present, which triggers the question.
            addRow(2, Other, QStringLiteral("I"), Year, QStringLiteral("006"), 99);
            const QStringList source = rows(2, Source, QStringLiteral("I"), Year);
            const QByteArray before = dataDigest();
            prompter_.clear();
            prompter_.answer(answer);

            const TransferOutcome o = run(request(mode, 2, Other, QStringLiteral("I"), Year));

            // With Ok the prompter shows the question and then the done message. With Cancel it
            // shows only the question.
            ASSERT_EQ(prompter_.shown().size(), answer == Answer::Ok ? 2u : 1u);
            const ShownPrompt& q = prompter_.shown().front();
            EXPECT_EQ(q.kind, PromptKind::Question);
            EXPECT_EQ(q.defaultButton, Answer::Cancel);
            const QString verb = mode == TransferMode::Copy ? QStringLiteral("Скопировать") : QStringLiteral("Перенести");
            EXPECT_EQ(q.text, QStringLiteral("Сведения таблицы 'Коечный фонд и движение больных круглосуточного "
                                             "стационара' за I квартал 2030 года по территории Городская больница № 1 "
                                             "уже присутствуют в базе.\rЕсть возможность ")
                                  + verb.toLower()
                                  + QStringLiteral(" информацию поверх существующих данных\rлибо прервать процесс ")
                                  + (mode == TransferMode::Copy ? QStringLiteral("копирования")
                                                                : QStringLiteral("переноса"))
                                  + QStringLiteral(". ") + verb + QStringLiteral(" данные поверх существующих?"));
            if (answer == Answer::Cancel) {
                EXPECT_EQ(o.result, Result::Cancelled);
                EXPECT_EQ(dataDigest(), before);
            } else {
                EXPECT_EQ(o.result, Result::Done);
                // The target equals the source exactly, so 006 is gone: existing data is replaced,
                // not merged.
                EXPECT_EQ(rows(2, Other, QStringLiteral("I"), Year), source);
            }
        }
}

TEST_F(DataTransferTest, CopyIntoAListTableAddsRowsWithNewNumbersWithoutAsking)
{
    // Table 10 keeps list rows. The last argument sets tipsvoda, which the count below reads.
    addRow(10, Source, QStringLiteral("Iп"), Year, QStringLiteral("001"), 1, std::nullopt, QStringLiteral("Иванов"), 501);
    addRow(10, Source, QStringLiteral("Iп"), Year, QStringLiteral("001"), 2, std::nullopt, QStringLiteral("Петров"), 502);
    addRow(10, Other, QStringLiteral("Iп"), Year, QStringLiteral("001"), 3, std::nullopt, QStringLiteral("Сидоров"), 503);
    TransferRequest r = request(TransferMode::Copy, 10, Other, QStringLiteral("Iп"), Year);
    r.sourceTable = 10;
    r.sourcePeriod = QStringLiteral("Iп");

    EXPECT_EQ(run(r).result, Result::Done);

    // The only prompt is the done message, with no question, although Other already has a row.
    EXPECT_EQ(prompter_.transcript(), QStringList{caption::Message + QStringLiteral(": ") + text::CopyDone});
    EXPECT_EQ(rows(10, Other, QStringLiteral("Iп"), Year).size(), 3);
    // The two copied rows get tipsvoda values other than 0 and the three existing ones, so they
    // arrive with new numbers.
    EXPECT_EQ(count(QStringLiteral("select count(distinct tipsvoda) from tbl where ntbl = 10 and lpu = ? and god = ? "
                                   "and tipsvoda not in (0, 501, 502, 503)"),
                    {Other, Year}),
              2);
}

TEST_F(DataTransferTest, ColumnSubsetUpdatesOnlyTheChosenColumnsOfMatchingRows)
{
    addSource();
    addRow(2, Other, QStringLiteral("I"), Year, QStringLiteral("001"), 7, 70, QStringLiteral("свой текст"));
    addRow(2, Other, QStringLiteral("I"), Year, QStringLiteral("006"), 8, 80);
    TransferRequest r = request(TransferMode::Copy, 2, Other, QStringLiteral("I"), Year);
    // Only N1 is transferred. Matching rows are updated in place and other target rows are not
    // deleted.
    r.columns = QStringList{QStringLiteral("N1")};
    prompter_.answer(Answer::Ok);

    EXPECT_EQ(run(r).result, Result::Done);

    // 001 takes N1 and keeps the rest; 002 and 003 arrive with N1 only; 006 stays.
    EXPECT_EQ(rows(2, Other, QStringLiteral("I"), Year),
              (QStringList{QStringLiteral("001 30.00 70.00 свой текст 2030-03-01"), QStringLiteral("002 10.00 - - -"),
                           QStringLiteral("003 20.00 - - -"), QStringLiteral("006 8.00 80.00 - -")}));

    // An empty chosen list is refused with ChooseColumn and changes nothing.
    r.columns = QStringList{};
    const QByteArray before = dataDigest();
    prompter_.clear();
    EXPECT_EQ(run(r).result, Result::Refused);
    EXPECT_EQ(prompter_.messages(), QStringList{text::ChooseColumn});
    EXPECT_EQ(dataDigest(), before);
}

TEST_F(DataTransferTest, SuccessorReplacesItsRowsWithoutAsking)
{
    // Setting a2 of Source to Other makes Other its successor; Other itself has none.
    db().execute(QStringLiteral("update kodif set a2 = ? where a = ?"), {Other, Source});
    EXPECT_EQ(successorOf(db(), Source), Other);
    EXPECT_EQ(successorOf(db(), Other), std::nullopt);
    for (TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
        db().execute(QStringLiteral("delete from tbl where god >= ?"), {Year});
        addSource();
        addRow(2, Other, QStringLiteral("I"), Year, QStringLiteral("006"), 99);
        const QStringList source = rows(2, Source, QStringLiteral("I"), Year);
        prompter_.clear();

        const TransferOutcome o = run(request(mode, 2, Other, QStringLiteral("I"), Year));

        EXPECT_TRUE(o.successor);
        EXPECT_EQ(rows(2, Other, QStringLiteral("I"), Year), source);
        // Into a successor the rows are replaced without a question. A copy shows no message at
        // all, while a move shows MoveDone.
        EXPECT_EQ(prompter_.messages(), mode == TransferMode::Move ? QStringList{text::MoveDone} : QStringList{});
    }
}

TEST_F(DataTransferTest, RefusalsLeaveTheDataAsItWas)
{
    addSource();
    addRow(2, Other, QStringLiteral("I"), Year, QStringLiteral("001"), 5);
    struct Case {
        const char* what;
        TransferRequest request;
        QString message;
        Result result;
    };
    TransferRequest noDeclaration = request(TransferMode::Copy, 2, Other, QStringLiteral("I"), Year);
    noDeclaration.sourceTable = 3; // MOVE of 003 lists 002 only
    noDeclaration.targetTable = 1;
    // Institution 170402 has no rows for period II, so the move finds nothing and returns NoData.
    TransferRequest empty = request(TransferMode::Move, 2, Source, QStringLiteral("II"), Year);
    empty.sourceLpu = QStringLiteral("170402");
    TransferRequest noCode = request(TransferMode::Copy, 2, Other, QString(), Year);
    // A target period with no value counts as a period not for data.
    noCode.targetPeriod.reset();
    const Case cases[] = {
        {"same key", request(TransferMode::Copy, 2, Source, QStringLiteral("I"), Year), text::SameConditionsCopy,
         Result::Refused},
        {"same key, move", request(TransferMode::Move, 2, Source, QStringLiteral("I"), Year), text::SameConditionsMove,
         Result::Refused},
        {"another layout", request(TransferMode::Copy, 1, Other, QStringLiteral("I"), Year), text::OtherLayoutCopy,
         Result::Refused},
        {"another layout, move", request(TransferMode::Move, 12, Other, QStringLiteral("I"), Year),
         text::OtherLayoutMove, Result::Refused},
        {"no declaration of the source table", noDeclaration, text::OtherLayoutCopy, Result::Refused},
        {"consolidation-only period", request(TransferMode::Move, 2, Other, QStringLiteral("102"), Year),
         text::PeriodNotForDataMove, Result::Refused},
        {"entry without a code", noCode, text::PeriodNotForDataCopy, Result::Refused},
        {"unknown period", request(TransferMode::Copy, 2, Other, QStringLiteral("XX"), Year),
         text::PeriodNotForDataCopy, Result::Refused},
        {"unknown institution", request(TransferMode::Copy, 2, QStringLiteral("999999"), QStringLiteral("I"), Year),
         text::UnknownTerritory.arg(QStringLiteral("999999")), Result::Refused},
        {"no source rows", empty, text::NoDataMove, Result::NoData},
    };
    // One digest taken before all cases: every refusal must leave it unchanged.
    const QByteArray before = dataDigest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_.clear();
        EXPECT_EQ(run(c.request).result, c.result);
        EXPECT_EQ(prompter_.messages(), QStringList{c.message});
        EXPECT_EQ(dataDigest(), before);
    }
}

TEST_F(DataTransferTest, RightsAreCheckedOnTheTargetTableToo)
{
    addSource();
    const QByteArray before = dataDigest();
    struct Case {
        const char* what;
        bool viewAll;
        QString viewList;
        QString editList;
        admin::RightsError::Kind kind;
    };
    // The request moves from table 2 to table 3, so the checks cover view and edit on the target
    // and edit on the source. Each missing right is thrown as a RightsError of its kind, not shown
    // as a message.
    const Case cases[] = {
        {"no edit right on the target", true, QString(), QStringLiteral("002;"), admin::RightsError::Kind::Edit},
        {"no view right on the target", false, QStringLiteral("002;"), QStringLiteral("002;003;"),
         admin::RightsError::Kind::View},
        {"no edit right on the source", true, QString(), QStringLiteral("003;"), admin::RightsError::Kind::Edit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        admin::UserRecord u;
        u.name = QStringLiteral("user");
        u.viewAll = c.viewAll;
        u.viewList = c.viewList;
        u.editAll = false;
        u.editList = c.editList;
        session_.logIn(admin::Rights::ofUser(u));
        try {
            run(request(TransferMode::Move, 3, Other, QStringLiteral("I"), Year));
            ADD_FAILURE() << "no rights error";
        } catch (const admin::RightsError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
        EXPECT_EQ(dataDigest(), before);
    }
}

TEST_F(DataTransferTest, AFailureOrAStopMidwayLeavesSourceAndTargetUnchanged)
{
    addSource();
    addRow(2, Other, QStringLiteral("I"), Year, QStringLiteral("006"), 99);
    // Another window's work rows in TEMP under the same key are neither read nor removed.
    db().execute(QStringLiteral("insert into temp (autoinc, ntbl, lpu, period, god, \"ROW\", n1) "
                                "values (-5, 2, ?, 'I', ?, '004', 777)"),
                 {Source, Year});
    db().execute(QStringLiteral("create exception transfer_test_failure 'disk full'"));
    // The exception is committed before the triggers that raise it are created.
    db().commit();
    db().execute(QStringLiteral("create trigger transfer_test_temp for temp before delete as begin "
                                "if (old.autoinc > 0) then exception transfer_test_failure; end"));
    // Any update of tbl fails, so the replacement of target rows fails midway.
    db().execute(QStringLiteral("create trigger transfer_test_tbl for tbl before update as begin "
                                "exception transfer_test_failure; end"));
    db().commit();
    const QByteArray before = dataDigest();

    for (TransferMode mode : {TransferMode::Copy, TransferMode::Move}) {
        SCOPED_TRACE(int(mode));
        prompter_.clear();
        prompter_.answer(Answer::Ok);
        EXPECT_THROW(run(request(mode, 2, Other, QStringLiteral("I"), Year)), db::DbError);
        EXPECT_EQ(dataDigest(), before);
        // A rollback after the error still shows the old data, so nothing of the failed run was
        // left pending in the open transaction.
        db().rollbackRetaining(); // a later rollback finds nothing of it either
        EXPECT_EQ(dataDigest(), before);
    }
    db().execute(QStringLiteral("drop trigger transfer_test_temp"));
    db().execute(QStringLiteral("drop trigger transfer_test_tbl"));
    db().commit();

    for (int stopAfter : {0, 1, 2}) {
        SCOPED_TRACE(stopAfter);
        prompter_.clear();
        prompter_.answer(Answer::Ok);
        // ScriptedProgress stops the run after 0, 1 or 2 steps. Each stop returns Stopped with the
        // data unchanged.
        ScriptedProgress stopping(stopAfter);
        EXPECT_EQ(run(request(TransferMode::Copy, 2, Other, QStringLiteral("I"), Year), &stopping).result,
                  Result::Stopped);
        EXPECT_EQ(dataDigest(), before);
    }

    // Done at last, the foreign work row is still there and was not copied.
    prompter_.clear();
    prompter_.answer(Answer::Ok);
    EXPECT_EQ(run(request(TransferMode::Copy, 2, Other, QStringLiteral("I"), Year)).result, Result::Done);
    // The three source rows replace 006. Row 004 with 777 from the foreign work row was not
    // copied.
    EXPECT_EQ(rows(2, Other, QStringLiteral("I"), Year).size(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from temp")), 1);
}

TEST_F(DataTransferTest, ColumnChoiceListsValueColumnsAndRemembersPositions)
{
    db::SettingsStore settings(db());
    // The stored positions "0;2" check C1 and D1 when the choice opens for table 12.
    settings.setNow(db::key::ChoiceGrf, QStringLiteral("0;2"));
    ColumnChoice choice(db(), settings, 12, Year);
    QStringList fields, captions;
    for (const ChoiceColumn& c : choice.items()) {
        fields << c.field + (c.checked ? QStringLiteral("+") : QString());
        captions << c.caption;
    }
    EXPECT_EQ(fields.mid(0, 4), (QStringList{QStringLiteral("C1+"), QStringLiteral("C2"), QStringLiteral("D1+"),
                                             QStringLiteral("N1")}));
    EXPECT_EQ(captions.front(), QStringLiteral("Главный врач (фамилия, имя, отчество)"));

    choice.setAll(false);
    // Closing with nothing checked is refused. One checked position gives Some with its field and
    // stores "1" as the remembered choice, and all checked gives All.
    EXPECT_EQ(choice.close().outcome, ColumnChoice::Outcome::Refused);
    choice.setChecked(1, true);
    const ColumnChoice::Result some = choice.close();
    EXPECT_EQ(some.outcome, ColumnChoice::Outcome::Some);
    EXPECT_EQ(some.fields, QStringList{QStringLiteral("C2")});
    EXPECT_EQ(db::SettingsStore(db()).value(db::key::ChoiceGrf), QStringLiteral("1"));
    choice.setAll(true);
    EXPECT_EQ(choice.close().outcome, ColumnChoice::Outcome::All);
}
