// Writers of one report key exclude each other: two connections to one
// database, the second taking a key the first holds.

#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/KeyLock.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace vexa::db;

namespace {

struct Key {
    KeyRows rows = KeyRows::Tbl;
    int ntbl = 10;
    QString lpu = QStringLiteral("170201");
    QString period = QStringLiteral("Iп");
    int year = 2025;
};

void take(Database& db, const Key& k)
{
    lockReportKey(db, k.rows, k.ntbl, k.lpu, k.period, k.year);
}

// The error the second writer gets, or nothing.
std::optional<DbError> tryTake(Database& db, const Key& k)
{
    try {
        take(db, k);
    } catch (const DbError& e) {
        return e;
    }
    return std::nullopt;
}

std::unique_ptr<Database> secondConnection(const vexa::test::TempDatabase& t)
{
    ConnectionParams p;
    p.database = t.path;
    return Database::connect(p);
}

} // namespace

TEST(KeyLock, SecondWriterOfTheSameKeyFailsInTheProgramsWords)
{
    auto t = vexa::test::makeDatabase(false);
    auto other = secondConnection(t);
    const Key held;
    struct Case {
        const char* name;
        Key key;
        bool conflict;
    };
    Key svod = held;
    svod.rows = KeyRows::Svod;
    Key table = held;
    table.ntbl = 12;
    Key lpu = held;
    lpu.lpu = QStringLiteral("170202");
    Key period = held;
    period.period = QStringLiteral("II");
    Key year = held;
    year.year = 2024;
    Key padded = held; // codes compare without their trailing blanks
    padded.lpu += QStringLiteral("  ");
    padded.period += QStringLiteral(" ");
    const Case cases[] = {
        {"the same key", held, true},      {"the same key, padded codes", padded, true},
        {"consolidated rows", svod, false}, {"another table", table, false},
        {"another territory", lpu, false},  {"another period", period, false},
        {"another year", year, false},
    };
    for (bool firstTime : {true, false}) { // the key's row inserted, then updated
        BatchScope scope(*t.db);
        take(*t.db, held);
        for (const Case& c : cases) {
            const std::optional<DbError> e = tryTake(*other, c.key);
            EXPECT_EQ(e.has_value(), c.conflict) << c.name << " " << firstTime;
            if (e) {
                EXPECT_EQ(e->kind(), ErrorKind::LockConflict) << c.name;
                EXPECT_EQ(e->message(), ConcurrentChangeText) << c.name;
                EXPECT_EQ(QString::fromUtf8(e->what()), ConcurrentChangeText) << c.name;
            }
        }
        other->commit();
        scope.commit();
    }
}

TEST(KeyLock, KeyIsFreeOnceTheHolderCommitsOrUndoesItsWork)
{
    auto t = vexa::test::makeDatabase(false);
    auto other = secondConnection(t);
    const Key k;

    // committed: the next writer takes the key and sees the rows written under it
    {
        BatchScope scope(*t.db);
        take(*t.db, k);
        t.db->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\") values (10, '170201', 'Iп', 2025, '001')"));
        scope.commit();
    }
    EXPECT_FALSE(tryTake(*other, k).has_value());
    EXPECT_EQ(other->scalarInt(QStringLiteral("select count(*) from tbl where ntbl = 10")), 1);
    other->commit();

    // rolled back: the key is free again at once, while the holder's
    // transaction goes on
    {
        BatchScope scope(*t.db);
        take(*t.db, k);
        EXPECT_TRUE(tryTake(*other, k).has_value());
        scope.rollback();
    }
    EXPECT_FALSE(tryTake(*other, k).has_value());
    other->commit();
}

// A database made before the lock table existed gets it at the first
// write, without committing the work in progress.
TEST(KeyLock, OlderDatabaseGetsTheTableAtTheFirstWrite)
{
    auto t = vexa::test::makeDatabase(false);
    t.db->execute(QStringLiteral("drop table KEYLOCK"));
    t.db->commit();
    auto writer = secondConnection(t);
    auto reader = secondConnection(t);

    BatchScope scope(*writer);
    writer->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\") values (10, '170201', 'Iп', 2025, '001')"));
    take(*writer, Key{});
    EXPECT_TRUE(tryTake(*reader, Key{}).has_value()); // the key is held from now on
    EXPECT_EQ(reader->scalarInt(QStringLiteral("select count(*) from tbl")), 0); // nothing was committed
    scope.rollback();
    EXPECT_FALSE(tryTake(*reader, Key{}).has_value());
}

// The statement that takes keys stays prepared on the connection; the idle
// commit is still a hard one, so that garbage collection is not held back
// by a connection that once took a key.
TEST(KeyLock, KeptStatementLeavesTheIdleCommitHard)
{
    auto t = vexa::test::makeDatabase(false);
    take(*t.db, Key{});
    const std::int64_t before = t.db->scalarInt(QStringLiteral("select current_transaction from rdb$database"));
    t.db->setIdleCommitInterval(50);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto other = secondConnection(t); // starts after the idle commit
    EXPECT_GT(other->scalarInt(QStringLiteral("select mon$oldest_snapshot from mon$database")), before);
    take(*t.db, Key{}); // and the kept statement still works
}
