#pragma once
// The control of the main window ("Контроль", F2) and of the consolidation
// window: the control window opened on the table, period, year and
// territory in hand, after the rights check and with a pending edit of the
// grid saved or abandoned first.

#include "control/TfCheck.h"

#include <memory>

namespace vexa::consolidation {
struct SvodContext;
}

namespace vexa::app {

class TfMain;

// Attaches MainCommand::Control.
void installControlCommands(TfMain& window);

// Sets context.openControl: ControlKind::Control opens the control window
// on the consolidated data; the other kinds go to the hook the context held
// before, if any.
void fillControlHook(TfMain& window, consolidation::SvodContext& context);

// The control window's context for the main window's current table, period,
// year and territory (the current grid row's institution for a one-line
// table shown for all territories). Requires a current table.
control::CheckContext checkContext(TfMain& window, control::CheckMode mode);

// Holds the main window's data set while a run works on its data: the grid
// takes no input (so nothing is posted meanwhile); released, the grid's
// editing is what it was and the table is read again. Taken and released on
// every way out of a run (the control window does it).
std::shared_ptr<void> holdMainData(TfMain& window);

} // namespace vexa::app
