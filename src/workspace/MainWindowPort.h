#pragma once
// What a subsystem may ask of the main window: give its commands their
// work, find the window its dialogs open over, and act on the table the
// window shows. The main window implements it; the subsystems' commands
// (installCommands of each subsystem) and tests use it.

#include "workspace/MainCommand.h"

#include <QModelIndex>

#include <functional>
#include <memory>

class QAction;
class QProgressBar;
class QWidget;

namespace vexa::workspace {

// While a run works on the data the main window shows, its grid takes no
// edit, so nothing is posted under the run. Given back, the grid edits as
// before and the table is read again: release() gives it back and lets a
// failed re-read propagate; without it the destructor gives it back and a
// failed re-read goes to the window's error handler (or is dropped while an
// error of the run is on its way out: that error is the one the user sees).
class GridHold {
public:
    virtual ~GridHold() = default;
    virtual void release() = 0;
};

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    // Gives a command its work and lets the Workbench's rules show it; a
    // command nobody attached stays hidden. Errors of the work go to the
    // window's error handler.
    virtual void attach(MainCommand which, std::function<void()> work) = 0;
    // The command's action (its caption, shortcut and hint are the window's).
    virtual QAction* command(MainCommand which) const = 0;

    // The main window itself, parent of the windows that live beside it.
    virtual QWidget* mainWidget() = 0;
    // The window a dialog of a command opens over: the modal window on top
    // when there is one, else the main window.
    virtual QWidget* dialogParent() = 0;
    // The gauge of the window's long runs ("Gauge1"), hidden between them.
    virtual QProgressBar* gauge() = 0;
    // Runs work; an error goes to the window's error handler.
    virtual void guarded(const std::function<void()>& work) = 0;

    // The grid: a pending cell edit posted to the model (the grid taking
    // the focus first when asked), the current cell.
    virtual void finishEditing(bool focusGrid = false) = 0;
    virtual QModelIndex currentCell() const = 0;
    virtual void setCurrentCell(const QModelIndex& cell) = 0;
    virtual std::unique_ptr<GridHold> holdGrid() = 0;

    // The table shown is read again (after a command changed its rows).
    virtual void reloadTable() = 0;
    // Settings, lookups and table lists read again, keeping the theme,
    // table, period and year (after the settings or an import).
    virtual void refreshLists() = 0;
    // Shows a report table by its number, choosing its theme first;
    // false when there is no such table or it could not be loaded.
    virtual bool showTable(int ntbl) = 0;
    virtual void setYear(int year) = 0;
    // "Экспорт только непустых строк" shown as the settings say.
    virtual void showNonEmptyRowsOnly(bool on) = 0;
};

} // namespace vexa::workspace
