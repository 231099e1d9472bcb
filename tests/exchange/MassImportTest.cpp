// Mass import: each file of a folder loads whole or not at all and moves
// to the dated folder or to its "Failure" subfolder.

#include "ExchangeFixture.h"
#include "exchange/MassImport.h"

#include <QFileInfo>

using namespace vexa;
using namespace vexa::exchange;
using namespace vexa::test;

namespace {

// Builds one TBL record for table 12 and the given year, writing the year into N1 as well, so
// reading n1 back shows which record landed; extra goes inside the record after N1. For example,
// record(2086, "<N1>x</N1>") gives the record a second, non-numeric N1, which is how e.xml gets
// its bad record.
QString record(int god, const QString& extra = QString())
{
    return QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>%1</GOD><ROW>001</ROW>"
                          "<TIPSVODA>0</TIPSVODA><N1>%1</N1>%2</TBL>")
        .arg(god)
        .arg(extra);
}

// Lists files and subfolders together, sorted by name and without "." and "..", so one QStringList
// comparison checks the whole content of a folder, including where subfolders such as "Failure"
// sort.
QStringList listing(const QString& folder)
{
    QDir d(folder);
    return d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class MassImportTest : public ExchangeFixture {
protected:
    // Every test starts with an empty "in" folder under the fixture folder, which put() then
    // fills.
    MassImportTest()
    {
        QDir(folder()).mkpath(QStringLiteral("in"));
    }
    QString in() const { return path(QStringLiteral("in")); }
    // The expected folder name assumes that clock_, which runBatch passes to MassImport, reports
    // this date.
    QString dated() const { return path(QStringLiteral("in/2026-03-05")); }
    void put(const QString& name, const QByteArray& bytes) { writeFile(in() + QLatin1Char('/') + name, bytes); }
    // Runs one batch over in() with the fixture rights and clock, and writes the journal into
    // folder(), where journalEntries reads it back; both progress sinks discard their reports.
    MassImportResult runBatch()
    {
        NullProgress files, records;
        return MassImport(db(), rights_, files, records, clock_, folder()).run(in());
    }
    // Each processed file adds one journal entry, so counting separators in the cp1251-decoded
    // journal counts the files handled.
    int journalEntries() { return int(fromCp1251(readFile(path(ImportJournalName))).count(JournalSeparator)); }
};

TEST_F(MassImportTest, GoodFilesMoveToTheDatedFolderBrokenOnesToFailure)
{
    put(QStringLiteral("a.xml"), exchangeFile({}, record(2081)));
    // The upper-case extension checks that b.XML is still picked up as an xml file.
    put(QStringLiteral("b.XML"), exchangeFile({}, record(2082)));
    put(QStringLiteral("c.xml"), exchangeFile({}, record(2083)));
    put(QStringLiteral("d.xml"), exchangeFile({}, record(2084)).chopped(30));                  // does not parse
    put(QStringLiteral("e.xml"), exchangeFile({}, record(2085) + record(2086, QStringLiteral("<N1>x</N1>")))); // one bad record
    put(QStringLiteral("f.xml"), exchangeFile({}, QString()));                                  // empty DATA
    put(QStringLiteral("g.xml"), exchangeFile({}, QStringLiteral("<TBL/><TBL> </TBL>")));       // nothing to load
    // Not an xml file: it is left out of counted and stays in the input folder untouched.
    put(QStringLiteral("notes.txt"), "not an exchange file");

    const MassImportResult r = runBatch();
    // Seven xml files are counted and each gets its own result; notes.txt is not among them.
    EXPECT_EQ(r.counted, 7);
    EXPECT_EQ(r.files.size(), 7u);
    EXPECT_TRUE(r.errors());
    EXPECT_EQ(r.status(), MassErrorsStatus);
    // g.xml has nothing to load yet lands in the dated folder rather than in Failure, and the
    // journal marks it Nothing instead of Failed.
    EXPECT_EQ(listing(in()), (QStringList{QStringLiteral("2026-03-05"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(listing(dated()), (QStringList{QStringLiteral("Failure"), QStringLiteral("a.xml"), QStringLiteral("b.XML"),
                                             QStringLiteral("c.xml"), QStringLiteral("g.xml")}));
    EXPECT_EQ(listing(dated() + QStringLiteral("/Failure")),
              (QStringList{QStringLiteral("d.xml"), QStringLiteral("e.xml"), QStringLiteral("f.xml")}));
    // Only 2081..2083 reach tbl: the valid 2085 record of e.xml is absent because its file failed
    // as a whole.
    EXPECT_EQ(tableRows(db(), QStringLiteral("(select god from tbl where god between 2081 and 2086)")),
              (QStringList{QStringLiteral("GOD=2081"), QStringLiteral("GOD=2082"), QStringLiteral("GOD=2083")}));
    // The journal holds 3 Kept, 1 Nothing and 3 Failed entries, seven in all, one per xml file.
    EXPECT_EQ(journalEntries(), 7);
    const QString journal = fromCp1251(readFile(path(ImportJournalName)));
    EXPECT_EQ(journal.count(masstext::Kept), 3);
    EXPECT_EQ(journal.count(masstext::Nothing), 1);
    EXPECT_EQ(journal.count(masstext::Failed), 3);
    EXPECT_TRUE(journal.contains(text::EmptyData));
}

TEST_F(MassImportTest, ExistingRowsAreUpdatedWithoutQuestionsAndSameNameIsReplaced)
{
    put(QStringLiteral("a.xml"), exchangeFile({}, record(2025)));
    EXPECT_FALSE(runBatch().errors());
    // This query returns n1, which record() set equal to the year, so 2025 proves the row was
    // written.
    EXPECT_EQ(count(QStringLiteral("select n1 from tbl where ntbl = 12 and lpu = '170101' and period = 'Iп' and god = 2025")), 2025);
    put(QStringLiteral("a.xml"), exchangeFile({}, record(2025, QStringLiteral("<N2>7</N2>"))));
    const MassImportResult r = runBatch();
    EXPECT_EQ(r.status(), MassCleanStatus);
    EXPECT_EQ(r.files[0].counters.updated, 1);
    // The row already existed, yet the second run updated it without showing any prompt.
    EXPECT_TRUE(prompter_.shown().empty());
    // The second a.xml replaced the first one of the same name in the dated folder.
    EXPECT_TRUE(readFile(dated() + QStringLiteral("/a.xml")).contains("<N2>7</N2>"));
}

TEST_F(MassImportTest, AFileThatCannotBeMovedIsLoadedOnceAndReported)
{
    // A plain file sitting on the dated folder's path means that folder cannot be created, so no
    // file can be moved.
    writeFile(dated(), "a file where the dated folder should be");
    put(QStringLiteral("a.xml"), exchangeFile({}, record(2091)));
    put(QStringLiteral("b.xml"), exchangeFile({}, record(2092)));
    const MassImportResult r = runBatch();
    EXPECT_EQ(r.files.size(), 2u);
    // Both files are still loaded, each only once, and are then listed as unmovable, which counts
    // as an error for the batch.
    EXPECT_EQ(r.unmovable, (QStringList{QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    EXPECT_TRUE(r.errors());
    EXPECT_EQ(journalEntries(), 2);
    EXPECT_TRUE(fromCp1251(readFile(path(ImportJournalName))).contains(QStringLiteral("не удалось переместить")));
}

TEST_F(MassImportTest, Refusals)
{
    NullProgress files, records;
    // Returns the ImportRefused message, or an empty string when run() finishes without refusing.
    const auto refusal = [&](const QString& folder, const admin::Rights& rights) {
        try {
            MassImport(db(), rights, files, records, clock_, this->folder()).run(folder);
        } catch (const ImportRefused& e) {
            return e.message();
        }
        return QString();
    };
    // An empty folder path is refused.
    EXPECT_EQ(refusal(QString(), rights_), QStringLiteral("Укажите папку для загрузки!"));
    // in() exists but holds no xml file yet.
    EXPECT_EQ(refusal(in(), rights_), QStringLiteral("В выбранной папке отсутствуют xml-файлы!"));
    put(QStringLiteral("a.xml"), exchangeFile({}, record(2093)));
    admin::UserRecord u;
    u.name = QStringLiteral("oper");
    // A user record carrying only a name gives rights without administrator access; the run is
    // refused and a.xml is left where it was.
    EXPECT_EQ(refusal(in(), admin::Rights::ofUser(u)), NoAdministratorText);
    EXPECT_TRUE(QFileInfo::exists(in() + QStringLiteral("/a.xml")));
}
