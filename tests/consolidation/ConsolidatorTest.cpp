// Building consolidations on the small region of SvodFixture: the kinds of
// tables, composite periods with their count rules, nested units, rebuild
// versus show, stops and failures (nothing half-built survives), runs over
// all tables of a form, and the work keys of TEMP.

#include "SvodFixture.h"

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "consolidation/Consolidator.h"
#include "db/DbError.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "workspace/TableCatalog.h"

#include <QStringEncoder>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::consolidation;
using namespace vexa::test::svod;

namespace {

class Svod : public ::testing::Test {
protected:
    Fixture f = makeFixture();
    db::Database& db = *f.db;
    db::SettingsStore settings{db};
    db::LookupSets lookups;
    workspace::TableCatalog catalog;
    ScriptedPrompter prompter;
    NullProgress progress;
    std::unique_ptr<Consolidator> svod;

    void SetUp() override
    {
        lookups.load(db);
        catalog.load(db);
        svod = std::make_unique<Consolidator>(Consolidator::Services{db, settings, lookups, prompter, progress});
    }

    workspace::TableInfo table(int ntbl)
    {
        const workspace::TableInfo* t = catalog.table(ntbl);
        if (!t)
            t = catalog.groupTable(ntbl);
        EXPECT_NE(t, nullptr) << ntbl;
        return t ? *t : workspace::TableInfo{};
    }

    Target target(int ntbl, const QString& lpu, const QString& period, int year = 2025)
    {
        Target t;
        t.table = table(ntbl);
        t.theme = *catalog.themeOf(t.table);
        t.territory = lpu;
        t.period = *periodByCode(t.theme.periodClass(), period, workspace::quarterNames(false));
        t.year = year;
        return t;
    }

    BuildResult build(int ntbl, const QString& lpu, const QString& period, Options o = quiet(), int year = 2025)
    {
        RunState run;
        return svod->build(target(ntbl, lpu, period, year), run, o);
    }

    static Options quiet()
    {
        Options o;
        o.ask = false;
        return o;
    }

    // "LPU tipsvoda: N1/N2/..." of the work rows of a key, in display order.
    QStringList work(int key, QList<int> cols = {1, 2, 3, 4})
    {
        db::Query q(db, QStringLiteral("select w.lpu, w.tipsvoda, w.n1, w.n2, w.n3, w.n4, w.n5 from temp w "
                                       "where w.autoinc = ? order by w.lpu, w.tipsvoda"));
        q.execute({key});
        QStringList out;
        while (q.next()) {
            QStringList v;
            for (int c : cols) {
                const db::Value x = q.value(1 + c);
                v << (x.isNull() ? QString() : QString::fromStdString(x.toDecimal().toPlainString()));
            }
            out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QStringLiteral(": ")
                    + v.join(QLatin1Char('/'));
        }
        return out;
    }

    void setTbl(int ntbl, const QString& lpu, const QString& period, const QString& row, int col, int value)
    {
        db.execute(QStringLiteral("update tbl set n%1 = ? where ntbl = ? and lpu = ? and period = ? and god = 2025 "
                                  "and \"ROW\" = ?")
                       .arg(col),
                   {value, ntbl, lpu, period, row}, true);
    }
};

} // namespace

TEST_F(Svod, SumTableWritesItsLinesTotalAndSvodRow)
{
    prompter.answer(Answer::Yes); // per-institution lines
    BuildResult r = build(101, QStringLiteral("010100"), QStringLiteral("II"), Options{});
    ASSERT_EQ(r.outcome, Outcome::Built);
    EXPECT_EQ(prompter.transcript(), QStringList{QStringLiteral("Запрос: ") + InstitutionLinesQuestion});

    // the institutions' lines and the total line (type 1), N5 by the autocalc
    EXPECT_EQ(work(r.workKey, {1, 2, 3, 4, 5}),
              (QStringList{"010100 1: 22/165/8/12/187", "170101 0: 20/110/6/8/", "170102 0: 2/55/2/4/"}));
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1, 2, 3, 4, 5}), QStringList{"001:22/165/8/12/187"});
    EXPECT_EQ(r.display.source, DisplaySource::Temp);
    EXPECT_EQ(r.svodRows, 1);

    // without the lines only the total remains
    prompter.answer(Answer::No).answer(Answer::No); // rebuild, no lines
    r = build(101, QStringLiteral("010100"), QStringLiteral("II"), Options{});
    EXPECT_EQ(work(r.workKey), QStringList{"010100 1: 22/165/8/12"});
}

// "end" takes the latest member period with data, "beg" the first, "avg"
// divides by the number of member periods with data; the plain columns sum.
TEST_F(Svod, CompositePeriodsApplyTheCountRules)
{
    struct Case {
        int ntbl;
        const char* lpu;
        const char* period;
        QStringList rows; // N1/N2/N3/N4 (multi-row tables: N1/N2)
    };
    const Case cases[] = {
        // the region, whole year: data in quarters I-III only
        {101, "990000", "год", {"001:182/192/14/22"}},
        {101, "010100", "Iп", {"001:33/165/7/10"}},
        // an institution's own quarters: "1-3" has data in I and III
        {101, "170201", "1-3", {"001:12/12/2/1"}},
        {101, "170201", "год", {"001:12/12/2/1"}},
        // multi-row: the district has row 001 in quarter II only for 170101
        {102, "010100", "Iп", {"001:20/14", "002:16/6", "003:4/8"}},
        // a group table: the member periods with row 001 in any source table
        {106, "010100", "Iп", {"001:120/14", "002:116/6", "003:4/8"}},
        // monthly theme: quarter I made of months 01-03, data up to 02
        {120, "010100", "I", {"001:8/20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.ntbl).arg(c.lpu, QString::fromUtf8(c.period)).toStdString());
        const BuildResult r = build(c.ntbl, c.lpu, QString::fromUtf8(c.period));
        EXPECT_EQ(r.outcome, Outcome::Built);
        const QList<int> cols = c.ntbl == 101 ? QList<int>{1, 2, 3, 4} : QList<int>{1, 2};
        EXPECT_EQ(svodRows(db, c.ntbl, c.lpu, QString::fromUtf8(c.period), cols), c.rows);
        // a single institution's work line carries the rules too
        if (QLatin1String(c.lpu) == QLatin1String("170201"))
            EXPECT_EQ(work(r.workKey), QStringList{"170201 0: 12/12/2/1"});
    }
}

TEST_F(Svod, NestedUnitsCountEveryInstitutionOnce)
{
    struct Case {
        const char* lpu;
        const char* period;
        QStringList members;
        const char* n1;
    };
    const Case cases[] = {
        {"010100", "I", {"0101", "0102"}, "11"},
        {"990000", "I", {"0101", "0102", "0201", "0202", "0301"}, "116"},
        // a unit of units, which lists 0301 a second time
        {"980000", "I", {"0301", "0101", "0102", "0201", "0202"}, "116"},
        // a cycle 9700 -> 9600 -> 9700: expanded once
        {"970000", "I", {"0101"}, "10"},
        // a unit naming itself: its own rows once, besides its members
        {"019500", "II", {"9500", "0102"}, "1002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpu);
        EXPECT_EQ(expandMembers(db, c.lpu), c.members);
        build(101, c.lpu, QString::fromUtf8(c.period));
        EXPECT_EQ(cell(db, "svod", 101, c.lpu, QString::fromUtf8(c.period), "001", 1).toString(),
                  QString::fromUtf8(c.n1) + QStringLiteral(".00"));
    }
    // a changed composition is expanded anew
    db.execute(QStringLiteral("update kodif set a3 = '0101' where a = '010100'"), {}, true);
    EXPECT_EQ(expandMembers(db, QStringLiteral("990000")), (QStringList{"0101", "0201", "0202", "0301"}));
}

TEST_F(Svod, ExistingConsolidationIsShownOrRebuiltAsAnswered)
{
    build(101, QStringLiteral("010100"), QStringLiteral("I"));
    build(101, QStringLiteral("010100"), QStringLiteral("II"));
    setTbl(101, QStringLiteral("170101"), QStringLiteral("II"), QStringLiteral("001"), 1, 21);

    // Yes: the stored rows are shown, SVOD is not touched
    prompter.answer(Answer::Yes);
    BuildResult r = build(101, QStringLiteral("010100"), QStringLiteral("II"), Options{.ask = false});
    EXPECT_EQ(r.outcome, Outcome::ShownExisting);
    EXPECT_EQ(prompter.transcript(), QStringList{QStringLiteral("Запрос: ") + ExistingQuestion});
    EXPECT_EQ(work(r.workKey), QStringList{"010100 0: 22/165/8/12"});
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1}), QStringList{"001:22"});

    // No: exactly that key is built again
    prompter.answer(Answer::No);
    r = build(101, QStringLiteral("010100"), QStringLiteral("II"), Options{.ask = false});
    EXPECT_EQ(r.outcome, Outcome::Built);
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1}), QStringList{"001:23"});
    EXPECT_EQ(svodRows(db, 101, "010100", "I", {1}), QStringList{"001:11"});

    // Cancel: nothing happens and the run stops
    prompter.answer(Answer::Cancel);
    RunState run;
    r = svod->build(target(101, QStringLiteral("010100"), QStringLiteral("II")), run, Options{.ask = false});
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    EXPECT_TRUE(run.stop);
    EXPECT_EQ(prompter.pending(), 0u);

    // stepping between tables shows what exists without asking
    setTbl(101, QStringLiteral("170101"), QStringLiteral("II"), QStringLiteral("001"), 1, 30);
    r = build(101, QStringLiteral("010100"), QStringLiteral("II"), Options{.stepping = true});
    EXPECT_EQ(r.outcome, Outcome::ShownExisting);
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1}), QStringList{"001:23"});
}

// A stop between any two steps rolls the build back: the previous
// consolidation stays, also after a later commit of the connection.
TEST_F(Svod, StopLeavesThePreviousConsolidation)
{
    build(102, QStringLiteral("010100"), QStringLiteral("Iп"));
    build(101, QStringLiteral("010100"), QStringLiteral("II"));
    setTbl(102, QStringLiteral("170101"), QStringLiteral("II"), QStringLiteral("002"), 1, 40);
    setTbl(101, QStringLiteral("170101"), QStringLiteral("II"), QStringLiteral("001"), 1, 40);
    const QStringList before102 = svodRows(db, 102, "010100", "Iп", {1, 2});
    const QStringList before101 = svodRows(db, 101, "010100", "II", {1, 2, 5});

    for (int stopAfter = 0; stopAfter < 4; ++stopAfter) {
        for (int ntbl : {102, 101}) {
            SCOPED_TRACE(QStringLiteral("table %1, stop after %2 polls").arg(ntbl).arg(stopAfter).toStdString());
            ScriptedPrompter p;
            ScriptedProgress stopping(stopAfter);
            Consolidator c({db, settings, lookups, p, stopping});
            RunState run;
            const QString period = ntbl == 102 ? QStringLiteral("Iп") : QStringLiteral("II");
            const BuildResult r = c.build(target(ntbl, QStringLiteral("010100"), period), run, Options{.showExisting = false, .ask = false});
            EXPECT_EQ(r.outcome, Outcome::Stopped);
            EXPECT_TRUE(run.stop);
            EXPECT_EQ(p.messages(), QStringList{StoppedText});
            db.commitRetaining();
            EXPECT_EQ(count(db, QStringLiteral("select count(*) from temp where autoinc = ?"), {r.workKey}), 0);
        }
        EXPECT_EQ(svodRows(db, 102, "010100", "Iп", {1, 2}), before102);
        EXPECT_EQ(svodRows(db, 101, "010100", "II", {1, 2, 5}), before101);
    }
}

TEST_F(Svod, FailureRollsTheBuildBack)
{
    build(101, QStringLiteral("010100"), QStringLiteral("II"));
    setTbl(101, QStringLiteral("170101"), QStringLiteral("II"), QStringLiteral("001"), 1, 40);
    // the autocalc at the end fails: a formula names an unknown table
    db.execute(QStringLiteral("update pokazc set a2 = '101,0100,001,05=555,5555,001,01' where a1 = '00000001'"), {},
               true);
    EXPECT_THROW(build(101, QStringLiteral("010100"), QStringLiteral("II"), Options{.showExisting = false, .ask = false}),
                 db::DbError);
    EXPECT_EQ(prompter.messages(), QStringList{BuildFailedText});
    db.commitRetaining();
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1, 5}), QStringList{"001:22/187"});
}

TEST_F(Svod, ListAndPositionConsolidations)
{
    // a stored consolidation by position is kept when no list is loaded
    db.execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, s1, n1) "
                              "values (104, '010100', 'Iп', 2025, '001', 0, '001', 9)"), {}, true);
    BuildResult r = build(104, QStringLiteral("010100"), QStringLiteral("Iп"), Options{.showExisting = false, .ask = false});
    EXPECT_EQ(r.outcome, Outcome::NoListLoaded);
    EXPECT_EQ(prompter.messages(), QStringList{NoListLoadedText});
    EXPECT_EQ(svodRows(db, 104, "010100", "Iп", {1}), QStringList{"001/001:9"});

    // the list: the members' records, each kept apart, shown by LPU and ORDERSP
    r = build(103, QStringLiteral("010100"), QStringLiteral("Iп"));
    ASSERT_EQ(r.outcome, Outcome::Built);
    ASSERT_EQ(r.display.source, DisplaySource::Temp);
    QStringList shown;
    {
        db::Query q(db, r.display.sql);
        q.execute(r.display.params);
        while (q.next())
            shown << q.value(QStringLiteral("LPU")).toString() + QLatin1Char(' ') + q.value(QStringLiteral("C1")).toString();
    }
    EXPECT_EQ(shown, (QStringList{"170101 Иванов", "170101 Петров", "170102 Сидоров"}));
    EXPECT_EQ(count(db, QStringLiteral("select count(distinct tipsvoda) from temp where autoinc = ?"), {r.workKey}), 3);

    // by position, from the loaded list, one row per position
    r = build(104, QStringLiteral("010100"), QStringLiteral("Iп"), Options{.showExisting = false, .ask = false});
    EXPECT_EQ(r.outcome, Outcome::Built);
    EXPECT_EQ(svodRows(db, 104, "010100", "Iп", {1, 2}),
              (QStringList{"001/001:1.25/2", "001/002:0.5/0", "001/003:0/0"}));

    // a list of another period does not feed it
    build(103, QStringLiteral("010100"), QStringLiteral("IIп"));
    r = build(104, QStringLiteral("010100"), QStringLiteral("Iп"), Options{.showExisting = false, .ask = false});
    EXPECT_EQ(r.outcome, Outcome::NoListLoaded);
    EXPECT_EQ(svodRows(db, 104, "010100", "Iп", {1}).size(), 3);
}

TEST_F(Svod, ListOrderComesOnlyFromTheTablesColumns)
{
    db.execute(QStringLiteral("update tblname set ordersp = 'n1;' where ntbl = '103'"), {}, true);
    catalog.load(db);
    const BuildResult r = build(103, QStringLiteral("010100"), QStringLiteral("Iп"));
    EXPECT_TRUE(r.display.sql.endsWith(QStringLiteral("order by x.lpu"))) << r.display.sql.toStdString();
}

TEST_F(Svod, GroupTableSumsItsSourceTables)
{
    BuildResult r = build(106, QStringLiteral("010100"), QStringLiteral("I"));
    ASSERT_EQ(r.outcome, Outcome::Built);
    EXPECT_EQ(svodRows(db, 106, "010100", "I", {1}), (QStringList{"001:115", "002:112", "003:3"}));

    // a source list from a reference file is read as numbers only
    db.execute(QStringLiteral("update tblnames set fromtbl = '102;107 or 1=1' where ntbl = '106'"), {}, true);
    catalog.load(db);
    EXPECT_THROW(build(106, QStringLiteral("010100"), QStringLiteral("I"), Options{.showExisting = false, .ask = false}),
                 std::runtime_error);
    EXPECT_EQ(svodRows(db, 106, "010100", "I", {1}), (QStringList{"001:115", "002:112", "003:3"}));
}

// ROWS of table 260 exist for 2023 and 2024; the year 2019 takes no year
// condition, so both sets apply — and still every row counts once.
TEST_F(Svod, RowsOfSeveralStructureYearsAreNotCountedTwice)
{
    build(260, QStringLiteral("970000"), QStringLiteral("год"), quiet(), 2019);
    EXPECT_EQ(svodRows(db, 260, "970000", "год", {1}, 2019), (QStringList{"001:1", "002:2"}));
}

TEST_F(Svod, NothingIsBuiltWhereNothingIsConsolidated)
{
    BuildResult r = build(101, QStringLiteral("170101"), QStringLiteral("I"));
    EXPECT_EQ(r.outcome, Outcome::NotConsolidated);
    r = build(105, QStringLiteral("010100"), QStringLiteral("Iп"), Options{});
    EXPECT_EQ(r.outcome, Outcome::NoConsolidation);
    EXPECT_EQ(prompter.messages(), (QStringList{NotConsolidatedText, NoOwnConsolidationText}));
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from svod")), 0);
}

TEST_F(Svod, SpecialTerritoryListsItsDistricts)
{
    build(101, QStringLiteral("010100"), QStringLiteral("II"));
    build(101, QStringLiteral("010200"), QStringLiteral("II"));

    prompter.answer(Answer::No).answer(Answer::Yes); // no institution lines, district lines
    BuildResult r = build(101, QStringLiteral("170598"), QStringLiteral("II"), Options{});
    EXPECT_EQ(prompter.transcript(), (QStringList{QStringLiteral("Запрос: ") + InstitutionLinesQuestion,
                                                  QStringLiteral("Запрос: ") + DistrictLinesQuestion}));
    EXPECT_EQ(work(r.workKey), (QStringList{"010100 0: 22/165/8/12", "010200 0: 4/40/4/6", "170598 1: 26/205/12/18"}));

    // without MedVersion no district is listed and nothing is asked about them
    settings.setNow(db::key::MedVersion, QStringLiteral("N"));
    prompter.answer(Answer::No).answer(Answer::No);
    r = build(101, QStringLiteral("170598"), QStringLiteral("II"), Options{});
    EXPECT_EQ(work(r.workKey), QStringList{"170598 1: 26/205/12/18"});
    EXPECT_EQ(prompter.pending(), 0u);
}

TEST_F(Svod, AllTablesOfAFormAskOnce)
{
    build(101, QStringLiteral("010100"), QStringLiteral("I"));
    build(102, QStringLiteral("010100"), QStringLiteral("I"));
    setTbl(101, QStringLiteral("170101"), QStringLiteral("I"), QStringLiteral("001"), 1, 50);

    Consolidator::RunRequest req;
    req.tables = {table(101), table(102), table(107)};
    req.allTables = true;
    req.theme = *catalog.theme(QStringLiteral("010"));
    req.territory = QStringLiteral("010100");
    req.period = *periodByCode(req.theme.periodClass(), QStringLiteral("I"), workspace::quarterNames(false));
    req.year = 2025;
    QStringList followed;
    req.beforeTable = [&](const workspace::TableInfo& t) { followed << t.ntblText; };

    // Yes holds for the following tables; a table without a consolidation is built
    prompter.answer(Answer::Yes);
    Consolidator::RunReport rep = svod->run(req);
    EXPECT_EQ(followed, (QStringList{"101", "102", "107"}));
    ASSERT_EQ(rep.builds.size(), 3u);
    EXPECT_EQ(rep.builds[0].second.outcome, Outcome::ShownExisting);
    EXPECT_EQ(rep.builds[1].second.outcome, Outcome::ShownExisting);
    EXPECT_EQ(rep.builds[2].second.outcome, Outcome::Built);
    EXPECT_EQ(prompter.transcript().size(), 1);
    EXPECT_EQ(svodRows(db, 101, "010100", "I", {1}), QStringList{"001:11"});

    // No rebuilds every table with a consolidation
    prompter.clear();
    prompter.answer(Answer::No);
    rep = svod->run(req);
    EXPECT_EQ(prompter.transcript().size(), 1);
    EXPECT_EQ(svodRows(db, 101, "010100", "I", {1}), QStringList{"001:51"});

    // Cancel stops the run at once
    prompter.clear();
    prompter.answer(Answer::Cancel);
    followed.clear();
    rep = svod->run(req);
    EXPECT_TRUE(rep.stopped);
    EXPECT_EQ(followed, QStringList{"101"});
}

TEST_F(Svod, MissingTerritoriesOfTheMedstatTheme)
{
    build(400, QStringLiteral("010100"), QStringLiteral("год"));
    QTemporaryDir folder;
    Consolidator::RunRequest req;
    req.tables = {table(400)};
    req.theme = *catalog.theme(QStringLiteral("999"));
    req.territory = QStringLiteral("990000");
    req.period = *periodByCode(req.theme.periodClass(), QStringLiteral("год"), workspace::quarterNames(false));
    req.year = 2025;
    req.options = quiet();
    req.logFolder = folder.path();
    req.now = QDateTime(QDate(2026, 2, 3), QTime(10, 5, 7));
    const Consolidator::RunReport rep = svod->run(req);
    EXPECT_TRUE(rep.missingLogWritten);
    QFile log(folder.filePath(MissingLogName));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // a journal like the control log: windows-1251, CR LF
    QStringEncoder cp1251("windows-1251");
    const QByteArray expected =
        cp1251(QStringLiteral("[03.02.2026 10:05:07] Год: 2025, Территория: Область, Форма: 030, Таблица: 1100\r\n"
                              "Список отсутствующих территорий:\r\n - Район 2\r\n - Район 3\r\n"));
    EXPECT_EQ(log.readAll(), expected);
    EXPECT_EQ(svodRows(db, 400, "990000", "год", {1}), QStringList{"001:3"});
}

// Two workstations build at once: each keeps its own work rows; a session's
// rows go when it releases them, and rows of closed sessions go when the
// remaining one is alone.
TEST_F(Svod, WorkKeysOfTwoSessionsDoNotDisturbEachOther)
{
    db::ConnectionParams p;
    p.database = f.path;
    auto other = db::Database::connect(p);
    db::SettingsStore otherSettings(*other);
    ScriptedPrompter otherPrompter;
    auto mine = [&](int key) { return count(db, QStringLiteral("select count(*) from temp where autoinc = ?"), {key}); };

    auto theirs = std::make_unique<Consolidator>(
        Consolidator::Services{*other, otherSettings, lookups, otherPrompter, progress});
    RunState run;
    const int a1 = build(103, QStringLiteral("010100"), QStringLiteral("Iп")).workKey;
    const int b1 = theirs->build(target(103, QStringLiteral("010200"), QStringLiteral("Iп")), run, quiet()).workKey;
    EXPECT_EQ(mine(a1), 3);
    EXPECT_EQ(mine(b1), 1);

    const int a2 = build(101, QStringLiteral("010100"), QStringLiteral("II")).workKey;
    EXPECT_EQ(mine(b1), 1);
    EXPECT_EQ(mine(a1), 3); // the loaded list stays for a consolidation by position
    EXPECT_EQ(mine(a2), 1);
    const int a3 = build(101, QStringLiteral("010100"), QStringLiteral("I")).workKey;
    EXPECT_EQ(mine(a2), 0);
    EXPECT_EQ(mine(b1), 1);

    theirs->release();
    EXPECT_EQ(mine(b1), 0);
    EXPECT_EQ(mine(a3), 1);

    // a crashed session's rows: gone at the next build once this one is alone
    other->execute(QStringLiteral("insert into temp (ntbl, lpu, period, god, \"ROW\", autoinc) "
                                  "values (101, '010100', 'I', 2025, '001', 7)"), {}, true);
    theirs.reset();
    other.reset();
    build(101, QStringLiteral("010100"), QStringLiteral("III"));
    EXPECT_EQ(mine(7), 0);

    svod->release();
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from temp")), 0);
}
