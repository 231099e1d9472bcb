#pragma once
// "&Своды" of the main window: the consolidation window for the current
// table (scope 1) or for a group table (scope 2). Other subsystems lend the
// window their commands on the consolidated data through the extenders
// (control, autocalc, documents, settings); the main window's data are
// reloaded afterwards.

#include <functional>
#include <vector>

namespace vexa::consolidation {
struct SvodContext;
}

namespace vexa::app {

class MainWindow;

using SvodExtender = std::function<void(MainWindow&, consolidation::SvodContext&)>;

void installSvodCommands(MainWindow& window, std::vector<SvodExtender> extenders);

} // namespace vexa::app
