#pragma once
// The main window's commands of column precision, sections and the service
// columns of a new table ("Служебные функции"), and the precision window's
// launcher for the settings window.

#include <functional>

class QWidget;

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::structure {

void installSectionCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

// "Точность..." of the settings window: the precision window on every table.
std::function<void(QWidget* parent)> precisionLauncher(workspace::Workbench& bench);

} // namespace vexa::structure
