#pragma once
// The control of the main window ("Контроль", F2) and of the consolidation
// window: the control window opened on the table, period, year and
// territory in hand, after the rights check and with a pending edit of the
// grid saved or abandoned first.
//
// Also what every control and autocalc command of the main window starts
// from: the rights and the pending edit, the launch context of the windows
// and the hold on the main grid while a run works on its data.

#include "control/CheckDialog.h"

#include <QAbstractItemView>
#include <QPointer>
#include <exception>
#include <memory>

class QTableView;

namespace vexa::consolidation {
struct SvodContext;
struct ConsolidatedKey;
} // namespace vexa::consolidation

namespace vexa::workspace {
class TableModel;
}

namespace vexa::app {

class MainGrid;
class MainWindow;

// Attaches MainCommand::Control.
void installControlCommands(MainWindow& window);

// Sets context.openControl: ControlKind::Control opens the control window
// on the consolidated data; the other kinds go to the hook the context held
// before, if any.
void fillControlHook(MainWindow& window, consolidation::SvodContext& context);

// Before a command on the current table: the work and edit rights on it,
// and a pending edit of the grid saved or abandoned. Throws ControlError
// (ChooseTableText) when no table is shown.
void requireTable(MainWindow& window);

// A key field of a grid row as stored ("ROW", "LPU"); empty when the table
// does not show it.
QString gridRowField(const workspace::TableModel& model, int row, const QString& field);

// The launch context of the control and autocalc windows: the main window's
// seams, its current table, theme, period and year, and the territory — the
// current grid row's institution for a one-line table shown for all
// territories, else the main window's territory. "Подробнее" opens the log
// window over the window that asks; errors go to the main window.
control::ControlWindowContext launchContext(MainWindow& window);
// The same on the consolidation window's data for its key.
control::ControlWindowContext consolidatedContext(MainWindow& window, const consolidation::ConsolidatedKey& key);

// The control window's context (launchContext, or consolidatedContext when
// `key` is given) whose every run holds the main grid.
control::CheckContext checkContext(MainWindow& window, control::CheckMode mode,
                                   const consolidation::ConsolidatedKey* key = nullptr);

// While a run works on the main window's data the grid (its frozen columns
// included) takes no edit, so nothing can be posted under the run; given
// back, the grid edits as before and the table is read again. release()
// gives it back and lets a failed re-read propagate. Without it the
// destructor gives it back; a failed re-read then goes to the main window's
// error handler, or is dropped while an error of the run is on its way out
// (that error is the one the user sees).
class MainGridHold {
public:
    explicit MainGridHold(MainWindow& window);
    ~MainGridHold();
    MainGridHold(const MainGridHold&) = delete;
    MainGridHold& operator=(const MainGridHold&) = delete;

    void release();

private:
    void giveBack();

    MainWindow& w_;
    QPointer<MainGrid> grid_;
    QPointer<QTableView> frozen_;
    QAbstractItemView::EditTriggers gridTriggers_;
    QAbstractItemView::EditTriggers frozenTriggers_;
    int unwinding_ = std::uncaught_exceptions();
    bool released_ = false;
};

// A MainGridHold for the control window's runs.
std::shared_ptr<void> holdMainData(MainWindow& window);

} // namespace vexa::app
