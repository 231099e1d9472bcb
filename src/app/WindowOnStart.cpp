/*
 * Maps a form name to the main-window command that opens that window. It triggers that command
 * once the event loop runs, first steering to a table or a menu variant where the command needs
 * one. The first matching entry wins; an unknown name leaves everything untouched and returns
 * false.
 */
#include "app/WindowOnStart.h"

#include "app/MainWindow.h"
#include "arrays/AnalyticTableWindow.h"
#include "arrays/ColumnArrayWindow.h"
#include "arrays/RowArrayWindow.h"
#include "arrays/TimeArrayWindows.h"
#include "consolidation/ConsolidationWindow.h"
#include "control/CheckDialog.h"
#include "control/InterFormCheckDialog.h"
#include "control/InterYearCheckDialog.h"
#include "exchange/DataExportDialog.h"
#include "exchange/DataImportDialog.h"
#include "outside/ReportFormDialog.h"
#include "settings/SettingsDialog.h"
#include "structure/GenerationWindow.h"
#include "structure/SectionDialog.h"
#include "transfer/FilledTablesWindow.h"
#include "transfer/MoveDialog.h"
#include "transfer/ReportersWindow.h"
#include "transfer/StrayRecordsDialog.h"
#include "transfer/YearlyMoveDialog.h"

#include <QAction>
#include <QTimer>

namespace vexa::app {

namespace {

struct Opening {
    // The entries bind references to the form-name constants and are used only inside
    // openWindowOnStart.
    const QString& formName;
    workspace::MainCommand command;
    bool medstat; // the command is offered on the theme "999" only
};

} // namespace

bool openWindowOnStart(MainWindow& window, const QString& formName)
{
    using workspace::MainCommand;
    // The move dialog and the yearly move dialog share CopyData. The yearly entry differs only by
    // first switching to a table of the Medstat theme.
    const Opening openings[] = {
        {consolidation::ConsolidationWindowName, MainCommand::Svod, false},
        {settings::SettingsDialogName, MainCommand::Settings, false},
        {control::CheckDialogName, MainCommand::Control, false},
        {control::InterFormCheckDialogName, MainCommand::InterFormControl, true},
        {control::InterYearCheckDialogName, MainCommand::InterYearControl, true},
        {exchange::DataExportDialogName, MainCommand::ExportData, false},
        {exchange::DataImportDialogName, MainCommand::ImportData, false},
        {transfer::MoveDialogName, MainCommand::CopyData, false},
        {transfer::YearlyMoveDialogName, MainCommand::CopyData, true},
        {transfer::ReportersWindowName, MainCommand::ReportersList, false},
        {transfer::FilledTablesWindowName, MainCommand::FilledTablesList, false},
        {transfer::StrayRecordsDialogName, MainCommand::StrayRecords, false},
        {arrays::RowArrayWindowName, MainCommand::RowArray, false},
        {arrays::ColumnArrayWindowName, MainCommand::ColumnArray, false},
        {arrays::AnalyticTableWindowName, MainCommand::AnalyticTable, false},
        {arrays::RowTimeArrayWindowName, MainCommand::RowTimeArray, false},
        {arrays::TerritoryTimeArrayWindowName, MainCommand::TerritoryTimeArray, false},
        {structure::GenerationWindowName, MainCommand::GenerateTables, false},
        {structure::SectionDialogName, MainCommand::AddSection, false},
        {outside::ReportFormDialogName, MainCommand::ReportForms, false},
    };
    for (const Opening& o : openings) {
        if (o.formName != formName)
            continue;
        if (o.medstat) {
            // Walks the catalogue and stops at the first table of the Medstat theme (code trimmed)
            // that showTable accepts. If none is accepted, the command runs on whatever table is
            // current.
            for (const workspace::TableInfo& t : window.catalog().tables())
                if (t.theme.trimmed() == workspace::MedstatThemeCode && window.showTable(t.ntbl))
                    break;
        }
        QAction* action = window.command(o.command);
        // With group tables the consolidation of the current table sits in a sub-menu.
        if (o.command == MainCommand::Svod && !action->isEnabled())
            action = window.command(MainCommand::SvodCurrent);
        // The arrays likewise, each in its own sub-menu.
        const struct {
            MainCommand plain, current;
        } variants[] = {
            {MainCommand::RowArray, MainCommand::RowArrayCurrent},
            {MainCommand::ColumnArray, MainCommand::ColumnArrayCurrent},
            {MainCommand::AnalyticTable, MainCommand::AnalyticTableCurrent},
            {MainCommand::RowTimeArray, MainCommand::RowTimeArrayCurrent},
            {MainCommand::TerritoryTimeArray, MainCommand::TerritoryTimeArrayCurrent},
        };
        // Only the entry whose plain command equals o.command can swap the action. It falls back
        // to the Current variant when the plain action is hidden.
        for (const auto& v : variants)
            if (o.command == v.plain && !action->isVisible())
                action = window.command(v.current);
        // The trigger is deferred by a zero timer tied to the action. It runs once the event loop
        // starts and is dropped if the action is deleted first.
        QTimer::singleShot(0, action, [action] { action->trigger(); });
        return true;
    }
    return false;
}

} // namespace vexa::app
