// documents_samples OUTPUT_FOLDER: makes a demo database and writes the
// demo tables into every format with the shipped templates, and as plain
// copies, so that one can open them and look.

#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/ScriptRunner.h"
#include "documents/DocumentExport.h"
#include "documents/GridReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>

using namespace vexa;
using namespace vexa::documents;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The numeric locale is set to "C" so that the C library formats numbers with a dot whatever
    // the environment says.
    std::setlocale(LC_NUMERIC, "C");
    // Exactly one argument, the output folder, is accepted; anything else prints the usage and
    // exits with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: documents_samples OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath of "." creates the output folder and any missing parents, and succeeds if it already
    // exists.
    out.mkpath(QStringLiteral("."));
    // The temporary folder holds the template copies and the database, and is removed when main
    // returns.
    QTemporaryDir home;
    // Each file of the Xlts and Dots folders under VEXA_TEMPLATES_DIR is copied into a same-named
    // subfolder of the temporary folder, whose path is what the export context receives below.
    for (const char* sub : {"Xlts", "Dots"}) {
        QDir().mkpath(home.filePath(QLatin1String(sub)));
        const QDir from(QStringLiteral(VEXA_TEMPLATES_DIR "/") + QLatin1String(sub));
        for (const QString& f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), home.filePath(QLatin1String(sub) + QLatin1Char('/') + f));
    }
    const QString dbFile = home.filePath(QStringLiteral("vexa.gdb"));
    // The demo database is created inside the temporary folder, then connected with only its path
    // set.
    db::createDatabase(dbFile, QString(), true, false);
    db::ConnectionParams p;
    p.database = dbFile;
    auto db = db::Database::connect(p);

    ScriptedPrompter prompter;
    NullProgress progress;
    SystemClock clock;
    // One context, built on the temporary folder's path, serves every export below.
    ExportContext ctx(home.path(), prompter, progress, clock);
    // A sample gives the output file stem, the grid to read, the value for showNstr and whether
    // templates are used (dotUsed); "t002-plain" differs from "t002" only in that last flag.
    struct Sample {
        const char* name;
        GridQuery q;
        bool showNstr;
        bool templates;
    } samples[] = {
        {"t002", {2, QStringLiteral("170301"), QStringLiteral("I"), 2025, false}, true, true},
        {"t002-nocodes", {2, QStringLiteral("170301"), QStringLiteral("I"), 2025, false}, false, true},
        {"t012", {12, QStringLiteral("170301"), QStringLiteral("Iп"), 2025, false}, true, true},
        {"t010", {10, QStringLiteral("170301"), QStringLiteral("Iп"), 2025, false}, true, true},
        {"t001", {1, QStringLiteral("170101"), QStringLiteral("I"), 2025, false}, true, true},
        {"t002-plain", {2, QStringLiteral("170301"), QStringLiteral("I"), 2025, false}, true, false},
    };
    // The request is read once per sample, and only the settings and output file change between
    // the formats written from it.
    for (const Sample& s : samples) {
        ExportRequest r = readExportRequest(*db, s.q);
        r.settings.showNstr = s.showNstr;
        r.settings.dotUsed = s.templates;
        r.settings.decimalPoint = QLatin1Char(',');
        for (Family f : {Family::Office, Family::Open})
            for (DocumentKind k : {DocumentKind::Spreadsheet, DocumentKind::Text, DocumentKind::Html}) {
                // Html is written only for the Office family, so each sample yields five files:
                // three for Office and two for Open.
                if (k == DocumentKind::Html && f == Family::Open)
                    continue;
                r.settings.family = f;
                // The name is the stem, a dot and the extension for the kind and family, for
                // example "t002-nocodes." plus the Open spreadsheet extension.
                r.outputFile = out.filePath(QLatin1String(s.name) + QLatin1Char('.') + formatExtension(k, f));
                const ExportResult res = exportDocument(k, r, ctx);
                // The status column shows "done" or the error text, then the row count, with ",
                // template" added when the result came from a template.
                std::printf("%s: %s, %d rows%s\n", r.outputFile.toUtf8().constData(),
                            res.status == ExportStatus::Done ? "done" : res.error.toUtf8().constData(), res.rows,
                            res.fromTemplate ? ", template" : "");
            }
    }
    // The consolidation window's sum export of table 001: one line per member.
    ExportRequest sum = readExportRequest(*db, {1, QStringLiteral("170101"), QStringLiteral("I"), 2025, false});
    sum.heading.caller = Caller::Consolidation;
    sum.heading.territoryName = QStringLiteral("г. Зелмск");
    sum.heading.composition = compositionText(*db, QStringLiteral("010100"));
    // The rows read for 170101 are dropped, and the heading is kept from that read and the fields
    // set above.
    sum.grid.rows.clear();
    // The rows of the five institutions are appended in the listed order, so the sum grid holds
    // each member's lines one after another.
    for (const char* lpu : {"170101", "170102", "170103", "170104", "170105"}) {
        ExportRequest one = readExportRequest(*db, {1, QString::fromLatin1(lpu), QStringLiteral("I"), 2025, false});
        sum.grid.rows.insert(sum.grid.rows.end(), one.grid.rows.begin(), one.grid.rows.end());
    }
    // The sum is written as spreadsheet and text for both families, four files, with no Html.
    for (Family f : {Family::Office, Family::Open})
        for (DocumentKind k : {DocumentKind::Spreadsheet, DocumentKind::Text}) {
            sum.settings.family = f;
            sum.outputFile = out.filePath(QStringLiteral("t001-svod.") + formatExtension(k, f));
            const ExportResult res = exportDocument(k, sum, ctx);
            // This line prints no status or error text, only the rows and the template flag.
            std::printf("%s: %d rows%s\n", sum.outputFile.toUtf8().constData(), res.rows, res.fromTemplate ? ", template" : "");
        }
    return 0;
}
