#include "structure/GenerationCommands.h"

#include "structure/GenerationWindow.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include "common/Prompter.h"

#include <QDate>

namespace vexa::structure {

using workspace::MainCommand;

// The precision window on the generated tables.
void openGeneratedPrecision(db::Database& db, Prompter& prompter, QWidget* parent)
{
    (void)db;
    (void)parent;
    prompter.information(QStringLiteral("Окно точности пока недоступно."));
}

void installGenerationCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    port.attach(MainCommand::GenerateTables, [&port, &bench] {
        port.finishEditing();
        const int year = bench.year() > 0 ? bench.year() : QDate::currentDate().year() - 1;
        auto hold = port.holdGrid();
        GenerationWindow window(bench.database(), bench.prompter(), year, &bench.state(),
                                [&bench](QWidget* parent) {
                                    openGeneratedPrecision(bench.database(), bench.prompter(), parent);
                                },
                                port.dialogParent());
        window.exec();
        hold->release();
        port.refreshLists();
    });
}

} // namespace vexa::structure
