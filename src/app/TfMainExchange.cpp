/*
 * Attaches the main window's data exchange commands to the exchange module. Each command gets a
 * fresh context built from the main window's current state, and imports refresh the lists
 * afterwards.
 */
#include "app/TfMainExchange.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/MassImportDialog.h"

namespace vexa::app {

namespace {

// The context is rebuilt on every press, so the theme, table, period, year and territory are those
// shown at that moment; with no theme or table those fields keep their defaults.
exchange::ExchangeContext contextOf(MainWindow& w)
{
    exchange::ExchangeContext c;
    c.db = &w.dataModule().database();
    c.settings = &w.sharedData().settings();
    c.prompter = &w.prompter();
    c.launcher = &w.launcher();
    c.clock = &w.clock();
    c.rights = &admin::Session::shared().rights();
    c.state = &w.keptState();
    c.programFolder = w.programFolder();
    if (const workspace::ThemeInfo* theme = w.currentTheme())
        c.themeCode = theme->code;
    if (const workspace::TableInfo* table = w.currentTable())
        c.table = table->ntbl;
    c.periodName = w.periodName();
    c.year = w.year();
    c.territory = w.territory();
    return c;
}

} // namespace

void installExchangeCommands(MainWindow& w, exchange::MassImportDialog& massImport)
{
    w.attach(MainCommand::ExportData, [&w] { exchange::exportData(contextOf(w), &w); });
    w.attach(MainCommand::ExportReference, [&w] { exchange::exportReference(contextOf(w), &w); });
    w.attach(MainCommand::ExportStructure, [&w] { exchange::exportStructure(contextOf(w), &w); });
    w.attach(MainCommand::ImportData, [&w] {
        // refreshLists runs only after the import returns; if the import throws, the lists are
        // left as they were.
        exchange::importData(contextOf(w), &w);
        w.refreshLists();
    });
    w.attach(MainCommand::ImportReference, [&w] {
        exchange::importReference(contextOf(w), &w);
        w.refreshLists();
    });
    // The mass import dialog is captured by reference, so it must outlive the commands attached to
    // the main window.
    w.attach(MainCommand::MassImport, [&w, &massImport] {
        exchange::massImport(massImport, contextOf(w));
        w.refreshLists();
    });
}

} // namespace vexa::app
