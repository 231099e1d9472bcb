/*
 * A modal dialog for choosing a report form of a theme, the period, the year and the source table,
 * and for making the form at once. Clicking "Сформировать" builds a ReportFormRequest and runs
 * ReportFormMaker inside the click handler. A RunProgress handles window events during the run,
 * and the close button, relabelled "Прервать" meanwhile, then reaches reject, which asks for a
 * stop instead of closing. The year and source choice are stored in the window state at every run
 * and when the dialog is destroyed, together with its placement.
 */
#include "outside/ReportFormDialog.h"

#include "common/BusyCursor.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "common/WindowState.h"
#include "db/DbError.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::outside {

namespace {
// These names serve both as widget object names and as the keys of the stored values, so renaming
// them drops the values stored under the old keys.
const QString YearKey = QStringLiteral("RxSEdit1");
const QString SourceKey = QStringLiteral("rg1");
const QString CloseText = QStringLiteral("Закрыть");
const QString StopText = QStringLiteral("Прервать");
} // namespace

// Lets the window's events through between rows, so that "Прервать" is seen.
class ReportFormDialog::RunProgress final : public Progress {
public:
    bool isStopRequested() override
    {
        // Each check first handles pending window events for up to 20 ms, so a click on "Прервать"
        // reaches reject while make is still working.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return stop_;
    }
};

ReportFormDialog::ReportFormDialog(ReportFormContext context, QWidget* parent) : QDialog(parent), ctx_(std::move(context))
{
    setObjectName(ReportFormDialogName);
    setWindowTitle(ReportFormsCaption);
    setModal(true);

    formList_ = new QTableWidget(this);
    formList_->setObjectName(QStringLiteral("DBGrid1"));
    formList_->setColumnCount(1);
    formList_->setHorizontalHeaderLabels({QStringLiteral("Описание")});
    formList_->horizontalHeader()->setStretchLastSection(true);
    formList_->verticalHeader()->hide();
    formList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    formList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    formList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The form list is read once, when the dialog is built. The first form is selected when there
    // is any, so "Сформировать" has something to use.
    forms_ = reportForms(*ctx_.database, ctx_.themeCode);
    formList_->setRowCount(int(forms_.size()));
    for (size_t i = 0; i < forms_.size(); ++i)
        formList_->setItem(int(i), 0, new QTableWidgetItem(forms_[i].description));
    formList_->resizeColumnsToContents();
    formList_->horizontalHeader()->setStretchLastSection(true);
    if (!forms_.empty())
        formList_->setCurrentCell(0, 0);

    auto* periodLabel = new QLabel(QStringLiteral("Отчетный период:"), this);
    periodBox_ = new QComboBox(this);
    periodBox_->setObjectName(QStringLiteral("ComboBox1"));
    periodBox_->addItems(reportPeriodNames(ctx_.periodClass, ctx_.quarterNames));
    periodBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The current period is preselected when its name is among those offered; otherwise the first
    // entry is chosen.
    const int current = periodBox_->findText(ctx_.currentPeriodName);
    periodBox_->setCurrentIndex(current >= 0 ? current : 0);
    periodLabel->setBuddy(periodBox_);

    yearBox_ = new QSpinBox(this);
    yearBox_->setObjectName(YearKey);
    yearBox_->setRange(2002, 2099);
    // The year comes from the stored value, or the current year when none is stored; QSpinBox
    // clamps it into 2002..2099.
    yearBox_->setValue(ctx_.state->intValue(ReportFormDialogName, YearKey, ctx_.currentYear));

    auto* source = new QGroupBox(QStringLiteral(" Из какой таблицы "), this);
    source->setObjectName(SourceKey);
    enteredButton_ = new QRadioButton(QStringLiteral("исходной"), source);
    consolidatedButton_ = new QRadioButton(QStringLiteral("сводной"), source);
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->addWidget(enteredButton_);
    sourceLayout->addWidget(consolidatedButton_);
    (ctx_.state->intValue(ReportFormDialogName, SourceKey, 1) == 0 ? enteredButton_ : consolidatedButton_)->setChecked(true);

    makeButton_ = new QPushButton(QStringLiteral("Сформировать"), this);
    makeButton_->setObjectName(QStringLiteral("btnShow"));
    closeButton_ = new QPushButton(CloseText, this);
    closeButton_->setObjectName(QStringLiteral("btnExit"));
    // Wide enough for either caption.
    closeButton_->setMinimumWidth(std::max(closeButton_->sizeHint().width(),
                                           closeButton_->fontMetrics().horizontalAdvance(StopText) + 32));
    connect(makeButton_, &QPushButton::clicked, this, &ReportFormDialog::makeClick);
    connect(closeButton_, &QPushButton::clicked, this, &ReportFormDialog::reject);

    auto* choices = new QHBoxLayout;
    choices->addWidget(periodLabel);
    choices->addWidget(periodBox_);
    choices->addWidget(yearBox_);
    choices->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(source);
    buttons->addStretch();
    buttons->addWidget(makeButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formList_, 1);
    layout->addLayout(choices);
    layout->addLayout(buttons);

    resize(defaultWindowSize(this, QSize(std::max(520, itemViewWidth(formList_, 900) + 24), 360)));
    restorePlacement(this, *ctx_.state, ReportFormDialogName, QSize(440, 260));
}

ReportFormDialog::~ReportFormDialog()
{
    // Choices and placement are saved however the dialog is closed, since this runs on
    // destruction.
    keepChoices();
    savePlacement(this, *ctx_.state, ReportFormDialogName);
}

void ReportFormDialog::keepChoices()
{
    ctx_.state->setValue(ReportFormDialogName, YearKey, yearBox_->value());
    ctx_.state->setValue(ReportFormDialogName, SourceKey, enteredButton_->isChecked() ? 0 : 1);
}

void ReportFormDialog::reject()
{
    // While a form is being made, both the close button and Escape only request a stop; the dialog
    // stays open until the run ends.
    if (running_) {
        running_->requestStop();
        return;
    }
    QDialog::reject();
}

void ReportFormDialog::makeClick()
{
    const int row = formList_->currentRow();
    // running_ also blocks a second run started from events handled during the first, and a click
    // with no selected form does nothing.
    if (running_ || row < 0 || row >= int(forms_.size()))
        return;
    ReportFormRequest r;
    r.form = forms_[size_t(row)];
    r.periodName = periodBox_->currentText();
    // A period name with no code gives an empty code.
    r.periodCode = reportPeriodCode(r.periodName, ctx_.quarterNames).value_or(QString());
    r.year = yearBox_->value();
    r.consolidated = consolidatedButton_->isChecked();
    r.programFolder = ctx_.programFolder;
    r.family = ctx_.family;
    // The choices are stored before the run, so they are kept even if making the form fails.
    keepChoices();

    RunProgress progress;
    // running_ points at this local progress only while make runs and is cleared right after,
    // before the local goes out of scope.
    running_ = &progress;
    makeButton_->setEnabled(false);
    closeButton_->setText(StopText);
    {
        // The busy cursor ends with this block, before any error message is shown.
        BusyCursor busy;
        ReportFormMaker maker(*ctx_.database, *ctx_.rights, progress, *ctx_.clock);
        maker.setLauncher(ctx_.launcher);
        try {
            last_ = maker.make(r);
        } catch (const db::DbError& e) {
            // A database error that escapes make is turned into a Failed result with its message.
            // Stopped and Done results show nothing.
            last_ = ReportFormResult{ReportFormResult::Status::Failed, {}, e.message(), 0};
        }
    }
    running_ = nullptr;
    makeButton_->setEnabled(true);
    closeButton_->setText(CloseText);
    if (last_.status == ReportFormResult::Status::Failed)
        ctx_.prompter->error(last_.message);
}

} // namespace vexa::outside
