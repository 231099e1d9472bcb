#pragma once
// The settings commands of the main window: "&Настройки" (F9, the tool
// button) opens the whole settings window; the territory label, its button
// and "&Территория по умолчанию..." open its territory tab alone. When the
// window closes, the main window takes the settings again: the working
// state, the lookups and the lists, the view of its grid and its table,
// keeping the theme, table, period and year.

#include "settings/SettingsDialog.h"

#include <vector>

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::settings {

// `pages`: the tabs other subsystems add to the whole window;
// `openPrecision`: the column precision window of "Точность..." (none: no button).
void installSettingsCommands(workspace::MainWindowPort& port, workspace::Workbench& bench,
                             std::vector<ConfigPage> pages = {},
                             std::function<void(QWidget* parent)> openPrecision = {});
// Opens the settings window (the consolidation window's "Настройки программы").
void openSettings(workspace::MainWindowPort& port, workspace::Workbench& bench, ConfigMode mode,
                  std::vector<ConfigPage> pages = {}, std::function<void(QWidget* parent)> openPrecision = {});

} // namespace vexa::settings
