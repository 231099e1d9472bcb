/*
 * Opens the exchange windows for the main window's commands. Each time a command fires, a context
 * is built from the workbench's current database, seams, shared session rights and selected theme,
 * table, period, year and territory, and the matching dialog is run modally. Reference import and
 * mass import first require an administrator; the other commands open with no rights check. The
 * attached lambdas hold references to the port, bench and mass-import window, so all three must
 * outlive the port's commands.
 */
#include "exchange/ExchangeCommands.h"

#include "admin/Rights.h"
#include "common/Prompter.h"
#include "exchange/DataImport.h"
#include "exchange/DataExportDialog.h"
#include "exchange/StructureExportDialog.h"
#include "exchange/DataImportDialog.h"
#include "exchange/MassImportDialog.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

namespace vexa::exchange {

namespace {

// A null rights pointer counts as not an administrator; the refusal is shown here, so callers only
// skip the window.
bool administrator(const ExchangeContext& c)
{
    if (c.rights && c.rights->isAdministrator())
        return true;
    c.prompter->message(caption::Error, NoAdministratorText, MessageIcon::Error);
    return false;
}

// Read when the command fires, so the dialog sees the selection of that moment; with no theme or
// table selected, themeCode stays empty and table stays 0.
ExchangeContext contextOf(workspace::Workbench& bench)
{
    ExchangeContext c;
    c.db = &bench.database();
    c.settings = &bench.settings();
    c.prompter = &bench.prompter();
    c.launcher = &bench.launcher();
    c.clock = &bench.clock();
    // Rights come from the shared session, not from the bench, so every command sees the same
    // run-wide rights.
    c.rights = &admin::Session::shared().rights();
    c.state = &bench.state();
    c.programFolder = bench.programFolder();
    if (const workspace::ThemeInfo* theme = bench.theme())
        c.themeCode = theme->code;
    if (const workspace::TableInfo* table = bench.table())
        c.table = table->ntbl;
    c.periodName = bench.periodName();
    c.year = bench.year();
    c.territory = bench.territory();
    return c;
}

} // namespace

void exportData(const ExchangeContext& context, QWidget* parent)
{
    DataExportDialog(context, parent).exec();
}

void importData(const ExchangeContext& context, QWidget* parent)
{
    DataImportDialog(context, ImportMode::Data, parent).exec();
}

void importReference(const ExchangeContext& context, QWidget* parent)
{
    if (administrator(context))
        DataImportDialog(context, ImportMode::Reference, parent).exec();
}

void exportReference(const ExchangeContext& context, QWidget* parent)
{
    ReferenceExportDialog(context, parent).exec();
}

void exportStructure(const ExchangeContext& context, QWidget* parent)
{
    StructureExportDialog(context, parent).exec();
}

// The window is owned by the caller and reused; only the context changes per call.
void massImport(MassImportDialog& window, const ExchangeContext& context)
{
    if (administrator(context))
        window.execFor(context);
}

void installExchangeCommands(workspace::MainWindowPort& port, workspace::Workbench& bench, MassImportDialog& window)
{
    using workspace::MainCommand;
    port.attach(MainCommand::ExportData, [&port, &bench] { exportData(contextOf(bench), port.mainWidget()); });
    port.attach(MainCommand::ExportReference, [&port, &bench] { exportReference(contextOf(bench), port.mainWidget()); });
    port.attach(MainCommand::ExportStructure, [&port, &bench] { exportStructure(contextOf(bench), port.mainWidget()); });
    port.attach(MainCommand::ImportData, [&port, &bench] {
        importData(contextOf(bench), port.mainWidget());
        // The lists are re-read after the dialog closes, whether the import ran, failed or was
        // cancelled.
        port.refreshLists();
    });
    port.attach(MainCommand::ImportReference, [&port, &bench] {
        importReference(contextOf(bench), port.mainWidget());
        port.refreshLists();
    });
    port.attach(MainCommand::MassImport, [&port, &bench, &window] {
        massImport(window, contextOf(bench));
        // This refresh also runs when the administrator check refused and no window opened.
        port.refreshLists();
    });
}

} // namespace vexa::exchange
