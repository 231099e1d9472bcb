/*
 * Builds the control window on ControlWindow for both the check and the Count mode. The
 * constructor lays out the source choice, the two stacked table lists, the option boxes and the
 * range gauge, reading the kept box values from WindowState. fillTables fills both lists and
 * preselects the opener's table. runClick guards the run and then calls the base. The overrides
 * makeProgress and runWith supply RunProgress, which drives the two gauges and the stop polling,
 * and the work itself: autocalcTable inside a batch in Count mode, otherwise Controller.checkTable
 * or checkForm.
 */
#include "control/CheckDialog.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "common/WindowState.h"
#include "control/Autocalc.h"
#include "control/ControlRun.h"
#include "db/BatchScope.h"
#include "db/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vexa::control {

namespace {

// Kept in the window state under CheckDialogName, so both boxes keep their values between
// openings.
const QString AllTablesKey = QStringLiteral("AllTables.Checked");
const QString RelativeKey = QStringLiteral("Relative.Checked");
const QString StopText = QStringLiteral("Прервать");

// Rounds to the nearest whole percent: 1 of 3 gives 33, 2 of 3 gives 66.67, which rounds to 67. An
// n of zero or below gives 0.
int percent(qint64 i, qint64 n)
{
    return n > 0 ? int(std::lround(100.0 * double(i) / double(n))) : 0;
}

} // namespace

CheckContext::CheckContext(db::Database& database, const workspace::TableCatalog& tableCatalog,
                           const workspace::PeriodTable& periodTable, Prompter& prompterSeam, Launcher& launcherSeam,
                           const Clock& clockSeam, WindowState& windowState, QString folder)
{
    // These fields belong to the base ControlWindowContext, so they are assigned in the body
    // rather than in the initializer list.
    db = &database;
    catalog = &tableCatalog;
    periods = &periodTable;
    prompter = &prompterSeam;
    launcher = &launcherSeam;
    clock = &clockSeam;
    state = &windowState;
    programFolder = std::move(folder);
}

// autoRun keeps its default false; the opener sets it afterwards for a run that starts at once.
CheckContext::CheckContext(ControlWindowContext common, CheckMode checkMode)
    : ControlWindowContext(std::move(common)), mode(checkMode)
{
}

// The two gauges of the window: the ranges of the table (the run's wait
// text "i из n") and the numbers of the current range (its position).
// The close button reads "Прервать" meanwhile; the window's own handler
// of that button asks for the stop.
class CheckDialog::RunProgress final : public Progress {
public:
    // One RunProgress lives for one run, so the override cursor set here and restored in the
    // destructor always come in pairs. The close button's text is saved and restored the same way.
    explicit RunProgress(CheckDialog& w) : w_(w)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        closeText_ = w_.closeButton()->text();
        w_.closeButton()->setText(StopText);
        for (QProgressBar* b : {w_.rangeBar(), w_.numberBar()}) {
            b->setRange(0, 100);
            b->setValue(0);
            b->show();
        }
        for (QLabel* l : {w_.rangeLabel(), w_.numberLabel()}) {
            l->clear();
            l->show();
        }
    }
    ~RunProgress() override
    {
        w_.closeButton()->setText(closeText_);
        for (QWidget* c : std::initializer_list<QWidget*>{w_.rangeBar(), w_.numberBar(), w_.rangeLabel(),
                                                          w_.numberLabel()})
            c->hide();
        QApplication::restoreOverrideCursor();
    }

    void setText(const QString& text) override
    {
        Progress::setText(text);
        w_.rangeLabel()->setText(text);
        // Only a text of the form "i из n" moves the range gauge: "3 из 12" sets 25. Any other
        // text only changes the label.
        static const QRegularExpression of(QStringLiteral("^(\\d+) из (\\d+)$"));
        const QRegularExpressionMatch m = of.match(text);
        if (m.hasMatch())
            w_.rangeBar()->setValue(percent(m.captured(1).toLongLong(), m.captured(2).toLongLong()));
    }
    // A new maximum starts a new range, so the number gauge and its label start again from empty.
    void setMaximum(int maximum) override
    {
        Progress::setMaximum(maximum);
        w_.numberBar()->setValue(0);
        w_.numberLabel()->clear();
    }
    void setPosition(int position) override
    {
        Progress::setPosition(position);
        // With position 5 and maximum 20 the label reads "5 из 20" and the gauge shows 25.
        w_.numberLabel()->setText(QStringLiteral("%1 из %2").arg(position).arg(maximum()));
        w_.numberBar()->setValue(percent(position, maximum()));
    }
    bool isStopRequested() override
    {
        // Handles pending events for up to 50 ms on each poll, so a click on "Прервать" reaches
        // the window in the middle of a run. The stop_ flag it returns is the one held by
        // Progress.
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        return stop_;
    }

private:
    CheckDialog& w_;
    QString closeText_;
};

// Both the caption and the run button's text follow the mode.
CheckDialog::CheckDialog(CheckContext context, QWidget* parent)
    : ControlWindow(context, context.mode == CheckMode::Count ? CountCaption : CheckCaption,
                    context.mode == CheckMode::Count ? QStringLiteral("&Подсчет") : QStringLiteral("&Контроль"), parent,
                    GridPlace::Beside),
      mode_(context.mode), autoRun_(context.autoRun)
{
    setObjectName(CheckDialogName);
    const bool count = mode_ == CheckMode::Count;
    QVBoxLayout* own = ownArea();

    sourceGroup_ = new QGroupBox(this);
    auto* sourceRow = new QHBoxLayout(sourceGroup_);
    plainTablesButton_ = new QRadioButton(QStringLiteral("исходные"), sourceGroup_);
    groupTablesButton_ = new QRadioButton(QStringLiteral("сводные"), sourceGroup_);
    // Plain tables are chosen first; fillTables switches to the group list when the opener's table
    // is a group table.
    plainTablesButton_->setChecked(true);
    sourceRow->addWidget(plainTablesButton_);
    sourceRow->addWidget(groupTablesButton_);
    own->addWidget(sourceGroup_);

    tablesLabel_ = new QLabel(count ? QStringLiteral("Автоподсчет таблицы:") : QStringLiteral("Проверить таблицу:"), this);
    own->addWidget(tablesLabel_);
    auto* lists = new QStackedWidget(this);
    tableList_ = new QListWidget(lists);
    groupTableList_ = new QListWidget(lists);
    lists->addWidget(tableList_);
    lists->addWidget(groupTableList_);
    // The stretch factor 1 gives the lists the spare height.
    own->addWidget(lists, 1);

    allTablesBox_ = new QCheckBox(QStringLiteral("По всем таблицам формы"), this);
    relativeBox_ = new QCheckBox(QStringLiteral("Без контроля относительных показателей"), this);
    closeWhenDoneBox_ = new QCheckBox(QStringLiteral("Закрыть окно по завершении процесса"), this);
    // Unlike the two boxes above, this one always starts checked and is never saved.
    closeWhenDoneBox_->setChecked(true);
    own->addWidget(allTablesBox_);
    own->addWidget(relativeBox_);
    own->addWidget(closeWhenDoneBox_);

    // The gauge of the ranges stands above the common one, which counts the
    // numbers of the current range.
    auto* rangeRow = new QHBoxLayout;
    rangeBar_ = new QProgressBar(this);
    rangeBar_->setRange(0, 100);
    rangeBar_->hide();
    rangeLabel_ = new QLabel(this);
    rangeLabel_->hide();
    rangeRow->addWidget(rangeBar_, 1);
    rangeRow->addWidget(rangeLabel_);
    own->addLayout(rangeRow);
    // The common gauge label stays hidden until RunProgress shows it.
    gaugeLabel()->hide();

    // What the mode shows, and the kept values.
    const workspace::ThemeInfo* theme = ctx_.catalog->themeOf(ctx_.table);
    // The relative box exists only for the check mode on a table of the Medstat theme.
    relativeShown_ = !count && theme && theme->code == workspace::MedstatThemeCode;
    allTablesBox_->setChecked(ctx_.state->boolValue(CheckDialogName, AllTablesKey, false));
    // It starts checked, so by default relative indicators are not checked: runWith passes
    // relative only when the box is shown and unchecked.
    relativeBox_->setChecked(ctx_.state->boolValue(CheckDialogName, RelativeKey, true));
    allTablesBox_->setVisible(!count);
    relativeBox_->setVisible(relativeShown_);
    closeWhenDoneBox_->setVisible(count);

    // The lists are filled before the signals below are connected. The preselection therefore
    // calls no resetResult, and the group button checked in fillTables does not switch the stack,
    // which is why the index is set explicitly after the connects.
    fillTables();

    connect(allTablesBox_, &QCheckBox::toggled, this,
            [this](bool on) { ctx_.state->setValue(CheckDialogName, AllTablesKey, on); });
    connect(relativeBox_, &QCheckBox::toggled, this,
            [this](bool on) { ctx_.state->setValue(CheckDialogName, RelativeKey, on); });
    connect(groupTablesButton_, &QRadioButton::toggled, this, [this, lists] {
        lists->setCurrentIndex(groupTablesButton_->isChecked() ? 1 : 0);
        resetResult();
    });
    connect(tableList_, &QListWidget::currentRowChanged, this, &CheckDialog::resetResult);
    connect(groupTableList_, &QListWidget::currentRowChanged, this, &CheckDialog::resetResult);
    lists->setCurrentIndex(groupTablesButton_->isChecked() ? 1 : 0);

    // The institutions and the tables side by side, their names whole.
    const int listsWidth = itemViewWidth(institutions(), 600) + std::max(itemViewWidth(tableList_, 700),
                                                                     itemViewWidth(groupTableList_, 700));
    // The window is at least 560 wide, or wider when the institution list plus the wider table
    // list, plus a 48 margin, need more.
    resize(defaultWindowSize(this, QSize(std::max(560, listsWidth + 48), 520)));
    // Applied after the default resize, so a kept placement takes precedence over it.
    restorePlacement(this, *ctx_.state, CheckDialogName, QSize(560, 380));
}

CheckDialog::~CheckDialog()
{
    // The placement is saved on every destruction of the window, whatever the outcome of the run.
    savePlacement(this, *ctx_.state, CheckDialogName);
}

void CheckDialog::fillTables()
{
    const workspace::ThemeInfo* theme = ctx_.catalog->themeOf(ctx_.table);
    // When the catalog gives no theme for the table, the table's own theme code is used.
    plainList_ = ctx_.catalog->tablesOfTheme(theme ? theme->code : ctx_.table.theme);
    for (const workspace::TableInfo* t : plainList_) {
        auto* item = new QListWidgetItem(t->title, tableList_);
        item->setToolTip(QStringLiteral("Форма %1, таблица %2").arg(t->formText(), t->tableText()));
        // The opener's table is preselected by ntbl, but only in the list of its own kind (plain
        // or group).
        if (!ctx_.table.group && t->ntbl == ctx_.table.ntbl)
            tableList_->setCurrentItem(item);
    }
    for (const workspace::TableInfo& g : ctx_.catalog->groupTables()) {
        groupList_.push_back(&g);
        auto* item = new QListWidgetItem(g.title, groupTableList_);
        if (ctx_.table.group && g.ntbl == ctx_.table.ntbl)
            groupTableList_->setCurrentItem(item);
    }
    // With no group tables the source group is hidden, and selectedTable then reads the plain list
    // whatever the radio buttons say.
    sourceGroup_->setVisible(!groupList_.empty());
    if (ctx_.table.group && !groupList_.empty())
        groupTablesButton_->setChecked(true);
}

const workspace::TableInfo* CheckDialog::selectedTable() const
{
    const bool groups = !sourceGroup_->isHidden() && groupTablesButton_->isChecked();
    QListWidget* list = groups ? groupTableList_ : tableList_;
    const auto& tables = groups ? groupList_ : plainList_;
    // A current item that is not selected counts as no choice. A row outside the vector also gives
    // nullptr.
    const int row = list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    return row >= 0 && row < int(tables.size()) ? tables[std::size_t(row)] : nullptr;
}

void CheckDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // autoStarted_ keeps a second show from starting another run. The window accepts after the run
    // whatever its result, with both buttons disabled meanwhile.
    if (autoRun_ && !autoStarted_) {
        autoStarted_ = true;
        runButton()->setEnabled(false);
        closeButton()->setEnabled(false);
        QTimer::singleShot(10, this, [this] {
            runClick();
            accept();
        });
    }
}

bool CheckDialog::runClick()
{
    // Events handled during a run could click the button again; a run in progress refuses it.
    if (running())
        return false;
    if (!selectedTable()) {
        ctx_.prompter->message(caption::Error, ChooseTableText, MessageIcon::Error);
        return false;
    }
    const bool done = ControlWindow::runClick();
    // The close-when-done box is skipped in autoRun because showEvent's timer accepts the window
    // itself.
    if (done && mode_ == CheckMode::Count && closeWhenDoneBox_->isChecked() && !autoRun_)
        accept();
    return done;
}

std::unique_ptr<Progress> CheckDialog::makeProgress()
{
    return std::make_unique<RunProgress>(*this);
}

void CheckDialog::runWith(Progress& progress)
{
    const workspace::TableInfo* chosen = selectedTable();
    // Checked again because the base can reach runWith without this class's runClick.
    if (!chosen)
        throw ControlError(ChooseTableText);
    const workspace::TableInfo& table = *chosen;
    const RunScope scope = chosenScope(table);
    if (mode_ == CheckMode::Count) {
        // The formulas of one run are kept together or not at all.
        db::BatchScope batch(*ctx_.db);
        const CalcOutcome calc = autocalcTable(*ctx_.db, progress, table, scope);
        batch.commit();
        // The failed formulas are shown after the commit, one per line separated by "\r", under
        // the FormulasFailedText heading.
        if (!calc.errors.isEmpty())
            ctx_.prompter->message(caption::Attention,
                                   FormulasFailedText + QStringLiteral("\r") + calc.errors.join(QStringLiteral("\r")),
                                   MessageIcon::Warning);
        return;
    }
    const bool relative = relativeShown_ && !relativeBox_->isChecked();
    const bool all = allTablesBox_->isChecked();
    Controller controller(*ctx_.db, progress, *ctx_.clock, logPath());
    ControlOutcome out;
    if (all) {
        const bool groups = !sourceGroup_->isHidden() && groupTablesButton_->isChecked();
        // The all-tables run walks the list of the kind in view, with the chosen table passed
        // alongside.
        out = controller.checkForm(groups ? groupList_ : plainList_, table, scope, relative);
    } else {
        out = controller.checkTable(table, scope, relative);
    }
    // The info of a run that checked nothing, for one table only.
    showResult(out.checked, out.violations, !out.checked && !all ? out.info : QString(), out.stopped);
}

} // namespace vexa::control
