/*
 * The shared window builds its layout in the constructor, fills the institution grid from KODIF
 * and the period list, and then waits for a run. Each run goes through run(): it clears the last
 * result, takes the opener's hold on the main data, marks the window busy and hands the work to
 * the subclass's runWith. A local Reset object undoes the busy state however runWith ends, and any
 * exception is passed to report. While running_ is set, reject turns closing into a stop request
 * on the run's Progress. Any change of institution, period or year hides the previous result
 * through resetResult.
 */
#include "control/ControlWindow.h"

#include "db/ErrorReport.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/WidgetProgress.h"
#include "common/WindowPlacement.h"
#include "control/ControlLog.h"
#include "control/ControlLogDialog.h"
#include "db/Database.h"
#include "db/Query.h"
#include "workspace/Periods.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vexa::control {

QString ControlWindowContext::logPath() const
{
    // The path is rebuilt on each call from programFolder and LogFileName, so every window opened
    // on the same folder reads and writes the same log file.
    return QDir(programFolder).filePath(LogFileName);
}

ControlWindow::ControlWindow(ControlWindowContext context, const QString& caption, const QString& runCaption,
                             QWidget* parent, GridPlace place)
    : QDialog(parent), ctx_(std::move(context))
{
    setWindowTitle(caption);
    setModal(true);
    const bool beside = place == GridPlace::Beside;
    // With the grid beside, the outer layout runs left to right and the other controls go into a
    // column added after the grid; otherwise they all stack under the grid in the outer layout
    // itself.
    auto* outer = new QBoxLayout(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    QBoxLayout* layout = outer;

    institutions_ = new QTableWidget(this);
    institutions_->setColumnCount(1);
    institutions_->setHorizontalHeaderLabels({QStringLiteral("Учреждение / Свод")});
    institutions_->horizontalHeader()->setStretchLastSection(true);
    institutions_->verticalHeader()->hide();
    institutions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    institutions_->setSelectionMode(QAbstractItemView::SingleSelection);
    institutions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(institutions_, 1);
    if (beside) {
        layout = new QVBoxLayout;
        outer->addLayout(layout, 1);
    }

    auto* periodGroup = new QGroupBox(QStringLiteral(" Период "), this);
    auto* periodRow = new QHBoxLayout(periodGroup);
    periodBox_ = new QComboBox(periodGroup);
    yearBox_ = new QSpinBox(periodGroup);
    // A ctx_.year outside 2002..2099 is clamped by QSpinBox when it is set in the constructor.
    yearBox_->setRange(2002, 2099);
    periodRow->addWidget(periodBox_, 1);
    periodRow->addWidget(yearBox_);
    layout->addWidget(periodGroup);

    // Subclasses add their rows here, so those rows land between the period group and the progress
    // row.
    ownArea_ = new QVBoxLayout;
    layout->addLayout(ownArea_);

    auto* progressRow = new QHBoxLayout;
    gauge_ = new QProgressBar(this);
    gauge_->setVisible(false);
    gaugeLabel_ = new QLabel(this);
    progressRow->addWidget(gauge_, 1);
    progressRow->addWidget(gaugeLabel_);
    layout->addLayout(progressRow);

    auto* resultRow = new QHBoxLayout;
    // The same size also bounds the info label's height from below.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    okIcon_ = new QLabel(this);
    okIcon_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(iconSize));
    okIcon_->setToolTip(logtext::NoErrors);
    errorIcon_ = new QLabel(this);
    errorIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize));
    errorIcon_->setToolTip(QStringLiteral("Обнаружены ошибки"));
    infoLabel_ = new QLabel(this);
    infoLabel_->setWordWrap(true);
    detailsButton_ = new QPushButton(QStringLiteral("Подробнее"), this);
    resultRow->addWidget(okIcon_);
    resultRow->addWidget(errorIcon_);
    resultRow->addWidget(infoLabel_, 1);
    resultRow->addWidget(detailsButton_);
    layout->addLayout(resultRow);
    // The gauge, the icons, the info and "Подробнее" come and go with a run:
    // their room is kept, so nothing moves under the pointer meanwhile.
    for (QWidget* w : {static_cast<QWidget*>(gauge_), static_cast<QWidget*>(okIcon_),
                       static_cast<QWidget*>(errorIcon_), static_cast<QWidget*>(detailsButton_)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    QSizePolicy infoPolicy = infoLabel_->sizePolicy();
    infoPolicy.setRetainSizeWhenHidden(true);
    infoLabel_->setSizePolicy(infoPolicy);
    // Three lines of info at most: the row never grows with its text.
    infoLabel_->setFixedHeight(std::max(iconSize, 3 * infoLabel_->fontMetrics().lineSpacing()));

    auto* buttons = new QHBoxLayout;
    runButton_ = new QPushButton(runCaption, this);
    runButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("&Закрыть"), this);
    buttons->addStretch(1);
    buttons->addWidget(runButton_);
    buttons->addWidget(closeButton_);
    layout->addLayout(buttons);

    // A fresh window shows no result until the first run.
    resetResult();

    // The lambda drops runClick's bool, which the clicked signal has no use for.
    connect(runButton_, &QPushButton::clicked, this, [this] { runClick(); });
    connect(closeButton_, &QPushButton::clicked, this, &ControlWindow::reject);
    connect(detailsButton_, &QPushButton::clicked, this, &ControlWindow::detailsClick);
    // Any choice hides the result of the previous run.
    connect(institutions_, &QTableWidget::itemSelectionChanged, this, &ControlWindow::resetResult);
    connect(periodBox_, &QComboBox::currentIndexChanged, this, &ControlWindow::resetResult);
    connect(yearBox_, &QSpinBox::valueChanged, this, &ControlWindow::resetResult);

    fillInstitutions();
    fillPeriods();
    // Setting the year fires valueChanged and so resetResult, which only hides what is already
    // hidden.
    yearBox_->setValue(ctx_.year);
    if (!beside) // a window with the grid beside keeps its own placement
        resize(defaultWindowSize(this, QSize(std::max(460, itemViewWidth(institutions_, 900) + 24), 520)));
}

ControlWindow::~ControlWindow() = default;

void ControlWindow::fillInstitutions()
{
    // The shown text comes from b1 when full names are shown, else from b; the trimmed code from
    // column a goes under Qt::UserRole, and selection and scopes use only that code.
    const bool full = fullNamesShown(*ctx_.db);
    db::Query q(*ctx_.db, QStringLiteral("select a, b, b1 from kodif order by c"));
    q.execute();
    int row = 0;
    while (q.next()) {
        // The row count grows by one per fetched record, so the query's size is never needed in
        // advance.
        institutions_->setRowCount(row + 1);
        auto* item = new QTableWidgetItem(q.value(full ? 2 : 1).toString());
        item->setData(Qt::UserRole, q.value(0).toString().trimmed());
        institutions_->setItem(row, 0, item);
        ++row;
    }
    // A blank or unlisted preselected institution falls back to the first row; an empty KODIF
    // leaves nothing selected, and chosenScope then throws.
    if (!selectInstitution(ctx_.institution) && row > 0)
        institutions_->selectRow(0);
}

void ControlWindow::fillPeriods()
{
    workspace::PeriodTable own;
    // A period table from the context is used as it is; only without one is a local table loaded
    // from the database.
    if (!ctx_.periods)
        own.load(*ctx_.db);
    for (const workspace::Period& p : (ctx_.periods ? *ctx_.periods : own).all())
        periodBox_->addItem(p.name, p.code.trimmed());
    const int i = periodBox_->findData(ctx_.period.trimmed());
    // An unlisted preselected period falls back to the first item; with no periods at all the
    // index stays -1 and selectedPeriod returns empty.
    periodBox_->setCurrentIndex(i >= 0 ? i : 0);
}

bool ControlWindow::selectInstitution(const QString& code)
{
    // A blank code selects nothing, so the caller's fallback applies.
    if (code.trimmed().isEmpty())
        return false;
    for (int r = 0; r < institutions_->rowCount(); ++r) {
        // Both sides are trimmed, as the stored codes are: " 0123 " matches a row stored as
        // "0123".
        if (institutions_->item(r, 0)->data(Qt::UserRole).toString() == code.trimmed()) {
            institutions_->selectRow(r);
            institutions_->setCurrentCell(r, 0);
            institutions_->scrollToItem(institutions_->item(r, 0));
            return true;
        }
    }
    return false;
}

QString ControlWindow::selectedInstitution() const
{
    const QList<QTableWidgetItem*> items = institutions_->selectedItems();
    // Selection is single and by rows, and the grid has one column, so the first selected item is
    // the chosen row's only cell.
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

QString ControlWindow::selectedPeriod() const
{
    return periodBox_->currentData().toString();
}

RunScope ControlWindow::chosenScope(const workspace::TableInfo& table) const
{
    const QString lpu = selectedInstitution();
    // Throwing here means no scope is built and the subclass makes no Controller for the run.
    if (lpu.isEmpty())
        throw ControlError(QStringLiteral("Выберите учреждение или территорию."));
    // A group table has no theme of its own: the current theme's periods rule.
    workspace::TableInfo own = table;
    // The copy leaves the caller's table untouched while its theme is replaced.
    if (!ctx_.catalog->themeOf(own))
        own.theme = ctx_.themeCode;
    return scopeFor(*ctx_.db, *ctx_.catalog, own, lpu, selectedPeriod(), yearBox_->value(), ctx_.consolidated);
}

void ControlWindow::resetResult()
{
    okIcon_->setVisible(false);
    errorIcon_->setVisible(false);
    infoLabel_->clear();
    infoLabel_->setVisible(false);
    detailsButton_->setVisible(false);
}

void ControlWindow::showResult(bool checked, bool violations, const QString& info, bool stopped)
{
    // Ok only for a checked run with no violation that was not stopped; the error icon shows for
    // violations even in a stopped run; neither shows when nothing was checked.
    okIcon_->setVisible(checked && !violations && !stopped);
    errorIcon_->setVisible(checked && violations);
    infoLabel_->setText(info);
    infoLabel_->setVisible(!info.isEmpty());
    // "Подробнее" depends only on whether the log can be opened, not on the outcome.
    detailsButton_->setVisible(ctx_.openLog || ctx_.launcher);
}

void ControlWindow::detailsClick()
{
    // openLog wins over the launcher; the log dialog path also needs ctx_.prompter to be set.
    if (ctx_.openLog) {
        ctx_.openLog(ctx_.logPath());
    } else if (ctx_.launcher) {
        ControlLogDialog log(ctx_.logPath(), LogMode::Check, *ctx_.launcher, *ctx_.prompter, this);
        log.exec();
    }
}

std::unique_ptr<Progress> ControlWindow::makeProgress()
{
    return std::make_unique<WidgetProgress>(gauge_, gaugeLabel_, closeButton_);
}

bool ControlWindow::runClick()
{
    if (running_)
        return false;
    // The progress lives only for this call; Reset clears progress_ inside run, before this object
    // is destroyed.
    const std::unique_ptr<Progress> progress = makeProgress();
    return run(*progress);
}

bool ControlWindow::run(Progress& progress)
{
    // run can also be called directly with an outside Progress, so it repeats the guard.
    if (running_)
        return false;
    resetResult();
    // Released last, after the window is idle again.
    const std::shared_ptr<void> hold = ctx_.holdMainData ? ctx_.holdMainData() : nullptr;
    running_ = true;
    progress_ = &progress;
    // Reset's destructor runs on every exit from run, normal or thrown, and since hold was
    // declared before it, hold is released only after the window is idle.
    struct Reset {
        ControlWindow& w;
        ~Reset()
        {
            w.running_ = false;
            w.progress_ = nullptr;
            w.gauge_->setVisible(false);
            w.runButton_->setEnabled(true);
        }
    } reset{*this};
    // The button is disabled only once reset exists, so any later throw still re-enables it.
    runButton_->setEnabled(false);
    gauge_->setVisible(true);
    gaugeLabel_->clear();
    try {
        runWith(progress);
        return true;
    } catch (...) {
        report(std::current_exception());
        return false;
    }
}

void ControlWindow::report(std::exception_ptr error)
{
    // A context handler takes every error as it is, and no message box appears.
    if (ctx_.errorHandler) {
        ctx_.errorHandler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ControlError& e) {
        // A ControlError shows its own text under the error caption; any other error gets caption,
        // text and icon from describe.
        ctx_.prompter->message(caption::Error, e.message(), MessageIcon::Error);
    } catch (...) {
        const ErrorReport r = describe(std::current_exception(), true);
        ctx_.prompter->message(r.caption, r.text, r.icon);
    }
}

void ControlWindow::reject()
{
    // QDialog routes Esc through reject too, so during a run Esc also means stop.
    if (running_) {
        // The close button reads "Прервать": a stop, honoured at the next item.
        if (progress_)
            progress_->requestStop();
        return;
    }
    // Only an idle window actually closes.
    QDialog::reject();
}

} // namespace vexa::control
