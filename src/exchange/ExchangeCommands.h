#pragma once
// The main window's exchange commands: each opens its window for the
// context the main window gives. Afterwards the main window re-reads its
// lists, whatever the outcome.
//
//   exportData       "&Выгрузка данных..."             (dispatcher code 1)
//   importData       "&Загрузка данных..."             (dispatcher code 2)
//   importReference  "Загрузка справочников..."        (dispatcher code 3; administrators)
//   exportReference  "Выгрузка справочников..."
//   exportStructure  "Экспорт структуры таблиц"
//   massImport       "Массовая загрузка данных..."     (administrators; the window made at start)

#include "exchange/ExchangeContext.h"

class QWidget;

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::exchange {

class MassImportDialog;

void exportData(const ExchangeContext& context, QWidget* parent);
void importData(const ExchangeContext& context, QWidget* parent);
void importReference(const ExchangeContext& context, QWidget* parent);
void exportReference(const ExchangeContext& context, QWidget* parent);
void exportStructure(const ExchangeContext& context, QWidget* parent);
void massImport(MassImportDialog& window, const ExchangeContext& context);

// The commands of "&Обмен" for the theme, table, period, year and territory
// in hand; the main window's lists are read again after an import, whatever
// its outcome. The mass-import window is made at start and kept.
void installExchangeCommands(workspace::MainWindowPort& port, workspace::Workbench& bench,
                             MassImportDialog& massImportWindow);

} // namespace vexa::exchange
