// Two vexa-batch processes writing the same report key at the same moment
// through the local server. Whatever the timing, the key ends with the rows
// of one run, and a process that found the key taken says so in the
// program's words, never in the server's.
//
// The server is the one the other server tests use (localhost,
// VEXA_TEST_SERVER_PASSWORD); without it, or with VEXA_SKIP_SERVER_TESTS
// set, the tests are skipped. VEXA_BATCH_PROGRAM names another vexa-batch
// to drive (the one built beside the tests by default).

#include "db/Database.h"
#include "db/DbError.h"
#include "db/KeyLock.h"
#include "db/ScriptRunner.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace vexa;

namespace {

// Each test repeats its concurrent pair this many times, since which process wins changes from run
// to run. report prints how many rounds ended with one writer refused.
constexpr int Rounds = 20;

// rc stays -1 when the process did not finish in time or did not exit normally.
struct Outcome {
    int rc = -1;
    QString out, err;
};

// The key the tests write: institution rows of two tables, and a
// territory's consolidation of one table.
const QString Institution = QStringLiteral("170201");
const QString InstitutionPeriod = QStringLiteral("Iп");
const QString Territory = QStringLiteral("170598");
const QString ConsolidatedTable = QStringLiteral("2");
const QString ConsolidatedPeriod = QStringLiteral("II");
const QString Year = QStringLiteral("2025");

QString program()
{
    const QString chosen = qEnvironmentVariable("VEXA_BATCH_PROGRAM");
    // An empty VEXA_BATCH_PROGRAM counts as unset and falls back to the path set at build time.
    return chosen.isEmpty() ? QStringLiteral(VEXA_BATCH_PROGRAM_PATH) : chosen;
}

class ConcurrentWritersTest : public ::testing::Test {
protected:
    // Runs once for the suite: makes a demo database on the server and keeps one connection for
    // counting rows. A missing server or a wrong password sets skip_, so every test skips. Any
    // other DbError is rethrown, so a real failure is not hidden as a skip.
    static void SetUpTestSuite()
    {
        if (qEnvironmentVariableIsSet("VEXA_SKIP_SERVER_TESTS")) {
            skip_ = QStringLiteral("VEXA_SKIP_SERVER_TESTS is set");
            return;
        }
        // The server runs as its own user: the folder is opened to it.
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexa-writers-XXXXXX"));
        QFile::setPermissions(dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther);
        // The "localhost:" prefix sends the database name through the local server.
        name_ = QStringLiteral("localhost:") + dir_->filePath(QStringLiteral("vexa.gdb"));
        try {
            db::createDatabase(name_, test::serverPassword(), /*demo=*/true, /*forcedWrites=*/false);
            db::ConnectionParams p;
            p.database = name_;
            p.password = test::serverPassword();
            db_ = db::Database::connect(p);
        } catch (const db::DbError& e) {
            if (e.kind() != db::ErrorKind::LostConnection && e.kind() != db::ErrorKind::WrongPassword)
                throw;
            skip_ = QStringLiteral("no local server: ") + e.message();
        }
    }
    // The connection is closed before the folder holding the database file is removed.
    static void TearDownTestSuite()
    {
        db_.reset();
        dir_.reset();
    }

    void SetUp() override
    {
        // Every test skips with the reason SetUpTestSuite recorded.
        if (!skip_.isEmpty())
            GTEST_SKIP() << skip_.toStdString();
    }

    static QString file(const QString& name) { return dir_->filePath(name); }

    // The caller owns the returned process, and finish takes it over. The child gets the password,
    // plus a VEXA_HOME inside the temporary folder. start returns without waiting for the process
    // to run.
    static QProcess* start(const QStringList& args)
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEXA_DB_PASSWORD"), test::serverPassword());
        env.insert(QStringLiteral("VEXA_HOME"), dir_->path()); // journals and logs
        p->setProcessEnvironment(env);
        p->start(program(), args);
        return p;
    }

    // Waits up to two minutes. On timeout the process is killed, rc stays -1 and err says so; a
    // crash also leaves rc at -1. The unique_ptr deletes the process on every return path.
    static Outcome finish(QProcess* p)
    {
        std::unique_ptr<QProcess> owned(p);
        Outcome r;
        if (!p->waitForFinished(120000)) {
            p->kill();
            p->waitForFinished();
            r.err = QStringLiteral("did not finish");
            return r;
        }
        r.rc = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        r.out = QString::fromUtf8(p->readAllStandardOutput());
        r.err = QString::fromUtf8(p->readAllStandardError());
        return r;
    }

    static Outcome runOne(const QStringList& args) { return finish(start(args)); }

    // Both commands started at once.
    static std::pair<Outcome, Outcome> together(const QStringList& a, const QStringList& b)
    {
        // Both processes start before either is awaited, so their work overlaps. The order of the
        // finish calls only decides which one is waited on first.
        QProcess* first = start(a);
        QProcess* second = start(b);
        Outcome ra = finish(first);
        Outcome rb = finish(second);
        return {ra, rb};
    }

    static QStringList importOf(const QString& xml) { return {QStringLiteral("import"), name_, xml}; }
    static QStringList consolidation()
    {
        return {QStringLiteral("consolidate"), name_,         QStringLiteral("--table"),  ConsolidatedTable,
                QStringLiteral("--lpu"),       Territory,     QStringLiteral("--period"), ConsolidatedPeriod,
                QStringLiteral("--year"),      Year};
    }

    // The rows of the institution key and of the consolidated key.
    static std::int64_t institutionRows()
    {
        db_->commit(); // a fresh look at what the processes committed
        return db_->scalarInt(QStringLiteral("select count(*) from tbl where lpu = ? and period = ? and god = ? "
                                             "and ntbl in (10, 12)"),
                              {Institution, InstitutionPeriod, Year.toInt()});
    }
    static std::int64_t consolidatedRows()
    {
        db_->commit();
        return db_->scalarInt(QStringLiteral("select count(*) from svod where ntbl = ? and lpu = ? and period = ? "
                                             "and god = ?"),
                              {ConsolidatedTable.toInt(), Territory, ConsolidatedPeriod, Year.toInt()});
    }
    // Empties a key and forgets its lock row, so that the next writers
    // start from nothing at all.
    static void clearInstitution()
    {
        db_->execute(QStringLiteral("delete from tbl where lpu = ? and period = ? and god = ? and ntbl in (10, 12)"),
                     {Institution, InstitutionPeriod, Year.toInt()});
        // Lock rows are removed by lpu alone, across every period and year of that code.
        db_->execute(QStringLiteral("delete from keylock where lpu = ?"), {Institution});
        db_->commit();
    }
    static void clearConsolidation()
    {
        db_->execute(QStringLiteral("delete from svod where ntbl = ? and lpu = ? and period = ? and god = ?"),
                     {ConsolidatedTable.toInt(), Territory, ConsolidatedPeriod, Year.toInt()});
        db_->execute(QStringLiteral("delete from keylock where lpu = ?"), {Territory});
        db_->commit();
    }

    // Exports one key with a process run alone, before any race; --svod is added for a territory's
    // consolidated data. The exit code is checked with EXPECT, so the path is returned even when
    // the export failed.
    static QString exportFile(const QString& name, const QString& lpu, const QString& period, const QString& tables,
                              bool svod)
    {
        const QString xml = file(name);
        QStringList args{QStringLiteral("export"), name_,  QStringLiteral("--lpu"),    lpu,
                         QStringLiteral("--period"), period, QStringLiteral("--year"), Year,
                         QStringLiteral("--tables"), tables, QStringLiteral("--out"),  xml};
        if (svod)
            args << QStringLiteral("--svod");
        const Outcome r = runOne(args);
        EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
        return xml;
    }

    // Each process either did its work or found the key taken, and told so
    // in the program's words; returns whether one of them found it taken.
    static bool expectClean(const std::pair<Outcome, Outcome>& runs, int round)
    {
        bool conflict = false;
        for (const Outcome* r : {&runs.first, &runs.second}) {
            const QString all = r->out + r->err;
            // A refusal counts only with a non-zero exit plus the program's own
            // ConcurrentChangeText on stderr. Any other non-zero exit fails the round.
            const bool refused = r->rc != 0 && r->err.contains(db::ConcurrentChangeText);
            conflict = conflict || refused;
            EXPECT_TRUE(r->rc == 0 || refused) << "round " << round << ", rc " << r->rc << "\n"
                                               << all.toStdString();
            // Words that come from the server must not appear in either stream, whatever the exit
            // code.
            for (const char* raw : {"deadlock", "update conflict", "lock conflict", "concurrent update"})
                EXPECT_FALSE(all.contains(QLatin1String(raw), Qt::CaseInsensitive))
                    << "round " << round << ": " << all.toStdString();
        }
        // Callers add this to an int, so each round adds 0 or 1 to the count.
        return conflict;
    }

    static void report(const char* what, int conflicts)
    {
        // For information only: zero conflicts across all rounds still passes.
        std::cout << what << ": " << conflicts << " of " << Rounds << " rounds one writer found the key taken\n";
    }

    // Shared by every test of the suite. The database outlives each test, so every test clears its
    // key before each round.
    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline QString name_;
    static inline QString skip_;
    static inline std::unique_ptr<db::Database> db_;
};

} // namespace

TEST_F(ConcurrentWritersTest, ImportAndImportOfTheSameFile)
{
    // The file holds the institution's rows of tables 10 and 12 as the demo has them. single is
    // that row count, and each round must end with exactly it: not doubled by both imports, not
    // lost.
    const QString xml = exportFile(QStringLiteral("institution.xml"), Institution, InstitutionPeriod,
                                   QStringLiteral("10,12"), false);
    const std::int64_t single = institutionRows();
    ASSERT_GT(single, 0);
    int conflicts = 0;
    for (int round = 1; round <= Rounds; ++round) {
        clearInstitution();
        conflicts += expectClean(together(importOf(xml), importOf(xml)), round);
        ASSERT_EQ(institutionRows(), single) << "round " << round;
    }
    report("import + import", conflicts);
}

TEST_F(ConcurrentWritersTest, ConsolidationAndConsolidationOfTheSameKey)
{
    // One consolidation run alone sets the count that every raced round must end with.
    const Outcome first = runOne(consolidation());
    ASSERT_EQ(first.rc, 0) << first.err.toStdString();
    const std::int64_t single = consolidatedRows();
    ASSERT_GT(single, 0);
    int conflicts = 0;
    for (int round = 1; round <= Rounds; ++round) {
        clearConsolidation();
        conflicts += expectClean(together(consolidation(), consolidation()), round);
        ASSERT_EQ(consolidatedRows(), single) << "round " << round;
    }
    report("consolidation + consolidation", conflicts);
}

TEST_F(ConcurrentWritersTest, ImportOfConsolidatedDataAndConsolidationOfTheSameKey)
{
    const Outcome first = runOne(consolidation());
    ASSERT_EQ(first.rc, 0) << first.err.toStdString();
    const std::int64_t single = consolidatedRows();
    ASSERT_GT(single, 0);
    // The consolidated rows are exported as svod data, so the import writes the same key that the
    // consolidation does.
    const QString xml =
        exportFile(QStringLiteral("consolidated.xml"), Territory, ConsolidatedPeriod, ConsolidatedTable, true);
    int conflicts = 0;
    for (int round = 1; round <= Rounds; ++round) {
        clearConsolidation();
        // which one starts first alternates
        const auto runs = round % 2 ? together(importOf(xml), consolidation()) : together(consolidation(), importOf(xml));
        conflicts += expectClean(runs, round);
        ASSERT_EQ(consolidatedRows(), single) << "round " << round;
    }
    report("import of consolidated data + consolidation", conflicts);
}

TEST_F(ConcurrentWritersTest, CopyAndCopyIntoTheSameKey)
{
    // Table 2 keeps one set of rows per key (it is no list table), so a
    // second copy must never add its rows to the first one's.
    const QString from = QStringLiteral("170101");
    const QString period = QStringLiteral("I");
    const QString toYear = QStringLiteral("2024");
    // The source key is rewritten with exactly three rows of table 2, so the expected target count
    // is 3 whatever the demo held.
    db_->execute(QStringLiteral("delete from tbl where ntbl = 2 and lpu = ? and period = ? and god = ?"),
                 {from, period, Year.toInt()});
    for (const char* row : {"001", "002", "003"})
        db_->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1) "
                                    "values (2, ?, ?, ?, ?, 0, 7)"),
                     {from, period, Year.toInt(), QString::fromLatin1(row)});
    db_->commit();

    const QStringList copy{QStringLiteral("copy"),      name_,  QStringLiteral("--table"),     QStringLiteral("2"),
                           QStringLiteral("--lpu"),     from,   QStringLiteral("--period"),    period,
                           QStringLiteral("--year"),    Year,   QStringLiteral("--to-table"),  QStringLiteral("2"),
                           QStringLiteral("--to-lpu"),  Institution, QStringLiteral("--to-period"), period,
                           QStringLiteral("--to-year"), toYear};
    // Counts the institution's table 2 rows in 2024, after a commit so that the processes'
    // committed work is seen.
    auto targetRows = [&] {
        db_->commit();
        return db_->scalarInt(QStringLiteral("select count(*) from tbl where ntbl = 2 and lpu = ? and period = ? "
                                             "and god = ?"),
                              {Institution, period, toYear.toInt()});
    };
    // Clears the target rows and the lock rows for that code and year, so each round starts with
    // an empty target.
    auto clearTarget = [&] {
        db_->execute(QStringLiteral("delete from tbl where ntbl = 2 and lpu = ? and period = ? and god = ?"),
                     {Institution, period, toYear.toInt()});
        db_->execute(QStringLiteral("delete from keylock where lpu = ? and god = ?"), {Institution, toYear.toInt()});
        db_->commit();
    };
    clearTarget();
    const Outcome first = runOne(copy);
    ASSERT_EQ(first.rc, 0) << first.out.toStdString() << first.err.toStdString();
    const std::int64_t single = targetRows();
    ASSERT_EQ(single, 3);

    int refusals = 0;
    for (int round = 1; round <= Rounds; ++round) {
        clearTarget();
        const auto runs = together(copy, copy);
        for (const Outcome* r : {&runs.first, &runs.second}) {
            const QString all = r->out + r->err;
            // the loser either found the key taken or, coming after, found the rows there
            const bool refused = r->rc != 0
                && (r->err.contains(db::ConcurrentChangeText) || r->err.contains(QStringLiteral("уже присутствуют")));
            // Unlike expectClean, every non-zero exit is counted, whichever message it gave.
            refusals += r->rc != 0;
            EXPECT_TRUE(r->rc == 0 || refused) << "round " << round << ", rc " << r->rc << "\n" << all.toStdString();
            for (const char* raw : {"deadlock", "update conflict", "lock conflict", "concurrent update"})
                EXPECT_FALSE(all.contains(QLatin1String(raw), Qt::CaseInsensitive))
                    << "round " << round << ": " << all.toStdString();
        }
        // Three rows after every round: one copy wrote them, and the other added nothing.
        ASSERT_EQ(targetRows(), single) << "round " << round;
    }
    report("copy + copy", refusals);
}
