#pragma once
// The consolidation window's commands on its consolidated data belong to
// other subsystems: the control, the inter-form and inter-year control, the
// autocalc and the one-cell autocalc, the documents, the settings window and
// the control log. Here they are joined to it.

#include "consolidation/ConsolidationCommands.h"

namespace vexa::app {

// Fills the window's hooks with the other subsystems' work; errors go to
// the main window's error handler.
void linkConsolidationWindow(workspace::MainWindowPort& port, workspace::Workbench& bench,
                             consolidation::SvodContext& context);

// linkConsolidationWindow as the extender of the "&Своды" commands.
consolidation::SvodExtender consolidationLinks(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::app
