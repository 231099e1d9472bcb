#include "app/TfMainAutocalc.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/TfDM.h"
#include "app/TfMain.h"
#include "app/TfMainControl.h"
#include "app/TfMainGrid.h"
#include "common/BusyCursor.h"
#include "common/Launcher.h"
#include "common/Prompter.h"
#include "control/Autocalc.h"
#include "control/TfCheck.h"
#include "control/TfCheckMF.h"
#include "control/TfCheckMG.h"
#include "control/TfLog.h"
#include "control/Tfwfld.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>

namespace vexa::app {

namespace {

using control::ControlWindowContext;

// While a run lasts the main grid takes no edit, so nothing can be posted
// under the run; afterwards it takes edits again and shows the stored rows.
// The rows are read again by finish() on the normal path (its error goes to
// the caller) and by the destructor after a failure.
class GridFreeze {
public:
    explicit GridFreeze(TfMain& w) : w_(w), grid_(w.grid())
    {
        if (grid_) {
            wasEnabled_ = grid_->isEnabled();
            grid_->setEnabled(false);
        }
    }
    ~GridFreeze()
    {
        thaw();
        if (!finished_) {
            try {
                w_.reloadTable();
            } catch (...) {
                // the run's own error is the one the user sees
            }
        }
    }
    GridFreeze(const GridFreeze&) = delete;
    GridFreeze& operator=(const GridFreeze&) = delete;

    void finish()
    {
        thaw();
        finished_ = true;
        w_.reloadTable();
    }

private:
    void thaw()
    {
        if (grid_)
            grid_->setEnabled(wasEnabled_);
    }
    TfMain& w_;
    DataGrid* grid_;
    bool wasEnabled_ = true;
    bool finished_ = false;
};

// A key field of a grid row as stored ("ROW", "LPU"); empty when the table
// does not show it.
QString rowField(const workspace::TableModel& m, int row, const QString& field)
{
    const auto& cols = m.layout().columns;
    for (std::size_t c = 0; c < cols.size(); ++c) {
        if (cols[c].field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QModelIndex i = m.index(row, int(c));
        const QVariant v = cols[c].isLookup() ? m.data(i, workspace::TableModel::LookupCodeRole) : m.data(i, Qt::EditRole);
        return v.toString().trimmed();
    }
    return {};
}

QString currentRowCode(const workspace::TableModel& m, int row)
{
    const QString code = rowField(m, row, QStringLiteral("ROW"));
    return code.isEmpty() ? QStringLiteral("001") : code;
}

// "Подробнее": the log window over the window that asks.
void openLogWindow(TfMain& w, const QString& path)
{
    QWidget* parent = QApplication::activeModalWidget();
    control::TfLog log(path, control::LogMode::Check, w.launcher(), w.prompter(), parent ? parent : &w);
    log.exec();
}

// Rights and the pending edit of the grid, before any command.
void requireTable(TfMain& w)
{
    const workspace::TableInfo* table = w.currentTable();
    workspace::TableModel* model = w.tableModel();
    if (!table || !model || !model->hasTable())
        throw control::ControlError(control::ChooseTableText);
    const admin::Rights& rights = admin::Session::shared().rights();
    rights.requireView(table->ntbl);
    rights.requireEdit(table->ntbl);
    if (DataGrid* grid = w.grid()) {
        grid->setFocus();
        grid->finishEditing();
    }
    model->confirmLeave();
}

// The launch preparation shared by the commands: rights, the pending edit,
// and what the window works on.
ControlWindowContext prepare(TfMain& w)
{
    requireTable(w);
    const workspace::TableInfo* table = w.currentTable();
    workspace::TableModel* model = w.tableModel();

    ControlWindowContext c;
    c.db = &w.dataModule().database();
    c.prompter = &w.prompter();
    c.clock = &w.clock();
    c.state = &w.keptState();
    c.catalog = &w.catalog();
    c.programFolder = w.programFolder();
    c.table = *table;
    if (const workspace::ThemeInfo* theme = w.currentTheme())
        c.themeCode = theme->code.trimmed();
    c.period = w.sharedData().periods().codeOfEntry(w.periodName()).value_or(QString());
    c.year = w.year();
    c.multiRow = model->layout().multiRow;
    // A one-line table showing every territory: the territory of the grid's
    // current row; otherwise the default territory.
    c.lpu = w.territory();
    const QModelIndex current = w.grid() ? w.grid()->currentIndex() : QModelIndex();
    if (!c.multiRow && current.isValid() && !w.sharedData().settings().lpuYn()) {
        const QString lpu = rowField(*model, current.row(), QStringLiteral("LPU"));
        if (!lpu.isEmpty())
            c.lpu = lpu;
    }
    c.openLog = [&w](const QString& path) { openLogWindow(w, path); };
    c.errorHandler = [&w](std::exception_ptr e) { w.guarded([e] { std::rethrow_exception(e); }); };
    return c;
}

template <class Window>
void openWindow(TfMain& w)
{
    const ControlWindowContext c = prepare(w);
    GridFreeze freeze(w);
    Window window(c, &w);
    window.exec();
    freeze.finish();
}

control::Tfwfld& formulaWindow(TfMain& w)
{
    if (auto* existing = w.findChild<control::Tfwfld*>(control::FormulaWindowName, Qt::FindDirectChildrenOnly))
        return *existing;
    return *new control::Tfwfld(&w.keptState(), &w);
}

// F11 (showFormula false) and Ctrl+F11 on the grid's current cell.
void oneCell(TfMain& w, bool showFormula)
{
    const ControlWindowContext c = prepare(w);
    workspace::TableModel& model = *w.tableModel();
    DataGrid& grid = *w.grid();
    const QModelIndex cell = grid.currentIndex();
    QString row, lpu, field;
    if (cell.isValid()) {
        row = currentRowCode(model, cell.row());
        lpu = rowField(model, cell.row(), QStringLiteral("LPU"));
        field = model.layout().columns[std::size_t(cell.column())].field;
    }
    const control::RunScope scope = control::scopeFor(*c.db, *c.catalog, c.table, c.lpu, c.period, c.year);
    const int column = control::valueColumnNumber(field);

    std::optional<control::CellFormula> found;
    {
        GridFreeze freeze(w);
        {
            BusyCursor busy;
            if (cell.isValid() && column > 0)
                found = showFormula ? control::findCellFormula(*c.db, c.table, scope, row, column)
                                    : control::autocalcCell(*c.db, c.table, scope, row, column);
        }
        freeze.finish();
    }
    // The same row and column again.
    if (cell.isValid()) {
        for (int r = 0; r < model.rowCount(); ++r) {
            if (currentRowCode(model, r) == row && rowField(model, r, QStringLiteral("LPU")) == lpu) {
                grid.setCurrentIndex(model.index(r, cell.column()));
                break;
            }
        }
    }
    if (!found) {
        c.prompter->message(caption::Message, control::NoCalcDataText, MessageIcon::Error);
        return;
    }
    if (showFormula)
        formulaWindow(w).showFormula(*found);
}

// The context of a window on the consolidation window's data.
ControlWindowContext consolidatedContext(TfMain& w, const consolidation::ConsolidatedKey& key)
{
    ControlWindowContext c;
    c.db = &w.dataModule().database();
    c.prompter = &w.prompter();
    c.clock = &w.clock();
    c.state = &w.keptState();
    c.catalog = &w.catalog();
    c.programFolder = w.programFolder();
    c.table = key.table;
    if (const workspace::ThemeInfo* theme = w.currentTheme())
        c.themeCode = theme->code.trimmed();
    c.lpu = key.territory;
    c.period = key.period.trimmed();
    c.year = key.year;
    c.multiRow = key.multiRow;
    c.consolidated = true;
    c.openLog = [&w](const QString& path) { openLogWindow(w, path); };
    c.errorHandler = [&w](std::exception_ptr e) { w.guarded([e] { std::rethrow_exception(e); }); };
    return c;
}

bool available(TfMain& w, MainCommand which)
{
    const QAction* a = w.command(which);
    return a && a->isVisible() && a->isEnabled();
}

// F11 and Ctrl+F11 on the consolidation window's cell; the window reads its
// rows again itself.
void consolidatedCell(TfMain& w, const consolidation::ConsolidatedKey& key, const QString& row, const QString& field,
                      bool showFormula)
{
    const ControlWindowContext c = consolidatedContext(w, key);
    const control::RunScope scope = control::scopeFor(*c.db, *c.catalog, c.table, c.lpu, c.period, c.year, true);
    const int column = control::valueColumnNumber(field);
    std::optional<control::CellFormula> found;
    {
        BusyCursor busy;
        if (column > 0)
            found = showFormula ? control::findCellFormula(*c.db, c.table, scope, row.trimmed(), column)
                                : control::autocalcCell(*c.db, c.table, scope, row.trimmed(), column);
    }
    if (!found)
        c.prompter->message(caption::Message, control::NoCalcDataText, MessageIcon::Error);
    else if (showFormula)
        formulaWindow(w).showFormula(*found);
}

} // namespace

void installAutocalcCommands(TfMain& w)
{
    w.attach(MainCommand::InterFormControl, [&w] { openWindow<control::TfCheckMF>(w); });
    w.attach(MainCommand::InterYearControl, [&w] { openWindow<control::TfCheckMG>(w); });
    w.attach(MainCommand::Autocalc, [&w] {
        requireTable(w);
        control::TfCheck window(checkContext(w, control::CheckMode::Count), &w);
        window.exec();
    });
    w.attach(MainCommand::AutocalcCell, [&w] { oneCell(w, false); });
    w.attach(MainCommand::ShowFormula, [&w] { oneCell(w, true); });

    const auto hint = [&w](MainCommand which, const QString& text) {
        if (QAction* a = w.command(which)) {
            a->setToolTip(text);
            a->setStatusTip(text);
        }
    };
    hint(MainCommand::Autocalc,
         QStringLiteral("Подсчет значений ячеек текущей таблицы, исходя из заложенных в программу формул расчета"));
    hint(MainCommand::AutocalcCell,
         QStringLiteral("Подсчет значения текущей ячейки таблицы, исходя из заложенной в программу формулы расчета"));
}

void fillAutocalcHooks(TfMain& w, consolidation::SvodContext& context)
{
    context.autocalc = [&w](const consolidation::ConsolidatedKey& key) {
        w.guarded([&] {
            control::CheckContext c = checkContext(w, control::CheckMode::Count);
            c.consolidated = true;
            c.table = key.table;
            c.period = key.period.trimmed();
            c.year = key.year;
            c.institution = key.territory;
            QWidget* parent = QApplication::activeModalWidget();
            control::TfCheck window(std::move(c), parent ? parent : &w);
            window.exec();
        });
    };
    // "Межформенный контроль" and "Межгодовой контроль" of the window; the
    // other kinds go on to the hook the context held before.
    auto previous = context.openControl;
    context.openControl = [&w, previous](consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key) {
        if (kind == consolidation::ControlKind::Control) {
            if (previous)
                previous(kind, key);
            return;
        }
        w.guarded([&] { openConsolidatedControl(w, kind, key); });
    };
    context.oneCell = [&w](const consolidation::ConsolidatedKey& key, const QString& row, const QString& field,
                           bool showFormula) {
        if (!available(w, showFormula ? MainCommand::ShowFormula : MainCommand::AutocalcCell))
            return;
        w.guarded([&] { consolidatedCell(w, key, row, field, showFormula); });
    };
}

void openConsolidatedControl(TfMain& w, consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (kind == consolidation::ControlKind::InterForm) {
        control::TfCheckMF window(consolidatedContext(w, key), parent);
        window.exec();
    } else if (kind == consolidation::ControlKind::InterYear) {
        control::TfCheckMG window(consolidatedContext(w, key), parent);
        window.exec();
    }
}

} // namespace vexa::app
