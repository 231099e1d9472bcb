// Reference books and table structure: hand-made files loading in
// reference-book mode, the exports, the round trip between installations,
// and the automatic update at start.

#include "ExchangeFixture.h"
#include "db/Settings.h"

#include <QFileInfo>

using namespace vexa;
using namespace vexa::exchange;
using namespace vexa::test;

namespace {

// Header fragment with a sender and VERSION_SPR; a successful reference load stores that version
// in the settings, as the checks against versionSpr() show.
const QString Version = QStringLiteral("<SENDER>Областной центр</SENDER><VERSION_SPR>15.01.2026</VERSION_SPR>");

// KODIF record whose B value is copied into B1; the arguments are UTF-8 literals, so Cyrillic
// names pass through QString::fromUtf8.
QString kodif(const char* a, const char* c, const char* b)
{
    return QStringLiteral("<KODIF><A>%1</A><C>%2</C><B>%3</B><B1>%3</B1><A3/><RAION>01</RAION><A2/></KODIF>")
        .arg(QString::fromUtf8(a), QString::fromUtf8(c), QString::fromUtf8(b));
}

} // namespace

class ReferenceTest : public ExchangeFixture {
protected:
    // Settings for reference-book mode; keep defaults to Yes so a load is kept without a question,
    // and tests that exercise prompting pass Ask.
    ImportSettings reference(KeepRule keep = KeepRule::Yes)
    {
        ImportSettings s;
        s.mode = ImportMode::Reference;
        s.keep = keep;
        return s;
    }
    // Empty optional while no reference version has ever been stored.
    std::optional<QString> versionSpr() { return db::SettingsStore(db()).value(db::key::VersionSpr); }
};

TEST_F(ReferenceTest, HandMadeReferenceFileLoads)
{
    // Counted before the import so the test can later show that the year-2024 record of table 260
    // updated an existing row instead of adding one.
    const std::int64_t rowsOf260 = count(QStringLiteral("select count(*) from \"ROWS\" where tbl = 260"));
    const QString f = writeFile(
        path(QStringLiteral("sprav.xml")),
        exchangeFile(Version,
                     kodif("170101", "0101", "ОКБ (новое имя)") + kodif("170501", "0501", "Новая ЦРБ") +
                         QStringLiteral(
                             "<SPRDATE><A>1</A><B>Врачи всех специальностей</B><GR>personal</GR></SPRDATE>"
                             "<SPRDATE><A>9</A><B>Новая группа</B><GR>personal</GR></SPRDATE>"
                             "<ROWS><A>001</A><B>Всего коек</B><C>0160000002000</C><NEXT/><A1/><A2/><A3/><A4/><A5/>"
                             "<ITEM>1</ITEM><TBL>2</TBL><GOD/></ROWS>"
                             "<ROWS><A>001</A><B>Всего 2024</B><C>0610000001000</C><ITEM>1</ITEM><TBL>260</TBL><GOD>2024</GOD></ROWS>"
                             "<COLUMNS><ENG>N9</ENG><AUTOINC>900000</AUTOINC><TBL>2</TBL><RUS>Новая графа=60</RUS>"
                             "<NEXT>900000</NEXT><GOD/></COLUMNS>"
                             "<AHH><AUTOINC>5</AUTOINC><A>ключ</A><B>значение</B></AHH>")));
    // The file holds eight records: two KODIF, two SPRDATE, two ROWS, one COLUMNS and one AHH; all
    // load, split as four added and four updated.
    const ImportResult r = import(f, reference());
    EXPECT_EQ(r.counters.errors, 0) << r.report.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.counters.added, 4);
    EXPECT_EQ(r.counters.updated, 4);
    EXPECT_TRUE(r.kept);
    // The existing 170101 row is renamed, while 170501 is new.
    EXPECT_EQ(db().scalarText(QStringLiteral("select b from kodif where a = '170101'")), QStringLiteral("ОКБ (новое имя)"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from kodif where a = '170501'")), 1);
    // The composite key touches one group only.
    EXPECT_EQ(db().scalarText(QStringLiteral("select b from sprdate where gr = 'personal' and a = '1'")),
              QStringLiteral("Врачи всех специальностей"));
    // The SPRDATE key includes GR, so the row with the same A in group kateg keeps its old name.
    EXPECT_NE(db().scalarText(QStringLiteral("select b from sprdate where gr = 'kateg' and a = '1'")),
              QStringLiteral("Врачи всех специальностей"));
    // A year-independent row and a row of one structure year, each alone.
    EXPECT_EQ(db().scalarText(QStringLiteral("select b from \"ROWS\" where tbl = 2 and god is null and a = '001'")),
              QStringLiteral("Всего коек"));
    // Exactly one 260 row now carries the new name, and the total is unchanged, so the record
    // replaced a row in place.
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"ROWS\" where tbl = 260 and b = 'Всего 2024'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"ROWS\" where tbl = 260")), rowsOf260);
    EXPECT_EQ(versionSpr(), QStringLiteral("15.01.2026"));
    // New records of this installation will not collide with the loaded AUTOINC.
    EXPECT_GT(db().nextId(), 900000);
}

TEST_F(ReferenceTest, ReferenceModeWritesOnlyReferenceTables)
{
    // Snapshot of every table, compared after the import to prove nothing was written.
    const auto before = fingerprint(db());
    const QString f = writeFile(
        path(QStringLiteral("bad.xml")),
        exchangeFile(Version,
                     QStringLiteral("<NASTR><AUTOINC>1</AUTOINC><A>Ust3</A><B>0</B></NASTR>"
                                    "<UST3><AUTOINC>77</AUTOINC><A>evil</A><C>T</C></UST3>"
                                    "<TBL><NTBL>1</NTBL><LPU>170101</LPU><PERIOD>I</PERIOD><GOD>2025</GOD><ROW>001</ROW></TBL>"
                                    "<GRARRAY><AUTOINC>1</AUTOINC></GRARRAY>"
                                    "<SPEC><B>Нет ключа</B></SPEC>")));
    const ImportResult r = import(f, reference());
    // Five records and five errors, one per record: non-reference tables such as NASTR, UST3 and
    // TBL, plus GRARRAY and a SPEC record without a key.
    EXPECT_EQ(r.counters.errors, 5);
    EXPECT_EQ(r.counters.added + r.counters.updated, 0);
    EXPECT_TRUE(changedTables(before, fingerprint(db())).isEmpty());
    EXPECT_TRUE(r.report.contains(QStringLiteral(
        "Таблица \"UST3\" не входит в состав справочников: запись не загружена!")));
}

TEST_F(ReferenceTest, ReferenceFileWithoutVersionIsRefused)
{
    // The header has a sender but no VERSION_SPR.
    const QString f = writeFile(path(QStringLiteral("nv.xml")),
                                exchangeFile(QStringLiteral("<SENDER>x</SENDER>"), kodif("170501", "0501", "x")));
    // Even with KeepRule::Ask, no keep question is asked: the single message shown is the refusal,
    // nothing is loaded and no version is stored.
    const ImportResult r = import(f, reference(KeepRule::Ask));
    EXPECT_EQ(r.failure, text::NoVersion);
    EXPECT_EQ(prompter_.messages(), QStringList{text::NoVersion});
    EXPECT_EQ(count(QStringLiteral("select count(*) from kodif where a = '170501'")), 0);
    EXPECT_FALSE(versionSpr().has_value());
}

TEST_F(ReferenceTest, HandMadeStructureFileLoads)
{
    // Six structure records: a group, a table, two columns and two rows, where the two ROWS share
    // A but one has GOD 2025 and the other none.
    const QString f = writeFile(
        path(QStringLiteral("StrucTbl.xml")),
        exchangeFile(QStringLiteral("<SENDER>x</SENDER><VERSION_SPR>01.02.2026</VERSION_SPR>"),
                     QStringLiteral("<GRPNAME><A>050</A><B>Новая тема</B><PERIOD>гд</PERIOD></GRPNAME>"
                                    "<TBLNAME><TBLNAME>050</TBLNAME><FORMKOD>0700000</FORMKOD><TBLKOD>001000</TBLKOD>"
                                    "<NTBL>500</NTBL><B>Новая таблица</B><VIDSVODA>свод:_сумма</VIDSVODA></TBLNAME>"
                                    "<COLUMNS><ENG>row_A</ENG><AUTOINC>800001</AUTOINC><TBL>500</TBL><RUS>Код=40</RUS><NEXT>1</NEXT><GOD>2025</GOD></COLUMNS>"
                                    "<COLUMNS><ENG>N1</ENG><AUTOINC>800002</AUTOINC><TBL>500</TBL><RUS>Всего=60</RUS><NEXT>2</NEXT><GOD>2025</GOD></COLUMNS>"
                                    "<ROWS><A>001</A><B>Всего</B><C>0700000001000</C><ITEM>1</ITEM><TBL>500</TBL><GOD>2025</GOD></ROWS>"
                                    "<ROWS><A>001</A><B>Всего</B><C>0700000001000</C><ITEM>1</ITEM><TBL>500</TBL><GOD/></ROWS>")));
    const ImportResult r = import(f, reference());
    EXPECT_EQ(r.counters.added, 6) << r.report.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db().scalarText(QStringLiteral("select tblname from tblname where ntbl = '500'")), QStringLiteral("050"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from columns where tbl = 500")), 2);
    // The year-bound row and the year-independent row are stored as two separate rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"ROWS\" where tbl = 500")), 2);
    // Loaded again: updated in place.
    const ImportResult again = import(f, reference());
    EXPECT_EQ(again.counters.updated, 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"ROWS\" where tbl = 500")), 2);
}

TEST_F(ReferenceTest, ReferenceExportLoadsOnAnotherInstallation)
{
    const QString f = path(ReferenceFileName);
    NullProgress progress;
    // The date passed in becomes the file's VERSION_SPR, written as 05.03.2024.
    const ExportResult e = ReferenceExport(db(), prompter_, progress, clock_, QDate(2024, 3, 5))
                               .exportReference(f, folder());
    ASSERT_TRUE(e.written);
    EXPECT_GT(e.records, 100);
    EXPECT_EQ(prompter_.messages().last(), QStringLiteral("Выгружено записей: ") + QString::number(e.records));
    const QByteArray bytes = readFile(f);
    EXPECT_TRUE(bytes.contains(toCp1251(QStringLiteral("<SENDER>Вексарий версии 3.106 [справочники]</SENDER>"
                                                        "<VERSION_SPR>05.03.2024</VERSION_SPR>"))));
    // The export journal records the file path and the record count, each line ending in CRLF.
    EXPECT_TRUE(fromCp1251(readFile(path(ExportJournalName)))
                    .contains(QStringLiteral("Файл: ") + f + QStringLiteral("\r\nВыгружено записей: ") +
                              QString::number(e.records) + QStringLiteral("\r\n")));

    // A second database, separate from db(), stands in for another installation.
    TempDatabase other = makeDatabase(false);
    // A KODIF row that exists only on this installation, used to check that a reference load does
    // not delete rows missing from the file.
    other.db->execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values ('990001', '0001', 'Только здесь', 'x', '99')"));
    other.db->commitRetaining();
    ImportSettings s = reference();
    s.journalFolder = folder();
    ScriptedPrompter p;
    // Imports with a fresh prompter, so no answers scripted for prompter_ leak in, and writes the
    // journal into folder().
    const ImportResult r = DataImport(*other.db, rights_, p, progress_, clock_).run(f, s);
    EXPECT_EQ(r.counters.errors, 0) << r.report.join(QLatin1Char('\n')).toStdString();
    // Every exported record loads as either added or updated, with none lost.
    EXPECT_EQ(r.counters.added + r.counters.updated, e.records);
    // KODIF is skipped because the target holds one extra row of its own; every other reference
    // table must match row for row.
    for (const QString& t : referenceTables()) {
        if (t == QLatin1String("KODIF"))
            continue;
        const QString table = QLatin1Char('"') + t + QLatin1Char('"');
        EXPECT_EQ(tableRows(*other.db, table), tableRows(db(), table)) << t.toStdString();
    }
    EXPECT_EQ(other.db->scalarInt(QStringLiteral("select count(*) from kodif")),
              count(QStringLiteral("select count(*) from kodif")) + 1); // its own row stays
    EXPECT_EQ(db::SettingsStore(*other.db).value(db::key::VersionSpr), QStringLiteral("05.03.2024"));
}

TEST_F(ReferenceTest, StructureExportOfChosenTables)
{
    // Exports the structure of only tables 002 and 260.
    const QString f = path(StructureFileName);
    NullProgress progress;
    const ExportResult e = ReferenceExport(db(), prompter_, progress, clock_, QDate(2026, 1, 2))
                               .exportStructure(f, {QStringLiteral("002"), QStringLiteral("260")}, folder());
    // Expected count: every GRPNAME row, plus one TBLNAME row per chosen table (two), plus the
    // COLUMNS and ROWS of tables 2 and 260.
    const std::int64_t expected = count(QStringLiteral("select count(*) from grpname")) + 2 +
                                  count(QStringLiteral("select count(*) from columns where tbl in (2, 260)")) +
                                  count(QStringLiteral("select count(*) from \"ROWS\" where tbl in (2, 260)"));
    EXPECT_EQ(e.records, expected);
    ExchangeReader reader(f);
    ASSERT_TRUE(reader.validate(true).ok());
    EXPECT_EQ(reader.version(), QStringLiteral("02.01.2026"));
    // Consecutive records with the same name collapse into one entry, so order shows each kind of
    // record written as one block and the order of those blocks.
    QStringList order;
    ExchangeRecord rec;
    while (reader.next(rec))
        if (order.isEmpty() || order.last() != rec.name)
            order << rec.name;
    EXPECT_EQ(order, (QStringList{QStringLiteral("GRPNAME"), QStringLiteral("TBLNAME"), QStringLiteral("COLUMNS"),
                                  QStringLiteral("ROWS")}));
    // An empty list of chosen tables is refused with ExportRefused.
    EXPECT_THROW(ReferenceExport(db(), prompter_, progress, clock_, QDate(2026, 1, 2)).exportStructure(f, {}, folder()),
                 ExportRefused);
}

TEST_F(ReferenceTest, AutomaticUpdateKeepsOnlyAFileThatLoadedWhole)
{
    QDir(folder()).mkpath(QStringLiteral("upg"));
    const QString sprav = path(QStringLiteral("upg/sprav.xml"));
    // An earlier version stored beforehand lets the test see whether the update overwrote it.
    db::SettingsStore(db()).setNow(db::key::VersionSpr, QStringLiteral("01.01.2025"));

    // One record of the file cannot load: nothing is kept, the file and the version stay.
    writeFile(sprav, exchangeFile(Version, kodif("170501", "0501", "Новая ЦРБ") +
                                               QStringLiteral("<KODIF><A>170502</A><C>0502</C></KODIF>")));
    const auto before = fingerprint(db());
    ScriptedProgress wait;
    // A false result leaves the file in place for a retry, changes no table, keeps the old version
    // and shows exactly one error.
    EXPECT_FALSE(updateReferenceAtStart(db(), sprav, folder(), prompter_, wait, clock_));
    EXPECT_TRUE(QFileInfo::exists(sprav));
    EXPECT_TRUE(changedTables(before, fingerprint(db())).isEmpty());
    EXPECT_EQ(versionSpr(), QStringLiteral("01.01.2025"));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, caption::Error);
    EXPECT_TRUE(prompter_.shown()[0].text.contains(QStringLiteral("оставлен для повторной попытки")));
    EXPECT_TRUE(wait.texts().contains(ReferenceWaitText));

    // A good file: kept, deleted, the version stored, the user told.
    prompter_.clear();
    // Overwrites the failed file with one valid record.
    writeFile(sprav, exchangeFile(Version, kodif("170501", "0501", "Новая ЦРБ")));
    // Success deletes the file, stores the header's version and shows the done message as the only
    // prompt.
    EXPECT_TRUE(updateReferenceAtStart(db(), sprav, folder(), prompter_, wait, clock_));
    EXPECT_FALSE(QFileInfo::exists(sprav));
    EXPECT_EQ(count(QStringLiteral("select count(*) from kodif where a = '170501'")), 1);
    EXPECT_EQ(versionSpr(), QStringLiteral("15.01.2026"));
    EXPECT_EQ(prompter_.transcript(), QStringList{QStringLiteral("Сообщение: ") + ReferenceDoneText});
    // Two journal entries, one per attempt, so the failed attempt was journaled as well.
    EXPECT_EQ(fromCp1251(readFile(path(ImportJournalName))).count(JournalSeparator), 2);
}
