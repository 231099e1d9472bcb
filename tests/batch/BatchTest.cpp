/*
 * Runs the batch command line in-process through vexa::batch::run, capturing its standard output
 * and error as strings. The tests check exit codes and messages: 0 for work done, 1 for refusals
 * and database errors, 2 for wrong arguments. One test builds a demo database and reads its table
 * counts through info. The others check that refusals leave files and databases as they were,
 * comparing bytes or info output before and after. They also check that control characters from
 * the arguments show as '?' in messages.
 */
#include "app/batch/BatchCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exit code and everything the command wrote to each stream.
struct Result {
    int rc;
    QString out, err;
};

Result run(const QStringList& args)
{
    Result r;
    // The streams write into r.out and r.err. The flushes push any buffered text into the strings
    // before r is returned; without them the tail of a message could be missing.
    QTextStream out(&r.out), err(&r.err);
    r.rc = vexa::batch::run(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace

TEST(Batch, CreateDemoThenInfo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo/vexa.gdb"));
    // Makes the demo subfolder before create-db writes the database into it.
    QDir().mkpath(dir.filePath(QStringLiteral("demo")));
    Result created = run({QStringLiteral("create-db"), file, QStringLiteral("--demo")});
    ASSERT_EQ(created.rc, 0) << created.err.toStdString();
    // A Medstat file to try the export on lies beside the demo database.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("demo/medstat/MEDCTAT.DBF"))).isFile());

    Result info = run({QStringLiteral("info"), file});
    ASSERT_EQ(info.rc, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Версия структуры: 3.106"))) << info.out.toStdString();
    // The demo tables are not empty.
    for (const char* table : {"KODIF", "GRPNAME", "TBLNAME", "ROWS", "COLUMNS", "PERIOD", "POKAZ", "POKAZC", "TBL"}) {
        // info prints one "TABLE: count" line per table. MultilineOption lets ^ and $ match at
        // each line, and a count above zero shows the demo filled that table.
        QRegularExpression re(QStringLiteral("^%1: ([0-9]+)$").arg(QLatin1String(table)),
                              QRegularExpression::MultilineOption);
        auto m = re.match(info.out);
        ASSERT_TRUE(m.hasMatch()) << table;
        EXPECT_GT(m.captured(1).toInt(), 0) << table;
    }
}

TEST(Batch, RefusalsAndErrorsExitNonZero)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("vexa.gdb"));
    // A file that exists but holds no database: create-db must not overwrite it, and info must
    // fail on it. Its bytes are checked unchanged at the end.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();

    struct Case {
        QStringList args;
        int rc;
        const char* errText;
    };
    // Exit 1 marks a refusal or a database error, exit 2 an argument error. With no arguments at
    // all, the usage text is printed.
    const Case cases[] = {
        {{QStringLiteral("create-db"), existing}, 1, "уже существует"},
        {{QStringLiteral("info"), existing}, 1, "Ошибка базы данных"},
        {{QStringLiteral("info"), dir.filePath(QStringLiteral("missing.gdb"))}, 1, "Ошибка базы данных"},
        {{QStringLiteral("create-db")}, 2, "Неверное число аргументов"},
        {{QStringLiteral("create-db"), dir.filePath(QStringLiteral("x.gdb")), QStringLiteral("--bogus")}, 2, "--bogus"},
        {{QStringLiteral("create-db"), dir.filePath(QStringLiteral("x.gdb")), QStringLiteral("--demo=yes")}, 2, "--demo"},
        {{QStringLiteral("info"), existing, QStringLiteral("extra")}, 2, "Неверное число аргументов"},
        {{QStringLiteral("frobnicate")}, 2, "Неизвестная команда"},
        {{}, 2, "Использование"},
    };
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errText))) << r.err.toStdString();
    }
    // A year outside 1990-2099 is refused by every command that takes one,
    // before the database is opened.
    for (const char* command : {"control", "autocalc", "consolidate", "document", "export"}) {
        // Out of range on each side, not a number, and negative. Since existing is no database,
        // getting exit 2 with the year message rather than a database error shows that the year
        // check comes first.
        for (const char* year : {"1989", "2100", "20x5", "-2025"}) {
            Result r = run({QString::fromLatin1(command), existing, QStringLiteral("--year"), QString::fromLatin1(year)});
            EXPECT_EQ(r.rc, 2) << command << " " << year;
            EXPECT_TRUE(r.err.contains(QStringLiteral("Неверный год: ") + QString::fromLatin1(year)))
                << command << " " << year << ": " << r.err.toStdString();
        }
    }
    QFile again(existing);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not a database"));
}

TEST(Batch, UnknownTerritoryOrPeriodIsRefusedBeforeAnyWork)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("vexa.gdb"));
    ASSERT_EQ(run({QStringLiteral("create-db"), db, QStringLiteral("--demo")}).rc, 0);
    // info output taken before any command runs. It must match afterwards, showing that no refused
    // command wrote anything.
    const QString before = run({QStringLiteral("info"), db}).out;
    const QString out = dir.filePath(QStringLiteral("out.file"));

    struct Command {
        const char* name;
        QStringList options;
    };
    const Command commands[] = {
        {"control", {QStringLiteral("--table"), QStringLiteral("1")}},
        {"autocalc", {QStringLiteral("--table"), QStringLiteral("1")}},
        {"consolidate", {QStringLiteral("--table"), QStringLiteral("1")}},
        {"document", {QStringLiteral("--table"), QStringLiteral("1"), QStringLiteral("--format"), QStringLiteral("xlsx"),
                      QStringLiteral("--out"), out}},
        {"export", {QStringLiteral("--out"), out}},
    };
    struct Key {
        const char* name;
        QString lpu, period;
        QString refusal;
    };
    // An over-long code is quoted by its first 40 characters followed by its total length, and ESC
    // shows as '?'. This keeps the message under 300 characters and free of escape sequences.
    const Key keys[] = {
        {"unknown territory", QStringLiteral("999999"), QStringLiteral("I"),
         QStringLiteral("Нет учреждения или территории с кодом \"999999\"; ничего не сделано.")},
        {"unknown period", QStringLiteral("170201"), QStringLiteral("13"),
         QStringLiteral("Нет периода с кодом \"13\"; ничего не сделано.")},
        {"a territory code far longer than its column", QString(65536, QLatin1Char('1')), QStringLiteral("I"),
         QStringLiteral("Нет учреждения или территории с кодом \"") + QString(40, QLatin1Char('1')) +
             QStringLiteral("\" (всего символов: 65536)")},
        {"control characters in a code", QStringLiteral("17\x1b[2J01"), QStringLiteral("I"),
         QStringLiteral("Нет учреждения или территории с кодом \"17?[2J01\"")},
    };
    for (const Command& c : commands) {
        for (const Key& k : keys) {
            SCOPED_TRACE(testing::Message() << c.name << ": " << k.name);
            // The shared key options come first, then each command's own options.
            const Result r = run(QStringList{QString::fromLatin1(c.name), db, QStringLiteral("--lpu"), k.lpu,
                                             QStringLiteral("--period"), k.period, QStringLiteral("--year"),
                                             QStringLiteral("2025")} +
                                 c.options);
            EXPECT_EQ(r.rc, 1);
            EXPECT_TRUE(r.err.contains(k.refusal)) << r.err.left(300).toStdString();
            EXPECT_LT(r.err.size(), 300);
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            // document and export are refused before they create their output file.
            EXPECT_FALSE(QFileInfo::exists(out));
        }
    }
    EXPECT_EQ(run({QStringLiteral("info"), db}).out, before);
}

TEST(Batch, ControlCharactersOfTheCommandLineNeverReachTheTerminal)
{
    // An ESC and a BEL sit inside the command name. Both appear as '?' in the message, and no ESC
    // reaches stderr.
    const Result r = run({QStringLiteral("frob\x1b]0;title\x07nicate")});
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Неизвестная команда: frob?]0;title?nicate"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QChar(0x1b)));
}
