/*
 * Ties automatic calculation and the inter-form and inter-year checks to the main window's
 * commands and to the consolidation window's hooks. Each main-window command requires a table and
 * builds its context from the window. The grid is held while a dialog or a calculation runs.
 * Errors go to the context's handler, except that inter-form and inter-year refusals show as
 * messages. F11 and Ctrl+F11 compute, or show the formula of, one cell, found by its row code, LPU
 * and column field.
 */
#include "app/TfMainAutocalc.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "app/TfMainControl.h"
#include "app/MainGrid.h"
#include "common/BusyCursor.h"
#include "common/Launcher.h"
#include "common/Prompter.h"
#include "control/Autocalc.h"
#include "control/CheckDialog.h"
#include "control/InterFormCheckDialog.h"
#include "control/InterYearCheckDialog.h"
#include "control/FormulaWindow.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>

namespace vexa::app {

namespace {

using control::ControlWindowContext;

QString currentRowCode(const workspace::TableModel& m, int row)
{
    const QString code = gridRowField(m, row, QStringLiteral("ROW"));
    // A row without a code counts as 001, both when the cell is read and when the row is sought
    // again, so such rows match each other.
    return code.isEmpty() ? QStringLiteral("001") : code;
}

// The launch preparation shared by the commands: rights, the pending edit,
// and what the window works on.
ControlWindowContext prepare(MainWindow& w)
{
    requireTable(w);
    return launchContext(w);
}

// The inter-form and inter-year windows tell a run that cannot start (a
// wrong range...) as a message of their own; other errors go to the main
// window.
ControlWindowContext tellingRefusals(ControlWindowContext c)
{
    Prompter* prompter = c.prompter;
    // The old handler is captured before it is replaced, so errors other than a ControlError still
    // reach it; a ControlError becomes an error box and goes no further.
    c.errorHandler = [prompter, toMain = c.errorHandler](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const control::ControlError& refusal) {
            prompter->message(caption::Error, refusal.message(), MessageIcon::Error);
            return;
        } catch (...) {
        }
        toMain(e);
    };
    return c;
}

template <class Window>
void openWindow(MainWindow& w)
{
    const ControlWindowContext c = tellingRefusals(prepare(w));
    // The grid is held for the whole modal run and released once exec has returned.
    MainGridHold hold(w);
    Window window(c, &w);
    window.exec();
    hold.release();
}

control::FormulaWindow& formulaWindow(MainWindow& w)
{
    // Only a direct child with the formula window's name is reused, so repeated Ctrl+F11 fills one
    // window; a new one gets the main window as parent, which owns it.
    if (auto* existing = w.findChild<control::FormulaWindow*>(control::FormulaWindowName, Qt::FindDirectChildrenOnly))
        return *existing;
    return *new control::FormulaWindow(&w.keptState(), &w);
}

// F11 (showFormula false) and Ctrl+F11 on the grid's current cell.
void oneCell(MainWindow& w, bool showFormula)
{
    const ControlWindowContext c = prepare(w);
    workspace::TableModel& model = *w.tableModel();
    MainGrid& grid = *w.grid();
    const QModelIndex cell = grid.currentIndex();
    QString row, lpu, field;
    // With no current cell, the row, LPU and field stay empty and nothing is calculated, which
    // ends in the no-data message.
    if (cell.isValid()) {
        row = currentRowCode(model, cell.row());
        lpu = gridRowField(model, cell.row(), QStringLiteral("LPU"));
        field = model.layout().columns[std::size_t(cell.column())].field;
    }
    const control::RunScope scope = control::scopeFor(*c.db, *c.catalog, c.table, c.institution, c.period, c.year);
    // Only a positive column number leads to a calculation; any other value leaves found empty.
    const int column = control::valueColumnNumber(field);

    std::optional<control::CellFormula> found;
    {
        MainGridHold hold(w);
        {
            BusyCursor busy;
            if (cell.isValid() && column > 0)
                found = showFormula ? control::findCellFormula(*c.db, c.table, scope, row, column)
                                    : control::autocalcCell(*c.db, c.table, scope, row, column);
        }
        hold.release();
    }
    // The same row and column again.
    if (cell.isValid()) {
        // Matching by row code and LPU rather than by the old index puts the cursor back on the
        // same data row, even if that row's position changed while the grid was held.
        for (int r = 0; r < model.rowCount(); ++r) {
            if (currentRowCode(model, r) == row && gridRowField(model, r, QStringLiteral("LPU")) == lpu) {
                grid.setCurrentIndex(model.index(r, cell.column()));
                break;
            }
        }
    }
    if (!found) {
        c.prompter->message(caption::Message, control::NoCalcDataText, MessageIcon::Error);
        return;
    }
    // After a successful calculation F11 stops here; only Ctrl+F11 opens the formula window.
    if (showFormula)
        formulaWindow(w).showFormula(*found);
}

bool available(MainWindow& w, MainCommand which)
{
    const QAction* a = w.command(which);
    // If the command is hidden or disabled, the consolidation window's cell commands do nothing.
    return a && a->isVisible() && a->isEnabled();
}

// F11 and Ctrl+F11 on the consolidation window's cell; the window reads its
// rows again itself.
void consolidatedCell(MainWindow& w, const consolidation::ConsolidatedKey& key, const QString& row, const QString& field,
                      bool showFormula)
{
    const ControlWindowContext c = consolidatedContext(w, key);
    const control::RunScope scope = control::scopeFor(*c.db, *c.catalog, c.table, c.institution, c.period, c.year, true);
    const int column = control::valueColumnNumber(field);
    std::optional<control::CellFormula> found;
    {
        BusyCursor busy;
        // The row code is trimmed before the lookup; unlike oneCell, this path holds no grid and
        // moves no cursor.
        if (column > 0)
            found = showFormula ? control::findCellFormula(*c.db, c.table, scope, row.trimmed(), column)
                                : control::autocalcCell(*c.db, c.table, scope, row.trimmed(), column);
    }
    if (!found)
        c.prompter->message(caption::Message, control::NoCalcDataText, MessageIcon::Error);
    else if (showFormula)
        formulaWindow(w).showFormula(*found);
}

} // namespace

void installAutocalcCommands(MainWindow& w)
{
    w.attach(MainCommand::InterFormControl, [&w] { openWindow<control::InterFormCheckDialog>(w); });
    w.attach(MainCommand::InterYearControl, [&w] { openWindow<control::InterYearCheckDialog>(w); });
    w.attach(MainCommand::Autocalc, [&w] {
        // Autocalc's context is not passed through tellingRefusals, so its errors are not turned
        // into refusal messages here.
        requireTable(w);
        control::CheckDialog window(checkContext(w, control::CheckMode::Count), &w);
        window.exec();
    });
    w.attach(MainCommand::AutocalcCell, [&w] { oneCell(w, false); });
    w.attach(MainCommand::ShowFormula, [&w] { oneCell(w, true); });

    const auto hint = [&w](MainCommand which, const QString& text) {
        if (QAction* a = w.command(which)) {
            a->setToolTip(text);
            a->setStatusTip(text);
        }
    };
    hint(MainCommand::Autocalc,
         QStringLiteral("Подсчет значений ячеек текущей таблицы, исходя из заложенных в программу формул расчета"));
    hint(MainCommand::AutocalcCell,
         QStringLiteral("Подсчет значения текущей ячейки таблицы, исходя из заложенной в программу формулы расчета"));
}

void fillAutocalcHooks(MainWindow& w, consolidation::SvodContext& context)
{
    context.autocalc = [&w](const consolidation::ConsolidatedKey& key) {
        w.guarded([&] {
            // The dialog's parent is whatever modal window is open when the hook runs, or the main
            // window if none is.
            QWidget* parent = QApplication::activeModalWidget();
            control::CheckDialog window(checkContext(w, control::CheckMode::Count, &key), parent ? parent : &w);
            window.exec();
        });
    };
    // "Межформенный контроль" and "Межгодовой контроль" of the window; the
    // other kinds go on to the hook the context held before.
    auto previous = context.openControl;
    context.openControl = [&w, previous](consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key) {
        // Plain control goes to the hook held before and does nothing when there was none; only
        // inter-form and inter-year are handled here.
        if (kind == consolidation::ControlKind::Control) {
            if (previous)
                previous(kind, key);
            return;
        }
        w.guarded([&] { openConsolidatedControl(w, kind, key); });
    };
    context.oneCell = [&w](const consolidation::ConsolidatedKey& key, const QString& row, const QString& field,
                           bool showFormula) {
        if (!available(w, showFormula ? MainCommand::ShowFormula : MainCommand::AutocalcCell))
            return;
        w.guarded([&] { consolidatedCell(w, key, row, field, showFormula); });
    };
}

void openConsolidatedControl(MainWindow& w, consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key)
{
    // With no modal window open, the parent is null and the dialog becomes a top-level window; any
    // kind other than inter-form or inter-year opens nothing.
    QWidget* parent = QApplication::activeModalWidget();
    if (kind == consolidation::ControlKind::InterForm) {
        control::InterFormCheckDialog window(tellingRefusals(consolidatedContext(w, key)), parent);
        window.exec();
    } else if (kind == consolidation::ControlKind::InterYear) {
        control::InterYearCheckDialog window(tellingRefusals(consolidatedContext(w, key)), parent);
        window.exec();
    }
}

} // namespace vexa::app
