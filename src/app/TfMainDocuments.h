#pragma once
// The document commands of the main window and of the consolidation
// window: the table as a text document, a spreadsheet or an HTML page.
// While a template is being filled the command's button reads "Прервать";
// pressing it again stops the run at the next row.

namespace vexa::consolidation {
struct SvodContext;
}

namespace vexa::app {

class MainWindow;

void installDocumentCommands(MainWindow& window);
// The consolidation window's exports of its consolidated data.
void fillDocumentHook(MainWindow& window, consolidation::SvodContext& context);

} // namespace vexa::app
