#pragma once
// "&Своды" of the main window: the consolidation window for the current
// table (scope 1) or for a group table (scope 2). The commands of other
// subsystems on the consolidated data reach the window through the
// extenders, which the program joins (control, autocalc, documents,
// settings); the main window's data are read again afterwards.

#include <functional>
#include <vector>

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::consolidation {

struct SvodContext;

using SvodExtender = std::function<void(SvodContext&)>;

void installConsolidationCommands(workspace::MainWindowPort& port, workspace::Workbench& bench,
                                  std::vector<SvodExtender> extenders = {});

} // namespace vexa::consolidation
