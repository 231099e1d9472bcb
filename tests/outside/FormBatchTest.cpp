// vexa-batch report-form and check-forms on the demo database with the
// shipped templates and control file.

#include "documents/Spreadsheet.h"
#include "outside/FormBatch.h"
#include "support/BatchRun.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using documents::CellValue;

namespace {

// Runs the report-form and check-forms batch commands end to end against a demo database built
// once per suite. The shipped templates and control file are copied into a per-test home named by
// VEXA_HOME. Each test registers the form commands in a fresh registry and runs them through
// runBatch with the demo database path and an option map. It then reads the workbook at the out
// path, or checks the exit code and error text.
class FormBatch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Built once for the whole suite; the raw pointer lives across tests until
        // TearDownTestSuite deletes it.
        demo = new vexa::test::TempDatabase(vexa::test::makeDatabase(true));
        demo->db.reset(); // the commands open the file themselves
    }
    static void TearDownTestSuite()
    {
        delete demo;
        demo = nullptr;
    }
    void SetUp() override
    {
        // Set on every SetUp because each test gets a new temporary home, and the commands look
        // for templates and the control file under it.
        qputenv("VEXA_HOME", home.path().toUtf8());
        for (const char* sub : {"Xlss", "Xlts"}) {
            QDir().mkpath(home.filePath(QLatin1String(sub)));
            // VEXA_TEMPLATES_DIR is a string-literal macro, so it joins the following literal at
            // compile time.
            const QDir from(QStringLiteral(VEXA_TEMPLATES_DIR "/") + QLatin1String(sub));
            for (const QString& f : from.entryList(QDir::Files))
                QFile::copy(from.filePath(f), home.filePath(QLatin1String(sub) + QLatin1Char('/') + f));
        }
        QFile::copy(QStringLiteral(VEXA_CONFIG_DIR "/check_f.txt"), home.filePath(QStringLiteral("check_f.txt")));
        addFormCommandsTo();
    }
    void addFormCommandsTo() { outside::addFormCommands(registry); }
    vexa::test::BatchOutcome run(const QString& name, const QMap<QString, QString>& options)
    {
        return vexa::test::runBatch(registry, name, {demo->path}, options);
    }

    static vexa::test::TempDatabase* demo;
    QTemporaryDir home;
    batch::Registry registry;
};

test::TempDatabase* FormBatch::demo = nullptr;

} // namespace

TEST_F(FormBatch, ShippedListFormForTheDemoHospital)
{
    for (const char* ext : {"xlsx", "ods"}) {
        const QString out = home.filePath(QStringLiteral("form4.") + QLatin1String(ext));
        // Theme 010, form 4, period IV and year 2025 pick the list form; the period and year
        // reappear in the header text on row 3.
        const auto r = run(QStringLiteral("report-form"), {{QStringLiteral("theme"), QStringLiteral("010")},
                                                           {QStringLiteral("form"), QStringLiteral("4")},
                                                           {QStringLiteral("period"), QStringLiteral("IV")},
                                                           {QStringLiteral("year"), QStringLiteral("2025")},
                                                           {QStringLiteral("out"), out}});
        ASSERT_EQ(r.rc, 0) << ext << ": " << r.err.toStdString();
        auto s = documents::openSpreadsheet(out);
        EXPECT_EQ(s->text(3, 1), QStringLiteral("Отчетный период: IV квартал, 2025 год")) << ext;
        // The small hospital has therapeutic beds and beds of other profiles only.
        EXPECT_EQ(s->text(8, 1), QStringLiteral("терапевтические")) << ext;
        EXPECT_EQ(s->text(9, 1), QStringLiteral("прочих профилей")) << ext;
        EXPECT_EQ(s->text(8, 2), QStringLiteral("15")) << ext;
        EXPECT_EQ(s->cell(9, 2).kind, CellValue::Kind::Text) << "the list column is text";
        EXPECT_EQ(s->cell(8, 3).kind, CellValue::Kind::Number) << ext;
        EXPECT_GT(s->cell(8, 3).number, 0) << ext;
        // Row 10 stays empty, so only the two listed profiles were written.
        EXPECT_TRUE(s->text(10, 1).isEmpty()) << ext;
    }
    // Form 5 does not exist under theme 010, so the command exits with 1 and names the form.
    const auto unknown = run(QStringLiteral("report-form"), {{QStringLiteral("theme"), QStringLiteral("010")},
                                                             {QStringLiteral("form"), QStringLiteral("5")},
                                                             {QStringLiteral("period"), QStringLiteral("Весь год")},
                                                             {QStringLiteral("year"), QStringLiteral("2025")},
                                                             {QStringLiteral("out"), home.filePath("x.xlsx")}});
    EXPECT_EQ(unknown.rc, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("нет отчетной формы 5")));
}

TEST_F(FormBatch, VerificationWorkbookByTheServersYear)
{
    const QString out = home.filePath(QStringLiteral("check.xlsx"));
    const auto r = run(QStringLiteral("check-forms"), {{QStringLiteral("kind"), QStringLiteral("12")},
                                                       {QStringLiteral("lpu"), QStringLiteral("170201")},
                                                       {QStringLiteral("out"), out}});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    // Without now-year the command names the two years before today's year, for example 2024 and
    // 2025 when run in 2026.
    const int year = QDate::currentDate().year();
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1 год").arg(year - 2))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1 год").arg(year - 1))) << r.out.toStdString();

    // The demo's years: 2024 (yearly tables) and 2025 (every table).
    for (const char* ext : {"xlsx", "ods"}) {
        const QString fixed = home.filePath(QStringLiteral("check2026.") + QLatin1String(ext));
        // now-year 2026 pins the years to 2025 and 2024, so cell contents no longer depend on the
        // date of the run.
        const auto f = run(QStringLiteral("check-forms"), {{QStringLiteral("kind"), QStringLiteral("12")},
                                                           {QStringLiteral("lpu"), QStringLiteral("170201")},
                                                           {QStringLiteral("now-year"), QStringLiteral("2026")},
                                                           {QStringLiteral("out"), fixed}});
        ASSERT_EQ(f.rc, 0) << ext << ": " << f.err.toStdString();
        auto s = documents::openSpreadsheet(fixed);
        // The first sheet holds the previous year in two digits, 25, and the second holds 24.
        EXPECT_EQ(s->cell(2, 2), CellValue::num(25)) << ext;
        // The hospital code is text, keeping its leading zero.
        EXPECT_EQ(s->cell(2, 3), CellValue::str(QStringLiteral("0201"))) << ext;
        EXPECT_TRUE(s->hasBorders(2, 36)) << ext;
        s->selectSheet(1);
        EXPECT_EQ(s->cell(2, 2), CellValue::num(24)) << ext;
    }
}
