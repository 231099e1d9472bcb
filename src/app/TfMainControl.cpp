/*
 * Builds the contexts that the control and autocalc windows run with, and holds the main grid
 * while a run works on its data. requireTable is the gate: a table must be shown, view and edit
 * rights must pass, and a pending edit must be finished and confirmed. launchContext and
 * consolidatedContext both start from seams, then take the table, period, year and territory
 * either from the main window or from a consolidation key. checkContext wraps either one with a
 * factory for a MainGridHold, which turns off editing when it is created, and restores editing and
 * reloads the table when it is released or destroyed.
 */
#include "app/TfMainControl.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "app/MainGrid.h"
#include "consolidation/ConsolidationWindow.h"
#include "control/ControlLogDialog.h"
#include "workspace/TableModel.h"

#include <QApplication>
#include <QCheckBox>

namespace vexa::app {

namespace {

// The institution of the grid's current row, for a one-line table shown
// for every territory; empty otherwise.
QString currentRowInstitution(MainWindow& w)
{
    workspace::TableModel* model = w.tableModel();
    const auto* lpuOnly = w.findChild<QCheckBox*>(QStringLiteral("cbLpu"));
    // The result is empty when no table is loaded, the table is multi-row, cbLpu is checked, or a
    // widget is missing; launchContext then falls back to the main window's territory.
    if (!model || !model->hasTable() || model->layout().multiRow || !lpuOnly || lpuOnly->isChecked() || !w.grid())
        return {};
    const QModelIndex current = w.grid()->currentIndex();
    return current.isValid() ? gridRowField(*model, current.row(), QStringLiteral("LPU")) : QString();
}

// "Подробнее": the log window over the window that asks.
void openLogWindow(MainWindow& w, const QString& path)
{
    QWidget* parent = QApplication::activeModalWidget();
    // Parented like the settings dialog: to the active modal widget when there is one, so the log
    // opens over the window that asked for it.
    control::ControlLogDialog log(path, control::LogMode::Check, w.launcher(), w.prompter(), parent ? parent : &w);
    log.exec();
}

void showCheck(control::CheckContext context, QWidget* parent)
{
    control::CheckDialog window(std::move(context), parent);
    window.exec();
}

// The seams, the theme and the hooks, common to every launch.
control::ControlWindowContext seams(MainWindow& w)
{
    control::ControlWindowContext c;
    c.db = &w.dataModule().database();
    c.prompter = &w.prompter();
    c.clock = &w.clock();
    c.state = &w.keptState();
    c.catalog = &w.catalog();
    c.periods = &w.sharedData().periods();
    c.launcher = &w.launcher();
    c.programFolder = w.programFolder();
    if (const workspace::ThemeInfo* theme = w.currentTheme())
        c.themeCode = theme->code.trimmed();
    c.openLog = [&w](const QString& path) { openLogWindow(w, path); };
    // The exception is rethrown inside guarded, so control windows report their errors by the same
    // path as the main window's own commands.
    c.errorHandler = [&w](std::exception_ptr e) { w.guarded([e] { std::rethrow_exception(e); }); };
    return c;
}

} // namespace

// grid_ and frozen_ are QPointers, so if the grid is destroyed while it is held, giveBack skips it
// instead of touching a dead widget.
MainGridHold::MainGridHold(MainWindow& w) : w_(w), grid_(w.grid())
{
    if (!grid_)
        return;
    // The triggers are saved before they are cleared, so giveBack restores exactly what was set,
    // e.g. DoubleClicked|EditKeyPressed.
    gridTriggers_ = grid_->editTriggers();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if ((frozen_ = grid_->frozenView())) {
        frozenTriggers_ = frozen_->editTriggers();
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
}

MainGridHold::~MainGridHold()
{
    // After release() the destructor does nothing, because the table has already been reloaded.
    if (released_)
        return;
    giveBack();
    // unwinding_ is the count taken at construction, so a larger count now means an exception
    // thrown during this hold's lifetime is unwinding. Example: built with 0 in flight and
    // destroyed by a run's throw with 1, the reload error is swallowed. Comparing with the
    // construction count rather than with 0 keeps a hold built during another unwind from being
    // taken as failing.
    if (std::uncaught_exceptions() > unwinding_) {
        try {
            w_.reloadTable();
        } catch (...) {
            // the run's own error is the one the user sees
        }
        return;
    }
    w_.guarded([this] { w_.reloadTable(); });
}

void MainGridHold::giveBack()
{
    // Set before the reload in release(), so if reloadTable throws there the error propagates and
    // the destructor does not reload again.
    released_ = true;
    if (grid_)
        grid_->setEditTriggers(gridTriggers_);
    if (frozen_)
        frozen_->setEditTriggers(frozenTriggers_);
}

void MainGridHold::release()
{
    if (released_)
        return;
    giveBack();
    w_.reloadTable();
}

std::shared_ptr<void> holdMainData(MainWindow& window)
{
    // Stored as shared_ptr<void>: the holder only keeps it alive, and MainGridHold's destructor
    // still runs when the last copy goes.
    return std::make_shared<MainGridHold>(window);
}

void requireTable(MainWindow& w)
{
    const workspace::TableInfo* table = w.currentTable();
    workspace::TableModel* model = w.tableModel();
    // The table is checked before the rights, so a missing table gives ChooseTableText rather than
    // a rights error.
    if (!table || !model || !model->hasTable())
        throw control::ControlError(control::ChooseTableText);
    const admin::Rights& rights = admin::Session::shared().rights();
    rights.requireView(table->ntbl);
    rights.requireEdit(table->ntbl);
    if (MainGrid* grid = w.grid()) {
        grid->setFocus();
        // Editing is finished before confirmLeave so the model sees the value the user was still
        // typing as a pending edit.
        grid->finishEditing();
    }
    model->confirmLeave();
}

QString gridRowField(const workspace::TableModel& m, int row, const QString& field)
{
    const auto& cols = m.layout().columns;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        // The first column whose field matches, ignoring case, wins.
        if (cols[c].field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex i = m.index(row, int(c));
        // Lookup columns give their stored code through LookupCodeRole rather than the displayed
        // text.
        const QVariant v = cols[c].isLookup() ? m.data(i, workspace::TableModel::LookupCodeRole) : m.data(i, Qt::EditRole);
        return v.toString().trimmed();
    }
    return {};
}

control::ControlWindowContext launchContext(MainWindow& w)
{
    control::ControlWindowContext c = seams(w);
    if (const workspace::TableInfo* t = w.currentTable())
        c.table = *t;
    // A period name with no code gives an empty period here instead of an error.
    c.period = w.sharedData().periods().codeOfEntry(w.periodName()).value_or(QString());
    c.year = w.year();
    if (const workspace::TableModel* model = w.tableModel(); model && model->hasTable())
        c.multiRow = model->layout().multiRow;
    c.institution = currentRowInstitution(w);
    // The fallback also applies when the current row's LPU cell is blank.
    if (c.institution.isEmpty())
        c.institution = w.territory();
    return c;
}

control::ControlWindowContext consolidatedContext(MainWindow& w, const consolidation::ConsolidatedKey& key)
{
    control::ControlWindowContext c = seams(w);
    c.table = key.table;
    c.institution = key.territory;
    // Only the period is trimmed; the key's territory is taken as it is.
    c.period = key.period.trimmed();
    c.year = key.year;
    c.multiRow = key.multiRow;
    c.consolidated = true;
    return c;
}

control::CheckContext checkContext(MainWindow& w, control::CheckMode mode, const consolidation::ConsolidatedKey* key)
{
    control::CheckContext c(key ? consolidatedContext(w, *key) : launchContext(w), mode);
    // Each call creates a new hold, so every run gets its own MainGridHold.
    c.holdMainData = [&w] { return holdMainData(w); };
    return c;
}

void installControlCommands(MainWindow& w)
{
    w.attach(MainCommand::Control, [&w] {
        // With no current table the command silently does nothing; ChooseTableText is reached only
        // when a table is chosen but the model has none loaded.
        if (!w.currentTable())
            return;
        requireTable(w);
        showCheck(checkContext(w, control::CheckMode::Check), &w);
    });
}

void fillControlHook(MainWindow& w, consolidation::SvodContext& context)
{
    // Chained: kinds other than Control go to the previous hook, so fillAutocalcHooks can be
    // applied before or after this one.
    auto previous = context.openControl;
    context.openControl = [&w, previous](consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key) {
        if (kind != consolidation::ControlKind::Control) {
            if (previous)
                previous(kind, key);
            return;
        }
        w.guarded([&] {
            QWidget* parent = QApplication::activeModalWidget();
            // Unlike the main command there is no requireTable here: the table comes from the
            // consolidated key.
            showCheck(checkContext(w, control::CheckMode::Check, &key), parent ? parent : &w);
        });
    };
}

} // namespace vexa::app
