#pragma once
// The control and autocalc commands of the main window that work beside the
// intra-form control: "Межформенный контроль", "Межгодовой контроль",
// "&Автоподсчет ячеек таблицы..." (F10, the control window in the mode
// Count), "Автоподсчет одной &ячейки..." (F11)
// and "Показать формулу подсчета ячейки" (Ctrl+F11); and the same work for
// the consolidation window's data.
//
// Every command first requires the work and edit rights on the current
// table and settles a pending edit of the grid; while it runs the grid takes
// no edit, and afterwards it shows the stored rows again, also after a
// failure.

#include "consolidation/ConsolidationWindow.h"

namespace vexa::app {

class MainWindow;

void installAutocalcCommands(MainWindow& window);

// The consolidation window's F10 (context.autocalc: the control window in
// the mode Count), F11 / Ctrl+F11 (context.oneCell) and its inter-form and
// inter-year control (context.openControl for ControlKind::InterForm and
// InterYear; ControlKind::Control goes on to the hook the context held
// before, so the order with fillControlHook does not matter).
void fillAutocalcHooks(MainWindow& window, consolidation::SvodContext& context);

// The inter-form or inter-year control window on consolidated data;
// ControlKind::Control is ignored here.
void openConsolidatedControl(MainWindow& window, consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key);

} // namespace vexa::app
