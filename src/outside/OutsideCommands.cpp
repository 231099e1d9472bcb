/*
 * Installs this subsystem's main-window commands by handing the same port and workbench first to
 * the Medstat installer, then to the report-form installer.
 */
#include "outside/OutsideCommands.h"

#include "outside/FormCommands.h"
#include "outside/MedstatCommands.h"

#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

namespace vexa::outside {

void installOutsideCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    installMedstatCommands(port, bench);
    installFormCommands(port, bench);
}

} // namespace vexa::outside
