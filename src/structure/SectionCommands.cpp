#include "structure/SectionCommands.h"

#include "admin/ServiceCode.h"
#include "common/Prompter.h"
#include "db/Settings.h"
#include "structure/PrecisionDialog.h"
#include "structure/SectionDialog.h"
#include "structure/Sections.h"
#include "structure/ServiceColumns.h"
#include "structure/ServiceColumnsDialog.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

namespace vexa::structure {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

void addSection(MainWindowPort& port, Workbench& bench)
{
    // Sections are made of report tables, never of group tables.
    const workspace::TableInfo* table = bench.table();
    if (!table || table->group)
        return;
    port.finishEditing();
    SectionDialog dialog(bench.database(), bench.prompter(), table->ntbl, table->title, bench.year(),
                         port.dialogParent());
    dialog.exec();
    if (dialog.added())
        port.refreshLists();
}

void removeSection(MainWindowPort& port, Workbench& bench)
{
    const workspace::TableInfo* table = bench.table();
    if (!table || table->group)
        return;
    bool removed = false;
    {
        // The data shown goes with the section: the grid takes no edit meanwhile.
        std::unique_ptr<workspace::GridHold> hold = port.holdGrid();
        removed = SectionEditor(bench.database(), bench.prompter()).remove(table->ntbl);
        hold->release();
    }
    if (removed)
        port.refreshLists();
}

void serviceColumns(MainWindowPort& port, Workbench& bench)
{
    if (!admin::serviceCodeGiven(bench.prompter(), bench.settings()))
        return;
    port.finishEditing();
    ServiceColumnsDialog dialog(bench.database(), bench.prompter(), bench.year(), port.dialogParent());
    dialog.exec();
    if (!dialog.written().empty())
        port.refreshLists();
}

} // namespace

void installSectionCommands(MainWindowPort& port, Workbench& bench)
{
    port.attach(MainCommand::AddSection, [&port, &bench] { addSection(port, bench); });
    port.attach(MainCommand::RemoveSection, [&port, &bench] { removeSection(port, bench); });
    port.attach(MainCommand::ServiceColumns, [&port, &bench] { serviceColumns(port, bench); });
}

std::function<void(QWidget* parent)> precisionLauncher(Workbench& bench)
{
    // The settings window reads the lists and the table again when it
    // closes, so a changed precision shows in the grid then.
    return [&bench](QWidget* parent) {
        PrecisionDialog dialog(bench.database(), bench.prompter(), PrecisionTables::All, parent);
        dialog.exec();
    };
}

} // namespace vexa::structure
