#pragma once
// The main window's transfer commands:
//
//   CopyData          "С&копировать данные..." (Ctrl+C)
//   MoveData          "&Перенести данные..."
//                     both: the window of the grid's current row, or in the
//                     yearly theme "999" the yearly copy window
//   ReportersList     "Список отчитавшихся территорий"
//   FilledTablesList  "Список заполненных таблиц" (Ctrl+F3)
//   StrayRecords      "Поиск \"&лишних\" записей" (never shown; the window
//                     is also reached through vexa-batch stray)
//
// While a copy, move or stray-record window is open the grid takes no edit;
// afterwards its table is read again, whatever happened.

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::transfer {

void installTransferCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::transfer
