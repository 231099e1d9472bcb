#pragma once
// The main window's Medstat commands: the export of the table shown and the
// rebuild of the yellow-cell reference.

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::outside {

void installMedstatCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::outside
