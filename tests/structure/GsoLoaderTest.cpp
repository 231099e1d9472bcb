// Stage I: the work tables filled from the dBase descriptions.

#include "GenerationFixture.h"
#include "structure/DbfReader.h"
#include "structure/GsoSample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vexa;
using namespace vexa::test;
using namespace vexa::structure;

using GsoLoaderTest = GenerationFixture;

// Rows put into grf and pkz beforehand must be gone after loading, because the load replaces the
// work tables instead of adding to them.
TEST_F(GsoLoaderTest, ShippedFilesReplaceTheWorkTablesDecodedByTheirCodePage)
{
    db().execute(QStringLiteral("insert into grf (a1, a2) values ('99999999901', 'прежняя графа')"));
    db().execute(QStringLiteral("insert into pkz (a1, a2) values ('99000001', 'прежнее условие')"));

    // The returned counts come from the shipped files: 11 columns, 10 rows and 5 conditions.
    const GsoLoadCounts n = loadDescriptions(db(), ShippedGso, log_);
    EXPECT_EQ(n.columns, 11);
    EXPECT_EQ(n.rows, 10);
    EXPECT_EQ(n.conditions, 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from grf")), 11);
    EXPECT_EQ(count(QStringLiteral("select count(*) from grf where a1 = '99999999901'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pkz where a1 = '99000001'")), 0);
    // GRF and STR are cp866, POKAZ cp1251: both read as the same Cyrillic.
    EXPECT_EQ(db().scalarText(QStringLiteral("select a2 from grf where a1 = '03000110001'")),
              QStringLiteral("Число коек на начало года"));
    EXPECT_EQ(db().scalarText(QStringLiteral("select a2 from str where a1 = '012001000002'")),
              QStringLiteral("из них: болезни системы кровообращения"));
    EXPECT_EQ(db().scalarText(QStringLiteral("select a2 from pkz where a1 = '41000001'")),
              QStringLiteral("012,1000,001,* >= 012,1000,002,*"));
    // Each of the three files writes one log line in turn. The first line names GRF with IBM866,
    // and the third names the cp1251 file.
    ASSERT_EQ(log_.lines().size(), 3);
    EXPECT_TRUE(log_.lines()[0].endsWith(QStringLiteral(": GRF.DBF -> grf (IBM866)... записей: 11 ok.")))
        << log_.lines()[0].toStdString();
    EXPECT_TRUE(log_.lines()[2].contains(QStringLiteral("(windows-1251)")));
}

// The shipped files must equal, record for record and by code page, what writeSampleDescriptions
// produces, so that the two sources cannot drift apart.
TEST_F(GsoLoaderTest, ShippedFilesAreWhatTheGeneratorWrites)
{
    QTemporaryDir dir;
    writeSampleDescriptions(dir.path());
    for (const QString& name : {GrfFileName, StrFileName, PokazFileName}) {
        const auto fresh = readDbf(QDir(dir.path()).filePath(name), {QStringLiteral("A1"), QStringLiteral("A2")});
        const auto shipped = readDbf(QDir(ShippedGso).filePath(name), {QStringLiteral("A1"), QStringLiteral("A2")});
        EXPECT_EQ(fresh.records, shipped.records) << name.toStdString();
        EXPECT_EQ(fresh.codec, shipped.codec) << name.toStdString();
    }
}

// The good files are loaded once. Each case then spoils one file in a fresh copy and expects a
// DbfError carrying its message, with the digest unchanged: a failed load leaves the work tables
// as they were.
TEST_F(GsoLoaderTest, BadFolderIsRefusedAndTheWorkTablesStay)
{
    loadDescriptions(db(), ShippedGso, log_);
    const QByteArray before = digest();

    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil; // given the folder holding good copies
        const char* message;
    };
    const Case cases[] = {
        {"wrong fields", [](const QString& f) {
             // A GRF file whose fields are KOD and NAME has no A1 field.
             writeDbf(QDir(f).filePath(GrfFileName), 101, {{"KOD", 11}, {"NAME", 69}}, {{"03000110001", "x"}});
         }, "не содержит текстового поля A1"},
        {"missing file", [](const QString& f) { QFile::remove(QDir(f).filePath(StrFileName)); }, "нет файла STR.DBF"},
        {"value too long", [](const QString& f) {
             // The twelve-character A1 value does not fit the pkz field, and the error names
             // record 1.
             writeDbf(QDir(f).filePath(PokazFileName), 201, {{"A1", 12}, {"A2", 20}}, {{"400000000001", "x = 1"}});
         }, "запись 1: значение длиннее поля таблицы pkz"},
        {"no dBase file", [](const QString& f) {
             // A file holding plain text instead of a dBase table cannot be opened as one.
             QFile file(QDir(f).filePath(GrfFileName));
             file.open(QIODevice::WriteOnly);
             file.write("not a table");
         }, "Не удалось открыть файл GRF.DBF"},
    };
    // Every case uses its own temporary copy, so one spoiled file never reaches the next case.
    for (const Case& c : cases) {
        QTemporaryDir dir;
        writeSampleDescriptions(dir.path());
        c.spoil(dir.path());
        try {
            loadDescriptions(db(), dir.path(), log_);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const DbfError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.text().toStdString();
        }
        EXPECT_EQ(digest(), before) << c.name;
    }
}

TEST(GsoOutsideLoader, RunsTheProgramWithItsArgumentsAndHonoursAStop)
{
    NullProgress none;
    // The program's exit code is returned as is.
    EXPECT_EQ(runOutsideLoader(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, none), 3);
    // an argument is one argument, never read by a shell
    EXPECT_EQ(runOutsideLoader(QStringLiteral("/usr/bin/test"), {QStringLiteral("a;b"), QStringLiteral("="),
                                                                 QStringLiteral("a;b")}, none), 0);
    // A program that cannot be started raises DbfError instead of returning a code.
    EXPECT_THROW(runOutsideLoader(QStringLiteral("/nonexistent/DbfToGdb.exe"), {}, none), DbfError);
    // This progress asks for a stop, so the 30-second sleep is cut short and the call returns -1.
    ScriptedProgress stop(0);
    EXPECT_EQ(runOutsideLoader(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, stop), -1);
}
