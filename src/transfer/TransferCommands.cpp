/*
 * Connects the main window's copy, move, reporters, filled-tables and stray-record commands to
 * their windows. Copy and move go through transfer, which checks rights, ends editing and opens
 * either the yearly window or the single-key window. Each modal window runs with the grid held,
 * and the hold is released after exec returns.
 */
#include "transfer/TransferCommands.h"

#include "transfer/FilledTablesWindow.h"
#include "transfer/MoveDialog.h"
#include "transfer/ReportersWindow.h"
#include "transfer/StrayRecordsDialog.h"
#include "transfer/YearlyMoveDialog.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/TableModel.h"
#include "workspace/Workbench.h"

#include <QPointer>

namespace vexa::transfer {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

void transfer(MainWindowPort& port, Workbench& bench, TransferMode mode)
{
    const workspace::TableInfo* table = bench.table();
    workspace::TableModel* model = bench.tableModel();
    // Without a current table whose model has a table loaded, the command does nothing.
    if (!table || !model || !model->hasTable())
        return;
    // Both rights are checked before editing is finished or any window opens.
    bench.rights().requireView(table->ntbl);
    bench.rights().requireEdit(table->ntbl);
    port.finishEditing(/*focusGrid=*/true);
    model->confirmLeave();
    if (bench.isMedstatTheme()) {
        const int shown = table->ntbl;
        auto hold = port.holdGrid();
        // The table number is captured by value, and the callback shows that table again in the
        // main window after a yearly run ends Done.
        YearlyMoveDialog window(bench, mode, [&port, shown] { port.showTable(shown); }, port.dialogParent());
        window.exec();
        hold->release();
        return;
    }
    const QModelIndex cell = port.currentCell();
    // The key comes from the current row, or from row 0 when no cell is current. A key with fewer
    // than four parts opens no window.
    const std::vector<db::Value> key = model->rowKey(cell.isValid() ? cell.row() : 0);
    if (key.size() < 4)
        return;
    // The key parts are read in order as the table number, two trimmed codes and the year.
    TransferSource source{int(key[0].toInt()), key[1].toString().trimmed(), key[2].toString().trimmed(),
                          int(key[3].toInt())};
    auto hold = port.holdGrid();
    MoveDialog window(bench, mode, source, port.dialogParent());
    window.exec();
    hold->release();
}

} // namespace

void installTransferCommands(MainWindowPort& port, Workbench& bench)
{
    port.attach(MainCommand::CopyData, [&port, &bench] { transfer(port, bench, TransferMode::Copy); });
    port.attach(MainCommand::MoveData, [&port, &bench] { transfer(port, bench, TransferMode::Move); });
    port.attach(MainCommand::ReportersList, [&port, &bench] {
        // Each invocation creates a new reporters window, parented to the main widget.
        auto* window = new ReportersWindow(bench, port.mainWidget());
        window->show();
    });
    port.attach(MainCommand::FilledTablesList, [&port, &bench] {
        // The static QPointer keeps one list window across invocations. Once that window is
        // destroyed the pointer becomes null and a new one is built; otherwise the existing window
        // is refreshed and brought to the front.
        static QPointer<FilledTablesWindow> window;
        if (!window)
            window = new FilledTablesWindow(bench, [&port](int ntbl) { return port.showTable(ntbl); },
                                            port.mainWidget());
        else
            window->refresh();
        window->show();
        window->raise();
        window->activateWindow();
    });
    port.attach(MainCommand::StrayRecords, [&port, &bench] {
        port.finishEditing();
        auto hold = port.holdGrid();
        StrayRecordsDialog window(bench, port.dialogParent());
        window.exec();
        hold->release();
    });
}

} // namespace vexa::transfer
