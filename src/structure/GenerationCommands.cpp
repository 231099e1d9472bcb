/*
 * Binds the main window's generate-tables command to a modal GenerationWindow over the workbench's
 * database, holding the grid while the window is open and refreshing the lists once it closes.
 */
#include "structure/GenerationCommands.h"

#include "structure/GenerationWindow.h"
#include "structure/PrecisionDialog.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QDate>

namespace vexa::structure {

using workspace::MainCommand;

void installGenerationCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    port.attach(MainCommand::GenerateTables, [&port, &bench] {
        port.finishEditing();
        // The workbench year is used when positive; otherwise the previous calendar year.
        const int year = bench.year() > 0 ? bench.year() : QDate::currentDate().year() - 1;
        auto hold = port.holdGrid();
        GenerationWindow window(bench.database(), bench.prompter(), year, &bench.state(),
                                [&bench](QWidget* parent) {
                                    PrecisionDialog(bench.database(), bench.prompter(), PrecisionTables::Generated,
                                                    parent)
                                        .exec();
                                },
                                port.dialogParent());
        window.exec();
        // The grid hold is released only after exec returns, and the lists are refreshed
        // afterwards.
        hold->release();
        port.refreshLists();
    });
}

} // namespace vexa::structure
