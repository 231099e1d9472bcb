// vexa-batch document on the demo database: the grid read with the
// structure-year rule and written through the program folder's templates.

#include "Fixtures.h"
#include "documents/DocumentBatch.h"
#include "documents/Spreadsheet.h"
#include "documents/TextDocument.h"
#include "support/BatchRun.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::documents;

namespace {

using BatchRun = vexa::test::BatchOutcome;

// Runs the document command as the batch front end would. The database path goes first; each
// --name that follows is either a flag of the command or an option that takes the next list
// element as its value.
BatchRun document(const QString& db, const QStringList& options)
{
    batch::Registry registry;
    addDocumentCommands(registry);
    // The command registered under the name document by addDocumentCommands just above.
    const batch::Command& c = registry.at(QStringLiteral("document"));
    batch::Args a;
    a.positional << db;
    for (int i = 0; i < options.size(); ++i) {
        // mid(2) strips the two leading dashes, so --table becomes table.
        const QString name = options[i].mid(2);
        // Flags take no value; every other name consumes the following element, which is why the
        // options come in pairs in the lists below.
        if (c.flags.contains(name))
            a.flags << name;
        else
            a.options.insert(name, options[++i]);
    }
    // The outcome carries the exit code and the captured output and error text.
    return vexa::test::runBatch(c, a);
}

} // namespace

TEST(DocumentBatch, DemoTablesToEveryFormat)
{
    // The demo variant, whose table 002 and 012 rows the assertions read back.
    vexa::test::TempDatabase demo = vexa::test::makeDatabase(true);
    const QString db = demo.path;
    demo.db.reset(); // the command opens the file itself
    QTemporaryDir home;
    // VEXA_HOME names the program folder for the command; the shipped templates are copied into
    // its Xlts and Dots subfolders.
    qputenv("VEXA_HOME", home.path().toUtf8());
    for (const char* sub : {"Xlts", "Dots"}) {
        QDir().mkpath(home.filePath(QLatin1String(sub)));
        const QDir from(documents::test::templatesDir() + QLatin1Char('/') + QLatin1String(sub));
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), home.filePath(QLatin1String(sub) + QLatin1Char('/') + f));
    }
    // Institution, period and year shared by the table 002 runs and the HTML run.
    const QStringList key{QStringLiteral("--lpu"), QStringLiteral("170301"), QStringLiteral("--period"), QStringLiteral("I"),
                          QStringLiteral("--year"), QStringLiteral("2025")};

    // Table 002 (multi-row) into its templates: the row captions come from ROWS.
    for (const char* format : {"xlsx", "ods"}) {
        const QString out = home.filePath(QStringLiteral("beds.") + QLatin1String(format));
        const BatchRun r = document(db, QStringList{QStringLiteral("--table"), QStringLiteral("2")} + key
                                       + QStringList{QStringLiteral("--format"), QLatin1String(format), QStringLiteral("--out"), out});
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("по шаблону"))) << r.out.toStdString();
        auto s = openSpreadsheet(out);
        // text(row, column) is 1-based: the template head is filled at A3, and the data block
        // starts at row 10.
        EXPECT_EQ(s->text(3, 1), QStringLiteral("Территория: Озерская ЦРБ"));
        EXPECT_EQ(s->text(10, 1), QStringLiteral("Всего коек (сумма строк 2-6)"));
        EXPECT_EQ(s->text(15, 1), QStringLiteral("прочих профилей"));
        // The row code stays a text cell 001, while the figures are numbers.
        EXPECT_EQ(s->cell(10, 2), CellValue::str(QStringLiteral("001")));
        EXPECT_EQ(s->cell(10, 3).kind, CellValue::Kind::Number);
    }
    // Table 012 (one line, text and date cells) into its text templates.
    for (const char* format : {"docx", "odt"}) {
        const QString out = home.filePath(QStringLiteral("head.") + QLatin1String(format));
        // Table 012 uses the period Iп, which the document spells out in the heading checked
        // below.
        const BatchRun r = document(db, QStringList{QStringLiteral("--table"), QStringLiteral("12"), QStringLiteral("--lpu"),
                                               QStringLiteral("170301"), QStringLiteral("--period"), QStringLiteral("Iп"),
                                               QStringLiteral("--year"), QStringLiteral("2025"), QStringLiteral("--format"),
                                               QLatin1String(format), QStringLiteral("--out"), out});
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
        auto d = openTextDocument(out);
        const auto rows = d->table(0);
        ASSERT_EQ(rows.size(), 5u) << "three heading rows, the numbers, one data row";
        EXPECT_FALSE(rows[4][0].trimmed().isEmpty()) << "the head physician's name";
        EXPECT_TRUE(d->text().contains(QStringLiteral("Отчетный период: I полугодие, 2025 год.")) ) << d->text().toStdString();
    }
    // HTML needs no template.
    const QString html = home.filePath(QStringLiteral("beds.htm"));
    const BatchRun h = document(db, QStringList{QStringLiteral("--table"), QStringLiteral("2")} + key
                                   + QStringList{QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--out"), html});
    ASSERT_EQ(h.rc, 0) << h.err.toStdString();
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("терапевтические")));

    // Table 777 does not exist, so the command must end with a non-zero exit code; the html path
    // only gives it somewhere to write.
    const BatchRun unknown = document(db, QStringList{QStringLiteral("--table"), QStringLiteral("777")} + key
                                         + QStringList{QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--out"), html});
    EXPECT_NE(unknown.rc, 0);
    // Cleared so later tests do not inherit this program folder.
    qunsetenv("VEXA_HOME");
}
