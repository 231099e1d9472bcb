#pragma once
// The program joins its subsystems to the main window: each installs the
// commands of its own through the window's port; the consolidation window
// gets the other subsystems' commands on its data. The users' commands
// come after the login (admin::installUserCommands).

namespace vexa::exchange {
class MassImportDialog;
}

namespace vexa::app {

class MainWindow;

void installSubsystemCommands(MainWindow& window, exchange::MassImportDialog& massImport);

} // namespace vexa::app
