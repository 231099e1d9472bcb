// Where LibreOffice is installed: one document of each format, made by the
// exports, converted headless; the result must hold the values. Skipped
// when soffice is not on the PATH.

#include "Fixtures.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "documents/DocumentExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::documents;

namespace {

// Builds one export request for a staff list: twelve grid columns, each with a field, caption,
// type and decimals; one data row whose twelve values follow the columns in order; the table and
// heading data; and the format family chosen by the caller.
ExportRequest staff(Family family)
{
    ExportRequest r;
    // col fills one GridColumn. decimals defaults to 0, and only N1 asks for 2.
    auto col = [](const char* f, const char* c, FieldType t, int d = 0) {
        GridColumn g;
        g.field = QString::fromUtf8(f);
        g.caption = QString::fromUtf8(c);
        g.type = t;
        g.decimals = d;
        return g;
    };
    r.grid.columns = {col("period_", "Период", FieldType::Text), col("GOD", "Год", FieldType::Number),
                      col("lpu_", "Учреждение", FieldType::Text), col("C1", "Фамилия, имя, отчество", FieldType::Text),
                      col("s1_", "Должность", FieldType::Text), col("s6_", "Вид персонала", FieldType::Text),
                      col("s7_", "Категория", FieldType::Text), col("c2_", "Специальность", FieldType::Text),
                      col("D1", "Дата рождения", FieldType::Date), col("D2", "Дата приема", FieldType::Date),
                      col("N1", "Занимаемая ставка|1", FieldType::Number, 2), col("N2", "Основной работник|2", FieldType::Number)};
    // The values must stay in column order, because the test later looks for the name, the birth
    // date and the N1 rate in the converted output.
    r.grid.rows.push_back({QStringLiteral("I полугодие"), 2025, QStringLiteral("Озерская ЦРБ"), QStringLiteral("Иванова Мария Петровна"),
                           QStringLiteral("врач-терапевт участковый"), QStringLiteral("врачи"), QStringLiteral("высшая"),
                           QStringLiteral("терапия"), QDate(1980, 5, 17), QDate(2010, 9, 1), db::Decimal(75, 2), db::Decimal(1, 0)});
    r.table = {10, QStringLiteral("Список медицинских работников"), KindList, {}, {}};
    r.heading = {Caller::Main, QStringLiteral("Озерская ЦРБ"), QStringLiteral("170301"), true, QStringLiteral("I полугодие"), 2025, {}};
    r.settings.family = family;
    return r;
}

} // namespace

// Exports the staff list in both families, converts all the spreadsheets to CSV in one soffice run
// and all the text documents to plain text in another, then checks the values in every result.
TEST(OfficeConversion, EveryFormatOpensAndHoldsTheValues)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // dir is the export context root; profile is a throwaway LibreOffice user profile so the
    // conversion does not use the user's own; out holds the exports and their conversions.
    QTemporaryDir dir, profile, out;
    // The templates under Xlts and Dots are copied into dir so the exports find them there; the
    // result of each copy is not checked.
    for (const char* sub : {"Xlts", "Dots"}) {
        QDir().mkpath(dir.filePath(QLatin1String(sub)));
        const QDir from(test::templatesDir() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), dir.filePath(QLatin1String(sub) + QLatin1Char('/') + f));
    }
    ScriptedPrompter prompter;
    NullProgress progress;
    SystemClock clock;
    ExportContext c(dir.path(), prompter, progress, clock);
    // One conversion per target: the .xlsx and .docx are named "x", the .ods and .odt "o".
    QStringList sheets, texts;
    for (Family f : {Family::Office, Family::Open}) {
        const QString stem = out.filePath(f == Family::Office ? QStringLiteral("x.") : QStringLiteral("o."));
        ExportRequest r = staff(f);
        // The spreadsheet and the text document share a stem but are converted to different
        // targets, so x.csv and x.txt do not collide.
        r.outputFile = stem + formatExtension(DocumentKind::Spreadsheet, f);
        ASSERT_EQ(exportSpreadsheet(r, c).status, ExportStatus::Done);
        sheets << r.outputFile;
        r.outputFile = stem + formatExtension(DocumentKind::Text, f);
        ASSERT_EQ(exportTextDocument(r, c).status, ExportStatus::Done);
        texts << r.outputFile;
    }
    const QString converted = out.filePath(QStringLiteral("converted"));
    // Runs soffice once over all the given files, writing into the converted directory. It waits
    // up to 240000 ms, i.e. four minutes, and requires exit code 0, printing stderr if the code
    // differs.
    auto convert = [&](const QString& to, const QStringList& files) {
        QProcess p;
        p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                                     QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"), converted}
                             + files);
        ASSERT_TRUE(p.waitForFinished(240000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    // The csv filter name is followed by its filter options; the text documents are written as
    // UTF-8 text.
    convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), sheets);
    convert(QStringLiteral("txt:Text (encoded):UTF8"), texts);
    for (const char* stem : {"x", "o"}) {
        // read opens converted/<stem>.<ext>. A missing file fails the EXPECT and yields an empty
        // string, so the checks below fail too and the loop goes on to the next stem.
        auto read = [&](const char* ext) {
            QFile f(converted + QLatin1Char('/') + QLatin1String(stem) + QLatin1Char('.') + QLatin1String(ext));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << stem << "." << ext;
            return QString::fromUtf8(f.readAll());
        };
        const QString csv = read("csv");
        EXPECT_TRUE(csv.contains(QStringLiteral("Иванова Мария Петровна"))) << csv.toStdString();
        EXPECT_TRUE(csv.contains(QStringLiteral("17.05.1980"))) << "the date is a date";
        // The CSV is expected to show the rate with a point, while the text output at 336 is
        // expected to use a comma.
        EXPECT_TRUE(csv.contains(QStringLiteral("0.75"))) << "the rate keeps two decimals";
        EXPECT_TRUE(csv.contains(QStringLiteral("Отчетный период: I полугодие, 2025 год")));
        const QString txt = read("txt");
        EXPECT_TRUE(txt.contains(QStringLiteral("Иванова Мария Петровна"))) << txt.toStdString();
        EXPECT_TRUE(txt.contains(QStringLiteral("0,75"))) << "two decimals with the point of the settings";
        EXPECT_TRUE(txt.contains(QStringLiteral("Отчетный период: I полугодие, 2025 год.")));
    }
}
