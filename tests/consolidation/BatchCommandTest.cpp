// vexa-batch consolidate: rebuilds without asking and prints what it wrote.

#include "SvodFixture.h"

#include "consolidation/ConsolidationBatch.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::test::svod;

namespace {

struct Result {
    int rc = -1;
    QString out, err;
};

// Registers the consolidation commands, runs consolidate on the given file with these options and
// flags, and returns its exit code with everything it wrote to out and err; the streams are
// flushed so their text reaches the strings.
Result consolidate(const QString& file, const QMap<QString, QString>& options, const QStringList& flags = {})
{
    batch::Registry registry;
    consolidation::addConsolidationCommands(registry);
    batch::Args args;
    args.positional = {file};
    args.options = options;
    args.flags = flags;
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.rc = registry.at(QStringLiteral("consolidate")).handler(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace

TEST(ConsolidateCommand, RebuildsAndPrints)
{
    Fixture f = makeFixture();
    // Table 101 for district 010100 in period II of 2025.
    const QMap<QString, QString> district{{"table", "101"}, {"lpu", "010100"}, {"period", "II"}, {"year", "2025"}};

    Result r = consolidate(f.path, district);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Таблица 101 (101,0100), 010100, II 2025: сформирован; строк в SVOD: 1")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("  001 N1=22 N2=165 N3=8 N4=12 N5=187"))) << r.out.toStdString();

    // again: what exists is built anew, no question is asked
    f.db->execute(QStringLiteral("update tbl set n1 = 21 where ntbl = 101 and lpu = '170101' and period = 'II'"), {}, true);
    // The total moving from 22 to 23 after the update shows the second run rebuilt the sum instead
    // of keeping the first result, and err shows no question was asked.
    r = consolidate(f.path, district);
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("N1=23"))) << r.out.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Запрос"))) << r.err.toStdString();

    // every table of a form, in list order
    r = consolidate(f.path, {{"form", "101"}, {"lpu", "010100"}, {"period", "Iп"}, {"year", "2025"}});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const qsizetype t101 = r.out.indexOf(QStringLiteral("Таблица 101"));
    const qsizetype t102 = r.out.indexOf(QStringLiteral("Таблица 102"));
    const qsizetype t107 = r.out.indexOf(QStringLiteral("Таблица 107"));
    EXPECT_TRUE(t101 >= 0 && t101 < t102 && t102 < t107) << r.out.toStdString();
    // Rows of table 102 for 010100 and Iп, each shown as its row code with columns 1 and 2.
    EXPECT_EQ(svodRows(*f.db, 102, "010100", "Iп", {1, 2}), (QStringList{"001:20/14", "002:16/6", "003:4/8"}));

    // wrong command lines
    EXPECT_EQ(consolidate(f.path, {{"table", "101"}, {"lpu", "010100"}, {"year", "2025"}}).rc, 2);
    EXPECT_EQ(consolidate(f.path, {{"table", "101"}, {"form", "101"}, {"lpu", "010100"}, {"period", "II"}, {"year", "2025"}}).rc, 2);
    EXPECT_EQ(consolidate(f.path, {{"table", "555"}, {"lpu", "010100"}, {"period", "II"}, {"year", "2025"}}).rc, 1);
    // a month is no consolidation period of a quarterly theme
    EXPECT_EQ(consolidate(f.path, {{"table", "101"}, {"lpu", "010100"}, {"period", "05"}, {"year", "2025"}}).rc, 1);
}
