/*
 * Opens the settings dialog from the main window or from a consolidation window, then pushes the
 * stored settings back out to every grid. openConfig builds a ConfigContext from the main window's
 * database, store, current theme, table and year. The dialog's applyView callback changes column
 * visibility live, in the main grid and in each visible consolidation window. When the dialog
 * closes, the store is reloaded, and its startup settings reset the export check box, the main
 * model's view and the consolidation grids. The lists are refreshed only if no consolidation
 * window was open when the dialog started.
 */
#include "app/TfMainConfig.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "consolidation/ConsolidationWindow.h"
#include "settings/SettingsDialog.h"
#include "workspace/TableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QTableView>

namespace vexa::app {

namespace {

// Only visible consolidation windows are collected, so neither the live preview nor the pass after
// the dialog touches the columns of a hidden one.
std::vector<consolidation::ConsolidationWindow*> openSvodWindows()
{
    std::vector<consolidation::ConsolidationWindow*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* svod = qobject_cast<consolidation::ConsolidationWindow*>(w); svod && svod->isVisible())
            list.push_back(svod);
    return list;
}

// A single-row sum table is left out of column hiding: for it, applyView and applyToSvod leave the
// view as it is.
bool isOneLineSum(const workspace::TableLayout& layout)
{
    return !layout.multiRow && layout.table.isSum();
}

// "№ стр." and "Период", "Год", "Учреждение" in the consolidation window's
// grid (the columns it shows).
void applyToSvod(consolidation::ConsolidationWindow& svod, bool showNstr, bool showPerLpu)
{
    const consolidation::ResultModel* model = svod.result();
    // With no result model yet there are no columns to hide.
    if (!model || isOneLineSum(model->layout()))
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Columns are matched by their trimmed, upper-cased English field name, so "row_a "
        // matches ROW_A; a column that matches none of the names keeps its current hidden state.
        const QString eng = model->columnInfo(c).eng.trimmed().toUpper();
        if (eng == QLatin1String("ROW_A"))
            svod.grid()->setColumnHidden(c, !showNstr);
        else if (eng == QLatin1String("PERIOD_") || eng == QLatin1String("GOD") || eng == QLatin1String("LPU_"))
            svod.grid()->setColumnHidden(c, !showPerLpu);
    }
}

void applyView(MainWindow& w, bool showNstr, bool showPerLpu)
{
    if (workspace::TableModel* model = w.tableModel(); model && model->hasTable() && !isOneLineSum(model->layout())) {
        workspace::ViewSettings view = model->viewSettings();
        // The view is written only when a flag really changes, so repeated reports of the same
        // flags from the dialog cost nothing.
        if (view.showNstr != showNstr || view.showPerLpu != showPerLpu) {
            view.showNstr = showNstr;
            view.showPerLpu = showPerLpu;
            model->setViewSettings(view);
        }
    }
    for (consolidation::ConsolidationWindow* svod : openSvodWindows())
        applyToSvod(*svod, showNstr, showPerLpu);
}

void openConfig(MainWindow& w, settings::ConfigMode mode)
{
    db::SettingsStore& store = w.sharedData().settings();
    // themeCode, ntbl, year and administrator start empty, zero or false and are filled below;
    // with no current theme or table those fields stay empty or zero.
    settings::ConfigContext context{
        w.dataModule().database(), store, w.prompter(), w.keptState(), w.catalog(), QString(), 0, 0, false, {}};
    if (const workspace::ThemeInfo* theme = w.currentTheme())
        context.themeCode = theme->code;
    if (const workspace::TableInfo* table = w.currentTable())
        context.ntbl = table->ntbl;
    context.year = w.year();
    context.administrator = admin::Session::shared().rights().isAdministrator();
    context.applyView = [&w](bool showNstr, bool showPerLpu) { applyView(w, showNstr, showPerLpu); };

    // Taken before the dialog runs, and used at the end to decide whether refreshLists runs.
    const bool svodOpen = !openSvodWindows().empty();
    {
        // The dialog goes over the active modal widget when there is one, else over the main
        // window.
        QWidget* parent = QApplication::activeModalWidget();
        settings::SettingsDialog dialog(context, mode, parent ? parent : &w);
        dialog.exec();
    }

    // Afterwards: the working state, the export check box, the grids' view,
    // and (unless a consolidation window works on the data) the lists and the table.
    store.reload();
    const db::StartupSettings startup = store.startup();
    if (auto* box = w.findChild<QCheckBox*>(QStringLiteral("cbOnlyEmptyRow"))) {
        // The blocker keeps the programmatic setChecked from firing the box's toggled handlers as
        // if the user had clicked it.
        const QSignalBlocker block(box);
        box->setChecked(startup.expEmpty);
    }
    if (workspace::TableModel* model = w.tableModel()) {
        workspace::ViewSettings view = workspace::ViewSettings::from(startup);
        // The five view fields are compared one by one. Unlike applyView, this step does not skip
        // a one-line sum table.
        if (view.showNstr != model->viewSettings().showNstr || view.showPerLpu != model->viewSettings().showPerLpu
            || view.colorCells != model->viewSettings().colorCells
            || view.cellsColor != model->viewSettings().cellsColor
            || view.fullNames != model->viewSettings().fullNames)
            model->setViewSettings(view);
    }
    for (consolidation::ConsolidationWindow* svod : openSvodWindows())
        applyToSvod(*svod, startup.showNstr, startup.showPerLpu);
    if (!svodOpen)
        w.refreshLists();
}

} // namespace

void installConfigCommands(MainWindow& w)
{
    // Full opens the whole settings window; TerritoryOnly opens only its territory tab.
    w.attach(MainCommand::Settings, [&w] { openConfig(w, settings::ConfigMode::Full); });
    w.attach(MainCommand::DefaultTerritory, [&w] { openConfig(w, settings::ConfigMode::TerritoryOnly); });
}

void fillConfigHook(MainWindow& w, consolidation::SvodContext& context)
{
    // Run through guarded, so an exception from the dialog is handled by the main window rather
    // than escaping into the consolidation window's call.
    context.openSettings = [&w] { w.guarded([&w] { openConfig(w, settings::ConfigMode::Full); }); };
}

} // namespace vexa::app
