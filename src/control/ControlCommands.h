#pragma once
// The control's commands of the main window ("Контроль", F2) and the
// control of consolidated data: the control window opened on the table,
// period, year and territory in hand, after the rights check and with a
// pending edit of the grid saved or abandoned first.
//
// Also what every control and autocalc command starts from: the rights and
// the pending edit, and the launch context of their windows.

#include "control/CheckDialog.h"

namespace vexa::workspace {
class MainWindowPort;
class TableModel;
class Workbench;
struct ReportKey;
} // namespace vexa::workspace

namespace vexa::control {

// Gives "Контроль" its work.
void installControlCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

// Before a command on the current table: the work and edit rights on it,
// and a pending edit of the grid saved or abandoned. Throws ControlError
// (ChooseTableText) when no table is shown.
void requireTable(workspace::MainWindowPort& port, workspace::Workbench& bench);

// A key field of a grid row as stored ("ROW", "LPU"); empty when the table
// does not show it.
QString gridRowField(const workspace::TableModel& model, int row, const QString& field);

// The launch context of the control and autocalc windows: the seams, the
// current table, theme, period and year, and the territory — the current
// grid row's institution for a one-line table shown for all territories,
// else the territory in hand. "Подробнее" opens the log window over the
// window that asks; errors go to the main window.
ControlWindowContext launchContext(workspace::MainWindowPort& port, workspace::Workbench& bench);
// The same on consolidated data.
ControlWindowContext consolidatedContext(workspace::MainWindowPort& port, workspace::Workbench& bench,
                                         const workspace::ReportKey& key);

// The control window's context (launchContext, or consolidatedContext when
// `key` is given) whose every run holds the main grid.
CheckContext checkContext(workspace::MainWindowPort& port, workspace::Workbench& bench, CheckMode mode,
                          const workspace::ReportKey* key = nullptr);

// The control window (Check) or the autocalc window (Count) on consolidated
// data, over the window that asks.
void openConsolidatedCheck(workspace::MainWindowPort& port, workspace::Workbench& bench, CheckMode mode,
                           const workspace::ReportKey& key);

} // namespace vexa::control
