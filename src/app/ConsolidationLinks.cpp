/*
 * Fills the consolidation context's hooks with calls into the control, documents and settings
 * subsystems, so the consolidation window can reach them. Every lambda captures the main-window
 * port and the workbench by reference, so both must outlive the context that stores them. Most
 * hooks run inside port.guarded, which sends the called subsystem's exception to the main window's
 * error handler; exportGrid and openLog call straight through. consolidationLinks wraps
 * linkConsolidationWindow as an extender that takes a context.
 */
#include "app/ConsolidationLinks.h"

#include "arrays/IndicatorPage.h"
#include "consolidation/ConsolidationWindow.h"
#include "control/AutocalcCommands.h"
#include "control/ControlCommands.h"
#include "control/ControlLogDialog.h"
#include "documents/DocumentCommands.h"
#include "settings/SettingsCommands.h"
#include "settings/SettingsDialog.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QApplication>

namespace vexa::app {

namespace {

// Maps the window's export kinds onto document kinds: Word gives Text and Excel gives Spreadsheet.
// Html, and any value outside the listed cases, falls out of the switch to Html.
documents::DocumentKind documentKind(consolidation::ExportKind kind)
{
    switch (kind) {
    case consolidation::ExportKind::Word:
        return documents::DocumentKind::Text;
    case consolidation::ExportKind::Excel:
        return documents::DocumentKind::Spreadsheet;
    case consolidation::ExportKind::Html:
        break;
    }
    return documents::DocumentKind::Html;
}

} // namespace

void linkConsolidationWindow(workspace::MainWindowPort& port, workspace::Workbench& bench,
                             consolidation::SvodContext& context)
{
    using consolidation::ConsolidatedKey;
    using consolidation::ControlKind;
    context.openControl = [&port, &bench](ControlKind kind, const ConsolidatedKey& key) {
        port.guarded([&] {
            switch (kind) {
            case ControlKind::Control:
                control::openConsolidatedCheck(port, bench, control::CheckMode::Check, key);
                break;
            case ControlKind::InterForm:
                control::openConsolidatedCrossCheck(port, bench, control::CrossCheck::InterForm, key);
                break;
            case ControlKind::InterYear:
                control::openConsolidatedCrossCheck(port, bench, control::CrossCheck::InterYear, key);
                break;
            }
        });
    };
    // F10: the control window in the mode Count.
    context.autocalc = [&port, &bench](const ConsolidatedKey& key) {
        port.guarded([&] { control::openConsolidatedCheck(port, bench, control::CheckMode::Count, key); });
    };
    context.oneCell = [&port, &bench](const ConsolidatedKey& key, const QString& row, const QString& field,
                                      bool showFormula) {
        port.guarded([&] { control::consolidatedCell(port, bench, key, row, field, showFormula); });
    };
    // There is no guard here, so an error from the export reaches whoever called exportGrid.
    context.exportGrid = [&bench](consolidation::ExportKind kind, const ConsolidatedKey& key) {
        documents::exportConsolidated(bench, documentKind(kind), key);
    };
    context.openSettings = [&port, &bench] {
        port.guarded([&] {
            settings::openSettings(port, bench, settings::ConfigMode::Full, {arrays::indicatorConfigPage(bench)});
        });
    };
    context.openLog = [&bench](const QString& path) {
        // The log dialog is parented to the active modal widget, so it opens over a modal dialog
        // that is already showing. With no modal widget the parent is null.
        control::ControlLogDialog(path, control::LogMode::Check, bench.launcher(), bench.prompter(),
                                  QApplication::activeModalWidget())
            .exec();
    };
}

consolidation::SvodExtender consolidationLinks(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    return [&port, &bench](consolidation::SvodContext& context) { linkConsolidationWindow(port, bench, context); };
}

} // namespace vexa::app
