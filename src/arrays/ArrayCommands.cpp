/*
 * Decides whether an array window may open and binds the main window's array commands to opening
 * one. installArrayCommands() maps each command to an array kind and a scope, then attaches a
 * handler that calls launchArray(). launchArray() needs a current table; it then checks the view
 * right and the refusal text, finishes editing and runs the opener with a guard that reloads the
 * main table afterwards. The two-argument installer supplies an opener that builds the window for
 * the kind, gives it ArrayLinks back to the main window and runs it modally.
 */
#include "arrays/ArrayCommands.h"

#include "arrays/AnalyticTableWindow.h"
#include "arrays/ColumnArrayWindow.h"
#include "arrays/RowArrayWindow.h"
#include "arrays/IndicatorPage.h"
#include "arrays/TimeArrayWindows.h"
#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "settings/SettingsCommands.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QAction>

namespace vexa::arrays {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

// The kind check comes first and applies to every shape: for a table that is not a sum table, each
// kind gets its own refusal. For a sum table only the row and column arrays also need several
// rows, so a one-row sum table refuses a column array but lets the analytic table open.
QString arrayLaunchRefusal(ArrayKind kind, bool sumKind, bool multiRow)
{
    if (!sumKind) {
        switch (kind) {
        case ArrayKind::Row: return RowArrayKindText;
        case ArrayKind::Column: return ColumnArrayKindText;
        case ArrayKind::Analytic: return AnalyticKindText;
        case ArrayKind::RowTime: return RowTimeKindText;
        case ArrayKind::TerritoryTime: return TerritoryTimeKindText;
        }
    }
    // The time arrays and the analytic table (its row "001") read one-line tables too.
    if (kind != ArrayKind::Row && kind != ArrayKind::Column)
        return {};
    if (!multiRow)
        return kind == ArrayKind::Row ? RowArrayOneLineText : ColumnArrayOneLineText;
    return {};
}

bool launchArray(MainWindowPort& port, Workbench& bench, ArrayKind kind, ArrayScope scope,
                 const ArrayWindowOpener& open)
{
    const workspace::TableInfo* table = bench.table();
    if (!table)
        return false;
    // The view right is checked before the kind and shape, so a table the user may not view never
    // reaches the warning box.
    bench.rights().requireView(table->ntbl);
    const QString refusal = arrayLaunchRefusal(kind, table->isSum(), bench.tableFacts().multiRow);
    if (!refusal.isEmpty()) {
        bench.prompter().message(caption::Message, refusal, MessageIcon::Warning);
        return false;
    }
    // This is reached only once all checks pass, so a refused launch leaves the main window's
    // editing as it was.
    port.finishEditing();
    // The main window shows the table again however the window ends.
    struct Reload {
        MainWindowPort& port;
        ~Reload() { port.reloadTable(); }
    } reload{port};
    open(kind, scope);
    return true;
}

void installArrayCommands(MainWindowPort& port, Workbench& bench, ArrayWindowOpener open)
{
    // Three commands per kind: the plain command and the "Current" command both open on the
    // current table, and the third opens on a group table.
    const struct {
        MainCommand command;
        ArrayKind kind;
        ArrayScope scope;
    } commands[] = {
        {MainCommand::RowArray, ArrayKind::Row, ArrayScope::Current},
        {MainCommand::RowArrayCurrent, ArrayKind::Row, ArrayScope::Current},
        {MainCommand::RowArrayGroup, ArrayKind::Row, ArrayScope::Group},
        {MainCommand::ColumnArray, ArrayKind::Column, ArrayScope::Current},
        {MainCommand::ColumnArrayCurrent, ArrayKind::Column, ArrayScope::Current},
        {MainCommand::ColumnArrayGroup, ArrayKind::Column, ArrayScope::Group},
        {MainCommand::AnalyticTable, ArrayKind::Analytic, ArrayScope::Current},
        {MainCommand::AnalyticTableCurrent, ArrayKind::Analytic, ArrayScope::Current},
        {MainCommand::AnalyticTableGroup, ArrayKind::Analytic, ArrayScope::Group},
        {MainCommand::RowTimeArray, ArrayKind::RowTime, ArrayScope::Current},
        {MainCommand::RowTimeArrayCurrent, ArrayKind::RowTime, ArrayScope::Current},
        {MainCommand::RowTimeArrayGroup, ArrayKind::RowTime, ArrayScope::Group},
        {MainCommand::TerritoryTimeArray, ArrayKind::TerritoryTime, ArrayScope::Current},
        {MainCommand::TerritoryTimeArrayCurrent, ArrayKind::TerritoryTime, ArrayScope::Current},
        {MainCommand::TerritoryTimeArrayGroup, ArrayKind::TerritoryTime, ArrayScope::Group},
    };
    for (const auto& c : commands)
        port.attach(c.command, [&port, &bench, open, kind = c.kind, scope = c.scope] {
            launchArray(port, bench, kind, scope, open);
        });
}

void installArrayCommands(MainWindowPort& port, Workbench& bench)
{
    // The real opener: it builds the window for the kind and returns only after the window is
    // closed.
    installArrayCommands(port, bench, [&port, &bench](ArrayKind kind, ArrayScope scope) {
        ArrayLinks links;
        links.setMainYear = [&port](int year) { port.setYear(year); };
        links.openSettings = [&port] {
            // When the Settings action is missing or hidden, the link does nothing.
            if (QAction* settings = port.command(MainCommand::Settings); settings && settings->isVisible())
                settings->trigger();
        };
        links.openIndicators = [&port, &bench](int currentId) {
            settings::openSettings(port, bench, settings::ConfigMode::PageOnly, {indicatorConfigPage(bench, currentId)});
        };
        std::unique_ptr<ArrayWindow> window;
        {
            BusyCursor busy;
            QWidget* parent = port.mainWidget();
            switch (kind) {
            case ArrayKind::Row: window = std::make_unique<RowArrayWindow>(bench, scope, links, parent); break;
            case ArrayKind::Column: window = std::make_unique<ColumnArrayWindow>(bench, scope, links, parent); break;
            case ArrayKind::Analytic:
                window = std::make_unique<AnalyticTableWindow>(bench, scope, links, parent);
                break;
            case ArrayKind::RowTime:
                window = std::make_unique<RowTimeArrayWindow>(bench, scope, links, parent);
                break;
            case ArrayKind::TerritoryTime:
                window = std::make_unique<TerritoryTimeArrayWindow>(bench, scope, links, parent);
                break;
            }
        }
        // exec() blocks until the window closes; the window is then destroyed when the lambda
        // ends, and launchArray's guard reloads the table.
        window->exec();
    });
}

} // namespace vexa::arrays
