#pragma once
// The main window's commands of this subsystem.

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::structure {

void installStructureCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::structure
