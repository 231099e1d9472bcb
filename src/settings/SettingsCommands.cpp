/*
 * Opens the settings window from the main window and brings the main window and every open
 * consolidation window up to date with it. openSettings builds a ConfigContext from the Workbench
 * and runs the dialog modally in its own scope. While the dialog is open, its applyView callback
 * shows or hides the row-number and period columns at once. After the dialog is destroyed, the
 * settings are reloaded and the export box, the view settings and the lists are applied.
 * installSettingsCommands binds the two main-window commands to openSettings.
 */
#include "settings/SettingsCommands.h"

#include "consolidation/ConsolidationWindow.h"
#include "settings/SettingsDialog.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/TableModel.h"
#include "workspace/Workbench.h"

#include <QApplication>
#include <QTableView>

namespace vexa::settings {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

// Only visible top-level consolidation windows count. A hidden one is neither updated nor treated
// as open.
std::vector<consolidation::ConsolidationWindow*> openConsolidationWindows()
{
    std::vector<consolidation::ConsolidationWindow*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<consolidation::ConsolidationWindow*>(w); window && window->isVisible())
            list.push_back(window);
    return list;
}

// A one-line sum table has neither row-code nor period columns worth toggling, so the view options
// leave it alone.
bool isOneLineSum(const workspace::TableLayout& layout)
{
    return !layout.multiRow && layout.table.isSum();
}

// "№ стр." and "Период", "Год", "Учреждение" in the consolidation window's
// grid (the columns it shows).
void applyToConsolidation(consolidation::ConsolidationWindow& window, bool showNstr, bool showPerLpu)
{
    const consolidation::ResultModel* model = window.result();
    // Without a result there is no grid to adjust.
    if (!model || isOneLineSum(model->layout()))
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Columns are recognised by their trimmed, upper-cased English field name, so a
        // differently cased name still matches.
        const QString eng = model->columnInfo(c).eng.trimmed().toUpper();
        if (eng == QLatin1String("ROW_A"))
            window.grid()->setColumnHidden(c, !showNstr);
        else if (eng == QLatin1String("PERIOD_") || eng == QLatin1String("GOD") || eng == QLatin1String("LPU_"))
            window.grid()->setColumnHidden(c, !showPerLpu);
    }
}

void applyView(Workbench& bench, bool showNstr, bool showPerLpu)
{
    if (workspace::TableModel* model = bench.tableModel();
        model && model->hasTable() && !isOneLineSum(model->layout())) {
        workspace::ViewSettings view = model->viewSettings();
        // setViewSettings is called only when one of the two flags really changes, which spares
        // the model a needless refresh on every toggle.
        if (view.showNstr != showNstr || view.showPerLpu != showPerLpu) {
            view.showNstr = showNstr;
            view.showPerLpu = showPerLpu;
            model->setViewSettings(view);
        }
    }
    for (consolidation::ConsolidationWindow* window : openConsolidationWindows())
        applyToConsolidation(*window, showNstr, showPerLpu);
}

} // namespace

void openSettings(MainWindowPort& port, Workbench& bench, ConfigMode mode, std::vector<ConfigPage> pages,
                  std::function<void(QWidget* parent)> openPrecision)
{
    db::SettingsStore& store = bench.settings();
    // themeCode stays empty and ntbl stays 0 when the bench has no theme or table; the condition
    // pages get these values as they are.
    ConfigContext context{bench.database(), store, bench.prompter(), bench.state(), bench.catalog(), QString(), 0, 0,
                          false, {}};
    if (const workspace::ThemeInfo* theme = bench.theme())
        context.themeCode = theme->code;
    if (const workspace::TableInfo* table = bench.table())
        context.ntbl = table->ntbl;
    context.year = bench.year();
    context.administrator = bench.rights().isAdministrator();
    // The lambda holds bench by reference. It is only called while the dialog below exists, and
    // that dialog lives inside this function.
    context.applyView = [&bench](bool showNstr, bool showPerLpu) { applyView(bench, showNstr, showPerLpu); };
    context.pages = std::move(pages);
    context.openPrecision = std::move(openPrecision);

    // This is taken before the dialog opens. If a consolidation window was open then, the lists
    // are not refreshed afterwards.
    const bool consolidationOpen = !openConsolidationWindows().empty();
    {
        // The inner scope destroys the dialog, after its done() has written the settings, before
        // store.reload reads them back.
        SettingsDialog dialog(context, mode, port.dialogParent());
        dialog.exec();
    }

    // Afterwards: the working state, the export check box, the grids' view,
    // and (unless a consolidation window works on the data) the lists and the table.
    store.reload();
    const db::StartupSettings startup = store.startup();
    port.showNonEmptyRowsOnly(startup.expEmpty);
    if (workspace::TableModel* model = bench.tableModel()) {
        const workspace::ViewSettings view = workspace::ViewSettings::from(startup);
        const workspace::ViewSettings& now = model->viewSettings();
        // Five fields are compared, and the model is reset only when one of them differs from what
        // the store now says.
        if (view.showNstr != now.showNstr || view.showPerLpu != now.showPerLpu || view.colorCells != now.colorCells
            || view.cellsColor != now.cellsColor || view.fullNames != now.fullNames)
            model->setViewSettings(view);
    }
    for (consolidation::ConsolidationWindow* window : openConsolidationWindows())
        applyToConsolidation(*window, startup.showNstr, startup.showPerLpu);
    if (!consolidationOpen)
        port.refreshLists();
}

void installSettingsCommands(MainWindowPort& port, Workbench& bench, std::vector<ConfigPage> pages,
                             std::function<void(QWidget* parent)> openPrecision)
{
    // pages and openPrecision are copied into the lambda, because openSettings takes them by value
    // and moves them on each run.
    port.attach(MainCommand::Settings, [&port, &bench, pages, openPrecision] {
        openSettings(port, bench, ConfigMode::Full, pages, openPrecision);
    });
    // The territory command opens the window with neither extra pages nor a precision button.
    port.attach(MainCommand::DefaultTerritory,
                [&port, &bench] { openSettings(port, bench, ConfigMode::TerritoryOnly); });
}

} // namespace vexa::settings
