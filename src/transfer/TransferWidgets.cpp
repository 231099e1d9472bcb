/*
 * Builds the table chooser combo box and the read-only KODIF territory list shared by the transfer
 * windows, and runs handlers so that any exception is handed to reportError.
 */
#include "transfer/TransferWidgets.h"

#include "common/Prompter.h"
#include "db/ErrorReport.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "workspace/Workbench.h"

#include <QHeaderView>

namespace vexa::transfer {

QComboBox* tableChoice(workspace::Workbench& bench, int current, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbTable"));
    // The box is at least 40 characters wide, whatever the titles are.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(40);
    for (const workspace::TableInfo& t : bench.catalog().tables()) {
        box->addItem(t.title, t.ntbl);
        // When several entries match current, the last one wins. When none matches, the combo box
        // keeps its first item current.
        if (t.ntbl == current)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

int chosenTable(const QComboBox* box)
{
    // The item data holds ntbl; an index of -1 gives 0.
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

void runShowingErrors(workspace::Workbench& bench, const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        reportError(std::current_exception(), bench.prompter(), bench.programFolder(), true, bench.clock());
    }
}

TerritoryTable::TerritoryTable(workspace::Workbench& bench, const QString& nameTitle, QWidget* parent)
    : QTableWidget(parent)
{
    const bool fullNames = bench.settings().startup().newLpuB;
    // The selected columns are a, c, b, b1, so index 2 is B and index 3 is B1 in the name choice
    // below.
    db::Query q(bench.database(), QStringLiteral("select a, c, b, b1 from kodif order by c, a"));
    q.execute();
    setColumnCount(2);
    setHorizontalHeaderLabels({nameTitle, QStringLiteral("Код")});
    int row = 0;
    while (q.next()) {
        // The row count grows by one for each fetched row, because the size of the result is not
        // known in advance.
        setRowCount(row + 1);
        auto* name = new QTableWidgetItem(q.value(fullNames ? 3 : 2).toString());
        name->setData(Qt::UserRole, q.value(0).toString().trimmed());
        setItem(row, 0, name);
        setItem(row, 1, new QTableWidgetItem(q.value(1).toString().trimmed()));
        ++row;
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

bool TerritoryTable::select(const QString& code)
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0)->data(Qt::UserRole).toString() == code.trimmed()) {
            setCurrentCell(r, 0);
            scrollToItem(item(r, 0));
            return true;
        }
    return false;
}

QString TerritoryTable::currentCode() const
{
    const int r = currentRow();
    // A current row of -1 gives an empty code.
    return r >= 0 ? item(r, 0)->data(Qt::UserRole).toString() : QString();
}

} // namespace vexa::transfer
