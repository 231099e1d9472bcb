/*
 * Registers the batch command that exports one report table to a document file. documentCommand
 * checks the options and connects to the database named by the first positional argument. It then
 * reads the table with readExportRequest and writes it with exportDocument, using a console
 * prompter and no progress display. The exit code is 2 for bad options, 1 for a read or export
 * failure, and 0 on success.
 */
#include "documents/DocumentBatch.h"

#include "common/Clock.h"
#include "common/ConsolePrompter.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "db/Database.h"
#include "db/OutputTarget.h"
#include "documents/DocumentError.h"
#include "documents/DocumentExport.h"
#include "documents/GridReader.h"

#include <QFileInfo>

namespace vexa::documents {

namespace {

int documentCommand(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    const QString format = a.option(QStringLiteral("format")).toLower();
    DocumentKind kind;
    // Office is the default family; HTML gets no family from its format and keeps this default.
    Family family = Family::Office;
    if (format == QLatin1String("xlsx") || format == QLatin1String("ods")) {
        kind = DocumentKind::Spreadsheet;
        family = format == QLatin1String("ods") ? Family::Open : Family::Office;
    } else if (format == QLatin1String("docx") || format == QLatin1String("odt")) {
        kind = DocumentKind::Text;
        family = format == QLatin1String("odt") ? Family::Open : Family::Office;
    } else if (format == QLatin1String("html") || format == QLatin1String("htm")) {
        kind = DocumentKind::Html;
    } else {
        err << "Неизвестный формат документа: " << format << " (xlsx, ods, docx, odt, html)\n";
        return 2;
    }
    bool okTable = false, okYear = false;
    GridQuery q;
    q.ntbl = a.option(QStringLiteral("table")).toInt(&okTable);
    q.year = a.option(QStringLiteral("year")).toInt(&okYear);
    q.lpu = a.option(QStringLiteral("lpu"));
    q.period = a.option(QStringLiteral("period"));
    q.svod = a.has(QStringLiteral("svod"));
    const QString outFile = a.option(QStringLiteral("out"));
    // The ok flags of toInt catch a --table or --year that is empty or not numeric.
    if (!okTable || !okYear || q.lpu.isEmpty() || q.period.isEmpty() || outFile.isEmpty()) {
        err << "Нужны ключи --table, --lpu, --period, --year, --format и --out.\n";
        return 2;
    }
    // A target that names the database itself is refused before any connection is opened.
    if (db::namesDatabase(a.positional[0], outFile)) {
        err << db::DatabaseTargetText.arg(outFile) << "\n";
        return 2;
    }
    // This is checked before writing, so the replaced-file notice is printed only when a file was
    // already there.
    const bool existed = QFileInfo::exists(outFile);
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    auto db = db::Database::connect(p);
    ExportRequest r;
    try {
        r = readExportRequest(*db, q);
    } catch (const DocumentError& e) {
        err << e.message() << "\n";
        return 1;
    }
    // The family chosen by --format overrides the one read with the table settings.
    r.settings.family = family;
    r.outputFile = outFile;
    ConsolePrompter prompter;
    NullProgress progress;
    SystemClock clock;
    ExportContext c(programFolder(), prompter, progress, clock);
    const ExportResult res = exportDocument(kind, r, c);
    // Any status other than Done gives exit code 1, and nothing more is printed here.
    if (res.status != ExportStatus::Done)
        return 1;
    out << "Записан документ " << res.file << (res.fromTemplate ? " (по шаблону)" : "") << ", строк: " << res.rows << "\n";
    if (existed)
        out << db::ReplacedFileText.arg(res.file) << "\n";
    return 0;
}

} // namespace

void addDocumentCommands(batch::Registry& registry)
{
    registry[QStringLiteral("document")] = {
        QStringLiteral("document DB --table N --lpu КОД --period КОД --year ГОД --format xlsx|ods|docx|odt|html "
                       "[--svod] --out ФАЙЛ   документ по таблице (шаблон из папки программы, если есть)"),
        {QStringLiteral("table"), QStringLiteral("lpu"), QStringLiteral("period"), QStringLiteral("year"),
         QStringLiteral("format"), QStringLiteral("out")},
        {QStringLiteral("svod")},
        1,
        documentCommand};
}

} // namespace vexa::documents
