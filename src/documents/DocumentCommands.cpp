/*
 * Connects the main window's Word, Excel and HTML export commands, and the consolidated-report
 * export, to exportDocument. Only one export runs at a time: running() holds the ButtonProgress of
 * the export in progress. While one runs, pressing an export command asks it to stop instead of
 * starting another. The pressed command's button shows the stop caption while its export runs and
 * gets its old caption back when the run ends.
 */
#include "documents/DocumentCommands.h"

#include "common/BusyCursor.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "documents/GridReader.h"
#include "workspace/AccessRights.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Periods.h"
#include "workspace/TableModel.h"
#include "workspace/Workbench.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>

namespace vexa::documents {

using workspace::MainCommand;
using workspace::MainWindowPort;
using workspace::Workbench;

namespace {

// The button of the running export reads "Прервать"; pressing it asks the
// run to stop. The events are let through between rows so that the press
// is seen.
class ButtonProgress final : public Progress {
public:
    // The caption is saved so the destructor can put it back. A null action, as consolidated
    // exports pass, is allowed.
    explicit ButtonProgress(QAction* action) : action_(action), caption_(action ? action->text() : QString())
    {
        if (action_)
            action_->setText(QStringLiteral("Прервать"));
    }
    ~ButtonProgress() override
    {
        if (action_)
            action_->setText(caption_);
    }
    bool isStopRequested() override
    {
        // Handling events for up to 20 ms lets a second press of an export command reach
        // stopRunning during the export, before the flag is read.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return stop_;
    }

private:
    QAction* action_;
    QString caption_;
};

// One export at a time; a second press of the running command stops it.
ButtonProgress*& running()
{
    // This points at a stack object inside runExport and is reset when that function leaves, so it
    // is non-null only while an export runs.
    static ButtonProgress* run = nullptr;
    return run;
}

void runExport(Workbench& bench, DocumentKind kind, QAction* button, ExportRequest request)
{
    ButtonProgress progress(button);
    running() = &progress;
    // The guard clears the pointer even when exportDocument throws, so a later press starts a new
    // export instead of reaching an object that no longer exists.
    struct Release {
        ~Release() { running() = nullptr; }
    } release;
    BusyCursor busy;
    ExportContext context(bench.programFolder(), bench.prompter(), progress, bench.clock());
    context.launcher = &bench.launcher();
    exportDocument(kind, request, context);
}

bool stopRunning()
{
    if (!running())
        return false;
    running()->requestStop();
    return true;
}

void exportMain(MainWindowPort& port, Workbench& bench, DocumentKind kind, MainCommand command)
{
    if (stopRunning())
        return;
    const workspace::TableInfo* table = bench.table();
    workspace::TableModel* model = bench.tableModel();
    if (!table || !model)
        return;
    bench.rights().requireView(table->ntbl);
    // A pending edit is posted first: the document shows what is stored.
    port.finishEditing();
    // If the pending row cannot be stored, the export is dropped, so the document is not built
    // while that row's save has failed.
    if (model->isEditing() && !model->submit())
        return;

    const std::optional<QString> period = bench.periodCode();
    // Without a valid period code the error message is shown before any query runs.
    if (!period) {
        bench.prompter().message(caption::Error, workspace::WrongPeriodMessage, MessageIcon::Error);
        return;
    }
    GridQuery query;
    query.ntbl = table->ntbl;
    query.lpu = bench.territory();
    query.period = *period;
    query.year = bench.year();
    ExportRequest request = readExportRequest(bench.database(), query);
    // When the window's filter shows only non-empty rows, the document also gets only those rows.
    request.settings.expEmpty = bench.filters().nonEmptyRowsOnly;
    runExport(bench, kind, port.command(command), std::move(request));
}

} // namespace

void installDocumentCommands(MainWindowPort& port, Workbench& bench)
{
    const std::pair<MainCommand, DocumentKind> commands[] = {
        {MainCommand::ExportWord, DocumentKind::Text},
        {MainCommand::ExportExcel, DocumentKind::Spreadsheet},
        {MainCommand::ExportHtml, DocumentKind::Html},
    };
    for (const auto& [command, kind] : commands)
        port.attach(command, [&port, &bench, kind = kind, command = command] { exportMain(port, bench, kind, command); });
}

void exportConsolidated(Workbench& bench, DocumentKind kind, const workspace::ReportKey& key)
{
    // A consolidated export has no button of its own, so it can be stopped only by pressing one of
    // the main export commands.
    if (stopRunning())
        return;
    GridQuery query;
    query.ntbl = key.table.ntbl;
    query.lpu = key.territory;
    query.period = key.period;
    query.year = key.year;
    query.svod = true;
    query.workKey = key.workKey;
    query.group = key.table.group;
    ExportRequest request = readExportRequest(bench.database(), query);
    request.settings.expEmpty = bench.filters().nonEmptyRowsOnly;
    runExport(bench, kind, nullptr, std::move(request));
}

} // namespace vexa::documents
