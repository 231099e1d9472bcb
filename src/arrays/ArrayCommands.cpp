#include "arrays/ArrayCommands.h"

#include "arrays/ColumnArrayWindow.h"
#include "arrays/RowArrayWindow.h"
#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QAction>

namespace vexa::arrays {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

QString arrayLaunchRefusal(ArrayKind kind, bool sumKind, bool multiRow)
{
    if (!sumKind)
        return kind == ArrayKind::Row ? RowArrayKindText : ColumnArrayKindText;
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
    bench.rights().requireView(table->ntbl);
    const QString refusal = arrayLaunchRefusal(kind, table->isSum(), bench.tableFacts().multiRow);
    if (!refusal.isEmpty()) {
        bench.prompter().message(caption::Message, refusal, MessageIcon::Warning);
        return false;
    }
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
    };
    for (const auto& c : commands)
        port.attach(c.command, [&port, &bench, open, kind = c.kind, scope = c.scope] {
            launchArray(port, bench, kind, scope, open);
        });
}

void installArrayCommands(MainWindowPort& port, Workbench& bench)
{
    installArrayCommands(port, bench, [&port, &bench](ArrayKind kind, ArrayScope scope) {
        ArrayLinks links;
        links.setMainYear = [&port](int year) { port.setYear(year); };
        links.openSettings = [&port] {
            if (QAction* settings = port.command(MainCommand::Settings); settings && settings->isVisible())
                settings->trigger();
        };
        std::unique_ptr<ArrayWindow> window;
        {
            BusyCursor busy;
            if (kind == ArrayKind::Row)
                window = std::make_unique<RowArrayWindow>(bench, scope, links, port.mainWidget());
            else
                window = std::make_unique<ColumnArrayWindow>(bench, scope, links, port.mainWidget());
        }
        window->exec();
    });
}

} // namespace vexa::arrays
