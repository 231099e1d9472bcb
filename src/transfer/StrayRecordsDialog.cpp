/*
 * A modal dialog that finds and deletes stray records of a chosen table through StraySearch, which
 * it owns. showFindings reads the stored findings for the table into shown_ and copies them row by
 * row into the grid; the delete buttons follow whether shown_ is empty. search runs
 * StraySearch::search with a progress tied to the gauge and the close button. While it runs,
 * running_ points at that progress, so reject turns into a stop request. Each delete asks first,
 * calls StraySearch, then reads the findings again.
 */
#include "db/Database.h"
#include "db/Settings.h"
#include "transfer/StrayRecordsDialog.h"

#include "common/Prompter.h"
#include "common/WidgetProgress.h"
#include "transfer/TransferWidgets.h"
#include "workspace/Workbench.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::transfer {

StrayRecordsDialog::StrayRecordsDialog(workspace::Workbench& bench, QWidget* parent)
    : QDialog(parent)
    , bench_(bench)
{
    setObjectName(StrayRecordsDialogName);
    setWindowTitle(QStringLiteral("Поиск \"лишних\" записей"));
    setModal(true);
    // Created before the table choice and the first showFindings, since both the connected slot
    // and that call use search_.
    search_ = std::make_unique<StraySearch>(bench.database(), bench.rights());

    tableBox_ = tableChoice(bench, 0, this);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    grid_->setColumnCount(5);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Период"), QStringLiteral("Год"),
                                      QStringLiteral("Строка"), QStringLiteral("Наименование строки")});
    grid_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    countLabel_ = new QLabel(this);
    gauge_ = new QProgressBar(this);
    gauge_->setValue(0);
    searchButton_ = new QPushButton(QStringLiteral("&Поиск"), this);
    deleteButton_ = new QPushButton(QStringLiteral("&Удалить"), this);
    deleteAllButton_ = new QPushButton(QStringLiteral("Удалить &все"), this);
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(countLabel_);
    buttons->addWidget(gauge_, 1);
    buttons->addWidget(searchButton_);
    buttons->addWidget(deleteButton_);
    buttons->addWidget(deleteAllButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tableBox_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(qMax(sizeHint().width(), 700), 460);

    // Changing the table only shows that table's stored findings; it starts no search.
    connect(tableBox_, &QComboBox::currentIndexChanged, this, [this] { showFindings(); });
    connect(searchButton_, &QPushButton::clicked, this, &StrayRecordsDialog::search);
    connect(deleteButton_, &QPushButton::clicked, this, &StrayRecordsDialog::deleteCurrent);
    connect(deleteAllButton_, &QPushButton::clicked, this, &StrayRecordsDialog::deleteAll);
    connect(closeButton_, &QPushButton::clicked, this, &StrayRecordsDialog::reject);
    showFindings();
}

StrayRecordsDialog::~StrayRecordsDialog() = default;

int StrayRecordsDialog::table() const
{
    return chosenTable(tableBox_);
}

void StrayRecordsDialog::showFindings()
{
    runShowingErrors(bench_, [this] {
        // With no table chosen (0 or less), the grid is emptied.
        shown_ = table() > 0 ? search_->findings(table()) : std::vector<StrayRecord>{};
        grid_->setRowCount(int(shown_.size()));
        for (int i = 0; i < int(shown_.size()); ++i) {
            const StrayRecord& r = shown_[std::size_t(i)];
            // Shows the period's name, falling back to its code when the name is empty.
            const QString cells[] = {r.lpu, r.periodName.isEmpty() ? r.period : r.periodName, QString::number(r.year),
                                     r.row, r.rowCaption};
            for (int c = 0; c < 5; ++c)
                grid_->setItem(i, c, new QTableWidgetItem(cells[c]));
        }
        if (!shown_.empty())
            grid_->setCurrentCell(0, 0);
        countLabel_->setText(text::StrayCount + QString::number(shown_.size()));
    });
    // Set after the lambda, so the buttons follow shown_ even when the read throws.
    deleteButton_->setEnabled(!shown_.empty());
    deleteAllButton_->setEnabled(!shown_.empty());
}

void StrayRecordsDialog::search()
{
    // Ignores a second click while a search runs, and does nothing when no table is chosen.
    if (running_ || table() <= 0)
        return;
    runShowingErrors(bench_, [this] {
        WidgetProgress progress(gauge_, nullptr, closeButton_);
        running_ = &progress;
        // The guard clears running_ on every exit, including a throw. It is declared after
        // progress, so running_ is cleared before progress is destroyed and never points at a dead
        // object.
        struct Done {
            StrayRecordsDialog* w;
            ~Done() { w->running_ = nullptr; }
        } done{this};
        searchButton_->setEnabled(false);
        const int found = search_->search(table(), progress);
        searchButton_->setEnabled(true);
        if (found == 0)
            bench_.prompter().message(caption::Message, text::NoStrayRecords, MessageIcon::Information);
        else
            bench_.prompter().message(caption::Attention, text::StrayRecordsFound.arg(found), MessageIcon::Warning);
    });
    // Turned on again here because a throw in search skips the line inside the lambda.
    searchButton_->setEnabled(true);
    // Reads the findings again so the grid shows what the search stored.
    showFindings();
}

void StrayRecordsDialog::deleteCurrent()
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= int(shown_.size()))
        return;
    // Cancel is the default answer; anything but Ok leaves the record in place.
    if (bench_.prompter().question(caption::Deletion, text::DeleteStrayRecord, Buttons::OkCancel, Answer::Cancel)
        != Answer::Ok)
        return;
    runShowingErrors(bench_, [&] { search_->remove(shown_[std::size_t(row)]); });
    showFindings();
}

void StrayRecordsDialog::deleteAll()
{
    if (shown_.empty())
        return;
    // The count in the question is the number of rows shown. The deletion itself goes by table,
    // through removeAll.
    if (bench_.prompter().question(caption::Deletion, DeleteAllStrayRecords.arg(shown_.size()), Buttons::OkCancel,
                                   Answer::Cancel)
        != Answer::Ok)
        return;
    runShowingErrors(bench_, [&] { search_->removeAll(table()); });
    showFindings();
}

// QDialog sends Escape and the window's close through reject, so each of these paths stops a
// running search instead of closing.
void StrayRecordsDialog::reject()
{
    if (running_) {
        // The close button reads "Прервать": the search stops at the next row.
        running_->requestStop();
        return;
    }
    QDialog::reject();
}

} // namespace vexa::transfer
