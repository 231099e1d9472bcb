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

namespace vexa::exchange {

class MassImportDialog;

void exportData(const ExchangeContext& context, QWidget* parent);
void importData(const ExchangeContext& context, QWidget* parent);
void importReference(const ExchangeContext& context, QWidget* parent);
void exportReference(const ExchangeContext& context, QWidget* parent);
void exportStructure(const ExchangeContext& context, QWidget* parent);
void massImport(MassImportDialog& window, const ExchangeContext& context);

} // namespace vexa::exchange
