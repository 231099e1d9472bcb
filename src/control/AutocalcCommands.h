#pragma once
// The commands of the main window that work beside the intra-form control:
// "Межформенный контроль", "Межгодовой контроль", "&Автоподсчет ячеек
// таблицы..." (F10, the control window in the mode Count), "Автоподсчет
// одной &ячейки..." (F11) and "Показать формулу подсчета ячейки"
// (Ctrl+F11); and the same work on consolidated data.
//
// Every command first requires the work and edit rights on the current
// table and settles a pending edit of the grid; while it runs the grid takes
// no edit, and afterwards it shows the stored rows again, also after a
// failure.

#include <QString>

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
struct ReportKey;
} // namespace vexa::workspace

namespace vexa::control {

void installAutocalcCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

// The inter-form or inter-year control window on consolidated data.
enum class CrossCheck { InterForm, InterYear };
void openConsolidatedCrossCheck(workspace::MainWindowPort& port, workspace::Workbench& bench, CrossCheck kind,
                                const workspace::ReportKey& key);

// F11 (showFormula false) and Ctrl+F11 on a cell of consolidated data (its
// row code and field); nothing when the main window does not offer the
// command. The caller reads its rows again.
void consolidatedCell(workspace::MainWindowPort& port, workspace::Workbench& bench, const workspace::ReportKey& key,
                      const QString& row, const QString& field, bool showFormula);

} // namespace vexa::control
