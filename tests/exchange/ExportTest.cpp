// Data export: what a data file holds for an institution and a territory,
// its name, header and journal, and the refusals.

#include "ExchangeFixture.h"
#include "db/OutputTarget.h"
#include "exchange/ExchangeReader.h"

#include <QFileInfo>
#include <functional>

using namespace vexa;
using namespace vexa::exchange;
using namespace vexa::test;

// Fixture for data export. It builds requests for one theme and reads back the records of a
// written file.
class ExportTest : public ExchangeFixture {
protected:
    // Looks up the theme's period class in grpname.period and turns the period name into the
    // stored codes of that class. The third scope member is left empty, which means all tables of
    // the theme, as AllTablesMeansTheTablesOfTheTheme shows. An explicit empty list is refused
    // instead, as Refusals shows.
    ExportRequest request(const QString& lpu, const QString& theme, const QString& periodName, int year)
    {
        ExportRequest r;
        r.lpu = lpu;
        r.periodName = periodName;
        r.year = year;
        const QString cls = db().scalarText(QStringLiteral("select period from grpname where a = ?"), {theme});
        r.scopes = {{theme, exportPeriodCodes(periodName, workspace::periodClassOf(cls), workspace::quarterNames(false)), {}}};
        // The journal is written to the test folder, so tests read it from there.
        r.journalFolder = folder();
        return r;
    }
    // Builds a new DataExport for every run with the fixture's prompter, progress and fixed clock,
    // so the journal dates are predictable.
    ExportResult run(const ExportRequest& r)
    {
        return DataExport(db(), prompter_, progress_, clock_).run(r);
    }
    // Record element names of a written file, in order, with their LPU.
    QStringList records(const QString& file)
    {
        ExchangeReader reader(file);
        // An empty file fails validation with EmptyData, so an empty file is also accepted here.
        EXPECT_TRUE(reader.validate(false).ok() || reader.recordCount() == 0);
        QStringList out;
        ExchangeRecord rec;
        while (reader.next(rec))
            out << rec.name + QLatin1Char(':') + rec.fields[1].value + QLatin1Char(':') + rec.fields[0].value;
        return out;
    }
};

TEST_F(ExportTest, InstitutionFileNameHeaderAndJournal)
{
    ExportRequest r = request(QStringLiteral("170201"), QStringLiteral("020"), QStringLiteral("I полугодие"), 2025);
    // The prefix ends in '_' ("01_" gives "01_2024_..."), and dataFileName appends the year, the
    // name and ".xml".
    r.file = dataFileName(folder(), *periodPrefix(r.periodName, workspace::quarterNames(false)), 2025,
                          QStringLiteral("Березовская ЦРБ"));
    EXPECT_EQ(QFileInfo(r.file).fileName(), QStringLiteral("Iп_2025_Березовская ЦРБ.xml"));
    const ExportResult e = run(r);
    // The expected count comes from the database for the theme's tables 10, 11 and 12.
    const std::int64_t expected = count(QStringLiteral(
        "select count(*) from tbl where lpu = '170201' and period = 'Iп' and god = 2025 and ntbl in (10, 11, 12)"));
    // More than three rows keeps the comparison from passing on a trivial count.
    ASSERT_GT(expected, 3);
    EXPECT_EQ(e.records, expected);

    ExchangeReader reader(r.file);
    ASSERT_TRUE(reader.validate(false).ok());
    // _TABLES_ is empty because no table list was set; with table list "1" it carries "1", as the
    // territory test checks.
    EXPECT_EQ(reader.headerFields(),
              (NamedValues{{QStringLiteral("SENDER"), QStringLiteral("Вексарий версии 3.106")},
                           {QStringLiteral("_GOD_"), QStringLiteral("2025")},
                           {QStringLiteral("_PERIOD_"), QStringLiteral("I полугодие")},
                           {QStringLiteral("_LPU_"), QStringLiteral("Березовская ЦРБ (170201)")},
                           {QStringLiteral("_TABLES_"), QString()}}));
    ExchangeRecord first;
    ASSERT_TRUE(reader.next(first));
    QStringList columns;
    for (const ExchangeField& f : first.fields)
        columns << f.name;
    EXPECT_EQ(columns.mid(0, 6), (QStringList{QStringLiteral("NTBL"), QStringLiteral("LPU"), QStringLiteral("PERIOD"),
                                              QStringLiteral("GOD"), QStringLiteral("ROW"), QStringLiteral("TIPSVODA")}));
    EXPECT_EQ(columns.size(), 82); // every column of TBL, in its order

    // transcript() puts "Сообщение: " in front of each message box.
    EXPECT_EQ(prompter_.transcript(), QStringList{QStringLiteral("Сообщение: Выгружено записей: ") + QString::number(expected)});
    // The journal is cp1251 with CRLF line ends. The date comes from the fixed clock, and an empty
    // table list is written as "все".
    EXPECT_EQ(fromCp1251(readFile(path(ExportJournalName))),
              JournalSeparator + QStringLiteral("\r\nДата выгрузки: 05.03.2026 10:15:30\r\nФайл: ") + r.file +
                  QStringLiteral("\r\nВыгружено записей: ") + QString::number(expected) +
                  QStringLiteral("\r\nГод: 2025\r\nПериод: I полугодие\r\nТерритория: Березовская ЦРБ (170201)\r\n"
                                 "Таблицы: все\r\n"));
}

TEST_F(ExportTest, TerritoryExpandsForEnteredRowsButNotForConsolidatedRows)
{
    // Four consolidated rows: the territory 170598, its member 010100, 170101, and 010100 again
    // for period II. Only the first two must be exported.
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) values "
                                "(1, '170598', 'I', 2025, '001', 0, 1)"));
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) values "
                                "(1, '010100', 'I', 2025, '001', 0, 2)"));
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) values "
                                "(1, '170101', 'I', 2025, '001', 0, 3)"));
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) values "
                                "(1, '010100', 'II', 2025, '001', 0, 4)"));
    // The rows are committed so that the export's reads see them.
    db().commitRetaining();
    ExportRequest r = request(QStringLiteral("170598"), QStringLiteral("010"), QStringLiteral("I квартал"), 2025);
    // Only table 1 is exported; tableList goes into the header and the journal.
    r.scopes[0].tables = std::vector<int>{1};
    r.tableList = QStringLiteral("1");
    // svod asks for the consolidated rows besides the entered ones.
    r.svod = true;
    r.file = path(QStringLiteral("region.xml"));
    run(r);
    const QStringList recs = records(r.file);
    // SVOD first: the territory's own row, then its direct members' rows.
    ASSERT_GE(recs.size(), 3);
    EXPECT_EQ(recs.mid(0, 2), (QStringList{QStringLiteral("SVOD:170598:1"), QStringLiteral("SVOD:010100:1")}));
    // TBL rows of every institution of the region, after the composition expanded twice.
    QStringList lpus;
    for (const QString& rec : recs.mid(2)) {
        EXPECT_TRUE(rec.startsWith(QStringLiteral("TBL:"))) << rec.toStdString();
        lpus << rec.section(QLatin1Char(':'), 1, 1);
    }
    lpus.removeDuplicates();
    // The entered rows come from twelve distinct institutions.
    EXPECT_EQ(lpus.size(), 12);
    // Every table-1 row of period I 2025 appears exactly once: the SVOD pair plus all of them,
    // with no duplicates.
    EXPECT_EQ(recs.size(), 2 + count(QStringLiteral("select count(*) from tbl where ntbl = 1 and period = 'I' and god = 2025")));
    EXPECT_TRUE(fromCp1251(readFile(path(ExportJournalName))).contains(QStringLiteral("Таблицы: 1\r\n")));
    ExchangeReader reader(r.file);
    reader.validate(false);
    // The last header field is _TABLES_, which holds the table list.
    EXPECT_EQ(reader.headerFields().back().second, QStringLiteral("1"));
}

TEST_F(ExportTest, AllTablesMeansTheTablesOfTheTheme)
{
    // Table 260 (theme 040, yearly) has rows for the year; theme 999 is yearly too.
    ExportRequest r = request(QStringLiteral("170101"), QStringLiteral("040"), QStringLiteral("Весь год"), 2025);
    r.file = path(QStringLiteral("t.xml"));
    run(r);
    const QStringList recs = records(r.file);
    ASSERT_FALSE(recs.isEmpty());
    // Every record's NTBL is 260, one of theme 040's tables.
    for (const QString& rec : recs)
        EXPECT_TRUE(rec.endsWith(QStringLiteral(":260"))) << rec.toStdString();
}

TEST_F(ExportTest, EmptySelectionStillWritesAFile)
{
    // No rows exist for 2099, so the selection is empty.
    ExportRequest r = request(QStringLiteral("170101"), QStringLiteral("010"), QStringLiteral("I квартал"), 2099);
    r.file = path(QStringLiteral("empty.xml"));
    const ExportResult e = run(r);
    // A file is still written and reported with zero records; reading it back gives EmptyData.
    EXPECT_TRUE(e.written);
    EXPECT_EQ(e.records, 0);
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Выгружено записей: 0")});
    ExchangeReader reader(r.file);
    EXPECT_EQ(reader.validate(false).message(), text::EmptyData);
}

// More members than a list of statement parameters may hold: 1,600
// institutions in 32 districts of 50, one row each.
TEST_F(ExportTest, RegionOfAnySizeExportsEveryMembersRowsOnce)
{
    // kodif holds a code (a), a short code (c), names (b, b1) and a composition (a3). Each a3
    // joins the four-character short codes of its members. For example, d=1, i=0 gives c 5050 and
    // institution 175050. Each district's a3 holds 50 such codes, and the region's a3 holds the 32
    // district codes.
    db::Query kodif(db(), QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values (?, ?, ?, ?, ?, '50')"));
    db::Query row(db(), QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) "
                                       "values (1, ?, 'I', 2025, '001', 0, 1)"));
    QStringList expected;
    QString regionA3;
    for (int d = 0; d < 32; ++d) {
        QString a3;
        for (int i = 0; i < 50; ++i) {
            const QString c = QString::number(5000 + d * 50 + i);
            kodif.execute({QStringLiteral("17") + c, c, c, c, db::Value()});
            row.execute({QStringLiteral("17") + c});
            expected << QStringLiteral("TBL:17") + c + QStringLiteral(":1");
            a3 += c;
        }
        // District short codes are D000 to D031, with full codes 01D000 and so on.
        const QString district = QStringLiteral("D%1").arg(d, 3, 10, QLatin1Char('0'));
        kodif.execute({QStringLiteral("01") + district, district, district, district, a3});
        regionA3 += district;
    }
    // The region 01RG00 expands twice, first to districts and then to institutions.
    kodif.execute({QStringLiteral("01RG00"), QStringLiteral("RG00"), QStringLiteral("Регион"),
                   QStringLiteral("Регион"), regionA3});
    db().commitRetaining();

    ExportRequest r = request(QStringLiteral("01RG00"), QStringLiteral("010"), QStringLiteral("I квартал"), 2025);
    r.scopes[0].tables = std::vector<int>{1};
    r.file = path(QStringLiteral("region.xml"));
    // 32 districts × 50 institutions, with one row each, gives 1600.
    EXPECT_EQ(run(r).records, 1600);
    // Records come out in the same order as they were inserted, which is also ascending code
    // order.
    EXPECT_EQ(records(r.file), expected);
}

TEST_F(ExportTest, MemberNamedTwiceExportsItsRowsOnce)
{
    // 0101 named twice and once more through the city's composition.
    db().execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values "
                                "('01DP00', 'DP00', 'Дубли', 'Дубли', '0101010201010100', '01')"));
    // The only consolidated row belongs to member 010100.
    db().execute(QStringLiteral("insert into svod (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) values "
                                "(1, '010100', 'I', 2025, '001', 0, 2)"));
    // A row whose LPU has no KODIF record belongs to no territory's export
    // (the stray-record search finds it), even when it ends in a member's code.
    db().execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) values "
                                "(1, '990101', 'I', 2025, '001', 0, 3)"));
    db().commitRetaining();
    ExportRequest r = request(QStringLiteral("01DP00"), QStringLiteral("010"), QStringLiteral("I квартал"), 2025);
    r.scopes[0].tables = std::vector<int>{1};
    // svod adds consolidated rows of the territory and its members.
    r.svod = true;
    r.file = path(QStringLiteral("dup.xml"));
    run(r);
    QStringList tbl;
    QStringList svod;
    // Records are split by element name into entered and consolidated rows.
    for (const QString& rec : records(r.file))
        (rec.startsWith(QStringLiteral("TBL:")) ? tbl : svod) << rec;
    // One SVOD row, although its member is named more than once.
    EXPECT_EQ(svod, QStringList{QStringLiteral("SVOD:010100:1")});
    // one row of table 1 per institution of the city
    EXPECT_EQ(tbl, (QStringList{QStringLiteral("TBL:170101:1"), QStringLiteral("TBL:170102:1"),
                                QStringLiteral("TBL:170103:1"), QStringLiteral("TBL:170104:1"),
                                QStringLiteral("TBL:170105:1")}));
}

TEST_F(ExportTest, ExistingFileIsReplacedOnlyWhenConfirmed)
{
    ExportRequest r = request(QStringLiteral("170101"), QStringLiteral("010"), QStringLiteral("I квартал"), 2025);
    // writeFile returns the path, so r.file points at an existing file holding "old".
    r.file = writeFile(path(QStringLiteral("old.xml")), "old");
    // Cancel on the replace question writes nothing, not even the journal.
    prompter_.answer(Answer::Cancel);
    EXPECT_FALSE(run(r).written);
    EXPECT_EQ(readFile(r.file), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(path(ExportJournalName)));
    // shown() records each question's caption and text.
    EXPECT_EQ(prompter_.shown()[0].caption, text::ConfirmCaption);
    EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("Файл ") + r.file + QStringLiteral(" уже существует. Заменить его?"));

    // After Ok the file is replaced and starts with the XML declaration.
    prompter_.answer(Answer::Ok);
    EXPECT_TRUE(run(r).written);
    EXPECT_TRUE(readFile(r.file).startsWith(Declaration));
}

TEST_F(ExportTest, Refusals)
{
    // A month in a quarterly theme selects no stored period.
    ExportRequest r = request(QStringLiteral("170101"), QStringLiteral("010"), QStringLiteral("Март"), 2025);
    r.file = path(QStringLiteral("x.xml"));
    EXPECT_THROW(run(r), ExportRefused);
    // An explicitly empty table list is refused with ChooseTable, unlike the unset list that means
    // all tables.
    r = request(QStringLiteral("170101"), QStringLiteral("010"), QStringLiteral("I квартал"), 2025);
    r.file = path(QStringLiteral("x.xml"));
    r.scopes[0].tables = std::vector<int>{};
    try {
        run(r);
        ADD_FAILURE();
    } catch (const ExportRefused& e) {
        EXPECT_EQ(e.message(), text::ChooseTable);
    }
    // Neither refusal left a file behind.
    EXPECT_FALSE(QFileInfo::exists(r.file));
}

// The export windows call these services with the file the user named.
TEST_F(ExportTest, NoExportGoesOverTheDatabaseOrAFileBeingRead)
{
    // A symbolic link that points at the database file.
    const QString link = path(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::link(t_.path, link));
    const QString incoming = writeFile(path(QStringLiteral("incoming.xml")),
                                       exchangeFile({}, QStringLiteral("<TBL><NTBL>1</NTBL></TBL>")));
    // One record has been read, so the reader keeps the incoming file open while the exports run.
    ExchangeReader reader(incoming);
    ExchangeRecord record;
    ASSERT_TRUE(reader.next(record)); // the import is under way: the file is held
    // These bytes are compared at the end to show the file was not touched.
    const QByteArray incomingBytes = readFile(incoming);

    // Each target is paired with the exact refusal text expected for it.
    const struct {
        const char* what;
        QString file;
        QString refusal;
    } targets[] = {
        {"a link to the database", link, db::DatabaseTargetText.arg(link)},
        {"the database by a relative path", QDir::current().relativeFilePath(t_.path),
         db::DatabaseTargetText.arg(QDir::current().relativeFilePath(t_.path))},
        {"the file being imported", incoming, db::SourceTargetText.arg(incoming)},
    };
    // The reference and structure exports share one ReferenceExport, dated by the fixed clock.
    ReferenceExport reference(db(), prompter_, progress_, clock_, clock_.today());
    const std::pair<const char*, std::function<void(const QString&)>> exports[] = {
        {"data", [&](const QString& file) {
             ExportRequest r = request(QStringLiteral("170101"), QStringLiteral("010"), QStringLiteral("I квартал"), 2025);
             r.file = file;
             run(r);
         }},
        {"reference", [&](const QString& file) { reference.exportReference(file, folder()); }},
        {"structure", [&](const QString& file) { reference.exportStructure(file, {QStringLiteral("1")}, folder()); }},
    };
    // All three exports are tried against all three targets; each must throw ExportRefused with
    // the target's text, and returning normally fails the test.
    for (const auto& [name, write] : exports)
        for (const auto& t : targets) {
            SCOPED_TRACE(testing::Message() << name << " to " << t.what);
            try {
                write(t.file);
                ADD_FAILURE() << "written";
            } catch (const ExportRefused& e) {
                EXPECT_EQ(e.message(), t.refusal);
            }
        }
    // Every refusal comes before the replace question, so nothing was asked.
    EXPECT_TRUE(prompter_.shown().empty()) << "refused before any question";
    // The link is still a link and was not replaced by a file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(incoming), incomingBytes);
    EXPECT_FALSE(QFileInfo::exists(path(ExportJournalName)));
    // The database still opens and answers a query after all attempts.
    EXPECT_EQ(db().scalarInt(QStringLiteral("select count(*) from rdb$database")), 1);
}

TEST(ExportRules, ConsolidatedDataOfferedOnlyInTheYearlyMedstatTheme)
{
    // As the window test uses it, the second argument counts period codes and the third tells a
    // territory from an institution. Theme 999 offers consolidated data for several codes or for a
    // territory; theme 010 never does.
    EXPECT_TRUE(consolidatedOffered(QStringLiteral("999"), 2, false));
    EXPECT_TRUE(consolidatedOffered(QStringLiteral("999"), 1, true));
    EXPECT_FALSE(consolidatedOffered(QStringLiteral("999"), 1, false));
    EXPECT_FALSE(consolidatedOffered(QStringLiteral("010"), 4, true));
    // Slashes and ".." in the institution name cannot lead out of the folder: "ЦРБ/../../etc"
    // becomes "ЦРБ.etc".
    EXPECT_EQ(QFileInfo(dataFileName(QStringLiteral("/tmp/out"), QStringLiteral("01_"), 2024,
                                     QStringLiteral("ЦРБ/../../etc"))).fileName(),
              QStringLiteral("01_2024_ЦРБ.etc.xml"));
}
