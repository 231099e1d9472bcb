/*
 * Exports the main table, or a consolidation window's data, as a text document, a spreadsheet or
 * an HTML page. exportMain and the consolidation hook each build a GridQuery, read an
 * ExportRequest from the database, apply the export-empty setting and pass the request to
 * runExport. runExport puts its ButtonProgress in a static slot, so pressing any export command
 * during a run calls stopRunning instead of starting a second export. The slot is cleared when
 * runExport leaves, whether it ends normally or by an exception.
 */
#include "app/TfMainDocuments.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "app/MainGrid.h"
#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "consolidation/ConsolidationWindow.h"
#include "documents/DocumentExport.h"
#include "documents/GridReader.h"
#include "workspace/Periods.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <memory>

namespace vexa::app {

namespace {

using documents::DocumentKind;

// The button of the running export reads "Прервать"; pressing it asks the
// run to stop. The events are let through between rows so that the press
// is seen.
class ButtonProgress final : public Progress {
public:
    // The caption is saved so the destructor can restore it; with a null action, as in
    // consolidation exports, there is no button to relabel.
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
        // Pending events are processed for up to 20 ms on each check, so a click on the button can
        // reach stopRunning while the export loop runs.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return stop_;
    }

private:
    QAction* action_;
    QString caption_;
};

// One export at a time; a second press of the running command stops it.
struct ExportRun {
    ButtonProgress* progress = nullptr;
};

ExportRun& running()
{
    // A function-local static gives one slot for the whole application; progress points at the
    // stack object in runExport and is valid only while that call lasts.
    static ExportRun run;
    return run;
}

void runExport(MainWindow& w, DocumentKind kind, QAction* button, documents::ExportRequest request)
{
    ButtonProgress progress(button);
    running().progress = &progress;
    // Declared after progress, so it is destroyed first, also when exportDocument throws, and the
    // slot never points at a destroyed object.
    struct Release {
        ~Release() { running().progress = nullptr; }
    } release;
    BusyCursor busy;
    documents::ExportContext context(w.programFolder(), w.prompter(), progress, w.clock());
    context.launcher = &w.launcher();
    documents::exportDocument(kind, request, context);
}

bool stopRunning()
{
    // With no export running this returns false, and the caller goes on to start one.
    if (!running().progress)
        return false;
    running().progress->requestStop();
    return true;
}

DocumentKind kindOf(consolidation::ExportKind k)
{
    // Word maps to Text and Excel to Spreadsheet; Html falls through to the common return.
    switch (k) {
    case consolidation::ExportKind::Word:
        return DocumentKind::Text;
    case consolidation::ExportKind::Excel:
        return DocumentKind::Spreadsheet;
    case consolidation::ExportKind::Html:
        break;
    }
    return DocumentKind::Html;
}

void exportMain(MainWindow& w, DocumentKind kind, MainCommand command)
{
    if (stopRunning())
        return;
    const workspace::TableInfo* table = w.currentTable();
    workspace::TableModel* model = w.tableModel();
    if (!table || !model)
        return;
    // Only view rights are needed here, unlike requireTable, which also asks for edit rights.
    admin::Session::shared().rights().requireView(table->ntbl);
    // A pending edit is posted first: the document shows what is stored.
    w.grid()->finishEditing();
    // If the submit fails, the export is abandoned and the edit stays pending.
    if (model->isEditing() && !model->submit())
        return;

    const std::optional<QString> period = w.sharedData().periods().codeOfEntry(w.periodName());
    // A period name with no code gives an error message and no export.
    if (!period) {
        w.prompter().message(caption::Error, workspace::WrongPeriodMessage, MessageIcon::Error);
        return;
    }
    documents::GridQuery query;
    query.ntbl = table->ntbl;
    query.lpu = w.territory();
    query.period = *period;
    query.year = w.year();
    documents::ExportRequest request = documents::readExportRequest(w.dataModule().database(), query);
    // The main window's export-empty choice overrides the value read with the request.
    request.settings.expEmpty = w.exportNonEmptyOnly();
    runExport(w, kind, w.command(command), std::move(request));
}

} // namespace

void installDocumentCommands(MainWindow& w)
{
    w.attach(MainCommand::ExportWord, [&w] { exportMain(w, DocumentKind::Text, MainCommand::ExportWord); });
    w.attach(MainCommand::ExportExcel, [&w] { exportMain(w, DocumentKind::Spreadsheet, MainCommand::ExportExcel); });
    w.attach(MainCommand::ExportHtml, [&w] { exportMain(w, DocumentKind::Html, MainCommand::ExportHtml); });
}

void fillDocumentHook(MainWindow& w, consolidation::SvodContext& context)
{
    context.exportGrid = [&w](consolidation::ExportKind kind, const consolidation::ConsolidatedKey& key) {
        if (stopRunning())
            return;
        documents::GridQuery query;
        query.ntbl = key.table.ntbl;
        query.lpu = key.territory;
        query.period = key.period;
        query.year = key.year;
        // There is no rights check and no grid edit here, and key.period is used untrimmed, unlike
        // consolidatedContext.
        query.svod = true;
        query.workKey = key.workKey;
        documents::ExportRequest request = documents::readExportRequest(w.dataModule().database(), query);
        request.settings.expEmpty = w.exportNonEmptyOnly();
        // With a null button no caption changes, but a press of a main export command during this
        // run still stops it through the shared slot.
        runExport(w, kindOf(kind), nullptr, std::move(request));
    };
}

} // namespace vexa::app
