#pragma once
// The main window's commands of the report forms, the forms for
// verification and the blank-filling program.

namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::outside {

struct ReportFormContext;

// The report forms window's context from the key in hand.
ReportFormContext reportFormContext(workspace::Workbench& bench);

void installFormCommands(workspace::MainWindowPort& port, workspace::Workbench& bench);

} // namespace vexa::outside
