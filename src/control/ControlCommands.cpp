/*
 * Wires the main window's "Контроль" command and builds the context that the control and autocalc
 * windows are launched with. seams copies the workbench's services, folder and trimmed theme code,
 * and adds two hooks: one opens the log window and one reports errors. launchContext and
 * consolidatedContext then add the report key, and checkContext wraps either of them with a hook
 * that holds the main grid. requireTable is the step to run before a command on the current table.
 * The hooks capture port and bench by reference, so both must outlive every context built here.
 */
#include "control/ControlCommands.h"

#include "control/ControlLogDialog.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/TableModel.h"
#include "workspace/Workbench.h"

namespace vexa::control {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

// The institution of the grid's current row, for a one-line table shown
// for every territory; empty otherwise.
QString currentRowInstitution(MainWindowPort& port, const Workbench& bench)
{
    const workspace::TableModel* model = bench.tableModel();
    // Only a one-line layout without the territory-only filter has a row institution; the empty
    // result makes launchContext fall back to the key's territory.
    if (!model || !model->hasTable() || model->layout().multiRow || bench.filters().territoryOnly)
        return {};
    const QModelIndex current = port.currentCell();
    // With no current cell the result is empty, which again leads to the territory fallback.
    return current.isValid() ? gridRowField(*model, current.row(), QStringLiteral("LPU")) : QString();
}

// The seams, the theme and the hooks, common to every launch.
ControlWindowContext seams(MainWindowPort& port, Workbench& bench)
{
    ControlWindowContext c;
    c.db = &bench.database();
    c.prompter = &bench.prompter();
    c.clock = &bench.clock();
    c.state = &bench.state();
    c.catalog = &bench.catalog();
    c.periods = &bench.periods();
    c.launcher = &bench.launcher();
    c.programFolder = bench.programFolder();
    if (const workspace::ThemeInfo* theme = bench.theme())
        c.themeCode = theme->code.trimmed();
    // "Подробнее": the log window over the window that asks.
    c.openLog = [&port, &bench](const QString& path) {
        ControlLogDialog log(path, LogMode::Check, bench.launcher(), bench.prompter(), port.dialogParent());
        log.exec();
    };
    // The exception is rethrown inside port.guarded, so the main window handles it as if it had
    // been thrown there.
    c.errorHandler = [&port](std::exception_ptr e) { port.guarded([e] { std::rethrow_exception(e); }); };
    return c;
}

void showCheck(CheckContext context, QWidget* parent)
{
    CheckDialog window(std::move(context), parent);
    window.exec();
}

} // namespace

void requireTable(MainWindowPort& port, Workbench& bench)
{
    const workspace::TableInfo* table = bench.table();
    workspace::TableModel* model = bench.tableModel();
    // A missing table, a missing model, or a model that holds no table all give the same "choose a
    // table" error.
    if (!table || !model || !model->hasTable())
        throw ControlError(ChooseTableText);
    // Rights come before finishing the edit, so if either check throws, the grid's pending edit is
    // left as it was.
    bench.rights().requireView(table->ntbl);
    bench.rights().requireEdit(table->ntbl);
    port.finishEditing(/*focusGrid=*/true);
    model->confirmLeave();
}

QString gridRowField(const workspace::TableModel& m, int row, const QString& field)
{
    const auto& cols = m.layout().columns;
    // The first column whose field matches, ignoring case, decides; with no match the result is
    // empty.
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (cols[c].field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex i = m.index(row, int(c));
        // A lookup column yields its stored code rather than the text it displays.
        const QVariant v = cols[c].isLookup() ? m.data(i, workspace::TableModel::LookupCodeRole) : m.data(i, Qt::EditRole);
        return v.toString().trimmed();
    }
    return {};
}

ControlWindowContext launchContext(MainWindowPort& port, Workbench& bench)
{
    ControlWindowContext c = seams(port, bench);
    const workspace::ReportKey key = bench.currentKey();
    c.table = key.table;
    c.period = key.period;
    c.year = key.year;
    c.multiRow = key.multiRow;
    c.institution = currentRowInstitution(port, bench);
    if (c.institution.isEmpty())
        c.institution = key.territory;
    return c;
}

ControlWindowContext consolidatedContext(MainWindowPort& port, Workbench& bench, const workspace::ReportKey& key)
{
    ControlWindowContext c = seams(port, bench);
    c.table = key.table;
    c.institution = key.territory;
    // Only the consolidated key's period is trimmed; launchContext copies its period as is.
    c.period = key.period.trimmed();
    c.year = key.year;
    c.multiRow = key.multiRow;
    c.consolidated = true;
    return c;
}

CheckContext checkContext(MainWindowPort& port, Workbench& bench, CheckMode mode, const workspace::ReportKey* key)
{
    CheckContext c(key ? consolidatedContext(port, bench, *key) : launchContext(port, bench), mode);
    // The hold is type-erased into a shared_ptr<void>, and the grid stays held until the last copy
    // is dropped.
    c.holdMainData = [&port]() -> std::shared_ptr<void> { return std::shared_ptr<workspace::GridHold>(port.holdGrid()); };
    return c;
}

void openConsolidatedCheck(MainWindowPort& port, Workbench& bench, CheckMode mode, const workspace::ReportKey& key)
{
    showCheck(checkContext(port, bench, mode, &key), port.dialogParent());
}

void installControlCommands(MainWindowPort& port, Workbench& bench)
{
    port.attach(MainCommand::Control, [&port, &bench] {
        // With no table shown the command quietly does nothing, instead of raising the error
        // requireTable would give.
        if (!bench.table())
            return;
        requireTable(port, bench);
        // The plain check is parented to the main widget, while the consolidated one uses the
        // port's dialog parent.
        showCheck(checkContext(port, bench, CheckMode::Check), port.mainWidget());
    });
}

} // namespace vexa::control
