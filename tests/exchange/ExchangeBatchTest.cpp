// The exchange commands of vexa-batch: the nightly chain export → import,
// the mass import, the reference and structure exports, and the refusals.

#include "ExchangeFixture.h"
#include "admin/Password.h"
#include "admin/UserStore.h"
#include "db/Settings.h"
#include "db/OutputTarget.h"
#include "documents/DocumentBatch.h"
#include "exchange/ExchangeBatch.h"
#include "exchange/MassImport.h"
#include "support/BatchRun.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

using namespace vexa;
using namespace vexa::exchange;
using namespace vexa::test;

using Outcome = BatchOutcome;

// Registers the exchange commands in a registry owned by the test, and points VEXA_HOME at the
// fixture folder so the journals a command writes land where path() reads them. The destructor
// unsets the variable so it cannot affect later tests.
class ExchangeBatchTest : public ExchangeFixture {
protected:
    ExchangeBatchTest()
    {
        addExchangeCommands(commands_);
        qputenv("VEXA_HOME", folder().toUtf8()); // the journals go to the program folder
    }
    ~ExchangeBatchTest() override { qunsetenv("VEXA_HOME"); }

    // Runs a command as vexa-batch would after parsing its command line.
    Outcome run(const QString& command, const QStringList& positional, const QMap<QString, QString>& options = {},
            const QStringList& flags = {})
    {
        // Skips command-line parsing and calls runBatch with the already-split parts. The tests
        // read rc, out and err from the result: rc 0 means success, 1 a run that failed, and 2 an
        // option value or target refused before any work.
        return runBatch(commands_, command, positional, options, flags);
    }

    // Holds only the exchange commands, except in NoOutputWritesOverTheDatabase, which adds the
    // document commands to it.
    batch::Registry commands_;
};

// Checks both registration and each command's declared option kinds: import takes two positional
// arguments, svod is a flag on export, and tables takes a value.
TEST_F(ExchangeBatchTest, CommandsAreRegisteredWithTheirOptions)
{
    for (const char* name : {"export", "import", "mass-import", "export-reference", "export-structure"})
        ASSERT_TRUE(commands_.count(QString::fromLatin1(name))) << name;
    EXPECT_EQ(commands_.at(QStringLiteral("import")).positional, 2);
    EXPECT_TRUE(commands_.at(QStringLiteral("export")).flags.contains(QStringLiteral("svod")));
    EXPECT_TRUE(commands_.at(QStringLiteral("export")).valueOptions.contains(QStringLiteral("tables")));
}

// Exports tables 10 and 12 of lpu 170201 for one period, then imports the file into a second
// database from which that lpu's rows were deleted. The row counts must match.
TEST_F(ExchangeBatchTest, NightlyExportThenImportElsewhere)
{
    const QString file = path(QStringLiteral("night.xml"));
    const Outcome e = run(QStringLiteral("export"), {t_.path},
                      {{QStringLiteral("lpu"), QStringLiteral("170201")},
                       {QStringLiteral("period"), QStringLiteral("Iп")},
                       {QStringLiteral("year"), QStringLiteral("2025")},
                       {QStringLiteral("tables"), QStringLiteral("12,10")},
                       {QStringLiteral("out"), file}});
    ASSERT_EQ(e.rc, 0) << e.err.toStdString();
    // The expected count comes from the source database with the same filter, so the check holds
    // whatever rows the fixture contains.
    const std::int64_t expected =
        count(QStringLiteral("select count(*) from tbl where lpu = '170201' and period = 'Iп' and god = 2025 and ntbl in (10, 12)"));
    EXPECT_TRUE(e.out.contains(QStringLiteral("Выгружено записей: ") + QString::number(expected))) << e.out.toStdString();
    // The journal is cp1251 text; the tables option "12,10" is recorded with semicolons and in the
    // order given.
    EXPECT_TRUE(fromCp1251(readFile(path(ExportJournalName))).contains(QStringLiteral("Таблицы: 12;10")));

    TempDatabase other = makeDatabase(true);
    other.db->execute(QStringLiteral("delete from tbl where lpu = '170201'"));
    other.db->commitRetaining();
    other.db.reset(); // the batch opens the file itself

    // With keep=no the run reports NotKeptLine. The next run, without the option, reports
    // KeptLine, so keeping the data is the default.
    const Outcome dry = run(QStringLiteral("import"), {other.path, file}, {{QStringLiteral("keep"), QStringLiteral("no")}});
    EXPECT_EQ(dry.rc, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.contains(NotKeptLine));
    const Outcome real = run(QStringLiteral("import"), {other.path, file});
    EXPECT_EQ(real.rc, 0) << real.err.toStdString();
    EXPECT_TRUE(real.out.contains(KeptLine)) << real.out.toStdString();

    db::ConnectionParams cp;
    cp.database = other.path;
    auto check = db::Database::connect(cp);
    EXPECT_EQ(check->scalarInt(QStringLiteral("select count(*) from tbl where lpu = '170201'")), expected);
    // Each of the two import runs leaves one separator in the import journal, which is why the
    // count is 2.
    EXPECT_EQ(fromCp1251(readFile(path(ImportJournalName))).count(JournalSeparator), 2);
}

// The first record is valid, and the second fails on a non-numeric N1. Without keep nothing stays
// (count 0 for 2077); keep=yes retains the good record but still returns 1; an unknown keep value
// is refused with 2.
TEST_F(ExchangeBatchTest, ImportWithAFailingRecordKeepsNothingUnlessTold)
{
    const QString file = writeFile(path(QStringLiteral("bad.xml")),
                                   exchangeFile({}, QStringLiteral(
                                       "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2077</GOD><ROW>001</ROW></TBL>"
                                       "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2078</GOD><ROW>001</ROW><N1>?</N1></TBL>")));
    const QString dbPath = t_.path;
    // The fixture's connection is released before the batch opens the database file itself.
    t_.db.reset();
    EXPECT_EQ(run(QStringLiteral("import"), {dbPath, file}).rc, 1);
    db::ConnectionParams cp;
    cp.database = dbPath;
    // A fresh connection for each check reads only what the batch committed.
    EXPECT_EQ(db::Database::connect(cp)->scalarInt(QStringLiteral("select count(*) from tbl where god = 2077")), 0);
    EXPECT_EQ(run(QStringLiteral("import"), {dbPath, file}, {{QStringLiteral("keep"), QStringLiteral("yes")}}).rc, 1);
    EXPECT_EQ(db::Database::connect(cp)->scalarInt(QStringLiteral("select count(*) from tbl where god = 2077")), 1);
    EXPECT_EQ(run(QStringLiteral("import"), {dbPath, file}, {{QStringLiteral("keep"), QStringLiteral("maybe")}}).rc, 2);
}

// The second record's C1 holds 126 characters, one over the limit of 125, so it fails while the
// first loads. Counts and KeptLine go to out; the failed record's position, raw XML and reason go
// only to err.
TEST_F(ExchangeBatchTest, FailedRecordsAreReportedOnTheErrorStream)
{
    const QString file = writeFile(path(QStringLiteral("mixed.xml")),
                                   exchangeFile({}, QStringLiteral(
                                       "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2077</GOD><ROW>001</ROW></TBL>"
                                       "<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2078</GOD><ROW>001</ROW>"
                                       "<C1>") + QString(126, QLatin1Char('z')) + QStringLiteral("</C1></TBL>")));
    const QString dbPath = t_.path;
    t_.db.reset();
    const Outcome r = run(QStringLiteral("import"), {dbPath, file}, {{QStringLiteral("keep"), QStringLiteral("yes")}});
    EXPECT_EQ(r.rc, 1);
    // The run's report on the output...
    EXPECT_TRUE(r.out.contains(QStringLiteral("Добавлено записей: 1"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Ошибочных записей: 1"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(KeptLine)) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("ОШИБКА"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("<GOD>2078</GOD>"))) << r.out.toStdString();
    // ...the failed record, where it stands in the file and why, on the error stream.
    EXPECT_TRUE(r.err.contains(QStringLiteral("ОШИБКА при загрузке в таблицу \"TBL\""))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Запись №2 раздела DATA файла:"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("<GOD>2078</GOD>"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("длиной 126 символов длиннее допустимого (не более 125)"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Добавлено записей")));
}

// Exports reference and structure files from the fixture database and loads both into the other
// database with the reference flag. It then mass-imports a folder of data files into that same
// database.
TEST_F(ExchangeBatchTest, MassImportAndReferenceFiles)
{
    const QString dbPath = t_.path;
    t_.db.reset();
    const QString sprav = path(QStringLiteral("sprav.xml"));
    const QString struc = path(QStringLiteral("StrucTbl.xml"));
    EXPECT_EQ(run(QStringLiteral("export-reference"), {dbPath}, {{QStringLiteral("out"), sprav}}).rc, 0);
    const Outcome s = run(QStringLiteral("export-structure"), {dbPath},
                      {{QStringLiteral("tables"), QStringLiteral("2,260")}, {QStringLiteral("out"), struc}});
    EXPECT_EQ(s.rc, 0) << s.err.toStdString();
    // export-structure without a tables option is refused with 2.
    EXPECT_EQ(run(QStringLiteral("export-structure"), {dbPath}, {{QStringLiteral("out"), struc}}).rc, 2);

    TempDatabase fresh = makeDatabase(false);
    const QString freshPath = fresh.path;
    fresh.db.reset();
    const Outcome ref = run(QStringLiteral("import"), {freshPath, sprav}, {}, {QStringLiteral("reference")});
    EXPECT_EQ(ref.rc, 0) << ref.err.toStdString() << ref.out.toStdString();
    EXPECT_EQ(run(QStringLiteral("import"), {freshPath, struc}, {}, {QStringLiteral("reference")}).rc, 0);
    // A data file read as a reference file lacks VERSION_SPR.
    const QString data = writeFile(path(QStringLiteral("d.xml")), exchangeFile({}, QStringLiteral("<TBL><NTBL>1</NTBL></TBL>")));
    const Outcome wrong = run(QStringLiteral("import"), {freshPath, data}, {}, {QStringLiteral("reference")});
    EXPECT_EQ(wrong.rc, 1);
    EXPECT_TRUE(wrong.err.contains(text::NoVersion));

    // mass-import takes a folder and reports each file as index/total with its base name, so
    // in/a.xml appears as "1/1 (a)".
    QDir(folder()).mkpath(QStringLiteral("in"));
    writeFile(path(QStringLiteral("in/a.xml")),
              exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD><GOD>2079</GOD><ROW>001</ROW></TBL>")));
    const Outcome m = run(QStringLiteral("mass-import"), {freshPath, path(QStringLiteral("in"))});
    EXPECT_EQ(m.rc, 0) << m.err.toStdString();
    EXPECT_TRUE(m.out.contains(QStringLiteral("1/1 (a): загружен"))) << m.out.toStdString();
    EXPECT_TRUE(m.out.contains(MassCleanStatus));

    db::ConnectionParams cp;
    cp.database = freshPath;
    auto check = db::Database::connect(cp);
    EXPECT_GT(check->scalarInt(QStringLiteral("select count(*) from kodif")), 10);
    EXPECT_EQ(check->scalarInt(QStringLiteral("select count(*) from tbl where god = 2079")), 1);
}

// Every command that writes a file must refuse, with rc 2, an --out naming the database by any
// route: the path itself, a symlink, a hard link, a relative path, or a path with "/./" inserted.
// The message repeats the target as given.
TEST_F(ExchangeBatchTest, NoOutputWritesOverTheDatabase)
{
    documents::addDocumentCommands(commands_);
    const QString symlink = path(QStringLiteral("link.gdb"));
    const QString hardLink = path(QStringLiteral("hard.gdb"));
    ASSERT_TRUE(QFile::link(t_.path, symlink));
    // QFile offers no hard-link call, so POSIX link() is used; it returns 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(t_.path).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString targets[] = {t_.path, symlink, hardLink, QDir::current().relativeFilePath(t_.path),
                               QFileInfo(t_.path).path() + QStringLiteral("/./") + QFileInfo(t_.path).fileName()};
    const QMap<QString, QString> period = {{QStringLiteral("lpu"), QStringLiteral("170201")},
                                           {QStringLiteral("period"), QStringLiteral("Iп")},
                                           {QStringLiteral("year"), QStringLiteral("2025")}};
    struct Command {
        const char* name;
        QMap<QString, QString> options;
    };
    QMap<QString, QString> document = period;
    document[QStringLiteral("table")] = QStringLiteral("1");
    document[QStringLiteral("format")] = QStringLiteral("xlsx");
    const Command commands[] = {
        {"export", period},
        {"export-reference", {}},
        {"export-structure", {{QStringLiteral("tables"), QStringLiteral("1")}}},
        {"document", document},
    };
    const std::int64_t rows = count(QStringLiteral("select count(*) from tbl"));
    for (const Command& c : commands) {
        for (const QString& target : targets) {
            SCOPED_TRACE(testing::Message() << c.name << " --out " << target.toStdString());
            QMap<QString, QString> options = c.options;
            options[QStringLiteral("out")] = target;
            // The database argument stays the original path; only --out varies, so each refusal is
            // about the target alone.
            const Outcome o = run(QString::fromLatin1(c.name), {t_.path}, options);
            EXPECT_EQ(o.rc, 2);
            EXPECT_TRUE(o.err.contains(db::DatabaseTargetText.arg(target))) << o.err.toStdString();
        }
    }
    // The file itself still holds the database (a fresh connection reads it).
    db::ConnectionParams cp;
    cp.database = t_.path;
    // The count taken before the loop must be unchanged after all twenty refused runs.
    EXPECT_EQ(db::Database::connect(cp)->scalarInt(QStringLiteral("select count(*) from tbl")), rows);

    // Another file that exists is replaced, and the command says so.
    const QString old = path(QStringLiteral("old.xml"));
    // An existing file that is not the database is overwritten, and the command reports the
    // replacement on its output.
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    const Outcome replaced = run(QStringLiteral("export-reference"), {t_.path}, {{QStringLiteral("out"), old}});
    EXPECT_EQ(replaced.rc, 0) << replaced.err.toStdString();
    EXPECT_TRUE(replaced.out.contains(QStringLiteral("Заменен существующий файл ") + old)) << replaced.out.toStdString();
    EXPECT_NE(readFile(old), QByteArray("old"));
}

// Argument checks. An unknown period code fails with 1 and names the code, a non-numeric year is
// refused with 2, and an unknown table or a missing database fails with 1; none of these runs may
// create the output file.
TEST_F(ExchangeBatchTest, Refusals)
{
    const QString file = path(QStringLiteral("x.xml"));
    const QMap<QString, QString> base = {{QStringLiteral("lpu"), QStringLiteral("170201")},
                                         {QStringLiteral("period"), QStringLiteral("Iп")},
                                         {QStringLiteral("year"), QStringLiteral("2025")},
                                         {QStringLiteral("out"), file}};
    auto with = [&](const QString& k, const QString& v) {
        QMap<QString, QString> o = base;
        o[k] = v;
        return o;
    };
    const Outcome period = run(QStringLiteral("export"), {t_.path}, with(QStringLiteral("period"), QStringLiteral("13")));
    EXPECT_EQ(period.rc, 1);
    EXPECT_TRUE(period.err.contains(QStringLiteral("Нет периода с кодом 13")));
    EXPECT_EQ(run(QStringLiteral("export"), {t_.path}, with(QStringLiteral("year"), QStringLiteral("20x5"))).rc, 2);
    EXPECT_EQ(run(QStringLiteral("export"), {t_.path}, with(QStringLiteral("tables"), QStringLiteral("999"))).rc, 1);
    EXPECT_EQ(run(QStringLiteral("export"), {path(QStringLiteral("none.gdb"))}, base).rc, 1);
    EXPECT_FALSE(QFileInfo::exists(file));

    // With the password system on, a user and the password are needed, and the user's rights apply.
    admin::UserRecord u;
    u.name = QStringLiteral("oper");
    u.passwordHash = admin::hashPassword(QStringLiteral("secret"));
    admin::UserStore(db()).save(u);
    // The user and the Ust3 setting are saved through the fixture's connection before it is
    // released; with Ust3 set to 1, the runs below require a user.
    db::SettingsStore(db()).setNow(db::key::Ust3, QStringLiteral("1"));
    const QString dbPath = t_.path;
    t_.db.reset();
    // Without --user the run fails, and the message names the missing option.
    const Outcome anonymous = run(QStringLiteral("export"), {dbPath}, base);
    EXPECT_EQ(anonymous.rc, 1);
    EXPECT_TRUE(anonymous.err.contains(QStringLiteral("--user")));
    // The password is read from VEXA_USER_PASSWORD, not from an option: a wrong one fails with 1,
    // the right one lets the export through.
    qputenv("VEXA_USER_PASSWORD", "wrong");
    EXPECT_EQ(run(QStringLiteral("export"), {dbPath}, with(QStringLiteral("user"), QStringLiteral("oper"))).rc, 1);
    qputenv("VEXA_USER_PASSWORD", "secret");
    EXPECT_EQ(run(QStringLiteral("export"), {dbPath}, with(QStringLiteral("user"), QStringLiteral("oper"))).rc, 0);
    // A minimal reference file. Importing it needs administrator rights, which oper lacks, so the
    // run fails with NoAdministratorText even though the password is right.
    const QString sprav = writeFile(path(QStringLiteral("s.xml")),
                                    exchangeFile(QStringLiteral("<VERSION_SPR>01.01.2026</VERSION_SPR>"),
                                                 QStringLiteral("<SPEC><A>099</A><B>x</B></SPEC>")));
    const Outcome notAdmin = run(QStringLiteral("import"), {dbPath, sprav}, {{QStringLiteral("user"), QStringLiteral("oper")}},
                             {QStringLiteral("reference")});
    EXPECT_EQ(notAdmin.rc, 1);
    EXPECT_TRUE(notAdmin.err.contains(NoAdministratorText));
    // Cleared so the password cannot reach tests that run later in the same process.
    qunsetenv("VEXA_USER_PASSWORD");
}
