#pragma once
// The document exports of a report table: to a spreadsheet (the table's
// template from Xlts, or a plain copy of the grid), to a text document (the
// template from Dots, or the grid under a short heading), and to an HTML
// page. The main window, the consolidation window and vexa-batch call
// these with a plain description of the grid (ExportRules.h).
//
// The format family comes from the setting rgMS_OO: .xlsx/.docx or
// .ods/.odt. Documents are written into the folder Temp of the program
// folder and opened with the user's default application.
//
// No document goes over the database in use or a file the program holds
// open (db/OutputTarget.h): the user is told and nothing is written. A
// document is written beside its target and renamed over it only when
// complete, so a failed run leaves an existing file as it was.

#include "documents/ExportRules.h"

#include <QString>
#include <functional>

namespace vexa {
class Prompter;
class Progress;
class Launcher;
class Clock;
} // namespace vexa

namespace vexa::documents {

enum class DocumentKind { Spreadsheet, Text, Html };

// "xlsx", "ods", "docx", "odt" or "htm".
QString formatExtension(DocumentKind kind, Family family);
QString mimeTypeOf(const QString& extension);
// Whether the desktop names a default application for the MIME type.
bool desktopHasApplication(const QString& mimeType);

inline const QString StartMarker = QStringLiteral("[начало]");
inline const QString HtmlFileName = QStringLiteral("temp.htm");

struct ExportContext {
    ExportContext(QString folder, Prompter& p, Progress& g, const Clock& c)
        : programFolder(std::move(folder)), prompter(p), progress(g), clock(c)
    {
    }
    QString programFolder;
    Prompter& prompter;
    Progress& progress; // its stop request ends a template export between rows
    const Clock& clock; // the time in the names of the copies
    Launcher* launcher = nullptr; // opens the finished document; none: it is left in Temp
    // Whether some application opens a MIME type; empty: the launcher finds out.
    std::function<bool(const QString& mimeType)> hasApplication;
    // The window's institution filter, cleared while a template is filled
    // and restored on every way out.
    std::function<void()> clearInstitutionFilter;
    std::function<void()> restoreInstitutionFilter;
};

enum class ExportStatus {
    Done,
    Stopped,       // the user stopped it; the document holds the rows written so far
    NoApplication, // nothing opens the format: the document stays in Temp and the user was told where
    Failed,        // the user was told why
};

struct ExportResult {
    ExportStatus status = ExportStatus::Done;
    QString file;
    bool fromTemplate = false;
    int rows = 0; // data rows written
    QString error;
};

ExportResult exportSpreadsheet(const ExportRequest& request, ExportContext& context);
ExportResult exportTextDocument(const ExportRequest& request, ExportContext& context);
ExportResult exportHtml(const ExportRequest& request, ExportContext& context);
ExportResult exportDocument(DocumentKind kind, const ExportRequest& request, ExportContext& context);

// "ВЕКСАРНАЯ ОТЧЕТНОСТЬ.   <table>;   Территория: <name> (<code>);    Отчетный период: <period>, <year> год"
QString htmlHeading(const ExportRequest& request);

// Fills a sheet as the spreadsheet export does: the head, the block of
// values from row 10 (a plain sheet has the titles in row 9), borders, the
// composition, the row-code column, bold titles. Returns the number of data
// rows written; *stopped tells whether the progress asked to stop.
int fillSheet(Spreadsheet& sheet, const ExportRequest& request, bool plain, Progress& progress, bool* stopped);

} // namespace vexa::documents
