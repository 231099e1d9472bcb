#pragma once
// The main window's command "Генерация таблиц ГСО...".

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::structure {

void installGenerationCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::structure
