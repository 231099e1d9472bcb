/*
 * Implements the control/autocalc dialog. The constructor builds the widgets, fills the
 * institution grid from KODIF and the two table lists from the catalog, then preselects what
 * CheckContext names. runClick sends the chosen table to runCheck, which runs the Controller over
 * one table or the whole form, or to runCount, which runs autocalcTable inside a database batch.
 * During a run a RunProgress drives the two gauges, and progress_ points at it; while running_ is
 * set, the close button, Esc and the title-bar close all become stop requests. Errors go through
 * report, and the checkbox states and the window placement are kept in WindowState under
 * CheckWindowName.
 */
#include "control/TfCheck.h"

#include "common/ErrorReport.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "common/WindowState.h"
#include "control/Autocalc.h"
#include "control/ControlRun.h"
#include "control/TfLog.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vexa::control {

namespace {

// Keys stored under CheckWindowName in WindowState.
const QString AllTablesKey = QStringLiteral("AllTables.Checked");
const QString RelativeKey = QStringLiteral("Relative.Checked");
const QString CloseText = QStringLiteral("&Закрыть");
const QString StopText = QStringLiteral("Прервать");

// Rounds to whole percent: 1 of 3 gives 33. n of 0 or less gives 0 instead of dividing by zero.
int percent(qint64 i, qint64 n)
{
    return n > 0 ? int(std::lround(100.0 * double(i) / double(n))) : 0;
}

} // namespace

// The two gauges of the window: the ranges of the table (the run's wait
// text "i из n") and the numbers of the current range (its position).
// The close button reads "Прервать" meanwhile; the window's own handler
// of that button asks for the stop.
class TfCheck::RunProgress final : public Progress {
public:
    // Switches the window into its running look; the destructor undoes it. The object is scoped to
    // the run, so the look is restored on every exit, exceptions included.
    explicit RunProgress(TfCheck& w) : w_(w)
    {
        // Paired with restoreOverrideCursor in the destructor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        w_.close_->setText(StopText);
        for (QProgressBar* b : {w_.rangeBar_, w_.numberBar_}) {
            b->setValue(0);
            b->show();
        }
        for (QLabel* l : {w_.rangeLabel_, w_.numberLabel_}) {
            l->clear();
            l->show();
        }
    }
    ~RunProgress() override
    {
        w_.close_->setText(CloseText);
        for (QWidget* c : std::initializer_list<QWidget*>{w_.rangeBar_, w_.numberBar_, w_.rangeLabel_, w_.numberLabel_})
            c->hide();
        QApplication::restoreOverrideCursor();
    }

    // Texts of the form "i из n" also move the range gauge: "3 из 7" sets 43. Any other text only
    // reaches the label.
    void setText(const QString& text) override
    {
        Progress::setText(text);
        w_.rangeLabel_->setText(text);
        static const QRegularExpression of(QStringLiteral("^(\\d+) из (\\d+)$"));
        const QRegularExpressionMatch m = of.match(text);
        if (m.hasMatch())
            w_.rangeBar_->setValue(percent(m.captured(1).toLongLong(), m.captured(2).toLongLong()));
    }
    // A new maximum means a new range, so the number gauge and its label start again from zero.
    void setMaximum(int maximum) override
    {
        Progress::setMaximum(maximum);
        w_.numberBar_->setValue(0);
        w_.numberLabel_->clear();
    }
    // Position 5 of maximum 20 shows "5 из 20" and 25 on the bar.
    void setPosition(int position) override
    {
        Progress::setPosition(position);
        w_.numberLabel_->setText(QStringLiteral("%1 из %2").arg(position).arg(maximum()));
        w_.numberBar_->setValue(percent(position, maximum()));
    }
    // Polled by the run. Pumping events here, for at most 50 ms, is what lets a click on
    // "Прервать" reach closeClick and set the stop flag while the run holds the GUI thread.
    bool isStopRequested() override
    {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        return stop_;
    }

private:
    TfCheck& w_;
};

TfCheck::TfCheck(CheckContext context, QWidget* parent) : QDialog(parent), ctx_(std::move(context))
{
    setObjectName(CheckWindowName);
    // Count mode changes the caption, the list label, the run button text and which checkboxes
    // show.
    const bool count = ctx_.mode == CheckMode::Count;
    setWindowTitle(count ? CountCaption : CheckCaption);

    auto* outer = new QHBoxLayout(this);

    institutions_ = new QTableWidget(0, 1, this);
    institutions_->setObjectName(QStringLiteral("DBGridEh1"));
    institutions_->setHorizontalHeaderLabels({QStringLiteral("Учреждение / Свод")});
    institutions_->setSelectionBehavior(QAbstractItemView::SelectRows);
    institutions_->setSelectionMode(QAbstractItemView::SingleSelection);
    institutions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    institutions_->verticalHeader()->hide();
    institutions_->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(institutions_, 1);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    auto* periodBox = new QGroupBox(QStringLiteral(" Период "), this);
    auto* periodRow = new QHBoxLayout(periodBox);
    period_ = new QComboBox(periodBox);
    period_->setObjectName(QStringLiteral("cbPeriod"));
    year_ = new QSpinBox(periodBox);
    year_->setObjectName(QStringLiteral("seYear"));
    // A context year outside 2002..2099 is clamped by the spin box.
    year_->setRange(2002, 2099);
    periodRow->addWidget(period_, 1);
    periodRow->addWidget(year_);
    right->addWidget(periodBox);

    sourceGroup_ = new QGroupBox(this);
    auto* sourceRow = new QHBoxLayout(sourceGroup_);
    plain_ = new QRadioButton(QStringLiteral("исходные"), sourceGroup_);
    group_ = new QRadioButton(QStringLiteral("сводные"), sourceGroup_);
    // Plain tables by default; fillTables checks "сводные" when the preselected table is a group
    // table.
    plain_->setChecked(true);
    sourceRow->addWidget(plain_);
    sourceRow->addWidget(group_);
    right->addWidget(sourceGroup_);

    tablesLabel_ = new QLabel(count ? QStringLiteral("Автоподсчет таблицы:") : QStringLiteral("Проверить таблицу:"), this);
    right->addWidget(tablesLabel_);
    // Page 0 holds the plain tables and page 1 the group tables; only the page matching group_ is
    // shown.
    auto* lists = new QStackedWidget(this);
    tables_ = new QListWidget(lists);
    tables_->setObjectName(QStringLiteral("lbTables"));
    groupTables_ = new QListWidget(lists);
    groupTables_->setObjectName(QStringLiteral("lbGroupTables"));
    lists->addWidget(tables_);
    lists->addWidget(groupTables_);
    right->addWidget(lists, 1);

    allTables_ = new QCheckBox(QStringLiteral("По всем таблицам формы"), this);
    relative_ = new QCheckBox(QStringLiteral("Без контроля относительных показателей"), this);
    closeWhenDone_ = new QCheckBox(QStringLiteral("Закрыть окно по завершении процесса"), this);
    // Checked by default but only shown in Count mode, the only mode runCount reads it in.
    closeWhenDone_->setChecked(true);
    right->addWidget(allTables_);
    right->addWidget(relative_);
    right->addWidget(closeWhenDone_);

    auto* gauges = new QGridLayout;
    rangeBar_ = new QProgressBar(this);
    numberBar_ = new QProgressBar(this);
    rangeLabel_ = new QLabel(this);
    numberLabel_ = new QLabel(this);
    // The bars show percent and stay hidden until a RunProgress shows them.
    for (QProgressBar* b : {rangeBar_, numberBar_}) {
        b->setRange(0, 100);
        b->hide();
    }
    rangeLabel_->hide();
    numberLabel_->hide();
    gauges->addWidget(rangeBar_, 0, 0);
    gauges->addWidget(rangeLabel_, 0, 1);
    gauges->addWidget(numberBar_, 1, 0);
    gauges->addWidget(numberLabel_, 1, 1);
    right->addLayout(gauges);

    auto* result = new QHBoxLayout;
    okIcon_ = new QLabel(this);
    okIcon_->setObjectName(QStringLiteral("imgNoErrors"));
    okIcon_->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    okIcon_->setToolTip(logtext::NoErrors);
    errorIcon_ = new QLabel(this);
    errorIcon_->setObjectName(QStringLiteral("imgErrors"));
    errorIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    errorIcon_->setToolTip(QStringLiteral("Обнаружены ошибки"));
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("lblInfo"));
    info_->setWordWrap(true);
    details_ = new QPushButton(QStringLiteral("Подробнее"), this);
    details_->setObjectName(QStringLiteral("btnDetails"));
    result->addWidget(okIcon_);
    result->addWidget(errorIcon_);
    result->addWidget(info_, 1);
    result->addWidget(details_);
    right->addLayout(result);

    auto* buttons = new QHBoxLayout;
    run_ = new QPushButton(count ? QStringLiteral("&Подсчет") : QStringLiteral("&Контроль"), this);
    run_->setObjectName(QStringLiteral("btnRun"));
    run_->setDefault(true);
    close_ = new QPushButton(CloseText, this);
    close_->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch(1);
    buttons->addWidget(run_);
    buttons->addWidget(close_);
    right->addLayout(buttons);

    hideResult();

    // What the mode shows, and the kept values.
    const workspace::ThemeInfo* theme = ctx_.catalog.themeOf(ctx_.table);
    // The relative-indicator option exists only in Check mode for the Medstat theme; runCheck also
    // tests relativeShown_, so a hidden box never changes the run.
    relativeShown_ = !count && theme && theme->code == workspace::MedstatThemeCode;
    allTables_->setChecked(ctx_.state.boolValue(CheckWindowName, AllTablesKey, false));
    // Without a stored value, relative indicators are skipped (the box reads "without control").
    relative_->setChecked(ctx_.state.boolValue(CheckWindowName, RelativeKey, true));
    allTables_->setVisible(!count);
    relative_->setVisible(relativeShown_);
    closeWhenDone_->setVisible(count);

    fillInstitutions();
    fillTables();
    for (const workspace::Period& p : ctx_.periods.all())
        period_->addItem(p.name, p.code);
    const int pi = period_->findData(ctx_.period);
    // A period not found in the list falls back to the first one.
    period_->setCurrentIndex(pi >= 0 ? pi : 0);
    year_->setValue(ctx_.year);
    // When the preselected code is empty or not listed, the first institution is selected, if
    // there is any.
    if (!selectInstitution(ctx_.institution) && institutions_->rowCount() > 0)
        institutions_->selectRow(0);

    connect(run_, &QPushButton::clicked, this, &TfCheck::runClick);
    connect(close_, &QPushButton::clicked, this, &TfCheck::closeClick);
    connect(details_, &QPushButton::clicked, this, &TfCheck::detailsClick);
    // Each toggle is stored at once, so the next window opens with the same choice.
    connect(allTables_, &QCheckBox::toggled, this,
            [this](bool on) { ctx_.state.setValue(CheckWindowName, AllTablesKey, on); });
    connect(relative_, &QCheckBox::toggled, this,
            [this](bool on) { ctx_.state.setValue(CheckWindowName, RelativeKey, on); });
    // Switching between plain and consolidated tables flips the list page and hides the previous
    // result.
    connect(group_, &QRadioButton::toggled, this, [this, lists] {
        lists->setCurrentIndex(group_->isChecked() ? 1 : 0);
        hideResult();
    });
    // Any change of table, period, year or institution hides the shown result, since it no longer
    // matches the choice.
    connect(tables_, &QListWidget::currentRowChanged, this, &TfCheck::hideResult);
    connect(groupTables_, &QListWidget::currentRowChanged, this, &TfCheck::hideResult);
    connect(period_, &QComboBox::currentIndexChanged, this, &TfCheck::hideResult);
    connect(year_, &QSpinBox::valueChanged, this, &TfCheck::hideResult);
    connect(institutions_, &QTableWidget::currentCellChanged, this, &TfCheck::hideResult);
    // fillTables may already have checked group_ before this connection existed, so the page is
    // synced once by hand.
    lists->setCurrentIndex(group_->isChecked() ? 1 : 0);

    restorePlacement(this, ctx_.state, CheckWindowName, QSize(560, 380));
}

TfCheck::~TfCheck()
{
    // Placement is saved when the window is destroyed, whichever way it closed.
    savePlacement(this, ctx_.state, CheckWindowName);
}

void TfCheck::fillInstitutions()
{
    // Uses the same NewLpuB rule as the log header. Rows follow KODIF.C, and the trimmed code in
    // UserRole is what selectInstitution and selectedInstitution read.
    const bool full = fullNamesShown(ctx_.db);
    db::Query q(ctx_.db, QStringLiteral("select a, b, b1 from kodif order by c"));
    q.execute();
    while (q.next()) {
        const int r = institutions_->rowCount();
        institutions_->insertRow(r);
        auto* item = new QTableWidgetItem((full ? q.value(2) : q.value(1)).toString());
        item->setData(Qt::UserRole, q.value(0).toString().trimmed());
        institutions_->setItem(r, 0, item);
    }
}

void TfCheck::fillTables()
{
    const workspace::ThemeInfo* theme = ctx_.catalog.themeOf(ctx_.table);
    // When the catalog knows no theme for the table, the table's own theme code is used.
    plainList_ = ctx_.catalog.tablesOfTheme(theme ? theme->code : ctx_.table.theme);
    for (const workspace::TableInfo* t : plainList_) {
        auto* item = new QListWidgetItem(t->title, tables_);
        item->setToolTip(QStringLiteral("Форма %1, таблица %2").arg(t->formText(), t->tableText()));
        // The preselection goes only to the list that matches the table's group flag.
        if (!ctx_.table.group && t->ntbl == ctx_.table.ntbl)
            tables_->setCurrentItem(item);
    }
    for (const workspace::TableInfo& g : ctx_.catalog.groupTables()) {
        groupList_.push_back(&g);
        auto* item = new QListWidgetItem(g.title, groupTables_);
        if (ctx_.table.group && g.ntbl == ctx_.table.ntbl)
            groupTables_->setCurrentItem(item);
    }
    // Without group tables the source choice is hidden, and selectedTable then always reads the
    // plain list.
    sourceGroup_->setVisible(!groupList_.empty());
    if (ctx_.table.group && !groupList_.empty())
        group_->setChecked(true);
}

void TfCheck::hideResult()
{
    okIcon_->hide();
    errorIcon_->hide();
    info_->hide();
    details_->hide();
}

QString TfCheck::logPath() const
{
    return QDir(ctx_.programFolder).filePath(LogFileName);
}

const workspace::TableInfo* TfCheck::selectedTable() const
{
    // isHidden, not isVisible, so the test also holds before the window is shown.
    const bool groups = !sourceGroup_->isHidden() && group_->isChecked();
    QListWidget* list = groups ? groupTables_ : tables_;
    const auto& tables = groups ? groupList_ : plainList_;
    // A current row counts only when it is also selected. The row indexes the vector directly
    // because each list was filled in the same order as its vector.
    const int row = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    return row >= 0 && row < int(tables.size()) ? tables[std::size_t(row)] : nullptr;
}

QString TfCheck::selectedInstitution() const
{
    const int r = institutions_->currentRow();
    // Returns an empty string when no row is current.
    return r >= 0 && institutions_->item(r, 0) ? institutions_->item(r, 0)->data(Qt::UserRole).toString() : QString();
}

bool TfCheck::selectInstitution(const QString& code)
{
    // The code is trimmed to match the trimmed codes in the grid; an empty code is never searched.
    const QString a = code.trimmed();
    if (a.isEmpty())
        return false;
    for (int r = 0; r < institutions_->rowCount(); ++r)
        if (institutions_->item(r, 0)->data(Qt::UserRole).toString() == a) {
            institutions_->selectRow(r);
            institutions_->scrollToItem(institutions_->item(r, 0));
            return true;
        }
    return false;
}

void TfCheck::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An auto run starts once, on the first show. The buttons are disabled, and the short timer
    // lets the window paint before the run. accept follows whatever the outcome, which is why
    // runCount does not accept in this case.
    if (ctx_.autoRun && !autoStarted_) {
        autoStarted_ = true;
        run_->setEnabled(false);
        close_->setEnabled(false);
        QTimer::singleShot(10, this, [this] {
            runClick();
            accept();
        });
    }
}

void TfCheck::runClick()
{
    // Guards against re-entry: the events pumped by isStopRequested can deliver a second run
    // click.
    if (running_)
        return;
    const workspace::TableInfo* table = selectedTable();
    if (!table) {
        ctx_.prompter.message(caption::Error, ChooseTableText, MessageIcon::Error);
        return;
    }
    if (ctx_.mode == CheckMode::Count)
        runCount(*table);
    else
        runCheck(*table);
}

namespace {

// The window's run flag and the opener's hold on the main data set, given
// back on every way out of a run.
struct RunFlag {
    bool& running;
    explicit RunFlag(bool& r) : running(r) { running = true; }
    ~RunFlag() { running = false; }
};

} // namespace

void TfCheck::runCheck(const workspace::TableInfo& table)
{
    hideResult();
    // hold is declared before flag, so it is destroyed after it: running_ is cleared first and the
    // main data are given back last.
    const std::shared_ptr<void> hold = ctx_.holdMainData ? ctx_.holdMainData() : nullptr;
    const RunFlag flag(running_);
    try {
        // An unknown institution, period or theme throws here and reaches report with no log
        // written.
        const RunScope scope = scopeFor(ctx_.db, ctx_.catalog, table, selectedInstitution(),
                                        period_->currentData().toString(), year_->value(), ctx_.consolidated);
        // Relative indicators are checked only when the box is shown and left unchecked.
        const bool relative = relativeShown_ && !relative_->isChecked();
        const bool all = allTables_->isChecked();
        ControlOutcome out;
        {
            // The inner block ends the progress before the result appears, so the gauges are
            // hidden and the cursor is restored first.
            RunProgress progress(*this);
            progress_ = &progress;
            // Forget is declared after progress, so progress_ is cleared before the object it
            // points at is destroyed, and later stop requests see null.
            struct Forget {
                RunProgress*& p;
                ~Forget() { p = nullptr; }
            } forget{progress_};
            Controller controller(ctx_.db, progress, ctx_.clock, logPath());
            if (all) {
                // Uses the same list choice as selectedTable, so the form run walks the list the
                // user sees.
                const bool groups = !sourceGroup_->isHidden() && group_->isChecked();
                out = controller.checkForm(groups ? groupList_ : plainList_, table, scope, relative);
            } else {
                out = controller.checkTable(table, scope, relative);
            }
        }
        // A checked run shows the icon that matches its violations. An unchecked single-table run
        // shows its info text instead. "Подробнее" is offered in both cases.
        if (out.checked)
            (out.violations ? errorIcon_ : okIcon_)->show();
        else if (!all && !out.info.isEmpty()) {
            info_->setText(out.info);
            info_->show();
        }
        details_->show();
    } catch (...) {
        report(std::current_exception());
    }
}

void TfCheck::runCount(const workspace::TableInfo& table)
{
    hideResult();
    // done is set only after the commit, so a failed or stopped run keeps the window open.
    bool done = false;
    {
        // The inner block releases the hold and clears running_ before the window may be accepted.
        const std::shared_ptr<void> hold = ctx_.holdMainData ? ctx_.holdMainData() : nullptr;
        const RunFlag flag(running_);
        try {
            const RunScope scope = scopeFor(ctx_.db, ctx_.catalog, table, selectedInstitution(),
                                            period_->currentData().toString(), year_->value(), ctx_.consolidated);
            RunProgress progress(*this);
            progress_ = &progress;
            struct Forget {
                RunProgress*& p;
                ~Forget() { p = nullptr; }
            } forget{progress_};
            // The formulas of one run are kept together or not at all.
            db::BatchScope batch(ctx_.db);
            autocalcTable(ctx_.db, progress, table, scope);
            // The commit is reached only when autocalcTable returns normally; any exception skips
            // it.
            batch.commit();
            done = true;
        } catch (...) {
            report(std::current_exception());
        }
    }
    // Auto runs are left out because the timer set up in showEvent accepts the window itself.
    if (done && closeWhenDone_->isChecked() && !ctx_.autoRun)
        accept();
}

void TfCheck::report(std::exception_ptr error)
{
    // A context handler takes every error; no message box is shown then.
    if (ctx_.errorHandler) {
        ctx_.errorHandler(error);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const ControlError& e) {
        ctx_.prompter.message(caption::Error, e.message(), MessageIcon::Error);
    } catch (...) {
        const ErrorReport r = describe(std::current_exception(), true);
        ctx_.prompter.message(r.caption, r.text, r.icon);
    }
}

void TfCheck::closeClick()
{
    // During a run the button only asks for a stop; the window stays open until the run ends.
    if (running_) {
        if (progress_)
            progress_->requestStop();
        return;
    }
    reject();
}

// reject also covers Esc, so it follows the same rule as the close button.
void TfCheck::reject()
{
    if (running_) {
        if (progress_)
            progress_->requestStop();
        return;
    }
    QDialog::reject();
}

void TfCheck::closeEvent(QCloseEvent* event)
{
    if (running_) {
        if (progress_)
            progress_->requestStop();
        // A title-bar close during a run is ignored after asking for a stop.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfCheck::detailsClick()
{
    // The opener's callback takes precedence; otherwise the log is opened as a modal window in
    // check mode.
    if (ctx_.openLog) {
        ctx_.openLog(logPath());
        return;
    }
    TfLog log(logPath(), LogMode::Check, ctx_.launcher, ctx_.prompter, this);
    log.exec();
}

} // namespace vexa::control
