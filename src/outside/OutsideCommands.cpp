#include "outside/OutsideCommands.h"

#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

namespace vexa::outside {

void installOutsideCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    (void)port;
    (void)bench;
}

} // namespace vexa::outside
