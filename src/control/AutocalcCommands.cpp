/*
 * Binds the main window's control and autocalc commands to their windows and to the one-cell
 * autocalc, and offers the same work on consolidated data. openWindow runs a modal inter-form or
 * inter-year window while the grid is held. oneCell reads the current cell's ROW code, LPU and
 * field and builds the run scope. It then calls findCellFormula or autocalcCell under a grid hold,
 * puts the cursor back on the same row and column, and shows either the formula window or the
 * no-data message. The consolidated functions take their context from a ReportKey and pass the
 * svod flag to scopeFor.
 */
#include "control/AutocalcCommands.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "control/Autocalc.h"
#include "control/ControlCommands.h"
#include "control/FormulaWindow.h"
#include "control/InterFormCheckDialog.h"
#include "control/InterYearCheckDialog.h"
#include "workspace/MainWindowPort.h"
#include "workspace/TableModel.h"
#include "workspace/Workbench.h"

#include <QAction>
#include <QWidget>

namespace vexa::control {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

// A row whose ROW field is empty counts as row "001", both for the search and for finding the row
// again afterwards.
QString currentRowCode(const workspace::TableModel& m, int row)
{
    const QString code = gridRowField(m, row, QStringLiteral("ROW"));
    return code.isEmpty() ? QStringLiteral("001") : code;
}

// The launch preparation shared by the commands: rights, the pending edit,
// and what the window works on.
ControlWindowContext prepare(MainWindowPort& port, Workbench& bench)
{
    requireTable(port, bench);
    return launchContext(port, bench);
}

// The inter-form and inter-year windows tell a run that cannot start (a
// wrong range...) as a message of their own; other errors go to the main
// window.
ControlWindowContext tellingRefusals(ControlWindowContext c)
{
    Prompter* prompter = c.prompter;
    // The previous handler is captured by value as toMain. A ControlError is shown in this
    // window's own message box and goes no further. Any other exception falls through the empty
    // catch and reaches the main window's handler unchanged.
    c.errorHandler = [prompter, toMain = c.errorHandler](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const ControlError& refusal) {
            prompter->message(caption::Error, refusal.message(), MessageIcon::Error);
            return;
        } catch (...) {
        }
        toMain(e);
    };
    return c;
}

template <class Window>
void openWindow(MainWindowPort& port, Workbench& bench)
{
    const ControlWindowContext c = tellingRefusals(prepare(port, bench));
    // release() is reached only when exec() returns; an exception leaves the hold to its
    // destructor.
    const std::unique_ptr<workspace::GridHold> hold = port.holdGrid();
    Window window(c, port.mainWidget());
    window.exec();
    hold->release();
}

FormulaWindow& formulaWindow(MainWindowPort& port, Workbench& bench)
{
    QWidget* main = port.mainWidget();
    // Ctrl+F11 reuses the formula window found as a direct child of the main widget under
    // FormulaWindowName. Otherwise it creates one parented to the main widget, which Qt then owns.
    if (auto* existing = main->findChild<FormulaWindow*>(FormulaWindowName, Qt::FindDirectChildrenOnly))
        return *existing;
    return *new FormulaWindow(&bench.state(), main);
}

// F11 (showFormula false) and Ctrl+F11 on the grid's current cell.
void oneCell(MainWindowPort& port, Workbench& bench, bool showFormula)
{
    const ControlWindowContext c = prepare(port, bench);
    workspace::TableModel& model = *bench.tableModel();
    const QModelIndex cell = port.currentCell();
    QString row, lpu, field;
    // Without a valid current cell, row, lpu and field stay empty, valueColumnNumber gives 0,
    // nothing is searched and NoCalcDataText is shown.
    if (cell.isValid()) {
        row = currentRowCode(model, cell.row());
        lpu = gridRowField(model, cell.row(), QStringLiteral("LPU"));
        field = model.layout().columns[std::size_t(cell.column())].field;
    }
    // The scope is resolved before the grid is held, so a scopeFor failure leaves the grid
    // untouched.
    const RunScope scope = scopeFor(*c.db, *c.catalog, c.table, c.institution, c.period, c.year);
    const int column = valueColumnNumber(field);

    std::optional<CellFormula> found;
    {
        // The busy cursor ends in the inner block before the hold is released; the release comes
        // before the reselection below.
        const std::unique_ptr<workspace::GridHold> hold = port.holdGrid();
        {
            BusyCursor busy;
            if (cell.isValid() && column > 0)
                found = showFormula ? findCellFormula(*c.db, c.table, scope, row, column)
                                    : autocalcCell(*c.db, c.table, scope, row, column);
        }
        hold->release();
    }
    // The same row and column again.
    if (cell.isValid()) {
        // Row indexes may have moved, so the row is found again by its ROW code and LPU. The first
        // match wins and the old column index is reused; if no row matches, the current cell is
        // not set.
        for (int r = 0; r < model.rowCount(); ++r) {
            if (currentRowCode(model, r) == row && gridRowField(model, r, QStringLiteral("LPU")) == lpu) {
                port.setCurrentCell(model.index(r, cell.column()));
                break;
            }
        }
    }
    if (!found) {
        c.prompter->message(caption::Message, NoCalcDataText, MessageIcon::Error);
        return;
    }
    if (showFormula)
        formulaWindow(port, bench).showFormula(*found);
}

bool available(const Workbench& bench, MainCommand which)
{
    // A command counts as available only when it is both visible and enabled. states.at throws
    // std::out_of_range for a command that has no state.
    const workspace::CommandStates states = bench.commandStates();
    const workspace::CommandState& s = states.at(which);
    return s.visible && s.enabled;
}

} // namespace

void installAutocalcCommands(MainWindowPort& port, Workbench& bench)
{
    // Every handler captures port and bench by reference, so both must outlive the attached
    // actions.
    port.attach(MainCommand::InterFormControl, [&port, &bench] { openWindow<InterFormCheckDialog>(port, bench); });
    port.attach(MainCommand::InterYearControl, [&port, &bench] { openWindow<InterYearCheckDialog>(port, bench); });
    port.attach(MainCommand::Autocalc, [&port, &bench] {
        // F10 opens the control window in Count mode without the grid hold or tellingRefusals, so
        // its errors reach the main handler unchanged.
        requireTable(port, bench);
        CheckDialog window(checkContext(port, bench, CheckMode::Count), port.mainWidget());
        window.exec();
    });
    port.attach(MainCommand::AutocalcCell, [&port, &bench] { oneCell(port, bench, false); });
    port.attach(MainCommand::ShowFormula, [&port, &bench] { oneCell(port, bench, true); });

    // Sets the same text as tooltip and status tip; a command the port has no action for is
    // skipped.
    const auto hint = [&port](MainCommand which, const QString& text) {
        if (QAction* a = port.command(which)) {
            a->setToolTip(text);
            a->setStatusTip(text);
        }
    };
    hint(MainCommand::Autocalc,
         QStringLiteral("Подсчет значений ячеек текущей таблицы, исходя из заложенных в программу формул расчета"));
    hint(MainCommand::AutocalcCell,
         QStringLiteral("Подсчет значения текущей ячейки таблицы, исходя из заложенной в программу формулы расчета"));
}

void openConsolidatedCrossCheck(MainWindowPort& port, Workbench& bench, CrossCheck kind,
                                const workspace::ReportKey& key)
{
    // The consolidated windows are parented to dialogParent, with no requireTable check and no
    // grid hold.
    QWidget* parent = port.dialogParent();
    const ControlWindowContext c = tellingRefusals(consolidatedContext(port, bench, key));
    if (kind == CrossCheck::InterForm) {
        InterFormCheckDialog window(c, parent);
        window.exec();
    } else {
        InterYearCheckDialog window(c, parent);
        window.exec();
    }
}

void consolidatedCell(MainWindowPort& port, Workbench& bench, const workspace::ReportKey& key, const QString& row,
                      const QString& field, bool showFormula)
{
    // F11 checks the AutocalcCell command and Ctrl+F11 checks ShowFormula; an unavailable command
    // makes the call do nothing.
    if (!available(bench, showFormula ? MainCommand::ShowFormula : MainCommand::AutocalcCell))
        return;
    const ControlWindowContext c = consolidatedContext(port, bench, key);
    // The trailing true is the svod flag, the same flag the batch passes for --svod.
    const RunScope scope = scopeFor(*c.db, *c.catalog, c.table, c.institution, c.period, c.year, true);
    const int column = valueColumnNumber(field);
    std::optional<CellFormula> found;
    {
        BusyCursor busy;
        if (column > 0)
            found = showFormula ? findCellFormula(*c.db, c.table, scope, row.trimmed(), column)
                                : autocalcCell(*c.db, c.table, scope, row.trimmed(), column);
    }
    // A positive F11 run shows nothing; only Ctrl+F11 opens the formula window.
    if (!found)
        c.prompter->message(caption::Message, NoCalcDataText, MessageIcon::Error);
    else if (showFormula)
        formulaWindow(port, bench).showFormula(*found);
}

} // namespace vexa::control
