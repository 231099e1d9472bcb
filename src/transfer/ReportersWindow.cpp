/*
 * Builds a read-only, one-column table of the names of the territories that reported the current
 * table for the main window's period and year. Below it is a label with their number. The list is
 * read once, in the constructor; there is no refresh, and no data is kept beyond the widgets.
 */
#include "db/Database.h"
#include "db/Settings.h"
#include "transfer/ReportersWindow.h"

#include "transfer/DataLists.h"
#include "transfer/TransferWidgets.h"
#include "workspace/Workbench.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::transfer {

ReportersWindow::ReportersWindow(workspace::Workbench& bench, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(ReportersWindowName);
    setWindowTitle(QStringLiteral("Список отчитавшихся ЛПУ"));
    setAttribute(Qt::WA_DeleteOnClose);

    names_ = new QTableWidget(this);
    names_->setObjectName(QStringLiteral("DBGridEh1"));
    names_->setColumnCount(1);
    names_->setHorizontalHeaderLabels({QStringLiteral("Наименование")});
    names_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Hides the row numbers; only the name column is shown.
    names_->verticalHeader()->hide();
    names_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    total_ = new QLabel(this);
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(total_, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(names_, 1);
    layout->addLayout(bottom);
    resize(480, 420);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // Runs synchronously inside the constructor, so capturing bench by reference is fine. Errors
    // are shown to the user, and the window still opens.
    runShowingErrors(bench, [&] {
        std::vector<Territory> list;
        const workspace::TableInfo* table = bench.table();
        const std::optional<QString> period = bench.periods().conditionCode(bench.periodName());
        // With no current table, or with a period that has no condition code, the list stays
        // empty: zero rows and a total of 0.
        if (table && period)
            list = reporters(bench.database(), table->ntbl, *period, bench.year(),
                             bench.settings().startup().newLpuB);
        names_->setRowCount(int(list.size()));
        for (int i = 0; i < int(list.size()); ++i)
            names_->setItem(i, 0, new QTableWidgetItem(list[std::size_t(i)].name));
        total_->setText(text::ReportersTotal + QString::number(list.size()));
    });
}

} // namespace vexa::transfer
