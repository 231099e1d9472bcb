/*
 * Builds the yearly copy or move window: two territory lists, a switch between the current table
 * and chosen tables with a button that opens the theme's table choice, and run and close buttons.
 * chooseTables fills chosen_; run turns the widgets into a YearlyRequest, hands it to
 * YearlyTransfer under a busy cursor and keeps the outcome. Both actions report errors through
 * runShowingErrors, and after a Done run the shown_ callback makes the main window show its table
 * again.
 */
#include "db/Database.h"
#include "db/Settings.h"
#include "transfer/YearlyMoveDialog.h"

#include "common/BusyCursor.h"
#include "exchange/ThemeTablesDialog.h"
#include "transfer/TransferWidgets.h"
#include "workspace/Workbench.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vexa::transfer {

YearlyMoveDialog::YearlyMoveDialog(workspace::Workbench& bench, TransferMode mode, std::function<void()> shown,
                                   QWidget* parent)
    : QDialog(parent)
    , bench_(bench)
    , mode_(mode)
    , shown_(std::move(shown))
{
    const bool move = mode == TransferMode::Move;
    setObjectName(YearlyMoveDialogName);
    setWindowTitle(move ? QStringLiteral("Перенос данных") : QStringLiteral("Копирование данных"));
    setModal(true);

    sources_ = new TerritoryTable(bench, move ? QStringLiteral("Перенести данные из территории")
                                              : QStringLiteral("Скопировать данные из территории"),
                                  this);
    sources_->setObjectName(QStringLiteral("DBGridEh2"));
    targets_ = new TerritoryTable(bench, move ? QStringLiteral("Перенести данные на территорию")
                                              : QStringLiteral("Скопировать данные на территорию"),
                                  this);
    targets_->setObjectName(QStringLiteral("DBGridEh1"));
    const QString territory = bench.territory();
    // Both lists start on the workbench's territory when it is listed, so a run refuses the pair
    // as the same territory until one of the lists is changed.
    sources_->select(territory);
    targets_->select(territory);

    auto* tablesBox = new QGroupBox(this);
    tablesBox->setObjectName(QStringLiteral("rg1"));
    currentTable_ = new QRadioButton(QStringLiteral("Текущая таблица"), tablesBox);
    chosenTables_ = new QRadioButton(QStringLiteral("Выбор..."), tablesBox);
    currentTable_->setChecked(true);
    chooseTablesButton_ = new QPushButton(QStringLiteral("Выбрать таблицы ..."), this);
    chooseTablesButton_->setObjectName(QStringLiteral("btnChoiceGrf"));
    // The button stays disabled until "Выбор..." is checked; the toggled connection below keeps it
    // in step with that radio button.
    chooseTablesButton_->setEnabled(false);
    auto* tablesLayout = new QHBoxLayout(tablesBox);
    tablesLayout->addWidget(currentTable_);
    tablesLayout->addWidget(chosenTables_);
    tablesLayout->addStretch();
    tablesLayout->addWidget(chooseTablesButton_);

    runButton_ = new QPushButton(move ? QStringLiteral("&Перенести") : QStringLiteral("&Скопировать"), this);
    runButton_->setObjectName(QStringLiteral("btnMove"));
    runButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    closeButton_->setObjectName(QStringLiteral("btnExit"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(sources_);
    lists->addWidget(targets_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(runButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(tablesBox);
    layout->addLayout(buttons);
    // The window is at least 820 pixels wide and 520 high.
    resize(qMax(sizeHint().width(), 820), 520);

    connect(chosenTables_, &QRadioButton::toggled, chooseTablesButton_, &QPushButton::setEnabled);
    connect(chooseTablesButton_, &QPushButton::clicked, this, &YearlyMoveDialog::chooseTables);
    connect(runButton_, &QPushButton::clicked, this, &YearlyMoveDialog::run);
    // Closing only rejects; the window also stays open after a run.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void YearlyMoveDialog::chooseTables()
{
    // chosen_ is cleared first, so a failed or cancelled choice leaves no tables from an earlier
    // choice.
    chosen_.clear();
    runShowingErrors(bench_, [this] {
        const workspace::ThemeInfo* theme = bench_.theme();
        chosen_ = exchange::ThemeTablesDialog::choose(bench_.database(), bench_.settings(),
                                                      theme ? theme->code : QString(), bench_.prompter(), this)
                      .tables;
    });
}

void YearlyMoveDialog::run()
{
    // Reset so that the Done test below sees only this run, even when the work throws.
    outcome_ = {};
    runShowingErrors(bench_, [this] {
        YearlyRequest r;
        r.mode = mode_;
        r.sourceLpu = sources_->currentCode();
        r.targetLpu = targets_->currentCode();
        r.year = bench_.year();
        // With "Выбор..." checked, the chosen list is used as it is, even when empty. Otherwise
        // the current table is used, or no table at all, and YearlyTransfer refuses an empty list
        // with its ChooseTable message.
        if (chosenTables_->isChecked())
            r.tables = chosen_;
        else if (const workspace::TableInfo* t = bench_.table())
            r.tables = {t->ntbl};
        // The busy cursor lasts only while the transfer runs.
        BusyCursor busy;
        outcome_ = YearlyTransfer(bench_.database(), bench_.rights(), bench_.prompter()).run(r);
    });
    // shown_ is called outside runShowingErrors, so an exception from it is not reported here.
    if (outcome_.result == TransferOutcome::Result::Done && shown_)
        shown_();
}

} // namespace vexa::transfer
