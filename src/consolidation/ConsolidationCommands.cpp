/*
 * Attaches the consolidation commands to the main window. Each command calls openWindow, which
 * builds a SvodContext from the workbench's current theme, table, period, year and territory. The
 * joined extenders then adjust that context, a modal ConsolidationWindow runs over the main
 * widget, and the main window's table is reloaded afterwards.
 */
#include "consolidation/ConsolidationCommands.h"

#include "common/BusyCursor.h"
#include "consolidation/ConsolidationWindow.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/SharedData.h"
#include "workspace/TableLayout.h"
#include "workspace/TableModel.h"
#include "workspace/Workbench.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace vexa::consolidation {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

void openWindow(MainWindowPort& port, Workbench& bench, int scope, const std::vector<SvodExtender>& extenders)
{
    const workspace::ThemeInfo* theme = bench.theme();
    const workspace::TableInfo* table = bench.table();
    // Without a current theme and table the command does nothing.
    if (!theme || !table)
        return;
    bench.rights().requireView(table->ntbl);

    SvodContext context{bench.database(), bench.settings(), bench.lookups(), bench.prompter(),
                        bench.catalog(),  bench.periods(),  bench.state()};
    context.theme = *theme;
    context.table = *table;
    context.periodPosition = bench.periodPosition();
    context.year = bench.year();
    context.territory = bench.territory();
    context.scope = scope;
    if (const workspace::TableModel* model = bench.tableModel(); model && model->hasTable()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Column fitting follows the main grid arranged for the primary screen's width, or 1024
        // pixels when there is no screen.
        context.fitColumns =
            workspace::arrangeGrid(model->layout(), screen ? screen->geometry().width() : 1024).fitColumns;
    }
    context.administrator = bench.rights().isAdministrator();
    context.rights = &bench.rights();
    context.programFolder = bench.programFolder();
    // The callbacks capture the port by reference; this holds because the window runs modally and
    // is destroyed within this call.
    context.switchTable = [&port](const workspace::TableInfo& t) { port.showTable(t.ntbl); };
    context.setYear = [&port](int year) { port.setYear(year); };
    // Extenders run in order after every base field is set, so they can read and override any of
    // them.
    for (const SvodExtender& extend : extenders)
        extend(context);

    std::unique_ptr<ConsolidationWindow> window;
    {
        // The busy cursor covers only the window's construction; its scope ends before the modal
        // loop starts.
        BusyCursor busy;
        window = std::make_unique<ConsolidationWindow>(std::move(context), port.mainWidget());
    }
    // The destructor reloads the main table when openWindow exits, whether exec returns normally
    // or exits by an exception.
    struct Reload {
        MainWindowPort& port;
        ~Reload() { port.reloadTable(); }
    } reload{port};
    window->exec();
}

} // namespace

void installConsolidationCommands(MainWindowPort& port, Workbench& bench, std::vector<SvodExtender> extenders)
{
    // The extenders are moved into one shared vector that all three command lambdas keep alive.
    auto shared = std::make_shared<std::vector<SvodExtender>>(std::move(extenders));
    // Svod and SvodCurrent both open scope 1; only SvodGroup opens scope 2.
    port.attach(MainCommand::Svod, [&port, &bench, shared] { openWindow(port, bench, 1, *shared); });
    port.attach(MainCommand::SvodCurrent, [&port, &bench, shared] { openWindow(port, bench, 1, *shared); });
    port.attach(MainCommand::SvodGroup, [&port, &bench, shared] { openWindow(port, bench, 2, *shared); });
}

} // namespace vexa::consolidation
