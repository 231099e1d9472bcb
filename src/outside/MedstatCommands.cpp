/*
 * Attaches the main window's Medstat export and yellow-cell rebuild commands. The export sends the
 * shown table, the default Medstat file beside the database and the "lpu" lookup territories to
 * MedstatExport. It drives the window's gauge and announces only a Done result. The rebuild asks
 * for the service code, then refreshes the lists and the table.
 */
#include "outside/MedstatCommands.h"

#include "admin/ServiceCode.h"
#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "common/WidgetProgress.h"
#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/Settings.h"
#include "outside/MedstatExport.h"
#include "outside/YellowCellReference.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QProgressBar>
#include <QWidget>

namespace vexa::outside {

namespace {

// The territory list of the main window, in its order.
QStringList territoryList(workspace::Workbench& bench)
{
    // Without an "lpu" lookup the list is empty, and table 105 then gets no sum records.
    QStringList out;
    if (const auto* items = bench.lookups().find(QStringLiteral("lpu")))
        for (const db::LookupItem& item : *items)
            out << item.code.trimmed();
    return out;
}

void exportTable(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    // Called first so the export reads the database after the window's editing has finished.
    port.finishEditing();
    MedstatRequest r;
    // With no table shown, ntbl is 0, which has no mapping, so run reports that the table is not
    // exported.
    r.ntbl = bench.table() ? bench.table()->ntbl : 0;
    r.file = medstatFilePath(bench.database().databaseName());
    r.territories = territoryList(bench);

    // The main window's gauge, shown for the run and reset after it.
    QProgressBar* gauge = port.gauge();
    // The destructor zeroes and hides the gauge on every way out of the function, including an
    // exception from the export.
    struct GaugeReset {
        QProgressBar* g;
        ~GaugeReset()
        {
            if (g) {
                g->setValue(0);
                g->hide();
            }
        }
    } reset{gauge};
    // The gauge is shown only for a mapped table; an unmapped one stops before any progress is
    // reported.
    if (gauge && medstatMapping(r.ntbl)) {
        gauge->setValue(0);
        gauge->show();
    }
    MedstatOutcome o;
    {
        BusyCursor busy;
        WidgetProgress progress(gauge, nullptr, nullptr);
        o = MedstatExport(bench.database(), bench.prompter(), progress).run(r);
    }
    // Declined, NotMapped and NoFile stay silent here; the prompter has already spoken for the
    // last two.
    if (o.result == MedstatOutcome::Result::Done)
        bench.prompter().message(caption::Message, MedstatDone, MessageIcon::Information);
}

void rebuildYellow(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    port.finishEditing();
    // Without the service code nothing is rebuilt or refreshed.
    if (!admin::serviceCodeGiven(bench.prompter(), bench.settings()))
        return;
    {
        BusyCursor busy;
        rebuildYellowCells(bench.database());
    }
    // The lists and the table are reloaded so the rebuilt reference shows at once.
    port.refreshLists();
    port.reloadTable();
    bench.prompter().message(caption::Message, MedstatDone, MessageIcon::Information);
}

} // namespace

void installMedstatCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    port.attach(workspace::MainCommand::MedstatExport, [&port, &bench] { exportTable(port, bench); });
    port.attach(workspace::MainCommand::YellowCells, [&port, &bench] { rebuildYellow(port, bench); });
}

} // namespace vexa::outside
