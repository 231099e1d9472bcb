#pragma once
// The settings commands of the main window: "&Настройки" (F9, the tool
// button) opens the whole settings window; the territory label, its button
// and "&Территория по умолчанию..." open its territory tab alone. When the
// window closes, the main window takes the settings again: the working
// state, the lookups and the lists, the view of its grid and its table,
// keeping the theme, table, period and year.

namespace vexa::consolidation {
struct SvodContext;
}

namespace vexa::app {

class MainWindow;

void installConfigCommands(MainWindow& window);
// The consolidation window's "Настройки программы".
void fillConfigHook(MainWindow& window, consolidation::SvodContext& context);

} // namespace vexa::app
