#pragma once
// The exchange commands of the main window ("&Обмен"): each opens its
// window for the window's theme, table, period, year and territory; the
// lists are re-read after an import, whatever its outcome.

namespace vexa::exchange {
class MassImportDialog;
}

namespace vexa::app {

class MainWindow;

void installExchangeCommands(MainWindow& window, exchange::MassImportDialog& massImport);

} // namespace vexa::app
