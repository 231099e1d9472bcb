/*
 * Installs each subsystem's commands on the main window in a fixed sequence. Every call gets the
 * window as its port and the window's one Workbench, so all the subsystems work on the same
 * workspace state.
 */
#include "app/SubsystemCommands.h"

#include "app/ConsolidationLinks.h"
#include "app/MainWindow.h"
#include "arrays/ArrayCommands.h"
#include "arrays/IndicatorPage.h"
#include "control/AutocalcCommands.h"
#include "control/ControlCommands.h"
#include "documents/DocumentCommands.h"
#include "exchange/ExchangeCommands.h"
#include "outside/OutsideCommands.h"
#include "settings/SettingsCommands.h"
#include "structure/SectionCommands.h"
#include "structure/StructureCommands.h"
#include "transfer/TransferCommands.h"

namespace vexa::app {

void installSubsystemCommands(MainWindow& window, exchange::MassImportDialog& massImport)
{
    workspace::Workbench& bench = window.workbench();
    exchange::installExchangeCommands(window, bench, massImport);
    control::installControlCommands(window, bench);
    control::installAutocalcCommands(window, bench);
    documents::installDocumentCommands(window, bench);
    // Settings receives a page built by the arrays subsystem and a launcher from the structure
    // subsystem. Consolidation receives links built from the window and the bench.
    settings::installSettingsCommands(window, bench, {arrays::indicatorConfigPage(bench)},
                                      structure::precisionLauncher(bench));
    consolidation::installConsolidationCommands(window, bench, {consolidationLinks(window, bench)});
    transfer::installTransferCommands(window, bench);
    arrays::installArrayCommands(window, bench);
    outside::installOutsideCommands(window, bench);
    structure::installStructureCommands(window, bench);
}

} // namespace vexa::app
