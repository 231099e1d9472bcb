#pragma once
// The main window's commands of this subsystem.

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::outside {

void installOutsideCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::outside
