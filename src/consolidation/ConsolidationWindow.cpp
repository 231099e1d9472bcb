/*
 * A dialog that builds a consolidation for a chosen territory, period and year, for the current
 * table, every table of its form, or a group table, and shows the result in a grid. The
 * constructor creates the widgets and the Consolidator, whose progress passes through RunProgress
 * to the widgets of the run under way. buildClick runs the consolidator and hands the last build
 * to showResult, which sets shown_; key() built from shown_ feeds the context's control, export,
 * autocalc and single-cell callbacks. An edit to a territory line sets lineEdited_, and
 * storeLineIfEdited writes it before builds, table steps, recalculation and closing. While
 * running_ is set a second build is ignored and Close asks the run to stop.
 */
#include "consolidation/ConsolidationWindow.h"

#include "common/Prompter.h"
#include "common/WidgetProgress.h"
#include "common/WindowPlacement.h"
#include "common/WindowState.h"
#include "db/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vexa::consolidation {

namespace {

// Keys under the window's name in the state store for the two list checkboxes; fillTerritories
// writes them on every refill.
const QString ShowInstitutionsKey = QStringLiteral("ShowInstitutions.Checked");
const QString AlphabeticKey = QStringLiteral("Alphabetic.Checked");

} // namespace

// The consolidator's progress: forwards to the widgets of the run under way.
class ConsolidationWindow::RunProgress final : public Progress {
public:
    // Attached only while a build or autocalc runs, null otherwise. Each setter calls the base
    // class first and then forwards, so nothing is sent on when no target is attached.
    Progress* target = nullptr;
    void setMaximum(int m) override
    {
        Progress::setMaximum(m);
        if (target)
            target->setMaximum(m);
    }
    void setPosition(int p) override
    {
        Progress::setPosition(p);
        if (target)
            target->setPosition(p);
    }
    void setText(const QString& t) override
    {
        Progress::setText(t);
        if (target)
            target->setText(t);
    }
    // With no target no stop is reported, so a stop request only reaches a run that is under way.
    bool isStopRequested() override { return target && target->isStopRequested(); }
    void requestStop() override
    {
        if (target)
            target->requestStop();
    }
};

// progress_ is made in the initializer list because the consolidator's services, created next,
// take a reference to it.
ConsolidationWindow::ConsolidationWindow(SvodContext context, QWidget* parent)
    : QDialog(parent), ctx_(std::move(context)), progress_(std::make_unique<RunProgress>())
{
    setObjectName(ConsolidationWindowName);
    consolidator_ = std::make_unique<Consolidator>(
        Consolidator::Services{ctx_.db, ctx_.settings, ctx_.lookups, ctx_.prompter, *progress_});
    model_ = new ResultModel(ctx_.db, ctx_.lookups, this);

    auto* outer = new QVBoxLayout(this);
    menuBar_ = new QMenuBar(this);
    QMenu* tables = menuBar_->addMenu(QStringLiteral("Таблицы"));
    tablesMenu_ = tables->menuAction();
    QAction* control = tables->addAction(QStringLiteral("Контроль"));
    control->setShortcut(Qt::Key_F2);
    QAction* interForm = tables->addAction(QStringLiteral("Межформенный контроль"));
    QAction* interYear = tables->addAction(QStringLiteral("Межгодовой контроль"));
    tables->addSeparator();
    previousAction_ = tables->addAction(QStringLiteral("Предыдущая"));
    previousAction_->setShortcut(Qt::Key_F7);
    nextAction_ = tables->addAction(QStringLiteral("Следующая"));
    nextAction_->setShortcut(Qt::Key_F8);
    // The three control entries are enabled only when the context supplies openControl; their
    // handlers also need shown_, so nothing opens before a result is shown.
    for (QAction* a : {control, interForm, interYear})
        a->setEnabled(bool(ctx_.openControl));
    connect(control, &QAction::triggered, this, [this] {
        if (ctx_.openControl && shown_)
            ctx_.openControl(ControlKind::Control, key());
    });
    connect(interForm, &QAction::triggered, this, [this] {
        if (ctx_.openControl && shown_)
            ctx_.openControl(ControlKind::InterForm, key());
    });
    connect(interYear, &QAction::triggered, this, [this] {
        if (ctx_.openControl && shown_)
            ctx_.openControl(ControlKind::InterYear, key());
    });
    connect(previousAction_, &QAction::triggered, this, [this] { stepClick(-1); });
    connect(nextAction_, &QAction::triggered, this, [this] { stepClick(+1); });
    outer->setMenuBar(menuBar_);

    // the upper panel: territories on the left, the choices on the right
    auto* choicePanel = new QWidget(this);
    auto* upper = new QHBoxLayout(choicePanel);
    upper->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    territories_ = new QTableWidget(0, 1, this);
    territories_->setSelectionBehavior(QAbstractItemView::SelectRows);
    territories_->setSelectionMode(QAbstractItemView::SingleSelection);
    territories_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    territories_->verticalHeader()->hide();
    territories_->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(territories_);
    showInstitutionsBox_ = new QCheckBox(QStringLiteral("Показывать учреждения в списке"), this);
    // The saved states are applied before the toggled signals are connected below, so restoring
    // them does not refill the list a second time.
    showInstitutionsBox_->setChecked(ctx_.state.boolValue(ConsolidationWindowName, ShowInstitutionsKey, true));
    alphabeticBox_ = new QCheckBox(QStringLiteral("По алфавиту"), this);
    alphabeticBox_->setChecked(ctx_.state.boolValue(ConsolidationWindowName, AlphabeticKey, false));
    left->addWidget(showInstitutionsBox_);
    left->addWidget(alphabeticBox_);
    upper->addLayout(left, 2);

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(QStringLiteral("Отчетный период:"), this), 0, 0);
    periodBox_ = new QComboBox(this);
    right->addWidget(periodBox_, 0, 1);
    yearBox_ = new QSpinBox(this);
    yearBox_->setRange(1990, 2099);
    right->addWidget(yearBox_, 0, 2);
    groupLabel_ = new QLabel(QStringLiteral("Выберите сводную таблицу:"), this);
    groupTableBox_ = new QComboBox(this);
    right->addWidget(groupLabel_, 1, 0);
    right->addWidget(groupTableBox_, 1, 1, 1, 2);
    navigationPanel_ = new QWidget(this);
    auto* nav = new QHBoxLayout(navigationPanel_);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->addWidget(new QLabel(QStringLiteral("Форма"), this));
    formEdit_ = new QLineEdit(this);
    // The form and table fields take at most 5 and 4 characters.
    formEdit_->setMaxLength(5);
    nav->addWidget(formEdit_);
    nav->addWidget(new QLabel(QStringLiteral("Таблица"), this));
    tableEdit_ = new QLineEdit(this);
    tableEdit_->setMaxLength(4);
    nav->addWidget(tableEdit_);
    goToButton_ = new QPushButton(QStringLiteral("Перейти"), this);
    previousButton_ = new QPushButton(QStringLiteral("Предыдущая таблица"), this);
    nextButton_ = new QPushButton(QStringLiteral("Следующая таблица"), this);
    nav->addWidget(goToButton_);
    nav->addWidget(previousButton_);
    nav->addWidget(nextButton_);
    right->addWidget(navigationPanel_, 2, 0, 1, 3);
    allTablesBox_ = new QCheckBox(QStringLiteral("По всем таблицам формы"), this);
    right->addWidget(allTablesBox_, 3, 0, 1, 3);
    gauge_ = new QProgressBar(this);
    waitLabel_ = new QLabel(this);
    gauge_->hide();
    waitLabel_->hide();
    right->addWidget(waitLabel_, 4, 0);
    right->addWidget(gauge_, 4, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buildButton_ = new QPushButton(QStringLiteral("Сформировать"), this);
    buildButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("Закрыть"), this);
    missingButton_ = new QPushButton(QStringLiteral("Отсутствующие территории"), this);
    missingButton_->hide();
    buttons->addWidget(buildButton_);
    buttons->addWidget(closeButton_);
    buttons->addWidget(missingButton_);
    right->addLayout(buttons, 5, 0, 1, 3);
    auto* tools = new QHBoxLayout;
    wordButton_ = new QPushButton(QStringLiteral("В текстовый документ"), this);
    excelButton_ = new QPushButton(QStringLiteral("В электронную таблицу"), this);
    htmlButton_ = new QPushButton(QStringLiteral("В браузер"), this);
    settingsButton_ = new QPushButton(QStringLiteral("Настройки программы"), this);
    settingsButton_->setEnabled(bool(ctx_.openSettings));
    fitBox_ = new QCheckBox(QStringLiteral("Вписать таблицу в окно"), this);
    for (QPushButton* b : {wordButton_, excelButton_, htmlButton_}) {
        b->setEnabled(false);
        tools->addWidget(b);
    }
    tools->addWidget(settingsButton_);
    tools->addWidget(fitBox_);
    // The empty row 7 takes the spare height, which keeps the choices at the top of the panel.
    right->setRowStretch(7, 1);
    upper->addLayout(right, 3);
    // The documents and the view of the grid: a row of their own across the
    // window, under the choices.
    tools->insertStretch(3, 1);
    upperPanel_ = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upperPanel_);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(choicePanel, 1);
    upperLayout->addLayout(tools);

    grid_ = new QTableView(this);
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter catches F10 and F11 in the grid, and its focus loss, which stores an edited line.
    grid_->installEventFilter(this);
    // The territories and the result share the height; the user moves the border.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setChildrenCollapsible(false);
    split->addWidget(upperPanel_);
    split->addWidget(grid_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);
    // Some ten territories in sight at once.
    territories_->setMinimumHeight(territories_->horizontalHeader()->sizeHint().height()
                                   + 10 * territories_->verticalHeader()->defaultSectionSize()
                                   + 2 * territories_->frameWidth());

    connect(buildButton_, &QPushButton::clicked, this, &ConsolidationWindow::buildClick);
    connect(closeButton_, &QPushButton::clicked, this, &ConsolidationWindow::reject);
    connect(goToButton_, &QPushButton::clicked, this, &ConsolidationWindow::goToClick);
    connect(previousButton_, &QPushButton::clicked, this, [this] { stepClick(-1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { stepClick(+1); });
    connect(showInstitutionsBox_, &QCheckBox::toggled, this, [this] { fillTerritories(selectedTerritory()); });
    connect(alphabeticBox_, &QCheckBox::toggled, this, [this] { fillTerritories(selectedTerritory()); });
    // A new year is passed to the main window only for a Medstat theme and never during a run.
    connect(yearBox_, &QSpinBox::valueChanged, this, [this](int y) {
        if (ctx_.theme.isMedstat() && ctx_.setYear && !running_)
            ctx_.setYear(y);
    });
    connect(missingButton_, &QPushButton::clicked, this, [this] {
        if (ctx_.openLog)
            ctx_.openLog(QDir(ctx_.programFolder).filePath(MissingLogName));
    });
    connect(settingsButton_, &QPushButton::clicked, this, [this] {
        if (ctx_.openSettings)
            ctx_.openSettings();
    });
    connect(fitBox_, &QCheckBox::toggled, this, [this] { fitGrid(); });
    connect(wordButton_, &QPushButton::clicked, this, [this] {
        if (ctx_.exportGrid && shown_)
            ctx_.exportGrid(ExportKind::Word, key());
    });
    connect(excelButton_, &QPushButton::clicked, this, [this] {
        if (ctx_.exportGrid && shown_)
            ctx_.exportGrid(ExportKind::Excel, key());
    });
    connect(htmlButton_, &QPushButton::clicked, this, [this] {
        if (ctx_.exportGrid && shown_)
            ctx_.exportGrid(ExportKind::Html, key());
    });
    // Only a corrected TEMP display of a Sum kind table marks a line to store later.
    connect(model_, &ResultModel::corrected, this, [this] {
        if (model_->source() == DisplaySource::Temp && shown_ && kindOf(shown_->table.kind) == Kind::Sum)
            lineEdited_ = true;
    });
    connect(model_, &ResultModel::refused, this, [this](const QString& text) { ctx_.prompter.warning(text); });

    // The default size applies first; a saved placement, if any, then overrides it.
    resize(defaultWindowSize(this, QSize(1000, 720)));
    restorePlacement(this, ctx_.state, ConsolidationWindowName, QSize(640, 480));
    // Year, period list and territory list must exist before the context's territory can be
    // selected.
    yearBox_->setValue(ctx_.year);
    setUp();
    selectTerritory(ctx_.territory);
    territories_->setFocus();
}

ConsolidationWindow::~ConsolidationWindow() = default;

// Refreshes everything that depends on ctx_.table: caption, form and table fields, the
// Medstat-only panels, the group choice for scope 2, the period list and the navigation buttons.
// It runs at construction and after every table switch.
void ConsolidationWindow::setUp()
{
    setWindowTitle(SvodCaption + QStringLiteral(" (ф.") + ctx_.table.formKod + QStringLiteral(" т.")
                   + ctx_.table.tblKod + QLatin1Char(')'));
    fitBox_->setChecked(ctx_.fitColumns);
    formEdit_->setText(ctx_.table.formText());
    tableEdit_->setText(ctx_.table.tableText());
    const bool medstat = ctx_.theme.isMedstat();
    navigationPanel_->setVisible(medstat);
    tablesMenu_->setVisible(medstat);
    const bool group = ctx_.scope == 2;
    groupLabel_->setVisible(group);
    groupTableBox_->setVisible(group);
    allTablesBox_->setEnabled(!group);
    // The group tables are filled only once; later calls keep the user's choice.
    if (group && groupTableBox_->count() == 0) {
        for (const workspace::TableInfo& t : ctx_.catalog.groupTables())
            groupTableBox_->addItem(t.title, t.ntbl);
        groupTableBox_->setCurrentIndex(0);
    }
    // The box is empty on the first call, so keep is -1 and the preselected period applies; on
    // later calls the chosen index survives if the new list is as long.
    const int keep = periodBox_->currentIndex();
    periodsList_ = consolidation::periodList(ctx_.theme.periodClass(), ctx_.periods.currentQuarterNames());
    periodBox_->clear();
    for (const ConsolidationPeriod& p : periodsList_)
        periodBox_->addItem(p.name);
    // the main window's period the first time; the chosen one while the
    // window follows the tables of the form
    const int count = periodBox_->count();
    periodBox_->setCurrentIndex(keep >= 0 && keep < count
                                    ? keep
                                    : preselectedPeriod(ctx_.theme.periodClass(), ctx_.periodPosition, count));
    // Territories are read only once; toggling a checkbox refills the list through its own
    // handler.
    if (territories_->rowCount() == 0)
        fillTerritories();
    updateNavigation();
}

// Rereads every KODIF record on each call, drops institutions when they are hidden, and sorts by
// the shown name only when alphabetic is checked. The stable sort keeps the C order among equal
// names. Each row keeps the territory's A code in UserRole.
void ConsolidationWindow::fillTerritories(const QString& keepA)
{
    // The newLpuB setting chooses full names (B1) over short ones (B).
    const bool full = ctx_.settings.startup().newLpuB;
    std::vector<Territory> list = readTerritories(ctx_.db);
    if (!showInstitutionsBox_->isChecked())
        std::erase_if(list, [](const Territory& t) { return !t.isUnit(); });
    if (alphabeticBox_->isChecked())
        std::stable_sort(list.begin(), list.end(), [full](const Territory& x, const Territory& y) {
            return x.displayName(full) < y.displayName(full);
        });
    territories_->setHorizontalHeaderLabels(
        {showInstitutionsBox_->isChecked() ? QStringLiteral("Своды/Территории") : QStringLiteral("Своды")});
    territories_->setRowCount(int(list.size()));
    for (int i = 0; i < int(list.size()); ++i) {
        auto* item = new QTableWidgetItem(list[std::size_t(i)].displayName(full));
        item->setData(Qt::UserRole, list[std::size_t(i)].a);
        territories_->setItem(i, 0, item);
    }
    ctx_.state.setValue(ConsolidationWindowName, ShowInstitutionsKey, showInstitutionsBox_->isChecked());
    ctx_.state.setValue(ConsolidationWindowName, AlphabeticKey, alphabeticBox_->isChecked());
    if (!keepA.isEmpty())
        selectTerritory(keepA);
}

// Compares with a trimmed; returns false and leaves the selection alone when the code is not
// listed, e.g. an institution while institutions are hidden.
bool ConsolidationWindow::selectTerritory(const QString& a)
{
    for (int i = 0; i < territories_->rowCount(); ++i) {
        if (territories_->item(i, 0)->data(Qt::UserRole).toString() == a.trimmed()) {
            territories_->setCurrentCell(i, 0);
            territories_->selectRow(i);
            return true;
        }
    }
    return false;
}

QString ConsolidationWindow::selectedTerritory() const
{
    const int r = territories_->currentRow();
    // An empty string means nothing is selected, which buildClick treats as nothing to build.
    return r >= 0 && territories_->item(r, 0) ? territories_->item(r, 0)->data(Qt::UserRole).toString() : QString();
}

std::optional<ConsolidationPeriod> ConsolidationWindow::selectedPeriod() const
{
    const int i = periodBox_->currentIndex();
    // No period when the box is empty or its index is outside periodsList_.
    if (i < 0 || i >= int(periodsList_.size()))
        return std::nullopt;
    return periodsList_[std::size_t(i)];
}

workspace::TableInfo ConsolidationWindow::consolidatedTable() const
{
    // With group scope the chosen group table is used if the catalog knows its number; otherwise
    // ctx_.table.
    if (ctx_.scope == 2 && groupTableBox_->currentIndex() >= 0)
        if (const workspace::TableInfo* g = ctx_.catalog.groupTable(groupTableBox_->currentData().toInt()))
            return *g;
    return ctx_.table;
}

// Always marked consolidated; table, territory, period and year come only from a shown result, and
// workKey only for a TEMP display, whose rows sit under the consolidator's work key.
ConsolidatedKey ConsolidationWindow::key() const
{
    ConsolidatedKey k;
    k.consolidated = true;
    if (shown_) {
        k.table = shown_->table;
        k.territory = shown_->territory;
        k.period = shown_->period.code;
        k.year = shown_->year;
    }
    k.multiRow = model_->layout().multiRow;
    if (model_->source() == DisplaySource::Temp)
        k.workKey = consolidator_->workKey();
    return k;
}

void ConsolidationWindow::buildClick()
{
    // A click during a run is ignored, and a build needs both a territory and a period.
    if (running_)
        return;
    const QString territory = selectedTerritory();
    const std::optional<ConsolidationPeriod> period = selectedPeriod();
    if (territory.isEmpty() || !period)
        return;
    // The pending line edit is stored before the build replaces the shown result.
    storeLineIfEdited();

    Consolidator::RunRequest req;
    // Every table of the theme with the current form code; group scope ignores the box, which
    // setUp also disables.
    if (allTablesBox_->isChecked() && ctx_.scope != 2) {
        for (const workspace::TableInfo* t : ctx_.catalog.tablesOfTheme(ctx_.theme.code))
            if (t->formKod == ctx_.table.formKod)
                req.tables.push_back(*t);
        req.allTables = true;
    } else {
        req.tables.push_back(consolidatedTable());
    }
    req.theme = ctx_.theme;
    req.territory = territory;
    req.period = *period;
    req.year = yearBox_->value();
    req.options.stepping = stepping_;
    // Before a result is rebuilt, the rights object is asked for edit rights on the current table.
    req.options.beforeRebuild = [this](const Target&) { requireEdit(); };
    req.logFolder = ctx_.programFolder;
    req.now = QDateTime::currentDateTime();
    // Captures req by reference, which holds only because run() returns before this function does.
    // In an all-tables run it switches the window to each table in turn and reselects the
    // territory after setUp.
    req.beforeTable = [this, &req](const workspace::TableInfo& t) {
        if (!req.allTables)
            return;
        if (ctx_.switchTable)
            ctx_.switchTable(t);
        ctx_.table = t;
        setUp();
        selectTerritory(req.territory);
    };

    // Sets the run state and attaches the widgets' progress; the destructor undoes both, even if
    // run() throws.
    struct Running {
        ConsolidationWindow& w;
        WidgetProgress progress;
        Running(ConsolidationWindow& window)
            : w(window), progress(window.gauge_, window.waitLabel_, window.closeButton_)
        {
            w.running_ = true;
            w.progress_->target = &progress;
            w.buildButton_->setEnabled(false);
            w.missingButton_->hide();
            w.gauge_->show();
            w.waitLabel_->show();
            w.model_->clear();
        }
        ~Running()
        {
            w.progress_->target = nullptr;
            w.running_ = false;
            w.buildButton_->setEnabled(true);
            w.gauge_->hide();
            w.waitLabel_->hide();
        }
    };
    // The inner scope ends the Running state before the result is shown.
    Consolidator::RunReport report;
    {
        Running running(*this);
        report = consolidator_->run(req);
    }
    // Only the last build is shown; in an all-tables run that is the form's last table built.
    if (!report.builds.empty()) {
        const auto& [table, result] = report.builds.back();
        Target t{table, ctx_.theme, territory, *period, yearBox_->value()};
        showResult(t, result);
    }
    missingButton_->setVisible(report.missingLogWritten);
    // The table switches of an all-tables run may leave another row current, so the territory is
    // selected again.
    selectTerritory(territory);
}

void ConsolidationWindow::showResult(const Target& target, const BuildResult& result)
{
    // A new result has no pending line edit.
    lineEdited_ = false;
    // With nothing to show, shown_ is cleared, so the control, export, autocalc and single-cell
    // actions do nothing.
    if (result.display.source == DisplaySource::None) {
        model_->clear();
        shown_.reset();
    } else {
        shown_ = target;
        model_->load(consolidator_->layout(), result.display);
        // Cells are editable only for an administrator with edit rights on the current table.
        const bool corrects = ctx_.administrator && mayEdit();
        model_->setEditable(corrects);
        grid_->setEditTriggers(corrects ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                              | QAbstractItemView::AnyKeyPressed
                                        : QAbstractItemView::NoEditTriggers);
    }
    const bool rows = model_->hasRows();
    // Export needs rows and an export callback.
    for (QPushButton* b : {wordButton_, excelButton_, htmlButton_})
        b->setEnabled(rows && bool(ctx_.exportGrid));
    fitGrid();
}

void ConsolidationWindow::storeLineIfEdited()
{
    if (!lineEdited_ || !shown_)
        return;
    // The flag is cleared before the shown territory's line is written through the consolidator.
    lineEdited_ = false;
    consolidator_->storeTerritoryLine(*shown_);
}

// Stores any edit, switches the main window to the table, rebuilds the choices and builds again
// with the same territory and year. stepping_ is set only for that build, and Reset clears it even
// if the build throws.
void ConsolidationWindow::stepTo(const workspace::TableInfo& table)
{
    storeLineIfEdited();
    if (ctx_.switchTable)
        ctx_.switchTable(table);
    ctx_.table = table;
    const QString territory = selectedTerritory();
    const int year = yearBox_->value();
    setUp();
    selectTerritory(territory);
    yearBox_->setValue(year);
    stepping_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{stepping_};
    buildClick();
}

void ConsolidationWindow::goToClick()
{
    // goTo gives a position in the theme's table list, or none, and then nothing happens.
    const std::optional<int> pos = ctx_.catalog.goTo(ctx_.theme.code, formEdit_->text(), tableEdit_->text());
    if (!pos)
        return;
    stepTo(*ctx_.catalog.tablesOfTheme(ctx_.theme.code)[std::size_t(*pos)]);
}

void ConsolidationWindow::stepClick(int delta)
{
    const auto list = ctx_.catalog.tablesOfTheme(ctx_.theme.code);
    const int current = ctx_.catalog.positionInTheme(ctx_.theme.code, ctx_.table.ntbl);
    const workspace::TableStep s = workspace::TableCatalog::step(int(list.size()), current, delta);
    // At either end of the list there is no position, so only the button states are refreshed.
    if (s.position)
        stepTo(*list[std::size_t(*s.position)]);
    else
        updateNavigation();
}

void ConsolidationWindow::updateNavigation()
{
    // Buttons and menu entries are enabled together from the table's position in the theme.
    const auto list = ctx_.catalog.tablesOfTheme(ctx_.theme.code);
    const workspace::TableStep s = workspace::TableCatalog::stateAt(
        int(list.size()), ctx_.catalog.positionInTheme(ctx_.theme.code, ctx_.table.ntbl));
    previousButton_->setEnabled(s.canPrevious);
    previousAction_->setEnabled(s.canPrevious);
    nextButton_->setEnabled(s.canNext);
    nextAction_->setEnabled(s.canNext);
}

bool ConsolidationWindow::mayEdit() const
{
    // Without a rights object editing is always allowed.
    return !ctx_.rights || ctx_.rights->mayEdit(ctx_.table.ntbl);
}

void ConsolidationWindow::requireEdit() const
{
    if (ctx_.rights)
        ctx_.rights->requireEdit(ctx_.table.ntbl);
}

// On F10: a shown result is needed and edit rights are required. The context's autocalc takes
// precedence; otherwise the consolidator recalculates with progress attached and running_ set,
// both reset by Reset. Either way the grid is reloaded from the consolidator's display under the
// current work key.
void ConsolidationWindow::runAutocalc()
{
    if (!shown_ || running_)
        return;
    requireEdit();
    storeLineIfEdited();
    if (ctx_.autocalc) {
        ctx_.autocalc(key());
    } else {
        running_ = true;
        WidgetProgress progress(gauge_, waitLabel_, closeButton_);
        progress_->target = &progress;
        struct Reset {
            ConsolidationWindow& w;
            ~Reset()
            {
                w.progress_->target = nullptr;
                w.running_ = false;
            }
        } reset{*this};
        consolidator_->autocalc(*shown_);
    }
    const workspace::TableLayout& layout = consolidator_->layout();
    model_->load(layout, consolidator_->display(*shown_, layout, consolidator_->workKey()));
}

// On F11, or Ctrl+F11 to show the formula. Only the editing form needs edit rights and reloads the
// grid, after which the cursor is put back on the same row and column.
void ConsolidationWindow::oneCell(bool showFormula)
{
    const QModelIndex i = grid_->currentIndex();
    if (!ctx_.oneCell || !shown_ || !i.isValid())
        return;
    if (!showFormula)
        requireEdit();
    storeLineIfEdited();
    ctx_.oneCell(key(), model_->rowCode(i.row()), model_->field(i.column()), showFormula);
    if (!showFormula) {
        const workspace::TableLayout& layout = consolidator_->layout();
        model_->load(layout, consolidator_->display(*shown_, layout, consolidator_->workKey()));
        grid_->setCurrentIndex(model_->index(i.row(), i.column()));
    }
}

void ConsolidationWindow::fitGrid()
{
    QHeaderView* h = grid_->horizontalHeader();
    // Fitting stretches all columns; otherwise each column gets its stored width or its size hint
    // capped at MaxDefaultWidth.
    h->setSectionResizeMode(fitBox_->isChecked() ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!fitBox_->isChecked()) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            const std::optional<int> w = model_->columnInfo(c).width;
            h->resizeSection(c, w ? *w : std::min(workspace::MaxDefaultWidth, h->sectionSizeHint(c)));
        }
    }
}

void ConsolidationWindow::keyPressEvent(QKeyEvent* event)
{
    // Alt+Return hides or shows the upper panel, so the grid can use the whole height.
    if (event->key() == Qt::Key_Return && (event->modifiers() & Qt::AltModifier)) {
        upperPanel_->setVisible(!upperPanel_->isVisible());
        grid_->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ConsolidationWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F10) {
            runAutocalc();
            return true;
        }
        // F11 is consumed only when the context has a single-cell callback; otherwise the key goes
        // on to the grid.
        if (k->key() == Qt::Key_F11 && ctx_.oneCell) {
            oneCell(k->modifiers() & Qt::ControlModifier);
            return true;
        }
    }
    if (watched == grid_ && event->type() == QEvent::FocusOut)
        storeLineIfEdited();
    return QDialog::eventFilter(watched, event);
}

void ConsolidationWindow::reject()
{
    // During a run Close or Escape only requests a stop and the window stays open.
    if (running_) {
        progress_->requestStop();
        return;
    }
    // Stores the pending edit, releases the consolidator, then saves the placement and syncs the
    // state store before closing.
    storeLineIfEdited();
    consolidator_->release();
    savePlacement(this, ctx_.state, ConsolidationWindowName);
    ctx_.state.sync();
    QDialog::reject();
}

} // namespace vexa::consolidation
