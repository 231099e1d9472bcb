#pragma once
// The document commands of the main window: the table as a text document
// (Ctrl+W), a spreadsheet (Ctrl+E) or an HTML page (Ctrl+I); and the same
// documents of consolidated data. While a template is being filled the
// command's button reads "Прервать"; pressing it again stops the run at the
// next row.

#include "documents/DocumentExport.h"

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
struct ReportKey;
} // namespace vexa::workspace

namespace vexa::documents {

void installDocumentCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

// A document of consolidated data (the key's table, territory, period,
// year and work rows); a second call while one is being made stops it.
void exportConsolidated(workspace::Workbench& bench, DocumentKind kind, const workspace::ReportKey& key);

} // namespace vexa::documents
