#include "structure/StructureCommands.h"

#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

namespace vexa::structure {

void installStructureCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    (void)port;
    (void)bench;
}

} // namespace vexa::structure
