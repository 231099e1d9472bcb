/*
 * Runs the application's main window. It splits the window into an upper panel (tool bar, theme
 * box, table list, go-to fields) and a lower part (compact, period, territory and title panels
 * above a stack that holds either the grid or a no-rights caption). The window owns one
 * TableModel, which is recreated on each workspace start and shared with the grid, the editor and
 * bench_. User choices of theme, table, period, year and filters go through
 * selectTheme/loadTableAt or model_->setSelection, and the model's tableLoaded and
 * recordCountChanged signals lead back into grid layout, rights, status and command states.
 * publish copies the window's choices into bench_ and runs first in updateCommands and in every
 * attached command, and most handlers route exceptions through guarded to handleError.
 */
#include "app/MainWindow.h"

#include "admin/Rights.h"
#include "app/AboutDialog.h"
#include "app/DatabaseSession.h"
#include "app/GridEditor.h"
#include "app/HelpCommands.h"
#include "app/MainCommandSet.h"
#include "app/MainGrid.h"
#include "app/MainMenus.h"
#include "app/MainPanels.h"
#include "app/VexaApplication.h"
#include "app/WorkFiles.h"
#include "common/BusyCursor.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "workspace/Periods.h"
#include "workspace/SharedData.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vexa::app {

using workspace::CommandSource;
using workspace::TableCatalog;
using workspace::TableModel;

namespace {

// Smallest size passed to restorePlacement.
const QSize MinimumSize(750, 500);
// Starting size, applied before any saved placement and shrunk to the screen's available area.
const QSize FirstRunSize(1024, 720);
// Upper splitter pane height used when none is kept; restoreKeptValues raises it to the panel's
// minimum size hint.
constexpr int DefaultUpperHeight = 170;

// The kept values of the window.
namespace kept {
// Keys stored under MainWindowName in WindowState. saveKeptValues writes N18/Panel6 with the same
// value, and N22/StatusBar1 with the same value; restoreKeptValues reads each key of a pair
// separately.
const QString Panel1Height = QStringLiteral("Panel1.Height");
const QString CheckBox1 = QStringLiteral("CheckBox1.Checked");
const QString N19 = QStringLiteral("N19.Checked"); // "&Показать" (territory panel)
const QString N18 = QStringLiteral("N18.Checked"); // "Панель у&правления"
const QString Panel6 = QStringLiteral("Panel6.Visible");
const QString N22 = QStringLiteral("N22.Checked"); // "&Строка состояния"
const QString StatusBar1 = QStringLiteral("StatusBar1.Visible");
// Holds fullScreen_; read with a default of false.
const QString Panel9 = QStringLiteral("Panel9.Visible");
} // namespace kept

} // namespace

// bench_ gets a callback that calls dm.database() each time it is used, not a database fixed at
// construction time.
MainWindow::MainWindow(DatabaseSession& dm, workspace::SharedData& shared, Prompter& prompter,
                       const QString& programFolder, WindowState& state, QWidget* parent)
    : QMainWindow(parent)
    , dm_(dm)
    , shared_(shared)
    , bench_([&dm]() -> db::Database& { return dm.database(); }, shared, admin::Session::shared(), prompter, state,
             programFolder)
    , commands_(new MainCommandSet(this))
    , menus_(this, *commands_)
{
    setObjectName(MainWindowName);
    setWindowTitle(MainWindowTitle);
    setWindowIcon(QIcon(QStringLiteral(":/app/vexa.png")));

    // The central widget holds only the splitter; the margins leave a thin frame around it.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(3);

    splitter_ = new QSplitter(Qt::Vertical, central);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    // Neither pane can be dragged down to nothing.
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(6);
    // The upper panel's widgets are cached so that later code can reach them without going through
    // the panel.
    upperPanel_ = new UpperPanel(*commands_, splitter_);
    toolBar_ = upperPanel_->toolBar();
    nonEmptyRowsBox_ = upperPanel_->nonEmptyRowsBox();
    themeBox_ = upperPanel_->themeBox();
    tableList_ = upperPanel_->tableList();
    goTo_ = upperPanel_->goTo();
    auto* lower = new QWidget(splitter_);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(3);
    splitter_->addWidget(upperPanel_);
    splitter_->addWidget(lower);
    // When the window is resized, extra height goes to the lower pane and the upper pane keeps its
    // height.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    // Must come before the loop below, which adds compactPanel_, periodPanel_, territoryPanel_ and
    // titleStrip_; they are created here.
    buildLowerPanels();
    for (QWidget* w : {compactPanel_, static_cast<QWidget*>(periodPanel_), static_cast<QWidget*>(territoryPanel_),
                       static_cast<QWidget*>(titleStrip_)})
        lowerLayout->addWidget(w);
    // The grid stack takes all height left over by the panels above it.
    lowerLayout->addWidget(gridStack_, 1);
    layout->addWidget(splitter_);
    setCentralWidget(central);

    recordCountLabel_ = new QLabel(this);
    recordCountLabel_->setObjectName(QStringLiteral("StatusPanel0"));
    // Wide enough for BuildingTableText plus 16 px, so the status bar does not shift when
    // loadTableAt shows that text.
    recordCountLabel_->setMinimumWidth(recordCountLabel_->fontMetrics().horizontalAdvance(BuildingTableText) + 16);
    databaseLabel_ = new QLabel(this);
    databaseLabel_->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(recordCountLabel_);
    statusBar()->addWidget(databaseLabel_, 1);
    // Runs after both panels exist, because it connects their boxes and the table list.
    connectMenus();

    // Every database path change reruns initWorkspace, which does nothing until the session is
    // connected and the shared data is open.
    connect(&dm_, &DatabaseSession::databasePathChanged, this, &MainWindow::initWorkspace);
    // A change of rights refreshes the password system and reloads the current table; reloadTable
    // does nothing when no table is loaded.
    connect(&admin::Session::shared(), &admin::Session::rightsChanged, this, [this] {
        guarded([this] {
            bench_.refreshPasswordSystem();
            reloadTable();
        });
    });

    // A saved placement restored below overrides this size.
    resize(FirstRunSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size()));
    restorePlacement(this, bench_.state(), MainWindowName, MinimumSize);
    // Must follow the placement restore: the splitter sizes set there use the window's current
    // height().
    restoreKeptValues();
    applyToolTipDelay();
    // At this point there is no model, so the published facts say that no table is loaded and give
    // zero counts.
    updateCommands();
}

// Before Qt deletes the children, grid_ stops signalling this window and lets go of model_, which
// is a child of this window.
MainWindow::~MainWindow()
{
    if (grid_) {
        grid_->disconnect(this);
        grid_->setTableModel(nullptr);
    }
}

// ---------------------------------------------------------------- building

void MainWindow::connectMenus()
{
    const MainCommandSet& c = *commands_;
    // Fill tells the editor that the request came from the menu.
    connect(c[MainCommand::Fill], &QAction::triggered, this, [this] { editor_->fill(CommandSource::Menu); });
    connect(c[MainCommand::Clear], &QAction::triggered, this, [this] { editor_->clearData(); });
    connect(c[MainCommand::ClearTable], &QAction::triggered, this, [this] { editor_->clearData(); });
    connect(c[MainCommand::PreviousTable], &QAction::triggered, this, [this] { stepTable(-1); });
    connect(c[MainCommand::NextTable], &QAction::triggered, this, [this] { stepTable(+1); });
    // Opens the menu under its tool button when the bar shows it, otherwise centred horizontally
    // at the window's centre.
    connect(c[MainCommand::SvodMenu], &QAction::triggered, this, [this] {
        // Under its tool button when the bar shows it, else in the middle of the window.
        QMenu* menu = commands_->consolidationMenu();
        const QWidget* button = toolBar_->widgetForAction((*commands_)[MainCommand::SvodMenu]);
        if (button && button->isVisible())
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        else
            menu->popup(mapToGlobal(rect().center()) - QPoint(menu->sizeHint().width() / 2, 0));
    });
    connect(menus_.dbPath, &QAction::triggered, this, &MainWindow::dbPathClick);
    connect(menus_.exit, &QAction::triggered, this, &QWidget::close);
    connect(menus_.toolBar, &QAction::triggered, this, &MainWindow::setToolBarShown);
    connect(menus_.territory, &QAction::triggered, this, &MainWindow::setTerritoryShown);
    // The menu action and territoryOnlyBox_ share this handler; it keeps both in step.
    connect(menus_.territoryOnly, &QAction::triggered, this, &MainWindow::lpuOnlyToggled);
    connect(menus_.statusBar, &QAction::triggered, this, &MainWindow::setStatusBarShown);
    connect(menus_.fullScreen, &QAction::triggered, this, &MainWindow::setFullScreen);
    connect(menus_.manual, &QAction::triggered, this, &MainWindow::manualClick);
    connect(menus_.history, &QAction::triggered, this,
            [this] { guarded([this] { openHistory(bench_.programFolder(), bench_.launcher(), bench_.prompter()); }); });
    connect(menus_.about, &QAction::triggered, this, &MainWindow::aboutClick);

    connect(nonEmptyRowsBox_, &QCheckBox::clicked, this, &MainWindow::nonEmptyRowsToggled);
    connect(themeBox_, &QComboBox::activated, this, &MainWindow::themeActivated);
    connect(tableList_, &QListWidget::activated, this, &MainWindow::tableActivated);
}

// Builds every panel below the splitter handle and the grid stack; connectMenus and the
// constructor's layout code rely on the pointers it sets.
void MainWindow::buildLowerPanels()
{
    const MainCommandSet& c = *commands_;
    // The compact panel stands in for the upper one in full screen.
    compactPanel_ = panelFrame(nullptr, QStringLiteral("Panel9"));
    auto* compact = new QHBoxLayout(compactPanel_);
    compact->setContentsMargins(6, 3, 6, 3);
    // The compact row gets the PreviousTable and NextTable actions, the same actions stepTable
    // enables and disables.
    compactGoTo_ = new TableGoToPanel(TableGoToPanel::Shape::Row, QStringLiteral("2"), QStringLiteral("Button4"),
                                      c[MainCommand::PreviousTable], c[MainCommand::NextTable], compactPanel_);
    auto* compactNavigator = new GridNavigator(compactPanel_);
    compactNavigator->setObjectName(QStringLiteral("DBNavigator2"));
    compact->addWidget(compactGoTo_);
    compact->addStretch(1);
    compact->addWidget(compactNavigator);
    // Hidden until showCompactPanel is called with true, which happens while the upper panel is
    // hidden.
    compactPanel_->hide();
    // Both show what was typed into either.
    for (auto [from, to] : {std::pair{goTo_, compactGoTo_}, std::pair{compactGoTo_, goTo_}}) {
        connect(from, &TableGoToPanel::goToRequested, this, [this, from = from] { goTo(from); });
        connect(from, &TableGoToPanel::edited, this,
                [from = from, to = to] { to->setTexts(from->formText(), from->tableText()); });
    }

    periodPanel_ = new PeriodPanel;
    periodBox_ = periodPanel_->periodBox();
    yearBox_ = periodPanel_->yearBox();
    periodOnlyBox_ = periodPanel_->periodOnlyBox();
    connect(periodBox_, &QComboBox::activated, this, &MainWindow::periodActivated);
    // valueChanged also fires on changes made in code, so initWorkspace blocks it while it sets
    // the default year.
    connect(yearBox_, &QSpinBox::valueChanged, this, &MainWindow::yearChanged);
    connect(periodOnlyBox_, &QCheckBox::clicked, this, &MainWindow::periodOnlyToggled);

    territoryPanel_ = new TerritoryPanel(c[MainCommand::DefaultTerritory]);
    territoryOnlyBox_ = territoryPanel_->territoryOnlyBox();
    // Clicks on the territory name are caught in eventFilter and turned into the DefaultTerritory
    // command.
    territoryPanel_->nameLabel()->installEventFilter(this);
    connect(territoryOnlyBox_, &QCheckBox::clicked, this, &MainWindow::lpuOnlyToggled);

    titleStrip_ = new TableTitleStrip;
    // Opens the comment file of the current table; tableLoaded hides the button when that file
    // does not exist.
    connect(titleStrip_->commentsButton(), &QToolButton::clicked, this, [this] {
        if (const workspace::TableInfo* t = currentTable())
            guarded([&] { openComments(bench_.programFolder(), t->ntbl, bench_.launcher(), bench_.prompter()); });
    });

    // Grid, or the rights caption in its place.
    gridStack_ = new QStackedWidget;
    // The ClearTable action forms the grid's pop-up menu; tableLoaded decides whether that menu is
    // offered.
    grid_ = new MainGrid(gridStack_);
    grid_->addAction(c[MainCommand::ClearTable]);
    // The editor gets guarded as its error wrapper, so its failures reach handleError like the
    // window's own.
    editor_ = new GridEditor(grid_, [this](const std::function<void()>& work) { guarded(work); }, this);
    editor_->addNavigator(titleStrip_->navigator());
    editor_->addNavigator(compactNavigator);
    // Shown in place of the grid by applyRights when the loaded table may not be viewed.
    noRightLabel_ = new QLabel(admin::NoViewRightText, gridStack_);
    noRightLabel_->setObjectName(QStringLiteral("Panel2"));
    noRightLabel_->setAlignment(Qt::AlignCenter);
    noRightLabel_->setFrameShape(QFrame::StyledPanel);
    QFont caption = noRightLabel_->font();
    caption.setBold(true);
    // Caption text is bold and 1.2 times the default point size.
    caption.setPointSizeF(caption.pointSizeF() * 1.2);
    noRightLabel_->setFont(caption);
    noRightLabel_->setStyleSheet(QStringLiteral("color: #8e1212;"));
    gridStack_->addWidget(grid_);
    gridStack_->addWidget(noRightLabel_);
}

// Restores the splitter, the period-only box and the visibility of the bars and panels from
// WindowState, with full screen applied last.
void MainWindow::restoreKeptValues()
{
    const WindowState& state = bench_.state();
    const int upper = state.intValue(MainWindowName, kept::Panel1Height, DefaultUpperHeight);
    // Example: a kept height of 120 and a minimum size hint of 150 give an upper pane of 150.
    splitter_->setSizes({std::max(upper, upperPanel_->minimumSizeHint().height()), height()});
    // periodOnly_ defaults to true, which checks the period-only box on first run.
    periodOnly_ = state.boolValue(MainWindowName, kept::CheckBox1, true);
    periodOnlyBox_->setChecked(periodOnly_);
    menus_.toolBar->setChecked(state.boolValue(MainWindowName, kept::N18, true));
    // setToolBarShown also sets the menu check, so after this line the check follows Panel6.
    setToolBarShown(state.boolValue(MainWindowName, kept::Panel6, true));
    setTerritoryShown(state.boolValue(MainWindowName, kept::N19, true));
    menus_.statusBar->setChecked(state.boolValue(MainWindowName, kept::N22, true));
    setStatusBarShown(state.boolValue(MainWindowName, kept::StatusBar1, true));
    // Comes last so that full screen can hide the territory panel and status bar that were just
    // shown.
    if (state.boolValue(MainWindowName, kept::Panel9, false))
        setFullScreen(true);
}

void MainWindow::saveKeptValues()
{
    WindowState& state = bench_.state();
    // While the upper panel is hidden its size is 0, so the height is not saved then;
    // setFullScreen saves it just before hiding the panel.
    if (!upperPanel_->isHidden())
        state.setValue(MainWindowName, kept::Panel1Height, splitter_->sizes().value(0));
    state.setValue(MainWindowName, kept::CheckBox1, periodOnly_);
    state.setValue(MainWindowName, kept::N19, menus_.territory->isChecked());
    state.setValue(MainWindowName, kept::N18, menus_.toolBar->isChecked());
    state.setValue(MainWindowName, kept::Panel6, menus_.toolBar->isChecked());
    state.setValue(MainWindowName, kept::N22, menus_.statusBar->isChecked());
    state.setValue(MainWindowName, kept::StatusBar1, menus_.statusBar->isChecked());
    state.setValue(MainWindowName, kept::Panel9, fullScreen_);
}

// Reaches only the widgets that exist when it runs, which is at the end of the constructor;
// widgets created later keep Qt's default duration.
void MainWindow::applyToolTipDelay()
{
    // A tool tip disappears after five seconds.
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(5000);
}

// ---------------------------------------------------------------- the port

void MainWindow::attach(MainCommand which, std::function<void()> work)
{
    // Each call adds another connection, so attaching a command twice makes it run both works.
    // publish runs first so the work reads the current choices through bench_.
    connect((*commands_)[which], &QAction::triggered, this, [this, work = std::move(work)] {
        publish();
        guarded(work);
    });
    // bench_ records that the command is attached, which the command states applied in
    // updateCommands can then reflect.
    bench_.setAttached(which);
    // Attaching the administrator command makes the service menu visible.
    if (which == MainCommand::Administrator)
        menus_.service->menuAction()->setVisible(true);
    updateCommands();
}

QProgressBar* MainWindow::gauge()
{
    return territoryPanel_->gauge();
}

QAction* MainWindow::command(MainCommand which) const
{
    return (*commands_)[which];
}

// Dialogs open over the topmost modal window when one is open, so they do not end up behind it.
QWidget* MainWindow::dialogParent()
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : this;
}

// Catches every exception type, including ones not derived from std::exception, and passes it on
// as an exception_ptr. Work that returns normally has no further effect, and with nested calls the
// innermost guard handles the exception.
void MainWindow::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        handleError(std::current_exception());
    }
}

void MainWindow::finishEditing(bool focusGrid)
{
    // The grid gets focus before the pending edit is committed.
    if (focusGrid)
        grid_->setFocus();
    grid_->finishEditing();
}

QModelIndex MainWindow::currentCell() const
{
    return grid_->currentIndex();
}

void MainWindow::setCurrentCell(const QModelIndex& cell)
{
    grid_->setCurrentIndex(cell);
}

// Gives out a hold that reloads the table through reloadTable and runs its work under guarded.
std::unique_ptr<workspace::GridHold> MainWindow::holdGrid()
{
    return std::make_unique<MainGridHold>(
        grid_, [this] { reloadTable(); }, [this](const std::function<void()>& work) { guarded(work); });
}

void MainWindow::showNonEmptyRowsOnly(bool on)
{
    // The signal is blocked so that nonEmptyRowsToggled does not run and the ExpEmpty setting
    // stays as it is; only the published filters change.
    const QSignalBlocker block(nonEmptyRowsBox_);
    nonEmptyRowsBox_->setChecked(on);
    publish();
}

int MainWindow::year() const
{
    return yearBox_->value();
}

// Not blocked, so yearChanged fires and, once the workspace is initialized, reloads the model with
// the new year.
void MainWindow::setYear(int year)
{
    yearBox_->setValue(year);
}

// Everything the subsystems read of the window's choices.
void MainWindow::publish()
{
    // With no loaded table, the table facts are {false, false, 0, size of visibleTables_,
    // tablePosition_, false, false}.
    bench_.setPeriod(periodBox_->currentIndex(), periodBox_->currentText());
    bench_.setYear(yearBox_->value());
    bench_.setFilters({periodOnlyBox_->isChecked(), territoryOnlyBox_->isChecked(), nonEmptyRowsBox_->isChecked()});
    const bool loaded = model_ && model_->hasTable();
    bench_.setTableFacts({loaded, loaded && model_->mayView(), loaded ? model_->recordCount() : 0,
                          int(visibleTables_.size()), tablePosition_, loaded && model_->table().isSum(),
                          loaded && model_->layout().multiRow});
}

// Clicking the territory name acts as the DefaultTerritory command.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == territoryPanel_->nameLabel() && event->type() == QEvent::MouseButtonRelease) {
        QAction* a = (*commands_)[MainCommand::DefaultTerritory];
        if (a->isVisible() && a->isEnabled())
            a->trigger();
        // Every mouse release on the name label is consumed, even when the command is hidden or
        // disabled.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Errors go to the first of three places that is available: a handler set on this window, the
// running VexaApplication, or a local report.
void MainWindow::handleError(std::exception_ptr error)
{
    if (errorHandler_) {
        errorHandler_(error);
        return;
    }
    if (VexaApplication* app = VexaApplication::instance()) {
        app->handleError(error);
        return;
    }
    reportError(error, bench_.prompter(), bench_.programFolder(), dm_.isConnected(), bench_.clock());
}

db::SettingsStore& MainWindow::settings()
{
    return shared_.settings();
}

// ---------------------------------------------------------------- start

void MainWindow::bringToFront()
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Replaces the table model, giving the new one the current database, settings, lookups, periods
// and startup view settings.
void MainWindow::createModel()
{
    // The grid, the editor and bench_ all let go of the old model before it is deleted, so none of
    // them keeps a dangling pointer.
    if (model_) {
        grid_->setTableModel(nullptr);
        editor_->setModel(nullptr);
        bench_.setTableModel(nullptr);
        delete model_;
        model_ = nullptr;
    }
    model_ = new TableModel({dm_.database(), settings(), shared_.lookups(), shared_.periods(), bench_.prompter(),
                             admin::Session::shared()},
                            this);
    model_->setObjectName(QStringLiteral("TableModel"));
    // Model errors take the same route as the window's own errors.
    model_->setErrorHandler([this](std::exception_ptr e) { handleError(e); });
    model_->setFaceColor(palette().color(QPalette::Button).rgba());
    model_->setViewSettings(workspace::ViewSettings::from(startup_));
    grid_->setTableModel(model_);
    editor_->setModel(model_);
    bench_.setTableModel(model_);
    connect(model_, &TableModel::tableLoaded, this, &MainWindow::tableLoaded);
    connect(model_, &TableModel::recordCountChanged, this, &MainWindow::recordCountChanged);
}

// Sets up the window for the connected database: settings, model, filter boxes, the period list,
// the table catalog, the themes and the year, then selects the first theme.
void MainWindow::initWorkspace()
{
    // Returns without doing anything until the database is connected and the shared data is open.
    if (!dm_.isConnected() || !shared_.isOpen())
        return;
    guarded([this] {
        BusyCursor busy;
        showHolidayPicture();
        settings().reload();
        startup_ = settings().startup();
        bench_.refreshPasswordSystem();
        // Must come before the theme is selected, because loading a table needs model_.
        createModel();

        const bool lpuYn = settings().lpuYn();
        territoryOnlyBox_->setChecked(lpuYn);
        menus_.territoryOnly->setChecked(lpuYn);
        {
            const QSignalBlocker block(nonEmptyRowsBox_);
            // Blocked, because nonEmptyRowsToggled would write the setting that was just read back
            // into the settings.
            nonEmptyRowsBox_->setChecked(startup_.expEmpty);
        }

        {
            const QSignalBlocker block(periodBox_);
            periodBox_->clear();
            periodBox_->addItems(shared_.periods().mainListNames());
            // No period is chosen until selectTheme runs applyDefaultPeriod; periodPosition_ is
            // set to match.
            periodBox_->setCurrentIndex(-1);
        }
        periodPosition_ = -1;

        bench_.catalog().load(dm_.database());
        fillThemes();
        {
            const QSignalBlocker block(yearBox_);
            // Blocked so that the default year does not trigger a reload; yearChanged would return
            // anyway, because initialized_ is still false.
            yearBox_->setValue(workspace::defaultYear(bench_.clock().today()));
        }
        // Set before the theme is selected, so the year and period handlers take effect from then
        // on.
        initialized_ = true;
        updateTerritory();
        updateStatus();
        // With no themes there is nothing to select, so the model is emptied and the compact panel
        // is left as it is.
        if (bench_.catalog().themes().empty()) {
            model_->unload();
            return;
        }
        selectTheme(0);
        showCompactPanel(upperPanel_->isHidden());
    });
}

// Reloads the settings, lookups and catalog, and keeps the user's theme, table, period and year
// when the theme still exists.
void MainWindow::refreshLists()
{
    if (!dm_.isConnected() || !shared_.isOpen() || !initialized_ || !model_)
        return;
    guarded([this] {
        BusyCursor busy;
        grid_->finishEditing();
        // The table number and theme code are read before unload, because unload clears what the
        // model holds.
        const int ntbl = currentTable() ? currentTable()->ntbl : 0;
        const QString themeCode = bench_.theme() ? bench_.theme()->code : QString();
        model_->unload();
        settings().reload();
        startup_ = settings().startup();
        shared_.lookups().load(dm_.database(), startup_.newLpuB);
        TableCatalog& catalog = bench_.catalog();
        catalog.load(dm_.database());
        fillThemes();
        updateTerritory();
        const auto& themes = catalog.themes();
        const auto found = std::find_if(themes.cbegin(), themes.cend(),
                                        [&](const workspace::ThemeInfo& t) { return t.code == themeCode; });
        // If the previous theme has gone, the first theme is selected, or nothing when there are
        // no themes.
        if (found == themes.cend()) {
            if (!themes.empty())
                selectTheme(0);
            return;
        }
        // The theme, table, period and year stay as the user left them.
        bench_.setThemeIndex(int(found - themes.cbegin()));
        {
            const QSignalBlocker block(themeBox_);
            themeBox_->setCurrentIndex(bench_.themeIndex());
        }
        upperPanel_->periodicityLabel()->setText(workspace::periodClassLabel(found->periodClass()));
        showTables();
        // A negative position from the catalog becomes 0, the first table of the theme.
        loadTableAt(std::max(0, catalog.positionInTheme(themeCode, ntbl)));
    });
}

void MainWindow::fillThemes()
{
    const QSignalBlocker block(themeBox_);
    themeBox_->clear();
    for (const workspace::ThemeInfo& t : bench_.catalog().themes())
        themeBox_->addItem(t.name, t.code);
    // Resetting the theme index to -1 means the next themeActivated or selectTheme does not match
    // any stale theme.
    bench_.setThemeIndex(-1);
}

// Returns false when the table is unknown, has no theme, or there is no model.
bool MainWindow::showTable(int ntbl)
{
    const TableCatalog& catalog = bench_.catalog();
    const workspace::TableInfo* table = catalog.table(ntbl);
    const workspace::ThemeInfo* theme = table ? catalog.themeOf(*table) : nullptr;
    if (!theme || !model_)
        return false;
    // The pointer difference gives the theme's index; this relies on themeOf returning a pointer
    // into the themes() vector.
    const int themeIndex = int(theme - catalog.themes().data());
    const int position = catalog.positionInTheme(theme->code, ntbl);
    if (themeIndex != bench_.themeIndex())
        selectTheme(themeIndex, position);
    else
        loadTableAt(position);
    // loadTableAt reports its errors through guarded, so success is judged by which table the
    // model holds afterwards.
    return model_->hasTable() && model_->table().ntbl == ntbl;
}

void MainWindow::selectTheme(int index, int position)
{
    // Indexes out of range are ignored, and so is -1 from an empty combo box.
    if (index < 0 || index >= int(bench_.catalog().themes().size()))
        return;
    if (model_ && grid_)
        grid_->finishEditing();
    // Order matters: showTables and applyDefaultPeriod read the theme from bench_, so the index
    // must be set first.
    bench_.setThemeIndex(index);
    {
        const QSignalBlocker block(themeBox_);
        themeBox_->setCurrentIndex(index);
    }
    const workspace::ThemeInfo& theme = bench_.catalog().themes()[std::size_t(index)];
    upperPanel_->periodicityLabel()->setText(workspace::periodClassLabel(theme.periodClass()));
    showTables();
    applyDefaultPeriod();
    loadTableAt(position);
}

void MainWindow::showTables()
{
    const workspace::ThemeInfo* theme = bench_.theme();
    // With no theme the list is empty, and tablePosition_ goes back to -1 until a table is loaded.
    visibleTables_ = theme ? bench_.catalog().tablesOfTheme(theme->code) : std::vector<const workspace::TableInfo*>{};
    const QSignalBlocker block(tableList_);
    tableList_->clear();
    for (const workspace::TableInfo* t : visibleTables_) {
        auto* item = new QListWidgetItem(t->title, tableList_);
        item->setToolTip(QStringLiteral("Форма %1, таблица %2").arg(t->formText(), t->tableText()));
    }
    tablePosition_ = -1;
}

void MainWindow::applyDefaultPeriod()
{
    const workspace::ThemeInfo* theme = bench_.theme();
    if (!theme)
        return;
    // The current index is passed in, and no value back means the current period is kept.
    const auto position = workspace::defaultPosition(theme->periodClass(), bench_.clock().today().month(),
                                                     periodBox_->currentIndex());
    // A position beyond the list's end is ignored.
    if (position && *position < periodBox_->count()) {
        const QSignalBlocker block(periodBox_);
        periodBox_->setCurrentIndex(*position);
    }
    // Records whatever ends up current, including -1; periodActivated returns to this position
    // when a period does not fit the theme.
    periodPosition_ = periodBox_->currentIndex();
}

workspace::Selection MainWindow::selection() const
{
    workspace::Selection s;
    s.periodEntry = periodBox_->currentText();
    s.year = yearBox_->value();
    s.periodOnly = periodOnly_;
    return s;
}

// ---------------------------------------------------------------- loading

void MainWindow::loadTableAt(int position)
{
    if (!model_)
        return;
    guarded([&] {
        grid_->finishEditing();
        const workspace::ThemeInfo* theme = bench_.theme();
        if (!theme)
            return;
        // An empty theme clears every table display and shows an error message instead of loading
        // anything.
        if (visibleTables_.empty()) {
            model_->unload();
            tablePosition_ = -1;
            titleStrip_->titleLabel()->clear();
            titleStrip_->titleLabel()->setToolTip(QString());
            goTo_->setTexts({}, {});
            compactGoTo_->setTexts({}, {});
            updateCommands();
            bench_.prompter().message(caption::Error, workspace::NoTablesInThemeText, MessageIcon::Error);
            return;
        }
        // Example: with 5 tables, 7 becomes 4 and -1 becomes 0.
        position = std::clamp(position, 0, int(visibleTables_.size()) - 1);
        const workspace::TableInfo& table = *visibleTables_[std::size_t(position)];

        BusyCursor busy;
        // This text stays until recordCountChanged writes the real count.
        recordCountLabel_->setText(BuildingTableText);
        // Navigators are disabled during the load and enabled again afterwards, also when the load
        // throws; the exception then goes on to guarded.
        editor_->setNavigatorsEnabled(false);
        tablePosition_ = position;
        {
            const QSignalBlocker block(tableList_);
            tableList_->setCurrentRow(position);
        }
        goTo_->setTexts(table.formText(), table.tableText());
        compactGoTo_->setTexts(table.formText(), table.tableText());
        titleStrip_->titleLabel()->setText(table.title);
        titleStrip_->titleLabel()->setToolTip(table.title);

        const workspace::TableInfo copy = table;
        const workspace::ThemeInfo themeCopy = *theme;
        try {
            model_->loadTable(copy, themeCopy, selection());
        } catch (...) {
            editor_->setNavigatorsEnabled(true);
            updateCommands();
            throw;
        }
        editor_->setNavigatorsEnabled(true);
    });
}

// Does nothing when no table is loaded; otherwise reloads the table and then applies rights,
// territory and command states again.
void MainWindow::reloadTable()
{
    if (!model_ || !model_->hasTable())
        return;
    grid_->finishEditing();
    model_->reload();
    applyRights();
    updateTerritory();
    updateCommands();
}

// Runs after each table load: lays out the columns for the screen width and sets the filter boxes,
// editor mode, comments button, context menu and rights.
void MainWindow::tableLoaded()
{
    const bool loaded = model_->hasTable();
    const bool multiRow = loaded && model_->layout().multiRow;
    if (loaded) {
        // Without a screen, a width of 1024 is assumed.
        const int screenWidth = screen() ? screen()->geometry().width() : 1024;
        const workspace::GridArrangement arrangement = workspace::arrangeGrid(model_->layout(), screenWidth);
        grid_->arrange(arrangement.fixedColumns, arrangement.fitColumns);
    } else {
        grid_->arrange(0, false);
    }

    // A multi-row table is always shown for one period, year and territory.
    {
        // Blocked so that setting these checks does not run lpuOnlyToggled or periodOnlyToggled,
        // which would write settings or reload.
        const QSignalBlocker a(periodOnlyBox_), b(territoryOnlyBox_), c(menus_.territoryOnly);
        // periodOnly_ itself is not changed, so the user's choice comes back when the next table
        // is not multi-row.
        periodOnlyBox_->setChecked(multiRow || periodOnly_);
        periodOnlyBox_->setEnabled(!multiRow);
        const bool lpuYn = shared_.isOpen() && settings().lpuYn();
        territoryOnlyBox_->setChecked(multiRow || lpuYn);
        territoryOnlyBox_->setEnabled(!multiRow);
        // The menu shows the stored setting, not the forced value the box shows.
        menus_.territoryOnly->setChecked(lpuYn);
        menus_.territoryOnly->setEnabled(!multiRow);
    }
    editor_->setMultiRow(multiRow);

    const int ntbl = loaded ? model_->table().ntbl : 0;
    titleStrip_->commentsButton()->setVisible(loaded
                                              && QFileInfo(commentFile(bench_.programFolder(), ntbl)).isFile());
    // The pop-up "Очистить таблицу..." belongs to list tables only.
    grid_->setContextMenuPolicy(loaded && model_->table().isList() ? Qt::ActionsContextMenu : Qt::NoContextMenu);

    applyRights();
    updateTerritory();
    recordCountChanged();
}

void MainWindow::recordCountChanged()
{
    updateStatus();
    updateCommands();
    editor_->updateNavigators();
}

void MainWindow::applyRights()
{
    // Viewing counts as allowed when nothing is loaded, so the no-rights caption appears only for
    // a loaded table whose view is denied.
    const bool view = !model_ || !model_->hasTable() || model_->mayView();
    gridStack_->setCurrentWidget(view ? static_cast<QWidget*>(grid_) : noRightLabel_);
    menus_.tables->menuAction()->setVisible(view);
    editor_->setNavigatorsVisible(view);
}

void MainWindow::updateStatus()
{
    if (model_ && model_->hasTable())
        recordCountLabel_->setText(model_->recordCountText());
    else
        recordCountLabel_->setText(workspace::RecordCountPrefix + QStringLiteral("0"));
    databaseLabel_->setText(QStringLiteral("База: ") + dm_.databaseName());
}

void MainWindow::updateTerritory()
{
    if (!shared_.isOpen())
        return;
    // A missing code or an unknown name falls back to the lookup name for code "000000"; the code
    // is trimmed before the lookup.
    const std::optional<QString> code = settings().value(db::key::LPUDefa);
    QString name = code ? shared_.lookups().nameOf(QStringLiteral("lpu"), code->trimmed()) : QString();
    if (name.isEmpty())
        name = shared_.lookups().nameOf(QStringLiteral("lpu"), QStringLiteral("000000"));
    territoryPanel_->nameLabel()->setText(name);
}

void MainWindow::updateCommands()
{
    // publish runs first, so command states are computed from current facts.
    publish();
    commands_->apply(bench_.commandStates());
    // A menu shows while it has a command to show.
    const auto anyVisible = [](const QMenu* menu) {
        const QList<QAction*> actions = menu->actions();
        return std::any_of(actions.cbegin(), actions.cend(),
                           [](const QAction* a) { return a->isVisible() && !a->isSeparator(); });
    };
    menus_.exchange->menuAction()->setVisible(anyVisible(menus_.exchange));
    // The analysis menu is also hidden while viewing the loaded table is denied.
    menus_.analysis->menuAction()->setVisible((!model_ || !model_->hasTable() || model_->mayView())
                                            && anyVisible(menus_.analysis));
    // Emitted on every call, whether or not anything changed.
    emit tableChanged();
}

void MainWindow::showHolidayPicture()
{
    // On days with no picture the label is hidden.
    const auto picture = holidayPictureOn(bench_.clock().today());
    if (!picture) {
        upperPanel_->holidayLabel()->hide();
        return;
    }
    upperPanel_->holidayLabel()->setPixmap(QPixmap(picture->resource));
    setHint(upperPanel_->holidayLabel(), picture->greeting);
    upperPanel_->holidayLabel()->show();
}

// ---------------------------------------------------------------- handlers

void MainWindow::themeActivated(int index)
{
    // Choosing the theme that is already loaded does nothing; choosing it again while no table is
    // loaded tries the load again.
    if (index == bench_.themeIndex() && model_ && model_->hasTable())
        return;
    guarded([&] { selectTheme(index); });
}

void MainWindow::tableActivated()
{
    // The current row is used; -1 means no row is selected and nothing is loaded.
    const int row = tableList_->currentRow();
    if (row >= 0)
        loadTableAt(row);
}

void MainWindow::periodActivated(int index)
{
    const workspace::ThemeInfo* theme = bench_.theme();
    if (!model_ || !theme)
        return;
    // Example: if the theme's period class does not fit entry 3, the box goes back to
    // periodPosition_ and the model is still re-selected with that earlier period.
    if (!workspace::fits(theme->periodClass(), index)) {
        // Not a period of this theme: the previous choice comes back.
        const QSignalBlocker block(periodBox_);
        periodBox_->setCurrentIndex(periodPosition_);
    } else {
        periodPosition_ = index;
    }
    guarded([this] {
        grid_->finishEditing();
        model_->setSelection(selection());
    });
}

void MainWindow::yearChanged()
{
    // Ignored until initWorkspace has finished setting up, so setting the default year does not
    // reload.
    if (!model_ || !initialized_)
        return;
    guarded([this] {
        grid_->finishEditing();
        model_->setSelection(selection());
    });
}

void MainWindow::periodOnlyToggled(bool checked)
{
    if (!model_)
        return;
    // Kept apart from the box, because tableLoaded forces the box on for multi-row tables.
    periodOnly_ = checked;
    guarded([this] {
        grid_->finishEditing();
        model_->setSelection(selection());
    });
}

// Handles both the box and the menu action. Both are checked to the new value with signals
// blocked, the setting LPUyn is stored as "1" or "0", and the table is reloaded.
void MainWindow::lpuOnlyToggled(bool checked)
{
    if (!shared_.isOpen())
        return;
    {
        const QSignalBlocker a(territoryOnlyBox_), b(menus_.territoryOnly);
        territoryOnlyBox_->setChecked(checked);
        menus_.territoryOnly->setChecked(checked);
    }
    guarded([&] {
        grid_->finishEditing();
        settings().set(db::key::LPUyn, checked ? QStringLiteral("1") : QStringLiteral("0"));
        reloadTable();
    });
}

void MainWindow::nonEmptyRowsToggled(bool checked)
{
    if (!shared_.isOpen())
        return;
    guarded([&] {
        // Stored as "Y" or "N"; startup_ is updated so the change is kept when the model is
        // recreated.
        settings().set(db::key::ExpEmpty, checked ? QStringLiteral("Y") : QStringLiteral("N"));
        startup_.expEmpty = checked;
    });
    // Outside guarded, so the published filters change even when writing the setting fails.
    publish();
}

void MainWindow::goTo(TableGoToPanel* panel)
{
    // Both panels show what was typed.
    TableGoToPanel* other = panel == goTo_ ? compactGoTo_ : goTo_;
    // The other panel shows the same text before the search, even when the search fails.
    other->setTexts(panel->formText(), panel->tableText());
    const workspace::ThemeInfo* theme = bench_.theme();
    if (!theme)
        return;
    const auto position = bench_.catalog().goTo(theme->code, panel->formText(), panel->tableText());
    if (!position) {
        // A form and table pair not found in the current theme only beeps.
        QApplication::beep();
        return;
    }
    loadTableAt(*position);
}

void MainWindow::stepTable(int delta)
{
    // The step result enables or disables the previous and next actions, and it moves only when a
    // new position is given.
    const workspace::TableStep step = TableCatalog::step(int(visibleTables_.size()), tablePosition_, delta);
    (*commands_)[MainCommand::PreviousTable]->setEnabled(step.canPrevious);
    (*commands_)[MainCommand::NextTable]->setEnabled(step.canNext);
    if (step.position)
        loadTableAt(*step.position);
}

void MainWindow::manualClick()
{
    const QString previous = databaseLabel_->text();
    databaseLabel_->setText(ManualWaitText);
    // repaint draws the wait text at once instead of waiting for the event loop, which is not
    // reached while openManual runs.
    databaseLabel_->repaint();
    guarded([this] { openManual(bench_.programFolder(), bench_.launcher(), bench_.prompter()); });
    // The previous text is restored even when opening fails, because guarded catches the error.
    databaseLabel_->setText(previous);
}

void MainWindow::aboutClick()
{
    QString versionSpr;
    if (shared_.isOpen())
        guarded([&] { versionSpr = settings().value(db::key::VersionSpr, QString()); });
    AboutDialog about(bench_.programFolder(), versionSpr, this);
    about.exec();
}

void MainWindow::dbPathClick()
{
    guarded([this] {
        grid_->finishEditing();
        // If confirmLeave throws, choosePath is not reached and the path stays as it was; a path
        // change reruns initWorkspace through the connection made in the constructor.
        if (model_)
            model_->confirmLeave();
        dm_.choosePath();
    });
}

// ---------------------------------------------------------------- view

void MainWindow::setToolBarShown(bool on)
{
    menus_.toolBar->setChecked(on);
    // Unlike the territory panel and status bar, the tool bar does not depend on full screen; it
    // sits inside the upper panel, which full screen hides.
    toolBar_->setVisible(on);
}

void MainWindow::setTerritoryShown(bool on)
{
    menus_.territory->setChecked(on);
    // The menu check records the wish even in full screen, so leaving full screen brings the panel
    // back.
    territoryPanel_->setVisible(on && !fullScreen_);
}

void MainWindow::setStatusBarShown(bool on)
{
    menus_.statusBar->setChecked(on);
    statusBar()->setVisible(on && !fullScreen_);
}

void MainWindow::setFullScreen(bool on)
{
    // Hides the upper, period and territory panels and the status bar in favour of the compact
    // panel, or brings them back according to their menu checks.
    fullScreen_ = on;
    menus_.fullScreen->setChecked(on);
    // The splitter height is saved just before the upper panel is hidden, because saveKeptValues
    // cannot read it while hidden.
    if (on && !upperPanel_->isHidden())
        bench_.state().setValue(MainWindowName, kept::Panel1Height, splitter_->sizes().value(0));
    upperPanel_->setVisible(!on);
    periodPanel_->setVisible(!on);
    territoryPanel_->setVisible(!on && menus_.territory->isChecked());
    statusBar()->setVisible(!on && menus_.statusBar->isChecked());
    showCompactPanel(upperPanel_->isHidden());
    if (on)
        grid_->setFocus();
}

// The compact panel takes the upper panel's place and has its own navigator, so the title strip's
// navigator is hidden while the compact panel shows.
void MainWindow::showCompactPanel(bool on)
{
    // The compact panel stands in for the upper panel and brings its own
    // navigator: the title strip's one would be a second copy of it.
    compactPanel_->setVisible(on);
    titleStrip_->navigator()->setVisible(!on);
}

// ---------------------------------------------------------------- closing

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The close is always accepted. Edit, confirm and flush errors go through guarded, and after
    // that the kept values, the placement and the work files are handled in every case.
    guarded([this] {
        grid_->finishEditing();
        if (model_)
            model_->confirmLeave();
        if (shared_.isOpen())
            settings().flush();
    });
    saveKeptValues();
    savePlacement(this, bench_.state(), MainWindowName);
    // Writes the collected window state out after both the kept values and the placement have been
    // set.
    bench_.state().sync();
    removeWorkFiles(bench_.programFolder());
    event->accept();
}

} // namespace vexa::app
