// Data import: the round trip with the export, the rules of a data file,
// hostile files, rights, the questions and the all-or-nothing keep.

#include "ExchangeFixture.h"
#include "db/Settings.h"
#include "exchange/ExchangeSelection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

using namespace vexa;
using namespace vexa::exchange;
using namespace vexa::test;

namespace {

// Every theme of the database with the codes "Весь год" stands for in it.
std::vector<ExportScope> wholeYearScopes(db::Database& db)
{
    // Reads every theme in code order and gives it the period codes that "Весь год" covers for its
    // class. No tables are set, so each scope means all of that theme's tables.
    std::vector<ExportScope> scopes;
    db::Query q(db, QStringLiteral("select a, period from grpname order by a"));
    q.execute();
    while (q.next()) {
        ExportScope s;
        s.themeCode = q.value(0).toString();
        s.periodCodes = exportPeriodCodes(QStringLiteral("Весь год"), workspace::periodClassOf(q.value(1).toString()),
                                          workspace::quarterNames(false));
        scopes.push_back(s);
    }
    return scopes;
}

// Exports a whole year of territory 170598 over all themes, consolidated rows included. It uses
// its own NullProgress and no replace question, and writes the journal to the folder given.
ExportResult exportRegion(db::Database& db, Prompter& prompter, const Clock& clock, const QString& file, int year,
                          const QString& journal)
{
    NullProgress progress;
    ExportRequest r;
    r.lpu = QStringLiteral("170598");
    r.periodName = QStringLiteral("Весь год");
    r.year = year;
    r.scopes = wholeYearScopes(db);
    r.svod = true;
    r.file = file;
    r.confirmReplace = false;
    r.journalFolder = journal;
    return DataExport(db, prompter, progress, clock).run(r);
}

// tbl is split by tipsvoda: 0 marks ordinary rows and other values mark list rows. List rows are
// compared without TIPSVODA because import renumbers them, as
// ListRecordsAreRenumberedAndReplaceTheStoredList shows.
const QString TblOrdinary = QStringLiteral("(select * from tbl where tipsvoda = 0)");
const QString TblLists = QStringLiteral("(select * from tbl where tipsvoda <> 0)");

} // namespace

class ImportTest : public ExchangeFixture {};

TEST_F(ImportTest, RoundTripOfEveryDemoTable)
{
    // Values that have to survive: quotes, markup, SQL-looking text, NULLs, dates, decimals.
    db().execute(QStringLiteral("update tbl set c1 = ?, c2 = null, d1 = ?, n1 = ? "
                                "where ntbl = 12 and lpu = '170101' and period = 'Iп' and god = 2025"),
                 {QStringLiteral("O'Brien & \"Ко\" <b> ;-- drop table tbl"), QDate(2024, 2, 29), db::Decimal(1250, 2)});
    // Consolidated rows for 170598 and 010100 for the yearly period, plus a list row (tipsvoda
    // 777) for 010200.
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, n2) values "
                                "(400, '170598', 'год', 2025, '001', 0, 10.5, null)"));
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, c1) values "
                                "(400, '010100', 'год', 2025, '001', 0, 3, 'район')"));
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, c1, d1) values "
                                "(10, '010200', 'Iп', 2025, '001', 777, 'Петров & сын', '2001-05-30')"));
    db().commitRetaining();
    ASSERT_GT(count(QStringLiteral("select count(*) from tbl where tipsvoda <> 0")), 0); // list rows in the demo

    QStringList files;
    // Three years are exported, so rows of each year in the demo travel through a separate file.
    for (int year : {2024, 2025, 2026}) {
        const QString f = path(QStringLiteral("region_%1.xml").arg(year));
        const ExportResult e = exportRegion(db(), prompter_, clock_, f, year, folder());
        ASSERT_TRUE(e.written);
        files << f;
    }

    // The target database is emptied of tbl and svod, so only the imported files fill them.
    TempDatabase other = makeDatabase(true);
    other.db->execute(QStringLiteral("delete from tbl"));
    other.db->execute(QStringLiteral("delete from svod"));
    other.db->commitRetaining();
    // Imports every file with a fresh prompter and keepWithoutQuestions. Each file must finish
    // with no errors and be kept.
    auto loadAll = [&] {
        for (const QString& f : files) {
            ScriptedPrompter p;
            ImportSettings s = keepWithoutQuestions();
            s.journalFolder = folder();
            const ImportResult r = DataImport(*other.db, rights_, p, progress_, clock_).run(f, s);
            EXPECT_EQ(r.counters.errors, 0) << r.report.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(r.kept);
        }
    };
    // Rows are compared as text with the named columns skipped; rowDifference prints what differs
    // on failure.
    auto expectSame = [&](const QString& table, const QStringList& skip) {
        const QStringList a = tableRows(*other.db, table, skip), e = tableRows(db(), table, skip);
        EXPECT_EQ(a, e) << rowDifference(a, e).toStdString();
    };
    loadAll();
    expectSame(TblOrdinary, {});
    expectSame(TblLists, {QStringLiteral("TIPSVODA")});
    expectSame(QStringLiteral("svod"), {});

    // Loading the same files again changes nothing and doubles no list.
    loadAll();
    // The second load must leave every table identical. Ordinary rows are replaced in place, and
    // each list is replaced whole rather than appended.
    expectSame(TblOrdinary, {});
    expectSame(TblLists, {QStringLiteral("TIPSVODA")});
    expectSame(QStringLiteral("svod"), {});
}

TEST_F(ImportTest, NumbersWithCommaOrPointAndDates)
{
    // N1 uses a decimal comma, N2 a point, D1 a date with time, D2 slashes, and C1 is an empty
    // element.
    const QString f = writeFile(path(QStringLiteral("n.xml")),
                                exchangeFile(QString(), QStringLiteral(
                                    "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2030</GOD>"
                                    "<ROW>001</ROW><TIPSVODA>0</TIPSVODA><N1>12,5</N1><N2>3.25</N2><N3>7</N3>"
                                    "<D1>31.12.2023 00:00:00</D1><D2>31/12/2023</D2><C1/></TBL>")));
    const ImportResult r = import(f, keepWithoutQuestions());
    ASSERT_EQ(r.counters.added, 1) << r.report.join(QLatin1Char('\n')).toStdString();
    db::Query q(db(), QStringLiteral("select n1, n2, n3, d1, d2, c1 from tbl where ntbl = 12 and god = 2030"));
    q.execute();
    ASSERT_TRUE(q.next());
    // With scale 2: 12,5 is 1250, 3.25 is 325 and 7 is 700.
    EXPECT_EQ(q.value(0).toDecimal(2), db::Decimal(1250, 2));
    EXPECT_EQ(q.value(1).toDecimal(2), db::Decimal(325, 2));
    EXPECT_EQ(q.value(2).toDecimal(2), db::Decimal(700, 2));
    EXPECT_EQ(q.value(3).toDate(), QDate(2023, 12, 31));
    // The date written with slashes is stored as NULL.
    EXPECT_TRUE(q.value(4).isNull());
    // An empty element stores NULL, not an empty string.
    EXPECT_TRUE(q.value(5).isNull());
}

// Whatever a hostile file holds, only TBL and SVOD of its own rows may change.
TEST_F(ImportTest, HostileDataFilesChangeNothingButTheirRows)
{
    // The key of a new row: table 12, 170101, Iп, year 2031. Every case that adds a row adds this
    // one.
    const QString row = QStringLiteral("<NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2031</GOD><ROW>001</ROW>");
    // Each case gives the bytes of the file, the expected added and error counts, and whether the
    // whole file must fail with a failure text.
    struct Case {
        const char* name;
        QByteArray bytes;
        int added;
        int errors;
        bool structureFault;
    };
    // cp1251 bytes under a UTF-8 declaration; this case must fail as a whole file.
    const QByteArray utf8Declared = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                                    toCp1251(QStringLiteral("<EGRUL><HEADER/><DATA><TBL>") + row +
                                             QStringLiteral("<C1>Иванов</C1></TBL></DATA></EGRUL>"));
    const Case cases[] = {
        {"quotes and markup in values",
         exchangeFile({}, QStringLiteral("<TBL>") + row +
                              QStringLiteral("<C1>'; delete from tbl; --</C1><C2>a &amp; b &lt;c&gt; \"d\"</C2></TBL>")),
         1, 0, false},
        {"user table in a data file",
         exchangeFile({}, QStringLiteral("<UST3><AUTOINC>1</AUTOINC><A>evil</A><C>T</C></UST3><TBL>") + row +
                              QStringLiteral("</TBL>")),
         1, 1, false},
        {"settings in a data file",
         exchangeFile({}, QStringLiteral("<NASTR><AUTOINC>1</AUTOINC><A>Ust3</A><B>0</B></NASTR>")), 0, 1, false},
        {"reference table in a data file",
         exchangeFile({}, QStringLiteral("<KODIF><A>170101</A><C>0101</C><B>x</B><B1>x</B1><RAION>01</RAION></KODIF>")),
         0, 1, false},
        {"missing key field",
         exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2025</GOD>"
                                         "<N1>1</N1></TBL>")),
         0, 1, false},
        {"empty key field",
         exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU/><PERIOD>Iп</PERIOD><GOD>2025</GOD><ROW>001</ROW>"
                                         "<N1>1</N1></TBL>")),
         0, 1, false},
        {"column the table lacks, then a good record",
         exchangeFile({}, QStringLiteral("<TBL>") + row + QStringLiteral("<N99>1</N99></TBL><TBL>") + row +
                              QStringLiteral("<N1>2</N1></TBL>")),
         1, 1, false},
        {"truncated file", exchangeFile({}, QStringLiteral("<TBL>") + row).left(150), 0, 0, true},
        {"cp1251 bytes declared as UTF-8", utf8Declared, 0, 0, true},
        {"not a number", exchangeFile({}, QStringLiteral("<TBL>") + row + QStringLiteral("<N1>1;drop</N1></TBL>")), 0,
         1, false},
    };
    // Each case gets a fresh database holding one stored 2025 row, and compares fingerprints of
    // the tables before and after.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase fresh = makeDatabase(false);
        fresh.db->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) "
                                         "values (12, '170101', 'Iп', 2025, '001', 0, 5)"));
        fresh.db->commitRetaining();
        const auto before = fingerprint(*fresh.db);
        const QString f = writeFile(path(QStringLiteral("hostile.xml")), c.bytes);
        ScriptedPrompter p;
        ImportSettings s = keepWithoutQuestions();
        s.journalFolder = folder();
        const ImportResult r = DataImport(*fresh.db, rights_, p, progress_, clock_).run(f, s);
        EXPECT_EQ(r.counters.added, c.added) << r.report.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.counters.updated, 0);
        EXPECT_EQ(r.counters.errors, c.errors);
        // A failure text is set exactly when the case expects the whole file to fail.
        EXPECT_EQ(!r.failure.isEmpty(), c.structureFault);
        const QStringList changed = changedTables(before, fingerprint(*fresh.db));
        // Rows written leave their key's lock row behind, nothing else.
        const QStringList expected =
            c.added ? QStringList{QStringLiteral("KEYLOCK"), QStringLiteral("TBL")} : QStringList();
        EXPECT_EQ(changed, expected) << changed.join(QLatin1Char(' ')).toStdString();
        // The stored row of the same table, year 2025, is untouched by any case.
        EXPECT_EQ(fresh.db->scalarInt(QStringLiteral("select count(*) from tbl where god = 2025 and n1 = 5")), 1);
        // An added row is the 2031 row of the file and nothing else.
        if (c.added) {
            EXPECT_EQ(fresh.db->scalarInt(QStringLiteral("select count(*) from tbl where god = 2031")), 1);
        }
    }
}

TEST_F(ImportTest, QuotesAndMarkupAreStoredAsWritten)
{
    // The value as it must be stored: the file writes &, < and > as entities and the quotes as
    // they are.
    const QString value = QStringLiteral("'; delete from tbl; -- & <x> \"y\"");
    const QString f = writeFile(path(QStringLiteral("q.xml")),
                                exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD>"
                                                                "<GOD>2031</GOD><ROW>001</ROW><C1>'; delete from tbl; -- &amp; "
                                                                "&lt;x&gt; \"y\"</C1></TBL>")));
    ASSERT_EQ(import(f, keepWithoutQuestions()).counters.added, 1);
    EXPECT_EQ(db().scalarText(QStringLiteral("select c1 from tbl where god = 2031")), value);
}

TEST_F(ImportTest, CancelOnKeepQuestionLeavesTheDatabaseUnchanged)
{
    // While the question is open the idle timer runs, and another attachment
    // looks for the new row: nothing may have been committed yet.
    class WatchingPrompter : public ScriptedPrompter {
    public:
        // Path of the database for a second connection.
        QString database;
        // Stays -1 until the question is asked.
        std::int64_t seenByOthers = -1;
        // Spins the event loop for 200 ms in 20 ms slices so the idle commit timer can fire, then
        // counts the new row through a separate connection, then answers as scripted.
        Answer question(const QString& caption, const QString& text, Buttons b, Answer d, MessageIcon i) override
        {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            db::ConnectionParams cp;
            cp.database = database;
            seenByOthers = db::Database::connect(cp)->scalarInt(QStringLiteral("select count(*) from tbl where god = 2040"));
            return ScriptedPrompter::question(caption, text, b, d, i);
        }
    };
    // 20 ms is well inside the 200 ms wait, so a timer-driven commit would happen during the
    // question if one were allowed.
    db().setIdleCommitInterval(20);
    const auto before = fingerprint(db());
    // The first record updates the stored 2025 row (N1 999) and the second adds a row for 2040.
    const QString f = writeFile(path(QStringLiteral("k.xml")),
                                exchangeFile({}, QStringLiteral(
                                    "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2025</GOD>"
                                    "<ROW>001</ROW><TIPSVODA>0</TIPSVODA><N1>999</N1></TBL>"
                                    "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2040</GOD>"
                                    "<ROW>001</ROW><N1>1</N1></TBL>")));
    WatchingPrompter p;
    p.database = t_.path;
    p.answer(Answer::Cancel);
    ImportSettings s;
    // askExisting false updates existing rows without asking, so the only question is whether to
    // keep the changes.
    s.askExisting = false;
    s.journalFolder = folder();
    const ImportResult r = DataImport(db(), rights_, p, progress_, clock_).run(f, s);
    // The counters report the work done even though the changes are then rolled back.
    EXPECT_EQ(r.counters.added, 1);
    EXPECT_EQ(r.counters.updated, 1);
    EXPECT_FALSE(r.kept);
    // The second connection saw no 2040 row while the question was open.
    EXPECT_EQ(p.seenByOthers, 0);
    EXPECT_EQ(p.transcript(), QStringList{QStringLiteral("Запрос: Сохранить изменения?")});
    // No table changed, not even the lock rows.
    EXPECT_TRUE(changedTables(before, fingerprint(db())).isEmpty());
    const QString journal = fromCp1251(readFile(path(ImportJournalName)));
    EXPECT_TRUE(journal.contains(QStringLiteral("ИЗМЕНЕНИЯ НЕ СОХРАНЕНЫ.\r\n"))) << journal.toStdString();
    // The journal opens with the separator, the file, the load date and the start line, and notes
    // that the changes were not kept.
    EXPECT_TRUE(journal.startsWith(JournalSeparator + QStringLiteral("\r\n") + f +
                                   QStringLiteral("\r\nДата загрузки: 05.03.2026 10:15:30\r\n05.03.2026 10:15:30") +
                                   ImportStartLine));
}

TEST_F(ImportTest, OkOnKeepQuestionCommits)
{
    const QString f = writeFile(path(QStringLiteral("ok.xml")),
                                exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD>"
                                                                "<GOD>2040</GOD><ROW>001</ROW><N1>1</N1></TBL>")));
    // Default settings ask whether to keep the changes; Ok commits them.
    prompter_.answer(Answer::Ok);
    ImportSettings s;
    const ImportResult r = import(f, s);
    EXPECT_TRUE(r.kept);
    EXPECT_EQ(r.report.last(), KeptLine);
    db::ConnectionParams cp;
    cp.database = t_.path;
    // A second connection sees the committed row.
    auto second = db::Database::connect(cp);
    EXPECT_EQ(second->scalarInt(QStringLiteral("select count(*) from tbl where god = 2040")), 1);
}

TEST_F(ImportTest, ExistingFiguresAreAskedAboutOncePerKey)
{
    // Table 12 rows of 170101 and 170102 for Iп 2025 exist in the demo; table 12, 2039 does not.
    auto rec = [](const char* lpu, int god, int n) {
        return QStringLiteral("<TBL><NTBL>12</NTBL><LPU>%1</LPU><PERIOD>Iп</PERIOD><GOD>%2</GOD><ROW>001</ROW>"
                              "<TIPSVODA>0</TIPSVODA><N1>%3</N1></TBL>")
            .arg(QString::fromUtf8(lpu))
            .arg(god)
            .arg(n);
    };
    // Two records share the key 170101/2025, one is 170102/2025, and one is the new 170101/2039.
    const QString f = writeFile(path(QStringLiteral("a.xml")),
                                exchangeFile({}, rec("170101", 2025, 111) + rec("170102", 2025, 222) +
                                                     rec("170101", 2025, 333) + rec("170101", 2039, 1)));
    // Yes goes to the key 170101, No to 170102, and Ok to the keep question.
    prompter_.answer(Answer::Yes).answer(Answer::No).answer(Answer::Ok);
    const ImportResult r = import(f);
    const QStringList asked = prompter_.transcript();
    // Two keys are asked about once each, plus the keep question, which makes three.
    ASSERT_EQ(asked.size(), 3) << asked.join(QLatin1Char('\n')).toStdString();
    // The question lists territory, table, period name and year, separated by \r.
    EXPECT_EQ(asked[0], QStringLiteral("Запрос: Территория: Областная клиническая больница\r"
                                       "Таблица: Сведения о руководителе и лицензии медицинской организации\r"
                                       "Период: I полугодие\rГод: 2025\rДанные сведения уже присутствуют в базе. Обновить?"));
    EXPECT_TRUE(asked[1].contains(QStringLiteral("Городская больница № 1")));
    EXPECT_EQ(r.counters.updated, 2); // both records of the key answered Yes
    EXPECT_EQ(r.counters.added, 1);
    // Both records of the key were written, so the last value (333) remains.
    EXPECT_EQ(db().scalarInt(QStringLiteral("select n1 from tbl where ntbl = 12 and lpu = '170101' and period = 'Iп' and god = 2025")), 333);
    // The No kept the stored value of 170102.
    EXPECT_NE(db().scalarInt(QStringLiteral("select n1 from tbl where ntbl = 12 and lpu = '170102' and period = 'Iп' and god = 2025")), 222);

    // A new run asks again (the row of 2039 is stored now too); nothing
    // changes, so nobody is asked to keep anything.
    prompter_.clear();
    // Three keys exist now and all are refused; nothing changed, so no keep question follows.
    prompter_.answer(Answer::No).answer(Answer::No).answer(Answer::No);
    const ImportResult again = import(f);
    EXPECT_EQ(prompter_.transcript().size(), 3);
    EXPECT_EQ(again.counters.added + again.counters.updated, 0);
}

TEST_F(ImportTest, FiltersOfTheSelectionPanel)
{
    // Builds one record with the given table, LPU, period code and year.
    auto rec = [](int ntbl, const char* lpu, const char* period, int god) {
        return QStringLiteral("<TBL><NTBL>%1</NTBL><LPU>%2</LPU><PERIOD>%3</PERIOD><GOD>%4</GOD><ROW>001</ROW>"
                              "<N1>1</N1></TBL>")
            .arg(ntbl)
            .arg(QString::fromUtf8(lpu), QString::fromUtf8(period))
            .arg(god);
    };
    const QString f = writeFile(path(QStringLiteral("f.xml")),
                                exchangeFile({}, rec(12, "170201", "Iп", 2050) +  // taken
                                                     rec(12, "170201", "Iп", 2051) +  // other year
                                                     rec(12, "170201", "IIп", 2050) + // other period
                                                     rec(12, "170101", "Iп", 2050) +  // other territory
                                                     rec(10, "170202", "Iп", 2050) +  // table not chosen
                                                     rec(1, "170202", "Iп ", 2050)    // taken (blank-padded code)
                                                     ));
    ImportSettings s = keepWithoutQuestions();
    // The filters apply only when "all" is off.
    s.filters.all = false;
    s.filters.year = 2050;
    // The half-year's codes are computed without quarter names.
    s.filters.periodCodes = importPeriodCodes(QStringLiteral("I полугодие"), workspace::PeriodClass::HalfYear, {});
    TerritoryList list;
    list.load(db());
    // Member codes of the district include 170201 and 170202 but not 170101.
    s.filters.memberCodes = list.expandedCodes(*list.byCode(QStringLiteral("010200"))); // Березовский район
    // Tables 1 and 12 are allowed, so the table-10 record is left out.
    s.filters.tables = std::vector<int>{1, 12};
    const ImportResult r = import(f, s);
    // Only the first and the last records pass every filter.
    EXPECT_EQ(r.counters.added, 2) << r.report.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where god in (2050, 2051)")), 2);
    // The blank-padded code "Iп " is stored trimmed.
    EXPECT_EQ(db().scalarText(QStringLiteral("select period from tbl where ntbl = 1 and god = 2050")), QStringLiteral("Iп"));

    // Without a period picked nothing is taken.
    s.filters.periodCodes.clear();
    // No period codes means no record passes.
    EXPECT_EQ(import(f, s).counters.added, 0);
}

TEST_F(ImportTest, RowsOfTablesWithoutTheRightAreSkippedAndCounted)
{
    // The user may view everything but edit only the tables in editList, here "012;".
    admin::UserRecord u;
    u.name = QStringLiteral("oper");
    u.viewAll = true;
    u.editAll = false;
    u.editList = QStringLiteral("012;");
    // Replaces the fixture's rights, which import() uses.
    rights_ = admin::Rights::ofUser(u);
    const QString f = writeFile(
        path(QStringLiteral("r.xml")),
        exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2060</GOD><ROW>001</ROW></TBL>"
                                        "<TBL><NTBL>1</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2060</GOD><ROW>001</ROW></TBL>"
                                        "<TBL><NTBL>1</NTBL><LPU>170102</LPU><PERIOD>Iп</PERIOD><GOD>2060</GOD><ROW>001</ROW></TBL>"
                                        "<SVOD><NTBL>1</NTBL><LPU>010100</LPU><PERIOD>Iп</PERIOD><GOD>2060</GOD><ROW>001</ROW></SVOD>")));
    const ImportResult r = import(f, keepWithoutQuestions());
    // The table-12 row is added; the two table-1 rows and the table-1 SVOD row are skipped.
    EXPECT_EQ(r.counters.added, 1);
    EXPECT_EQ(r.counters.skipped, 3);
    // The note about table 001 appears once, not once per skipped record.
    EXPECT_EQ(r.report.count(QStringLiteral("Нет прав на редактирование таблицы 001: ее записи пропущены.")), 1);
    EXPECT_TRUE(r.report.contains(QStringLiteral("Пропущено записей (нет прав на таблицу): 3")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where god = 2060")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from svod where god = 2060")), 0);
    // The skipped count also goes into the journal.
    EXPECT_TRUE(fromCp1251(readFile(path(ImportJournalName))).contains(QStringLiteral("Пропущено записей (нет прав на таблицу): 3")));
}

TEST_F(ImportTest, ReferenceModeAndMassImportNeedTheAdministrator)
{
    admin::UserRecord u;
    u.name = QStringLiteral("oper");
    rights_ = admin::Rights::ofUser(u);
    // A reference file with a VERSION_SPR header and one SPEC record.
    const QString f = writeFile(path(QStringLiteral("s.xml")),
                                exchangeFile(QStringLiteral("<VERSION_SPR>01.01.2026</VERSION_SPR>"),
                                             QStringLiteral("<SPEC><A>099</A><B>x</B></SPEC>")));
    // Both modes must throw ImportRefused before anything is written.
    for (ImportMode mode : {ImportMode::Reference, ImportMode::Mass}) {
        ImportSettings s;
        s.mode = mode;
        try {
            import(f, s);
            ADD_FAILURE() << "refused expected";
        } catch (const ImportRefused& e) {
            EXPECT_EQ(e.message(), NoAdministratorText);
        }
    }
    // The SPEC record was not stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from spec where a = '099'")), 0);
}

TEST_F(ImportTest, AHugeValueIsEchoedCutAndTheJournalStaysBounded)
{
    // A value far longer than any column.
    const QString huge = QString(300002, QLatin1Char('y'));
    const QString f = writeFile(path(QStringLiteral("huge.xml")),
                                exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD>"
                                                                "<GOD>2031</GOD><ROW>001</ROW><C1>") +
                                                     huge + QStringLiteral("</C1></TBL>")));
    // Two runs: each reports one error, keeps every report line under 1000 characters, and echoes
    // the value cut with its full length of 300002.
    for (int run = 0; run < 2; ++run) {
        const exchange::ImportResult r = import(f);
        EXPECT_EQ(r.counters.errors, 1) << r.report.join(QLatin1Char('|')).left(3000).toStdString();
        for (const QString& line : r.report) {
            EXPECT_LT(line.size(), 1000) << line.left(80).toStdString();
        }
        EXPECT_TRUE(r.report.join(QLatin1Char('\n')).contains(QStringLiteral("обрезано, всего символов: 300002")));
    }
    // After two runs the journal is still under 10000 bytes.
    const QByteArray journal = readFile(path(ImportJournalName));
    EXPECT_LT(journal.size(), 10000);

    // Past its limit a journal keeps its newest half, from a line's start.
    const QString log = path(QStringLiteral("bounded.log"));
    // 200 lines of about a hundred bytes each with a 4096-byte limit, so the journal is cut many
    // times over.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(exchange::appendJournal(log, {QStringLiteral("строка %1 ").arg(i) + QString(90, QLatin1Char('z'))}, 4096));
    const QByteArray bounded = readFile(log);
    EXPECT_LE(bounded.size(), 4096);
    // The kept part begins at the start of a line.
    EXPECT_TRUE(bounded.startsWith(exchange::toCp1251(QStringLiteral("строка "))));
    // The newest line is always kept.
    EXPECT_TRUE(bounded.endsWith(QByteArray(90, 'z') + "\r\n"));

    // A name or a value with control characters is written without them.
    const QString named = path(QStringLiteral("named.log"));
    // The escape and bell characters become '?', while the tab stays.
    ASSERT_TRUE(exchange::appendJournal(named, {QStringLiteral("файл \x1b]0;x\x07.xml\tок")}));
    EXPECT_EQ(readFile(named), exchange::toCp1251(QStringLiteral("файл ?]0;x?.xml\tок\r\n")));
}

TEST_F(ImportTest, AValueLongerThanItsColumnFailsItsRecordOnly)
{
    auto record = [](const QString& row, const QString& c1) {
        return QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2032</GOD><ROW>") + row +
               QStringLiteral("</ROW><C1>") + c1 + QStringLiteral("</C1></TBL>");
    };
    // 125 copies of one Cyrillic character fill C1 to its limit exactly; record 002 adds one more
    // character, and record 003 is short.
    const QString fits = QString(125, QChar(0x0436));
    const QString f = writeFile(path(QStringLiteral("long.xml")),
                                exchangeFile({}, record(QStringLiteral("001"), fits) +
                                                     record(QStringLiteral("002"), fits + QStringLiteral("Ы")) +
                                                     record(QStringLiteral("003"), QStringLiteral("ok"))));
    const ImportResult r = import(f, keepWithoutQuestions());
    const QString report = r.report.join(QLatin1Char('\n'));
    EXPECT_EQ(r.counters.added, 2) << report.toStdString();
    EXPECT_EQ(r.counters.errors, 1);
    // The limit is counted in characters: 126 against 125.
    EXPECT_TRUE(report.contains(QStringLiteral("длиной 126 символов длиннее допустимого (не более 125); данные не записаны")))
        << report.toStdString();
    // The report names the record by its place in DATA and echoes its XML.
    EXPECT_TRUE(report.contains(QStringLiteral("Запись №2 раздела DATA файла:\n<TBL><NTBL>12</NTBL>"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("<ROW>002</ROW>"))) << report.toStdString();
    // Record 001 is stored intact; only record 002 is missing.
    EXPECT_EQ(db().scalarText(QStringLiteral("select c1 from tbl where god = 2032 and \"ROW\" = '001'")), fits);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where god = 2032 and \"ROW\" = '002'")), 0);
}

TEST_F(ImportTest, Utf8BytesUnderAWindows1251DeclarationAreWarnedAbout)
{
    const QString data = QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>I</PERIOD><GOD>2033</GOD>"
                                        "<ROW>001</ROW><C1>Петров</C1></TBL>");
    const QString head = QStringLiteral("<EGRUL><HEADER/><DATA>");
    const QString tail = QStringLiteral("</DATA></EGRUL>");
    struct Case {
        const char* name;
        QByteArray bytes;
        bool warned;
    };
    // The same record in three encodings; only UTF-8 bytes under the cp1251 declaration must be
    // warned about.
    const Case cases[] = {
        {"windows-1251 as declared", exchangeFile({}, data), false},
        {"UTF-8 under the windows-1251 declaration",
         QByteArray(Declaration) + "\r\n" + (head + data + tail).toUtf8(), true},
        {"plain ASCII", exchangeFile({}, QString(data).replace(QStringLiteral("Петров"), QStringLiteral("Petrov"))),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of reading must give the same counts and warning.
        for (bool twoPass : {false, true}) {
            const QString f = writeFile(path(QStringLiteral("enc.xml")), c.bytes);
            ImportSettings s = keepWithoutQuestions();
            s.askExisting = twoPass; // the whole file checked first, or read once
            // The changes are not kept, so each pass starts from the same database and adds the
            // row again.
            s.keep = KeepRule::No;
            const ImportResult r = import(f, s);
            EXPECT_EQ(r.counters.added, 1);
            // The result flag and the report line must agree.
            EXPECT_EQ(r.encodingWarning, c.warned);
            EXPECT_EQ(r.report.contains(Utf8UnderCp1251Warning), c.warned) << r.report.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(ImportTest, OnlyARegularFileIsImported)
{
    const QString fifo = path(QStringLiteral("pipe.xml"));
    // A named pipe; opening it to read could block with no writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(path(QStringLiteral("folder.xml")));
    struct Case {
        QString file;
        QString message;
    };
    // A missing path gets its own message; a folder, a pipe and a device are all refused as not
    // regular files.
    const Case cases[] = {
        {path(QStringLiteral("none.xml")), QStringLiteral("Файл \"%1\" не существует!")},
        {path(QStringLiteral("folder.xml")), QStringLiteral("\"%1\" не является обычным файлом!")},
        {fifo, QStringLiteral("\"%1\" не является обычным файлом!")},
        {QStringLiteral("/dev/null"), QStringLiteral("\"%1\" не является обычным файлом!")},
    };
    for (const Case& c : cases) {
        try {
            import(c.file, ImportSettings());
            ADD_FAILURE() << "refused expected: " << c.file.toStdString();
        } catch (const ImportRefused& e) {
            EXPECT_EQ(e.message(), c.message.arg(c.file));
        }
    }
}

TEST_F(ImportTest, AliasCodeStoresTheRecordTwice)
{
    // 179901 becomes the alias (a2) of 170101.
    db().execute(QStringLiteral("update kodif set a2 = '179901' where a = '170101'"));
    db().commitRetaining();
    const QString f = writeFile(path(QStringLiteral("al.xml")),
                                exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD>"
                                                                "<GOD>2070</GOD><ROW>001</ROW><S1>170101</S1><N1>4</N1></TBL>")));
    // The record is stored under its code and again under the alias, and S1 keeps the original
    // code.
    const ImportResult r = import(f, keepWithoutQuestions());
    EXPECT_EQ(r.counters.added, 2);
    // Rows print as COL=value, with N1 shown to two decimals.
    EXPECT_EQ(tableRows(db(), QStringLiteral("(select lpu, s1, n1 from tbl where god = 2070)")),
              (QStringList{QStringLiteral("LPU=170101|S1=170101|N1=4.00"), QStringLiteral("LPU=179901|S1=170101|N1=4.00")}));
}

TEST_F(ImportTest, ListRecordsAreRenumberedAndReplaceTheStoredList)
{
    // The C1 values of the list of 170105 for Iп 2025.
    const auto listOf = [&] {
        return tableRows(db(), QStringLiteral("(select c1 from tbl where ntbl = 10 and lpu = '170105' and period = 'Iп' and god = 2025)"));
    };
    // The demo holds four list rows for this key.
    ASSERT_EQ(listOf().size(), 4);
    // gen_id with step 0 reads the generator without advancing it.
    const std::int64_t generator = db().scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID, 0) from rdb$database"));
    // Two list records with TIPSVODA 5 and empty, both for the same key.
    const QString f = writeFile(path(QStringLiteral("l.xml")),
                                exchangeFile({}, QStringLiteral(
                                    "<TBL><NTBL>10</NTBL><LPU>170105</LPU><PERIOD>Iп</PERIOD><GOD>2025</GOD><ROW>001</ROW>"
                                    "<TIPSVODA>5</TIPSVODA><C1>Новый А</C1></TBL>"
                                    "<TBL><NTBL>10</NTBL><LPU>170105</LPU><PERIOD>Iп</PERIOD><GOD>2025</GOD><ROW>001</ROW>"
                                    "<TIPSVODA/><C1>Новый Б</C1></TBL>")));
    // Each run replaces the stored list whole, so two runs still leave exactly two rows.
    for (int run = 0; run < 2; ++run) {
        const ImportResult r = import(f, keepWithoutQuestions());
        EXPECT_EQ(r.counters.added, 2);
        EXPECT_EQ(listOf(), (QStringList{QStringLiteral("C1=Новый А"), QStringLiteral("C1=Новый Б")}));
    }
    // The stored numbers come from the generator, beyond its value before the import, not from the
    // file's 5.
    EXPECT_GT(count(QStringLiteral("select min(tipsvoda) from tbl where ntbl = 10 and lpu = '170105' and god = 2025 and period = 'Iп'")),
              generator);
    // The other half-year keeps its list.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where ntbl = 10 and lpu = '170105' and period = 'IIп' and god = 2025")), 4);
}
