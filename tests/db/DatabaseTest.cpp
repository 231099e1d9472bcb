/*
 * Exercises the Database wrapper against a live database. It covers exact numeric and text round
 * trips, refusals of text too long for a parameter or a column, transaction control, nested
 * BatchScope savepoints, lock conflicts between connections, the idle commit timer and how
 * procedure exceptions are reported. Tests on sharedDatabase use distinct ntbl values and end with
 * rollbackRetaining, so the shared database keeps none of their rows. Tests that commit or need a
 * second connection get their own database from makeDatabase and attach to it again through
 * ConnectionParams with its path.
 */
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa::db;

namespace {

// Each test works on its own table number in the shared database.
void insertRow(Database& db, int ntbl, const Value& n1, const QString& c1 = QString())
{
    // All other columns are fixed, so rows differ only by ntbl. A null QString c1 is sent as a SQL
    // null, while an empty but non-null QString would be sent as empty text.
    db.execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, c1) "
                              "values (?, '010001', 'I', 2026, '001', 0, ?, ?)"),
               {ntbl, n1, c1.isNull() ? Value() : Value(c1)});
}

Value readN1(Database& db, int ntbl)
{
    return db.scalar(QStringLiteral("select n1 from tbl where ntbl = ?"), {ntbl});
}

int countRows(Database& db, int ntbl)
{
    // count(*) always yields one row; the scalarInt result is narrowed to int.
    return int(db.scalarInt(QStringLiteral("select count(*) from tbl where ntbl = ?"), {ntbl}));
}

} // namespace

TEST(Database, NumericValuesTravelExactly)
{
    auto& db = vexa::test::sharedDatabase();
    const char* values[] = {"9999999999.99", "-9999999999.99", "0.01", "-0.10", "1234567.89", "0"};
    int ntbl = 9001;
    for (const char* text : values) {
        auto d = Decimal::parse(text);
        ASSERT_TRUE(d);
        insertRow(db, ntbl, *d);
        Value back = readN1(db, ntbl);
        ASSERT_FALSE(back.isNull()) << text;
        // Values are compared both as Decimals and as text at scale 2, so "0" must come back as
        // "0.00" and "-0.10" must keep its trailing zero.
        EXPECT_EQ(back.toDecimal(2), d->rescaled(2)) << text;
        EXPECT_EQ(back.toDecimal(2).toString(), d->rescaled(2).toString()) << text;
        // Each value gets its own row: 9001 holds 9999999999.99 and 9002 holds -9999999999.99,
        // which is why their sum below must print as 0.00.
        ++ntbl;
    }
    // A sum of exact values stays exact.
    EXPECT_EQ(db.scalarNumber(QStringLiteral("select sum(n1) from tbl where ntbl in (9001, 9002)")).toString(), "0.00");
    // Discards this test's rows so the shared database is unchanged for later tests.
    db.rollbackRetaining();
}

TEST(Database, NullsTextAndDates)
{
    auto& db = vexa::test::sharedDatabase();
    insertRow(db, 9100, Value(), QStringLiteral("Центральная районная больница"));
    EXPECT_TRUE(readN1(db, 9100).isNull());
    EXPECT_EQ(db.scalarText(QStringLiteral("select c1 from tbl where ntbl = 9100")),
              QStringLiteral("Центральная районная больница"));
    db.execute(QStringLiteral("update tbl set d1 = ? where ntbl = 9100"), {QDate(2026, 2, 28)});
    EXPECT_EQ(db.scalar(QStringLiteral("select d1 from tbl where ntbl = 9100")).toDate(), QDate(2026, 2, 28));
    // No row: the helpers answer 0 / empty / null.
    EXPECT_EQ(db.scalarInt(QStringLiteral("select ntbl from tbl where ntbl = -1")), 0);
    EXPECT_EQ(db.scalarText(QStringLiteral("select c1 from tbl where ntbl = -1")), QString());
    // With no row, scalar gives a null Value, where scalarInt and scalarText give 0 and an empty
    // string.
    EXPECT_TRUE(db.scalar(QStringLiteral("select c1 from tbl where ntbl = -1")).isNull());
    db.rollbackRetaining();
}

TEST(Database, CharacterOutsideWin1251IsRefused)
{
    auto& db = vexa::test::sharedDatabase();
    try {
        // These characters have no windows-1251 form, so the insert must throw a DbError of kind
        // Transliteration.
        insertRow(db, 9200, Value(), QStringLiteral("漢字"));
        FAIL() << "expected a transliteration error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Transliteration) << e.code() << " " << e.message().toStdString();
    }
    db.rollbackRetaining();
}

TEST(Database, TextLongerThanAParameterCarriesIsRefusedNotCut)
{
    auto& db = vexa::test::sharedDatabase();
    // char_length of the parameter cast to a text blob reports how many characters actually
    // reached the server, so a shortened parameter would show a smaller number.
    const QString length = QStringLiteral("select char_length(cast(? as blob sub_type text)) from rdb$database");
    // The longest text arrives whole.
    EXPECT_EQ(db.scalarInt(length, {QString(32765, QLatin1Char('x'))}), 32765);
    // Longer ones, counted in UTF-8 bytes, are refused with the reason;
    // 65,536 + 3 bytes once arrived as 3.
    for (const QString& text : {QString(32766, QLatin1Char('x')), QString(16383, QChar(0x0436)),
                                QString(65539, QLatin1Char('x'))}) {
        try {
            // The three texts are 32766 ASCII bytes, 16383 two-byte Cyrillic characters (also
            // 32766 bytes) and 65539 bytes. The limit is therefore passed by one byte however the
            // bytes are made up.
            db.scalarInt(length, {text});
            FAIL() << "expected a refusal of " << text.size() << " characters";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("длиннее допустимого"))) << e.message().toStdString();
        }
    }
    // A too-long value in an insert throws as well, and the count confirms that no row with ntbl
    // 9300 was written.
    EXPECT_THROW(insertRow(db, 9300, Value(), QString(70000, QLatin1Char('a'))), DbError);
    EXPECT_EQ(db.scalarInt(QStringLiteral("select count(*) from tbl where ntbl = 9300")), 0);
    db.rollbackRetaining();
}

TEST(Database, TextLongerThanItsColumnIsRefusedBeforeTheServer)
{
    auto& db = vexa::test::sharedDatabase();
    const QString insert = QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, c1) "
                                          "values (9400, ?, 'I', 2026, ?, 0, ?)");
    const QString cyrillic125 = QString(125, QChar(0x0436)); // 250 bytes in UTF-8, 125 characters
    struct Case {
        const char* name;
        QString lpu, row, c1;
        const char* refusal; // empty: stored whole
    };
    // The refusal texts give the limits these cases probe: lpu holds 8 characters, ROW holds 5 and
    // c1 holds 125. Trailing blanks are dropped before the check, so "010001  " and 125 y's
    // followed by three blanks still fit. In the last case the escape character is shown as ?, and
    // the value still counts as 8 characters.
    const Case cases[] = {
        {"exact lengths", QStringLiteral("12345678"), QStringLiteral("00001"), QString(125, QLatin1Char('x')), ""},
        {"Cyrillic counted in characters", QStringLiteral("010001"), QStringLiteral("002"), cyrillic125, ""},
        {"blanks past the end are dropped", QStringLiteral("010001  "), QStringLiteral("003"),
         QString(125, QLatin1Char('y')) + QStringLiteral("   "), ""},
        {"text one over", QStringLiteral("010001"), QStringLiteral("004"), QString(126, QLatin1Char('x')),
         "длиной 126 символов длиннее допустимого (не более 125); данные не записаны"},
        {"Cyrillic one over", QStringLiteral("010001"), QStringLiteral("005"), cyrillic125 + QChar(0x0436),
         "длиной 126 символов длиннее допустимого (не более 125)"},
        {"code one over", QStringLiteral("123456789"), QStringLiteral("006"), QString(), "\"123456789\" длиной 9 символов"},
        {"control characters are not shown", QStringLiteral("010001"), QStringLiteral("0\x1b[31m07"), QString(),
         "\"0?[31m07\" длиной 8 символов длиннее допустимого (не более 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Params params{c.lpu, c.row, c.c1.isNull() ? Value() : Value(c.c1)};
        // An empty refusal marks a case that must be stored. Its c1 is read back by ROW and must
        // equal the input without trailing blanks.
        if (!*c.refusal) {
            EXPECT_NO_THROW(db.execute(insert, params));
            EXPECT_EQ(db.scalarText(QStringLiteral("select c1 from tbl where ntbl = 9400 and \"ROW\" = ?"), {c.row}),
                      c.c1.trimmed());
            continue;
        }
        try {
            db.execute(insert, params);
            ADD_FAILURE() << "expected a refusal";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
            // Besides containing the expected words, every refusal must stay under 200 characters.
            EXPECT_LT(e.message().size(), 200) << e.message().toStdString();
        }
        // ROW is cut to 5 characters for the lookup, the column's limit. A zero count shows that
        // the refused insert left nothing behind.
        EXPECT_EQ(db.scalarInt(QStringLiteral("select count(*) from tbl where ntbl = 9400 and \"ROW\" = ?"),
                               {c.row.left(5)}),
                  0);
    }
    // A search with a code longer than the column is refused too, with its own words.
    try {
        // A query parameter is checked against the column it is compared with. The message must
        // state the full 65539 characters and the limit 8, and end with the words for a query
        // instead of those for data.
        db.scalarInt(QStringLiteral("select count(*) from tbl where lpu = ?"), {QString(65536 + 3, QLatin1Char('1'))});
        ADD_FAILURE() << "expected a refusal";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("длиной 65539 символов длиннее допустимого (не более 8); "
                                                        "запрос не выполнен")))
            << e.message().toStdString();
    }
    db.rollbackRetaining();
}

TEST(Database, GeneratorGivesIncreasingKeys)
{
    auto& db = vexa::test::sharedDatabase();
    // Two calls on one connection are expected to give values that differ by exactly one.
    int a = db.nextId();
    int b = db.nextId();
    EXPECT_EQ(b, a + 1);
}

TEST(Database, CommitAndRollbackRetaining)
{
    // makeDatabase gives a separate database with its own path, so commits and a second connection
    // here leave the shared database alone.
    auto t = vexa::test::makeDatabase(false);
    Database& db = *t.db;
    insertRow(db, 9300, Decimal(100, 2));
    db.commitRetaining();
    insertRow(db, 9301, Decimal(200, 2));
    // This undoes only the 9301 row; the 9300 row was committed before it.
    db.rollbackRetaining();
    EXPECT_EQ(countRows(db, 9300), 1);
    EXPECT_EQ(countRows(db, 9301), 0);

    // What was committed is seen by another connection.
    ConnectionParams p;
    p.database = t.path;
    auto other = Database::connect(p);
    EXPECT_EQ(countRows(*other, 9300), 1);
}

TEST(Database, BatchScopeIsAllOrNothingAndSparesOtherEdits)
{
    auto t = vexa::test::makeDatabase(false);
    Database& db = *t.db;
    insertRow(db, 9400, Decimal(1, 0)); // another window's pending edit
    {
        BatchScope batch(db);
        insertRow(db, 9401, Decimal(2, 0));
        insertRow(db, 9401, Decimal(3, 0));
        // no commit: a failure or a stop
    }
    // Leaving the uncommitted scope removes both 9401 rows, but not the 9400 row inserted before
    // the scope opened.
    EXPECT_EQ(countRows(db, 9401), 0);
    EXPECT_EQ(countRows(db, 9400), 1);
    {
        BatchScope outer(db);
        insertRow(db, 9402, Decimal(4, 0));
        {
            // The inner scope commits its row into the outer scope; 9403 is kept at the end
            // because outer commits too.
            BatchScope inner(db);
            insertRow(db, 9403, Decimal(5, 0));
            inner.commit();
        }
        try {
            // The bad statement throws before commit, so leaving failing removes the 9404 row
            // while the outer scope's earlier rows stay.
            BatchScope failing(db);
            insertRow(db, 9404, Decimal(6, 0));
            db.execute(QStringLiteral("insert into no_such_table values (1)"));
            failing.commit();
        } catch (const DbError&) {
        }
        outer.commit();
    }
    EXPECT_EQ(countRows(db, 9402), 1);
    EXPECT_EQ(countRows(db, 9403), 1);
    EXPECT_EQ(countRows(db, 9404), 0);
    // Once the outermost scope has ended, no batch is open.
    EXPECT_FALSE(db.inBatch());
}

TEST(Database, CommitNowWaitsForTheOpenBatch)
{
    auto t = vexa::test::makeDatabase(false);
    Database& db = *t.db;
    ConnectionParams p;
    p.database = t.path;
    auto other = Database::connect(p);

    insertRow(db, 9450, Decimal(1, 0));
    // Outside a batch, commitNow makes the row visible to the other connection at once.
    db.commitNow();
    EXPECT_EQ(countRows(*other, 9450), 1);
    {
        BatchScope batch(db);
        insertRow(db, 9451, Decimal(2, 0));
        db.commitNow(); // a change inside the batch: its savepoint must stay
        EXPECT_EQ(countRows(*other, 9451), 0);
        // no commit of the scope: the change goes with it
    }
    // The row is gone after the uncommitted scope ends, even though commitNow ran inside it.
    EXPECT_EQ(countRows(db, 9451), 0);
}

TEST(Database, LockConflictBetweenConnectionsIsReportedWithItsCode)
{
    auto t = vexa::test::makeDatabase(false);
    insertRow(*t.db, 9500, Decimal(1, 0));
    t.db->commitRetaining();

    ConnectionParams p;
    p.database = t.path;
    auto other = Database::connect(p);
    // The first connection holds an uncommitted update of the row, so the second connection's
    // update of the same row must fail.
    t.db->execute(QStringLiteral("update tbl set n1 = 2 where ntbl = 9500"));
    try {
        other->execute(QStringLiteral("update tbl set n1 = 3 where ntbl = 9500"));
        FAIL() << "expected a lock conflict";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict) << e.code() << " " << e.message().toStdString();
        // Any of these three server codes is accepted; each must be classified as LockConflict.
        EXPECT_TRUE(e.code() == gds::LockConflict || e.code() == gds::Deadlock || e.code() == gds::UpdateConflict)
            << e.code();
    }
    EXPECT_EQ(t.db->userAttachmentCount(), 2);
}

TEST(Database, IdleTimerCommitsPendingWork)
{
    auto t = vexa::test::makeDatabase(false);
    // With a 50 ms idle interval, the loop pumps events for up to 2 seconds so the timer can fire.
    // Only a commit by the timer lets the other connection count the row.
    t.db->setIdleCommitInterval(50);
    insertRow(*t.db, 9600, Decimal(1, 0));
    ConnectionParams p;
    p.database = t.path;
    auto other = Database::connect(p);
    EXPECT_EQ(countRows(*other, 9600), 0);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000 && countRows(*other, 9600) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(countRows(*other, 9600), 1);
}

TEST(Database, CreateRefusesAnExistingFile)
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vexa.gdb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    ConnectionParams p;
    p.database = path;
    // create must throw and leave the existing file's bytes as they were.
    EXPECT_THROW(Database::create(p), DbError);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("keep me"));
}

TEST(Database, ProcedureExceptionText)
{
    struct Case {
        const char* message;
        const char* shown;
    };
    // The cases show the rules: the first line is dropped, and a dash-led second line is dropped
    // as the exception's name. A final "At ..." position line is dropped, leading dashes are
    // removed and the remaining lines are joined with line breaks. A second line without a dash is
    // kept, and a message with no line break is shown unchanged.
    const Case cases[] = {
        // What the server sends for an exception raised in a procedure.
        {"exception 1\n-CTL_ERROR\n-Ошибка в условии 00000012: нет таблицы 030,9999\n-At procedure 'CALC' line: 12, col: 3",
         "Ошибка в условии 00000012: нет таблицы 030,9999"},
        {"exception 1\nНет таблицы 030,9999", "Нет таблицы 030,9999"},
        {"exception 1\n-E\n-first\n-second\n-At block line: 1, col: 1", "first\nsecond"},
        {"no line break", "no line break"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbError(gds::ProcedureException, QString::fromUtf8(c.message)).procedureText(), QString::fromUtf8(c.shown))
            << c.message;
    // classify maps raw server codes to kinds; these three codes are checked directly.
    EXPECT_EQ(classify(335544517), ErrorKind::ProcedureException);
    EXPECT_EQ(classify(335544721), ErrorKind::LostConnection);
    EXPECT_EQ(classify(335544336), ErrorKind::LockConflict);
}

// A real exception from a procedure comes back with its own text.
TEST(Database, ProcedureExceptionFromTheServer)
{
    auto t = vexa::test::makeDatabase(false);
    // The exception is created and committed first, so the block can raise it with its own
    // message, which procedureText must return whole.
    t.db->execute(QStringLiteral("create exception VEXA_TEST_ERROR 'x'"));
    t.db->commit();
    try {
        t.db->execute(QStringLiteral("execute block as begin exception VEXA_TEST_ERROR 'Нет данных для подсчета'; end"));
        FAIL() << "expected an exception";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::ProcedureException);
        EXPECT_EQ(e.procedureText(), QStringLiteral("Нет данных для подсчета")) << e.message().toStdString();
    }
}

// Through the running local server, two connections at once (the server runs
// as its own user, so the folder is opened to it).
TEST(DatabaseServer, TwoConnectionsThroughLocalhost)
{
    // Setting VEXA_SKIP_SERVER_TESTS skips this test.
    if (qEnvironmentVariableIsSet("VEXA_SKIP_SERVER_TESTS"))
        GTEST_SKIP() << "VEXA_SKIP_SERVER_TESTS is set";
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-server-XXXXXX"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // The localhost: prefix must make isServerPath recognize the name before the database is
    // created with the server password.
    const QString name = QStringLiteral("localhost:") + dir.filePath(QStringLiteral("vexa.gdb"));
    ASSERT_TRUE(isServerPath(name));
    createDatabase(name, vexa::test::serverPassword(), false, false);

    ConnectionParams p;
    p.database = name;
    p.password = vexa::test::serverPassword();
    auto a = Database::connect(p);
    auto b = Database::connect(p);
    EXPECT_GE(a->userAttachmentCount(), 2);
    // Decimal(999999999999, 2) is 9999999999.99; it must read back exactly through the second
    // server connection.
    insertRow(*a, 9700, Decimal(999999999999, 2), QStringLiteral("Районная поликлиника"));
    a->commitRetaining();
    EXPECT_EQ(b->scalarNumber(QStringLiteral("select n1 from tbl where ntbl = 9700")).toString(), "9999999999.99");
    EXPECT_EQ(b->scalarText(QStringLiteral("select c1 from tbl where ntbl = 9700")), QStringLiteral("Районная поликлиника"));
    a->execute(QStringLiteral("update tbl set n1 = 1 where ntbl = 9700"));
    try {
        b->execute(QStringLiteral("update tbl set n1 = 2 where ntbl = 9700"));
        FAIL() << "expected a lock conflict";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict) << e.code();
    }

    // A copy of p with a different password must fail to connect, with an error of kind
    // WrongPassword.
    ConnectionParams wrong = p;
    wrong.password = QStringLiteral("definitely-not-it");
    try {
        Database::connect(wrong);
        FAIL() << "expected a login failure";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::WrongPassword) << e.code();
    }
}
