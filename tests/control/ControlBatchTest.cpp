// vexa-batch control and autocalc on a demo database file.

#include "control/ControlBatch.h"
#include "control/ControlLog.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

// Exit code plus everything the handler wrote to its output and error streams.
struct Result {
    int rc = -1;
    QString out, err;
};

// Builds a fresh registry with the control commands on each call and runs the named handler with
// the database file as its only positional argument.
Result runCommand(const QString& name, const QString& file, const QMap<QString, QString>& options,
                  const QStringList& flags = {})
{
    batch::Registry registry;
    control::addControlCommands(registry);
    batch::Args args;
    args.positional = {file};
    args.options = options;
    args.flags = flags;
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.rc = registry.at(name).handler(args, out, err);
    // The streams buffer their writes; flushing puts all the text into r.out and r.err before r is
    // returned.
    out.flush();
    err.flush();
    return r;
}

} // namespace

TEST(ControlBatch, ControlAndAutocalcOnTheDemo)
{
    QTemporaryDir home;
    // VEXA_HOME points at a temporary directory, which is where the control log is then looked
    // for; it is unset at the end of the test.
    qputenv("VEXA_HOME", home.path().toUtf8());
    test::TempDatabase demo = test::makeDatabase(true);
    // Drops the test's own Database object, so the commands work only with the file at demo.path.
    demo.db.reset();
    const QMap<QString, QString> key{{"table", "20"}, {"lpu", "170201"}, {"period", "03"}, {"year", "2026"}};

    Result r = runCommand("control", demo.path, key);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("\n001:  051,1000,001,* = 051,1000,002:004,*\n")) << r.out.toStdString();
    QFile log(home.filePath(control::LogFileName));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringDecoder dec("windows-1251");
    // The log, decoded from cp1251 with CRLF turned into LF, must match the command's printed
    // output exactly.
    EXPECT_EQ(QString(dec.decode(log.readAll())).replace("\r\n", "\n"), r.out);
    log.close();

    r = runCommand("autocalc", demo.path, key);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    // autocalc reports four formulas run; the next control run then finds no errors because the
    // results were committed.
    EXPECT_TRUE(r.out.contains("выполнено формул: 4")) << r.out.toStdString();
    // the computed total is committed: the violation is gone
    r = runCommand("control", demo.path, key);
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.out.contains("\nОшибок нет.\n")) << r.out.toStdString();

    // relative indicators of theme 999
    r = runCommand("control", demo.path, {{"table", "400"}, {"lpu", "170401"}, {"period", "год"}, {"year", "2026"}},
                   {"relative"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.out.contains("\n005:  %030,1100")) << r.out.toStdString();

    // An unknown table (555) or institution exits with 1, and an autocalc call with no period
    // exits with 2.
    EXPECT_EQ(runCommand("control", demo.path, {{"table", "555"}, {"lpu", "170201"}, {"period", "03"}, {"year", "2026"}}).rc, 1);
    EXPECT_EQ(runCommand("control", demo.path, {{"table", "20"}, {"lpu", "999999"}, {"period", "03"}, {"year", "2026"}}).rc, 1);
    EXPECT_EQ(runCommand("autocalc", demo.path, {{"table", "20"}, {"lpu", "170201"}, {"year", "2026"}}).rc, 2);
    qunsetenv("VEXA_HOME");
}
