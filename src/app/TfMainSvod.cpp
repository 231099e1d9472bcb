/*
 * Builds the consolidation window's context from the main window's current theme, table, period,
 * year and territory, lets each installed extender add to it, then runs the window modally and
 * reloads the main window's table when it closes. The three menu commands share one heap-held list
 * of extenders, so every handler sees the same list.
 */
#include "app/TfMainSvod.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "common/BusyCursor.h"
#include "common/Launcher.h"
#include "consolidation/ConsolidationWindow.h"
#include "control/ControlLogDialog.h"
#include "workspace/TableLayout.h"
#include "workspace/TableModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

namespace vexa::app {

namespace {

void openSvod(MainWindow& w, int scope, const std::vector<SvodExtender>& extenders)
{
    const workspace::ThemeInfo* theme = w.currentTheme();
    const workspace::TableInfo* table = w.currentTable();
    if (!theme || !table)
        return;
    // The edit-rights check runs before any context or window is built.
    admin::Session::shared().rights().requireEdit(table->ntbl);

    SharedData& shared = w.sharedData();
    consolidation::SvodContext context{w.dataModule().database(), shared.settings(), shared.lookups(),
                                       w.prompter(), w.catalog(), shared.periods(), w.keptState()};
    context.theme = *theme;
    context.table = *table;
    context.periodPosition = w.periodPosition();
    context.year = w.year();
    context.territory = w.territory();
    context.scope = scope;
    if (w.tableModel() && w.tableModel()->hasTable()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Column fitting is worked out only when a table is shown. It uses the primary screen's
        // width, or 1024 pixels when no screen is reported.
        context.fitColumns =
            workspace::arrangeGrid(w.tableModel()->layout(), screen ? screen->geometry().width() : 1024).fitColumns;
    }
    context.administrator = admin::Session::shared().rights().isAdministrator();
    context.programFolder = w.programFolder();
    // These callbacks hold the main window by reference. That is sound here because the
    // consolidation window is destroyed at the end of this function.
    context.switchTable = [&w](const workspace::TableInfo& t) { w.showTable(t.ntbl); };
    context.setYear = [&w](int year) { w.setYear(year); };
    context.openLog = [&w](const QString& path) {
        control::ControlLogDialog(path, control::LogMode::Check, w.launcher(), w.prompter(), QApplication::activeModalWidget())
            .exec();
    };
    // Extenders run in list order after the defaults are set, so a later one can overwrite what an
    // earlier one put in.
    for (const SvodExtender& extend : extenders)
        extend(w, context);

    std::unique_ptr<consolidation::ConsolidationWindow> window;
    {
        // The busy cursor covers only the window's construction, not the modal run.
        BusyCursor busy;
        window = std::make_unique<consolidation::ConsolidationWindow>(std::move(context), &w);
    }
    // The reload sits in a destructor, so the table is re-read whether exec returns or throws. It
    // is declared after the window, so it runs before the window is destroyed.
    struct Reload {
        MainWindow& w;
        ~Reload() { w.reloadTable(); }
    } reload{w};
    window->exec();
}

} // namespace

void installSvodCommands(MainWindow& w, std::vector<SvodExtender> extenders)
{
    auto shared = std::make_shared<std::vector<SvodExtender>>(std::move(extenders));
    // Svod and SvodCurrent both open scope 1; only SvodGroup opens scope 2.
    w.attach(MainCommand::Svod, [&w, shared] { openSvod(w, 1, *shared); });
    w.attach(MainCommand::SvodCurrent, [&w, shared] { openSvod(w, 1, *shared); });
    w.attach(MainCommand::SvodGroup, [&w, shared] { openSvod(w, 2, *shared); });
}

} // namespace vexa::app
