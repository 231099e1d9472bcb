#include "app/TfMainControl.h"

#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/TfDM.h"
#include "app/TfMain.h"
#include "app/TfMainGrid.h"
#include "consolidation/TfSvod.h"
#include "workspace/TableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>

namespace vexa::app {

namespace {

class MainDataHold {
public:
    explicit MainDataHold(TfMain& w) : w_(w), grid_(w.grid())
    {
        if (!grid_)
            return;
        gridTriggers_ = grid_->editTriggers();
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        if ((frozen_ = grid_->frozenView())) {
            frozenTriggers_ = frozen_->editTriggers();
            frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
    }
    ~MainDataHold()
    {
        if (grid_)
            grid_->setEditTriggers(gridTriggers_);
        if (frozen_)
            frozen_->setEditTriggers(frozenTriggers_);
        w_.guarded([this] { w_.reloadTable(); });
    }
    MainDataHold(const MainDataHold&) = delete;
    MainDataHold& operator=(const MainDataHold&) = delete;

private:
    TfMain& w_;
    QPointer<DataGrid> grid_;
    QPointer<QTableView> frozen_;
    QAbstractItemView::EditTriggers gridTriggers_;
    QAbstractItemView::EditTriggers frozenTriggers_;
};

// The institution of the grid's current row, for a one-line table shown
// for every territory; empty otherwise.
QString currentRowInstitution(TfMain& w)
{
    workspace::TableModel* model = w.tableModel();
    const auto* lpuOnly = w.findChild<QCheckBox*>(QStringLiteral("cbLpu"));
    if (!model || !model->hasTable() || model->layout().multiRow || !lpuOnly || lpuOnly->isChecked() || !w.grid())
        return {};
    const QModelIndex current = w.grid()->currentIndex();
    if (!current.isValid())
        return {};
    const auto& columns = model->layout().columns;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].field.compare(QLatin1String("LPU"), Qt::CaseInsensitive) == 0)
            return model->data(model->index(current.row(), int(c)), workspace::TableModel::LookupCodeRole)
                .toString()
                .trimmed();
    return {};
}

QString periodCodeOf(TfMain& w, const QString& name)
{
    for (const workspace::Period& p : w.sharedData().periods().all())
        if (p.name == name)
            return p.code;
    return {};
}

void showCheck(control::CheckContext context, QWidget* parent)
{
    control::TfCheck window(std::move(context), parent);
    window.exec();
}

} // namespace

std::shared_ptr<void> holdMainData(TfMain& window)
{
    return std::make_shared<MainDataHold>(window);
}

control::CheckContext checkContext(TfMain& w, control::CheckMode mode)
{
    control::CheckContext c{w.dataModule().database(), w.catalog(), w.sharedData().periods(), w.prompter(),
                            w.launcher(), w.clock(), w.keptState(), w.programFolder()};
    c.mode = mode;
    if (const workspace::TableInfo* t = w.currentTable())
        c.table = *t;
    c.period = periodCodeOf(w, w.periodName());
    c.year = w.year();
    c.institution = currentRowInstitution(w);
    if (c.institution.isEmpty())
        c.institution = w.territory();
    c.errorHandler = [&w](std::exception_ptr e) { w.guarded([e] { std::rethrow_exception(e); }); };
    c.holdMainData = [&w] { return holdMainData(w); };
    return c;
}

void installControlCommands(TfMain& w)
{
    w.attach(MainCommand::Control, [&w] {
        const workspace::TableInfo* table = w.currentTable();
        if (!table)
            return;
        const admin::Session& session = admin::Session::shared();
        session.requireView(table->ntbl);
        session.requireEdit(table->ntbl);
        // A pending edit of the grid is saved or abandoned before the run.
        if (DataGrid* grid = w.grid()) {
            grid->setFocus();
            grid->finishEditing();
        }
        if (workspace::TableModel* model = w.tableModel())
            model->confirmLeave();
        showCheck(checkContext(w, control::CheckMode::Check), &w);
    });
}

void fillControlHook(TfMain& w, consolidation::SvodContext& context)
{
    auto previous = context.openControl;
    context.openControl = [&w, previous](consolidation::ControlKind kind, const consolidation::ConsolidatedKey& key) {
        if (kind != consolidation::ControlKind::Control) {
            if (previous)
                previous(kind, key);
            return;
        }
        w.guarded([&] {
            control::CheckContext c = checkContext(w, control::CheckMode::Check);
            c.consolidated = true;
            c.table = key.table;
            c.period = key.period;
            c.year = key.year;
            c.institution = key.territory;
            QWidget* parent = QApplication::activeModalWidget();
            showCheck(std::move(c), parent ? parent : &w);
        });
    };
}

} // namespace vexa::app
