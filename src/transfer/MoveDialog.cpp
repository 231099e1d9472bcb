/*
 * Builds the copy or move window. It has a box describing the source, choices of target table,
 * period, year and institution, and, for a copy only, a column choice, plus a progress bar and
 * buttons. request() reads the widgets' current state into a TransferRequest each time it is
 * needed: for a run, and for the column choice, which uses the target table and year. run hands
 * that request to DataTransfer and keeps the outcome. chooseColumns stores the chosen fields in
 * chosenColumns_ and sets the all-columns box to match. The dialog accepts only after a completed
 * run onto the successor.
 */
#include "db/Database.h"
#include "db/Settings.h"
#include "transfer/MoveDialog.h"

#include "common/WidgetProgress.h"
#include "transfer/ColumnChoiceDialog.h"
#include "transfer/TransferWidgets.h"
#include "workspace/AccessRights.h"
#include "workspace/Workbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vexa::transfer {

MoveDialog::MoveDialog(workspace::Workbench& bench, TransferMode mode, const TransferSource& source, QWidget* parent)
    : QDialog(parent)
    , bench_(bench)
    , mode_(mode)
    , source_(source)
{
    const bool move = mode == TransferMode::Move;
    setObjectName(MoveDialogName);
    setWindowTitle(move ? QStringLiteral("Перенос данных") : QStringLiteral("Копирование данных"));
    setModal(true);
    db::Database& db = bench.database();

    // Where the data come from.
    QString title;
    // Scans the catalog for the source table. The last match wins, and the title stays empty if
    // there is none.
    for (const workspace::TableInfo& t : bench.catalog().tables())
        if (t.ntbl == source.table)
            title = t.title;
    const QString lpuName = db.scalarText(
        bench.settings().startup().newLpuB ? QStringLiteral("select b1 from kodif where a = ?")
                                           : QStringLiteral("select b from kodif where a = ?"),
        {source.lpu});
    auto* sourceBox = new QGroupBox(QStringLiteral("Исходные данные:"), this);
    auto* tableLabel = new QLabel(QStringLiteral("Таблица: ") + title, sourceBox);
    tableLabel->setWordWrap(true);
    auto* keyLabel = new QLabel(QStringLiteral("Территория: ") + lpuName + QStringLiteral(";") + QLatin1Char('\n')
                                    + QStringLiteral("Отчетный период: ") + bench.periods().nameOf(source.period)
                                    + QLatin1Char(' ') + QString::number(source.year) + QStringLiteral(" год"),
                                sourceBox);
    keyLabel->setWordWrap(true);
    auto* sourceLayout = new QVBoxLayout(sourceBox);
    sourceLayout->addWidget(tableLabel);
    sourceLayout->addWidget(keyLabel);

    // Where they go.
    auto* tableLabel2 = new QLabel(move ? QStringLiteral(" Перенести данные в таблицу:")
                                        : QStringLiteral("Скопировать данные в таблицу:"),
                                   this);
    tableBox_ = tableChoice(bench, source.table, this);
    tableLabel2->setBuddy(tableBox_);

    auto* periodLabel = new QLabel(move ? QStringLiteral(" Перенести данные на период ")
                                        : QStringLiteral(" Скопировать данные на период "),
                                   this);
    periodBox_ = new QComboBox(this);
    periodBox_->setObjectName(QStringLiteral("cbPeriod"));
    for (const workspace::Period& p : bench.periods().all())
        periodBox_->addItem(p.name);
    // The main window's period, by its name.
    const int at = periodBox_->findText(bench.periodName());
    periodBox_->setCurrentIndex(at >= 0 ? at : 0);
    periodLabel->setBuddy(periodBox_);
    yearBox_ = new QSpinBox(this);
    yearBox_->setObjectName(QStringLiteral("seYear"));
    // QSpinBox clamps to this range. The main window's year is used when it is positive, else the
    // source year. For example, a main year of 0 and a source year of 2015 give 2015.
    yearBox_->setRange(2002, 2099);
    yearBox_->setValue(bench.year() > 0 ? bench.year() : source.year);

    auto* lpuLabel = new QLabel(move ? QStringLiteral("Перенести данные на учреждение")
                                     : QStringLiteral("Скопировать данные на территорию"),
                                this);
    institutions_ = new TerritoryTable(bench, QStringLiteral("Наименование"), this);
    institutions_->setObjectName(QStringLiteral("gridLpu"));
    lpuLabel->setBuddy(institutions_);
    // Opens on the successor when KODIF.A2 names a KODIF record; otherwise on the source
    // institution itself.
    const std::optional<QString> successor = successorOf(db, source.lpu);
    institutions_->select(successor.value_or(source.lpu));

    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(periodLabel);
    periodRow->addWidget(periodBox_, 1);
    periodRow->addWidget(yearBox_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(tableLabel2);
    layout->addWidget(tableBox_);
    layout->addLayout(periodRow);
    layout->addWidget(lpuLabel);
    layout->addWidget(institutions_, 1);

    // Only a copy gets the column widgets. For a move, allColumnsBox_ stays null, and request()
    // checks for that before it reads the box.
    if (!move) {
        allColumnsBox_ = new QCheckBox(QStringLiteral("Все графы таблицы"), this);
        allColumnsBox_->setObjectName(QStringLiteral("cbAllGrf"));
        allColumnsBox_->setChecked(true);
        chooseColumnsButton_ = new QPushButton(QStringLiteral("Выбрать графы ..."), this);
        chooseColumnsButton_->setObjectName(QStringLiteral("btnChoiceGrf"));
        chooseColumnsButton_->setEnabled(false);
        auto* columnsRow = new QHBoxLayout;
        columnsRow->addWidget(allColumnsBox_);
        columnsRow->addStretch();
        columnsRow->addWidget(chooseColumnsButton_);
        layout->addLayout(columnsRow);
        // Any state other than Checked enables the choice button. Only Unchecked drops the chosen
        // list; PartiallyChecked keeps it.
        connect(allColumnsBox_, &QCheckBox::stateChanged, this, [this](int state) {
            chooseColumnsButton_->setEnabled(state != Qt::Checked);
            if (state == Qt::Unchecked)
                chosenColumns_.clear();
        });
        connect(chooseColumnsButton_, &QPushButton::clicked, this, &MoveDialog::chooseColumns);
    }

    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    runButton_ = new QPushButton(move ? QStringLiteral("&Перенести") : QStringLiteral("&Скопировать"), this);
    runButton_->setObjectName(QStringLiteral("btnMove"));
    runButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    closeButton_->setObjectName(QStringLiteral("btnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(gauge_, 1);
    buttons->addWidget(runButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons);
    resize(qMax(sizeHint().width(), 600), qMax(sizeHint().height(), 560));

    connect(runButton_, &QPushButton::clicked, this, &MoveDialog::run);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

TransferRequest MoveDialog::request() const
{
    TransferRequest r;
    r.mode = mode_;
    r.sourceTable = source_.table;
    r.sourceLpu = source_.lpu;
    r.sourcePeriod = source_.period;
    r.sourceYear = source_.year;
    // Without a chosen table (0 or less) the target falls back to the source table.
    const int t = chosenTable(tableBox_);
    r.targetTable = t > 0 ? t : source_.table;
    r.targetLpu = institutions_->currentCode();
    // None for a consolidation-only period entry; DataTransfer then refuses the run.
    r.targetPeriod = bench_.periods().codeOfEntry(periodBox_->currentText());
    r.targetYear = yearBox_->value();
    // columns is set only when the box is not fully checked. An unchecked box with nothing chosen
    // gives an empty list, which differs from none, since none means every column.
    if (allColumnsBox_ && allColumnsBox_->checkState() != Qt::Checked)
        r.columns = chosenColumns_;
    return r;
}

void MoveDialog::chooseColumns()
{
    runShowingErrors(bench_, [this] {
        // Built now so that the column list is that of the currently chosen target table and year.
        const TransferRequest r = request();
        ColumnChoiceDialog dialog(bench_.database(), bench_.settings(), r.targetTable, r.targetYear,
                                  bench_.prompter(), this);
        dialog.exec();
        const ColumnChoice::Result& result = dialog.result();
        chosenColumns_ = result.fields;
        // Blocks the stateChanged handler so that setting the state here does not touch
        // chosenColumns_; the button is enabled explicitly below instead.
        const QSignalBlocker block(allColumnsBox_);
        // Tristate is on only for Some, so that PartiallyChecked can be shown. An All or Refused
        // result turns it back into a two-state box.
        allColumnsBox_->setTristate(result.outcome == ColumnChoice::Outcome::Some);
        allColumnsBox_->setCheckState(result.outcome == ColumnChoice::Outcome::All    ? Qt::Checked
                                      : result.outcome == ColumnChoice::Outcome::Some ? Qt::PartiallyChecked
                                                                                      : Qt::Unchecked);
        chooseColumnsButton_->setEnabled(allColumnsBox_->checkState() != Qt::Checked);
    });
}

void MoveDialog::run()
{
    runShowingErrors(bench_, [this] {
        WidgetProgress progress(gauge_, nullptr, nullptr);
        runButton_->setEnabled(false);
        // The guard turns the run button back on when the lambda is left, including when
        // DataTransfer throws.
        struct Enable {
            QPushButton* b;
            ~Enable() { b->setEnabled(true); }
        } enable{runButton_};
        // outcome_ is replaced only when run returns. A thrown error leaves the previous outcome
        // in place.
        outcome_ = DataTransfer(bench_.database(), bench_.rights(), bench_.prompter(), progress).run(request());
    });
    // Any other result leaves the window open for a further run.
    if (outcome_.successor && outcome_.result == TransferOutcome::Result::Done)
        accept();
}

} // namespace vexa::transfer
