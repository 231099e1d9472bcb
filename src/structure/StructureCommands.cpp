/*
 * Installs this subsystem's main-window commands by passing the same port and workbench first to
 * the generation installer and then to the section installer.
 */
#include "structure/StructureCommands.h"

#include "structure/GenerationCommands.h"

#include "structure/SectionCommands.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

namespace vexa::structure {

void installStructureCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    installGenerationCommands(port, bench);
    installSectionCommands(port, bench);
}

} // namespace vexa::structure
