#pragma once
// The exchange commands of the main window ("&Обмен"): each opens its
// window for the window's theme, table, period, year and territory; the
// lists are re-read after an import, whatever its outcome.

namespace vexa::exchange {
class TfImportAll;
}

namespace vexa::app {

class TfMain;

void installExchangeCommands(TfMain& window, exchange::TfImportAll& massImport);

} // namespace vexa::app
