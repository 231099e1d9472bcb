/*
 * Wires the main window's report-form, check-form and blank-program commands to handlers. The
 * handlers read the Workbench at the moment the command fires. The report forms dialog receives a
 * ReportFormContext built from the bench. The three check-form commands share one handler that
 * differs only in the form kind. The blank program is started with the bench's folder, prompter
 * and state.
 */
#include "outside/FormCommands.h"

#include "common/BusyCursor.h"
#include "common/Prompter.h"
#include "db/Settings.h"
#include "outside/BlankProgram.h"
#include "outside/CheckForm.h"
#include "outside/ReportFormDialog.h"
#include "workspace/MainWindowPort.h"
#include "workspace/TableCatalog.h"
#include "workspace/Workbench.h"

namespace vexa::outside {

using workspace::MainCommand;

namespace {

// Uses the same rgMS_OO rule as the batch command, but without an output file whose extension
// could decide.
documents::Family familyOf(workspace::Workbench& bench)
{
    return bench.settings().value(db::key::RgMsOo, QStringLiteral("0")) == QLatin1String("1") ? documents::Family::Open
                                                                                            : documents::Family::Office;
}

void openReportForms(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    // Without a current theme the command does nothing.
    if (!bench.theme())
        return;
    ReportFormDialog dialog(reportFormContext(bench), port.dialogParent());
    dialog.exec();
}

void makeCheckForms(workspace::Workbench& bench, CheckFormItem item)
{
    CheckFormRequest r;
    r.item = item;
    r.territory = bench.territory();
    r.programFolder = bench.programFolder();
    r.family = familyOf(bench);
    CheckFormResult res;
    {
        BusyCursor busy;
        res = outside::makeCheckForms(bench.database(), r, bench.clock(), &bench.launcher());
    }
    // Any non-empty message from the builder is shown as an error; nothing else of the result is
    // inspected.
    if (!res.message.isEmpty())
        bench.prompter().error(res.message);
}

void startBlankProgram(workspace::Workbench& bench)
{
    BlankProgram program(bench.programFolder(), bench.prompter(), bench.state(), detachedStarter());
    BusyCursor busy;
    program.start();
}

} // namespace

// The context stores pointers into the bench, so the bench must outlive whatever uses the context.
// Without a theme, themeCode and periodClass keep their defaults.
ReportFormContext reportFormContext(workspace::Workbench& bench)
{
    ReportFormContext c;
    c.database = &bench.database();
    c.rights = &bench.rights();
    c.prompter = &bench.prompter();
    c.launcher = &bench.launcher();
    c.clock = &bench.clock();
    c.state = &bench.state();
    c.programFolder = bench.programFolder();
    if (const workspace::ThemeInfo* theme = bench.theme()) {
        c.themeCode = theme->code;
        c.periodClass = theme->periodClass();
    }
    c.quarterNames = bench.periods().currentQuarterNames();
    c.currentPeriodName = bench.periodName();
    c.currentYear = bench.year();
    c.family = familyOf(bench);
    return c;
}

void installFormCommands(workspace::MainWindowPort& port, workspace::Workbench& bench)
{
    // The handlers capture port and bench by reference, so both must outlive the attached
    // commands.
    port.attach(MainCommand::ReportForms, [&port, &bench] { openReportForms(port, bench); });
    const std::pair<MainCommand, CheckFormItem> items[] = {
        {MainCommand::CheckForms12Village, CheckFormItem::Village12},
        {MainCommand::CheckForms12, CheckFormItem::Form12},
        {MainCommand::CheckForms14, CheckFormItem::Form14},
    };
    for (const auto& [command, item] : items)
        port.attach(command, [&bench, item = item] { makeCheckForms(bench, item); });
    port.attach(MainCommand::MedstatBlanks, [&bench] { startBlankProgram(bench); });
}

} // namespace vexa::outside
