#include "app/MainWindow.h"

#include "admin/AdminCommands.h"
#include "admin/Rights.h"
#include "app/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/TfMainAids.h"
#include "app/TfMainCommands.h"
#include "app/MainGrid.h"
#include "app/VexaApplication.h"
#include "app/WorkFiles.h"
#include "common/BusyCursor.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/Prompter.h"
#include "common/WindowPlacement.h"
#include "workspace/Periods.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QStyle>
#include <QEvent>
#include <algorithm>

namespace vexa::app {

using workspace::CommandSource;
using workspace::TableCatalog;
using workspace::TableModel;

namespace {

const QSize MinimumSize(750, 500);
const QSize FirstRunSize(1024, 720);
constexpr int DefaultUpperHeight = 170;

// The kept values of the window.
namespace kept {
const QString Panel1Height = QStringLiteral("Panel1.Height");
const QString CheckBox1 = QStringLiteral("CheckBox1.Checked");
const QString N19 = QStringLiteral("N19.Checked"); // "&Показать" (territory panel)
const QString N18 = QStringLiteral("N18.Checked"); // "Панель у&правления"
const QString Panel6 = QStringLiteral("Panel6.Visible");
const QString N22 = QStringLiteral("N22.Checked"); // "&Строка состояния"
const QString StatusBar1 = QStringLiteral("StatusBar1.Visible");
const QString Panel9 = QStringLiteral("Panel9.Visible");
} // namespace kept

QAction* makeAction(QObject* parent, const QString& name, const QString& text, const QKeySequence& key = {})
{
    auto* a = new QAction(text, parent);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

void setHint(QAction* a, const QString& hint)
{
    a->setToolTip(hint.isEmpty() ? QString(a->text()).remove(QLatin1Char('&')) : hint);
    a->setStatusTip(hint);
}

void setHint(QWidget* w, const QString& hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

QFrame* panelFrame(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    return f;
}

} // namespace

MainWindow::MainWindow(DatabaseSession& dm, SharedData& shared, Prompter& prompter, const QString& programFolder, WindowState& state,
               QWidget* parent)
    : QMainWindow(parent)
    , dm_(dm)
    , shared_(shared)
    , prompter_(&prompter)
    , programFolder_(programFolder)
    , state_(state)
{
    setObjectName(MainWindowName);
    setWindowTitle(MainWindowTitle);
    setWindowIcon(QIcon(QStringLiteral(":/app/vexa.png")));

    buildMenus();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(3);

    splitter_ = new QSplitter(Qt::Vertical, central);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(6);
    buildUpperPanel();
    auto* lower = new QWidget(splitter_);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(3);
    splitter_->addWidget(panel1_);
    splitter_->addWidget(lower);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);

    buildCompactPanel();
    buildLowerPanels();
    lowerLayout->addWidget(panel9_);
    lowerLayout->addWidget(panel3_);
    lowerLayout->addWidget(panel5_);
    lowerLayout->addWidget(panel7_);
    lowerLayout->addWidget(gridStack_, 1);
    layout->addWidget(splitter_);
    setCentralWidget(central);
    buildStatusBar();

    connect(&dm_, &DatabaseSession::databasePathChanged, this, &MainWindow::initWorkspace);
    connect(&admin::Session::shared(), &admin::Session::rightsChanged, this, [this] {
        guarded([this] {
            if (adminCommands_)
                adminCommands_->refresh();
            reloadTable();
        });
    });

    resize(FirstRunSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size()));
    restorePlacement(this, state_, MainWindowName, MinimumSize);
    restoreKeptValues();
    applyToolTipDelay();
    updateCommands();
}

MainWindow::~MainWindow()
{
    if (grid_) {
        grid_->disconnect(this);
        grid_->setTableModel(nullptr);
    }
}

// ---------------------------------------------------------------- building

void MainWindow::buildMenus()
{
    // &Таблицы
    tablesMenu_ = menuBar()->addMenu(QStringLiteral("&Таблицы"));
    tablesMenu_->setObjectName(QStringLiteral("menuTables"));
    fillAction_ = makeAction(this, QStringLiteral("actFill"), QStringLiteral("Заполнить &таблицу"),
                             QKeySequence(Qt::Key_Insert));
    fillAction_->setIcon(QIcon(QStringLiteral(":/app/tools/insert.png")));
    setHint(fillAction_, FillCommandHint);
    clearAction_ = makeAction(this, QStringLiteral("actClear"), QStringLiteral("&Удалить данные..."),
                              QKeySequence(Qt::CTRL | Qt::Key_Delete));
    clearAction_->setIcon(QIcon(QStringLiteral(":/app/tools/delete.png")));
    previousAction_ = makeAction(this, QStringLiteral("actPrevious"), QStringLiteral("Предыдущая"),
                                 QKeySequence(Qt::Key_F7));
    previousAction_->setIcon(QIcon(QStringLiteral(":/app/tools/table-up.png")));
    setHint(previousAction_, QStringLiteral("Предыдущая таблица темы"));
    nextAction_ = makeAction(this, QStringLiteral("actNext"), QStringLiteral("Следующая"), QKeySequence(Qt::Key_F8));
    nextAction_->setIcon(QIcon(QStringLiteral(":/app/tools/table-down.png")));
    setHint(nextAction_, QStringLiteral("Следующая таблица темы"));
    dbPathAction_ = makeAction(this, QStringLiteral("actDbPath"), QStringLiteral("&Путь к базе данных"));
    setHint(dbPathAction_, QStringLiteral("Выбор файла базы данных"));
    exitAction_ = makeAction(this, QStringLiteral("actExit"), QStringLiteral("Вы&ход"));
    setHint(exitAction_, QStringLiteral("Завершение работы программы"));
    tablesMenu_->addAction(fillAction_);
    tablesMenu_->addAction(clearAction_);
    tablesMenu_->addSeparator();
    tablesMenu_->addAction(previousAction_);
    tablesMenu_->addAction(nextAction_);
    tablesMenu_->addSeparator();
    tablesMenu_->addAction(dbPathAction_);
    tablesMenu_->addSeparator();
    tablesMenu_->addAction(exitAction_);

    // The menus of the analysis and of the exchange get their commands from
    // their subsystems; an empty menu is not shown.
    analysisMenu_ = menuBar()->addMenu(QStringLiteral("&Анализ"));
    analysisMenu_->setObjectName(QStringLiteral("menuAnalysis"));
    analysisMenu_->menuAction()->setVisible(false);
    exchangeMenu_ = menuBar()->addMenu(QStringLiteral("&Обмен"));
    exchangeMenu_->setObjectName(QStringLiteral("menuExchange"));
    exchangeMenu_->menuAction()->setVisible(false);
    serviceMenu_ = menuBar()->addMenu(QStringLiteral("&Сервис"));
    serviceMenu_->setObjectName(QStringLiteral("menuService"));
    serviceMenu_->menuAction()->setVisible(false);

    // &Вид
    viewMenu_ = menuBar()->addMenu(QStringLiteral("&Вид"));
    viewMenu_->setObjectName(QStringLiteral("menuView"));
    toolBarAction_ = makeAction(this, QStringLiteral("N18"), QStringLiteral("Панель у&правления"));
    toolBarAction_->setCheckable(true);
    toolBarAction_->setChecked(true);
    setHint(toolBarAction_, QStringLiteral("Показать или скрыть панель управления"));
    auto* territoryMenu = viewMenu_->addMenu(QStringLiteral("Панель &территории"));
    territoryMenu->setObjectName(QStringLiteral("menuTerritory"));
    territoryAction_ = makeAction(this, QStringLiteral("N19"), QStringLiteral("&Показать"));
    territoryAction_->setCheckable(true);
    territoryAction_->setChecked(true);
    setHint(territoryAction_, QStringLiteral("Показать или скрыть панель территории"));
    lpuOnlyAction_ =
        makeAction(this, QStringLiteral("actLpuOnly"), QStringLiteral("Данные только по &выбранной территории"));
    lpuOnlyAction_->setCheckable(true);
    setHint(lpuOnlyAction_, QStringLiteral("Отображать данные только по выбранной территории"));
    territoryMenu->addAction(territoryAction_);
    territoryMenu->addAction(lpuOnlyAction_);
    statusBarAction_ = makeAction(this, QStringLiteral("N22"), QStringLiteral("&Строка состояния"));
    statusBarAction_->setCheckable(true);
    statusBarAction_->setChecked(true);
    setHint(statusBarAction_, QStringLiteral("Показать или скрыть строку состояния"));
    fullScreenAction_ = makeAction(this, QStringLiteral("actFullScreen"), QStringLiteral("&На весь экран"));
    // The keypad key first: the menu then reads "Alt+Enter".
    fullScreenAction_->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)});
    fullScreenAction_->setCheckable(true);
    setHint(fullScreenAction_, QStringLiteral("Отдать таблице всё окно (Alt+Enter — вернуть панели)"));
    viewMenu_->insertAction(territoryMenu->menuAction(), toolBarAction_);
    viewMenu_->addAction(statusBarAction_);
    viewMenu_->addSeparator();
    viewMenu_->addAction(fullScreenAction_);

    // &?
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&?"));
    helpMenu_->setObjectName(QStringLiteral("menuHelp"));
    manualAction_ = makeAction(this, QStringLiteral("actManual"), QStringLiteral("&Руководство пользователя"),
                               QKeySequence(Qt::Key_F1));
    setHint(manualAction_, QStringLiteral("Руководство пользователя программы"));
    historyAction_ = makeAction(this, QStringLiteral("actHistory"), QStringLiteral("Что нового"));
    setHint(historyAction_, QStringLiteral("Изменения в версиях программы"));
    aboutAction_ = makeAction(this, QStringLiteral("actAbout"), QStringLiteral("&О программе"));
    setHint(aboutAction_, QStringLiteral("Версия программы, справочников и шаблонов"));
    helpMenu_->addAction(manualAction_);
    helpMenu_->addAction(historyAction_);
    helpMenu_->addSeparator();
    helpMenu_->addAction(aboutAction_);

    clearTableAction_ = makeAction(this, QStringLiteral("actClearTable"), QStringLiteral("Очистить таблицу..."));
    buildSubsystemCommands();

    // The shortcuts work whether or not their menu is shown.
    addActions({fillAction_, clearAction_, previousAction_, nextAction_, fullScreenAction_, manualAction_});

    connect(fillAction_, &QAction::triggered, this, &MainWindow::fillClick);
    connect(clearAction_, &QAction::triggered, this, &MainWindow::clearClick);
    connect(clearTableAction_, &QAction::triggered, this, &MainWindow::clearClick);
    connect(previousAction_, &QAction::triggered, this, [this] { stepTable(-1); });
    connect(nextAction_, &QAction::triggered, this, [this] { stepTable(+1); });
    connect(dbPathAction_, &QAction::triggered, this, &MainWindow::dbPathClick);
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    connect(toolBarAction_, &QAction::triggered, this, &MainWindow::setToolBarShown);
    connect(territoryAction_, &QAction::triggered, this, &MainWindow::setTerritoryShown);
    connect(lpuOnlyAction_, &QAction::triggered, this, &MainWindow::lpuOnlyToggled);
    connect(statusBarAction_, &QAction::triggered, this, &MainWindow::setStatusBarShown);
    connect(fullScreenAction_, &QAction::triggered, this, &MainWindow::setFullScreen);
    connect(manualAction_, &QAction::triggered, this, &MainWindow::manualClick);
    connect(historyAction_, &QAction::triggered, this, &MainWindow::historyClick);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::aboutClick);
}

void MainWindow::buildSubsystemCommands()
{
    struct Spec {
        MainCommand id;
        const char* name;
        QString text;
        QKeySequence key;
        QString hint;
    };
    const Spec specs[] = {
        {MainCommand::Control, "actControl", QStringLiteral("Контроль"), QKeySequence(Qt::Key_F2),
         QStringLiteral("Проверка данных таблицы по условиям контроля")},
        {MainCommand::InterFormControl, "actInterForm", QStringLiteral("Межформенный контроль"), {},
         QStringLiteral("Проверка данных по условиям межформенного контроля")},
        {MainCommand::InterYearControl, "actInterYear", QStringLiteral("Межгодовой контроль"), {},
         QStringLiteral("Проверка данных по условиям межгодового контроля")},
        {MainCommand::Autocalc, "actAutocalc", QStringLiteral("&Автоподсчет ячеек таблицы..."),
         QKeySequence(Qt::Key_F10), QStringLiteral("Подсчет ячеек текущей таблицы по формулам")},
        {MainCommand::AutocalcCell, "actAutocalcCell", QStringLiteral("Автоподсчет одной &ячейки..."),
         QKeySequence(Qt::Key_F11), QStringLiteral("Подсчет текущей ячейки по её формуле")},
        {MainCommand::ShowFormula, "actShowFormula", QStringLiteral("Показать формулу подсчета ячейки"),
         QKeySequence(Qt::CTRL | Qt::Key_F11), QStringLiteral("Формула, по которой подсчитывается текущая ячейка")},
        {MainCommand::ExportWord, "btnToWord", QStringLiteral("Экспорт таблицы в MS &Word"),
         QKeySequence(Qt::CTRL | Qt::Key_W), {}},
        {MainCommand::ExportExcel, "btnToExcel", QStringLiteral("Экспорт таблицы в MS &Excel"),
         QKeySequence(Qt::CTRL | Qt::Key_E), {}},
        {MainCommand::ExportHtml, "btnToHtml", QStringLiteral("Экспорт таблицы в &Internet Explorer"),
         QKeySequence(Qt::CTRL | Qt::Key_I), QStringLiteral("Выгрузка текущей таблицы в Internet Explorer")},
        {MainCommand::Svod, "btnSvod", QStringLiteral("&Своды"), QKeySequence(Qt::CTRL | Qt::Key_S),
         QStringLiteral("Формирование сводов по территориям")},
        {MainCommand::SvodCurrent, "actSvodCurrent", QStringLiteral("По текущей &таблице"), {},
         QStringLiteral("Свод по текущей таблице")},
        {MainCommand::SvodGroup, "actSvodGroup", QStringLiteral("По &группе таблиц"), {},
         QStringLiteral("Свод по группе таблиц")},
        {MainCommand::ExportData, "BtnExport", QStringLiteral("&Выгрузка данных..."), QKeySequence(Qt::Key_F4),
         QStringLiteral("Выгрузка данных в файл обмена")},
        {MainCommand::ExportReference, "actExportSpr", QStringLiteral("Выгрузка справочников..."), {},
         QStringLiteral("Выгрузка справочников в файл обмена")},
        {MainCommand::ImportData, "BtnImport", QStringLiteral("&Загрузка данных..."), QKeySequence(Qt::Key_F5),
         QStringLiteral("Загрузка данных из файла обмена")},
        {MainCommand::ImportReference, "actImportSpr", QStringLiteral("Загрузка справочников..."), {},
         QStringLiteral("Загрузка справочников из файла обмена")},
        {MainCommand::MassImport, "actImportAll", QStringLiteral("Массовая загрузка данных..."), {},
         QStringLiteral("Загрузка всех файлов обмена папки")},
        {MainCommand::ExportStructure, "actExportStructure", QStringLiteral("Экспорт структуры таблиц"), {}, {}},
        {MainCommand::Settings, "BtnConfig", QStringLiteral("&Настройки"), QKeySequence(Qt::Key_F9),
         QStringLiteral("Настройки программы")},
        {MainCommand::DefaultTerritory, "actLPUDefa", QStringLiteral("&Территория по умолчанию..."), {},
         QStringLiteral("Выбор территории, по которой ведется работа")},
    };
    for (const Spec& spec : specs) {
        QAction* a = makeAction(this, QString::fromLatin1(spec.name), spec.text, spec.key);
        setHint(a, spec.hint);
        a->setVisible(false);
        commands_[spec.id] = a;
        attached_[spec.id] = false;
    }
    // Tool buttons carry short captions; the menus the full ones.
    const std::pair<MainCommand, const char*> buttonTexts[] = {
        {MainCommand::ExportWord, "Word"},         {MainCommand::ExportExcel, "Excel"},
        {MainCommand::ExportHtml, "HTML"},         {MainCommand::Svod, "Своды"},
        {MainCommand::ExportData, "Выгрузка"},     {MainCommand::ImportData, "Загрузка"},
        {MainCommand::Settings, "Настройки"},      {MainCommand::DefaultTerritory, "..."},
    };
    for (const auto& [id, text] : buttonTexts)
        commands_[id]->setIconText(QString::fromUtf8(text));
    const QStyle* st = style();
    commands_[MainCommand::ExportWord]->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    commands_[MainCommand::ExportExcel]->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    commands_[MainCommand::ExportHtml]->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    commands_[MainCommand::Svod]->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    commands_[MainCommand::ExportData]->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    commands_[MainCommand::ImportData]->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    commands_[MainCommand::Settings]->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));

    // &Таблицы: the control and autocalc after the data commands, the
    // documents before the stepping between tables.
    QAction* beforeSteps = previousAction_;
    for (MainCommand id : {MainCommand::Control, MainCommand::InterFormControl, MainCommand::InterYearControl,
                           MainCommand::Autocalc, MainCommand::AutocalcCell, MainCommand::ShowFormula})
        tablesMenu_->insertAction(beforeSteps, commands_[id]);
    tablesMenu_->insertSeparator(beforeSteps);
    for (MainCommand id : {MainCommand::ExportWord, MainCommand::ExportExcel, MainCommand::ExportHtml})
        tablesMenu_->insertAction(beforeSteps, commands_[id]);
    tablesMenu_->insertSeparator(beforeSteps);

    // &Анализ: the consolidations, as one command or with the group variants.
    analysisMenu_->addAction(commands_[MainCommand::Svod]);
    svodMenu_ = new QMenu(QStringLiteral("&Своды"), this);
    svodMenu_->setObjectName(QStringLiteral("menuSvod"));
    svodMenu_->addAction(commands_[MainCommand::SvodCurrent]);
    svodMenu_->addAction(commands_[MainCommand::SvodGroup]);
    analysisMenu_->addMenu(svodMenu_);
    svodMenu_->menuAction()->setVisible(false);
    svodPopupAction_ = makeAction(this, QStringLiteral("actSvodPopup"), QStringLiteral("&Своды"));
    svodPopupAction_->setIconText(QStringLiteral("Своды"));
    svodPopupAction_->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    setHint(svodPopupAction_, QStringLiteral("Формирование сводов по территориям"));
    connect(svodPopupAction_, &QAction::triggered, this, [this] {
        // Under its tool button when the bar shows it, else in the middle of the window.
        const QWidget* button = panel6_ ? panel6_->widgetForAction(svodPopupAction_) : nullptr;
        if (button && button->isVisible())
            svodMenu_->popup(button->mapToGlobal(QPoint(0, button->height())));
        else
            svodMenu_->popup(mapToGlobal(rect().center()) - QPoint(svodMenu_->sizeHint().width() / 2, 0));
    });

    // &Обмен
    for (MainCommand id : {MainCommand::ExportData, MainCommand::ExportReference})
        exchangeMenu_->addAction(commands_[id]);
    exchangeMenu_->addSeparator();
    for (MainCommand id : {MainCommand::ImportData, MainCommand::ImportReference, MainCommand::MassImport})
        exchangeMenu_->addAction(commands_[id]);

    // The territory panel's sub-menu holds the default territory.
    if (QMenu* territoryMenu = viewMenu_->findChild<QMenu*>(QStringLiteral("menuTerritory"))) {
        territoryMenu->addSeparator();
        territoryMenu->addAction(commands_[MainCommand::DefaultTerritory]);
    }

    // Shortcuts work whether or not the menu is open.
    for (auto& [id, a] : commands_)
        addAction(a);
    addAction(svodPopupAction_);
}

QAction* MainWindow::command(MainCommand which) const
{
    return commands_.at(which);
}

void MainWindow::attach(MainCommand which, std::function<void()> handler)
{
    QAction* a = commands_.at(which);
    connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] { guarded(handler); });
    attached_[which] = true;
    if (which == MainCommand::Settings && adminCommands_ && !serviceMenu_->actions().contains(a)) {
        serviceMenu_->addSeparator();
        serviceMenu_->addAction(a);
    }
    if (which == MainCommand::ExportStructure && !serviceMenu_->actions().contains(a))
        serviceMenu_->addAction(a); // the "Служебные функции" item, never visible
    updateSubsystemCommands();
}

void MainWindow::updateSubsystemCommands()
{
    const bool loaded = model_ && model_->hasTable();
    const bool view = loaded && model_->mayView();
    const workspace::ThemeInfo* theme = currentTheme();
    const bool theme999 = theme && theme->code.trimmed() == QLatin1String("999");
    const bool groups = !catalog_.groupTables().empty();
    auto show = [this](MainCommand id, bool visible) {
        commands_[id]->setVisible(attached_[id] && visible);
    };

    show(MainCommand::Control, true);
    show(MainCommand::InterFormControl, theme999);
    show(MainCommand::InterYearControl, theme999);
    show(MainCommand::Autocalc, true);
    show(MainCommand::AutocalcCell, theme999);
    show(MainCommand::ShowFormula, theme999);
    for (MainCommand id : {MainCommand::Control, MainCommand::Autocalc, MainCommand::AutocalcCell,
                           MainCommand::ShowFormula})
        commands_[id]->setEnabled(view);
    for (MainCommand id : {MainCommand::InterFormControl, MainCommand::InterYearControl})
        commands_[id]->setEnabled(theme999);

    // Documents: both boxes of the period and territory panels checked.
    const bool exportOn = view && periodAndTerritoryChecked();
    const QString off = NeedsBoxesHint;
    const std::pair<MainCommand, QString> documents[] = {
        {MainCommand::ExportWord, QStringLiteral("Выгрузка текущей таблицы в MS Word с последующей возможностью "
                                                 "сохранения в файл, печати и т.д.")},
        {MainCommand::ExportExcel, QStringLiteral("Выгрузка текущей таблицы в MS Excel с последующей возможностью "
                                                  "сохранения в файл, печати и т.д.")},
        {MainCommand::ExportHtml, QStringLiteral("Выгрузка текущей таблицы в Internet Explorer")},
    };
    for (const auto& [id, hint] : documents) {
        show(id, true);
        commands_[id]->setEnabled(exportOn);
        setHint(commands_[id], exportOn || id == MainCommand::ExportHtml ? hint : off);
    }

    // "&Своды": with group tables the two variants, else the plain command.
    const bool svodAttached = attached_[MainCommand::SvodCurrent] || attached_[MainCommand::Svod];
    commands_[MainCommand::Svod]->setVisible(svodAttached);
    commands_[MainCommand::Svod]->setEnabled(loaded && !groups);
    show(MainCommand::SvodCurrent, true);
    show(MainCommand::SvodGroup, true);
    commands_[MainCommand::SvodCurrent]->setEnabled(loaded);
    svodMenu_->menuAction()->setVisible(svodAttached && groups);
    svodPopupAction_->setVisible(svodAttached && groups);
    svodPopupAction_->setEnabled(loaded);
    if (groups) {
        // The tool button and Ctrl+S then open the variants.
        commands_[MainCommand::Svod]->setVisible(false);
        commands_[MainCommand::Svod]->setShortcut({});
        svodPopupAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    } else {
        svodPopupAction_->setShortcut({});
        commands_[MainCommand::Svod]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    }

    for (MainCommand id : {MainCommand::ExportData, MainCommand::ExportReference, MainCommand::ImportData,
                           MainCommand::ImportReference, MainCommand::MassImport})
        show(id, true);
    show(MainCommand::ExportStructure, false);
    show(MainCommand::Settings, true);
    show(MainCommand::DefaultTerritory, true);

    exchangeMenu_->menuAction()->setVisible(
        std::any_of(exchangeMenu_->actions().cbegin(), exchangeMenu_->actions().cend(),
                    [](const QAction* a) { return a->isVisible() && !a->isSeparator(); }));
    analysisMenu_->menuAction()->setVisible((!model_ || !model_->hasTable() || model_->mayView()) &&
                                            std::any_of(analysisMenu_->actions().cbegin(),
                                                        analysisMenu_->actions().cend(),
                                                        [](const QAction* a) { return a->isVisible(); }));
}

int MainWindow::periodPosition() const
{
    return comboBox1_->currentIndex();
}

QString MainWindow::periodName() const
{
    return comboBox1_->currentText();
}

int MainWindow::year() const
{
    return rxSEdit1_->value();
}

void MainWindow::setYear(int year)
{
    rxSEdit1_->setValue(year);
}

QString MainWindow::territory() const
{
    if (!shared_.isOpen())
        return {};
    const std::optional<QString> code = shared_.settings().value(db::key::LPUDefa);
    return code ? code->trimmed() : QString();
}

bool MainWindow::exportNonEmptyOnly() const
{
    return cbOnlyEmptyRow_->isChecked();
}

bool MainWindow::periodAndTerritoryChecked() const
{
    return checkBox1_->isChecked() && cbLpu_->isChecked();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblLPUDefa_ && event->type() == QEvent::MouseButtonRelease) {
        QAction* a = commands_.at(MainCommand::DefaultTerritory);
        if (a->isVisible() && a->isEnabled())
            a->trigger();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildUpperPanel()
{
    panel1_ = panelFrame(splitter_, QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(panel1_);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    // Tool bar.
    panel6_ = new QToolBar(panel1_);
    panel6_->setObjectName(QStringLiteral("Panel6"));
    panel6_->setIconSize(QSize(20, 20));
    panel6_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    panel6_->addAction(fillAction_);
    panel6_->addAction(clearAction_);
    panel6_->addSeparator();
    for (MainCommand id : {MainCommand::ExportWord, MainCommand::ExportExcel, MainCommand::ExportHtml})
        panel6_->addAction(commands_.at(id));
    panel6_->addSeparator();
    panel6_->addAction(commands_.at(MainCommand::Svod));
    panel6_->addAction(svodPopupAction_);
    panel6_->addAction(commands_.at(MainCommand::ExportData));
    panel6_->addAction(commands_.at(MainCommand::ImportData));
    panel6_->addAction(commands_.at(MainCommand::Settings));
    panel6_->addSeparator();
    cbOnlyEmptyRow_ = new QCheckBox(QStringLiteral("Экспорт только непустых строк"), panel6_);
    cbOnlyEmptyRow_->setObjectName(QStringLiteral("cbOnlyEmptyRow"));
    setHint(cbOnlyEmptyRow_, QStringLiteral("Документы по таблице без строк, в которых нет данных"));
    panel6_->addWidget(cbOnlyEmptyRow_);
    layout->addWidget(panel6_);
    connect(cbOnlyEmptyRow_, &QCheckBox::clicked, this, &MainWindow::expEmptyToggled);

    // Theme.
    auto* themeRow = new QHBoxLayout;
    auto* themeLabel = new QLabel(QStringLiteral("Тема:"), panel1_);
    cbGrp_ = new QComboBox(panel1_);
    cbGrp_->setObjectName(QStringLiteral("cbGrp"));
    cbGrp_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbGrp_->setMinimumContentsLength(30);
    cbGrp_->setMaxVisibleItems(25);
    setHint(cbGrp_, QStringLiteral("Тема: группа отчетных таблиц с общей периодичностью"));
    themeLabel->setBuddy(cbGrp_);
    auto* classLabel = new QLabel(QStringLiteral("Периодичность:"), panel1_);
    lblPeriod_ = new QLabel(panel1_);
    lblPeriod_->setObjectName(QStringLiteral("lblPeriod"));
    lblPeriod_->setMinimumWidth(lblPeriod_->fontMetrics().horizontalAdvance(QStringLiteral("полугодие")) + 8);
    QFont bold = lblPeriod_->font();
    bold.setBold(true);
    lblPeriod_->setFont(bold);
    themeRow->addWidget(themeLabel);
    themeRow->addWidget(cbGrp_, 1);
    themeRow->addSpacing(12);
    themeRow->addWidget(classLabel);
    themeRow->addWidget(lblPeriod_);
    layout->addLayout(themeRow);
    connect(cbGrp_, &QComboBox::activated, this, &MainWindow::themeActivated);

    // Table list, holiday picture, go-to fields.
    auto* body = new QHBoxLayout;
    tableList_ = new QListWidget(panel1_);
    tableList_->setObjectName(QStringLiteral("DBGridEh1"));
    tableList_->setAlternatingRowColors(true);
    tableList_->setUniformItemSizes(true);
    setHint(tableList_, QStringLiteral("Таблицы темы: двойной щелчок или Enter открывает таблицу"));
    connect(tableList_, &QListWidget::activated, this, &MainWindow::tableActivated);
    body->addWidget(tableList_, 1);

    panel8_ = new QLabel(panel1_);
    panel8_->setObjectName(QStringLiteral("Panel8"));
    panel8_->setAlignment(Qt::AlignCenter);
    panel8_->setFixedSize(92, 68);
    panel8_->hide();
    body->addWidget(panel8_, 0, Qt::AlignTop);

    auto* goTo = new QGridLayout;
    goTo->setHorizontalSpacing(6);
    goTo->setVerticalSpacing(4);
    leForm_ = new QLineEdit(panel1_);
    leForm_->setObjectName(QStringLiteral("leForm"));
    leTbl_ = new QLineEdit(panel1_);
    leTbl_->setObjectName(QStringLiteral("leTbl"));
    for (QLineEdit* e : {leForm_, leTbl_}) {
        e->setMaxLength(e == leForm_ ? 5 : 4);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    }
    setHint(leForm_, QStringLiteral("Номер формы"));
    setHint(leTbl_, QStringLiteral("Номер таблицы формы"));
    auto* formLabel = new QLabel(QStringLiteral("Форма"), panel1_);
    formLabel->setBuddy(leForm_);
    auto* tableLabel = new QLabel(QStringLiteral("Таблица"), panel1_);
    tableLabel->setBuddy(leTbl_);
    button3_ = new QPushButton(QStringLiteral("Перейти"), panel1_);
    button3_->setObjectName(QStringLiteral("Button3"));
    button3_->setAutoDefault(false);
    setHint(button3_, QStringLiteral("Перейти к таблице по номерам формы и таблицы"));
    btnUp_ = new QToolButton(panel1_);
    btnUp_->setObjectName(QStringLiteral("BtnUp"));
    btnUp_->setDefaultAction(previousAction_);
    btnDown_ = new QToolButton(panel1_);
    btnDown_->setObjectName(QStringLiteral("BtnDown"));
    btnDown_->setDefaultAction(nextAction_);
    for (QToolButton* b : {btnUp_, btnDown_}) {
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
    }
    goTo->addWidget(formLabel, 0, 0);
    goTo->addWidget(leForm_, 0, 1);
    goTo->addWidget(tableLabel, 1, 0);
    goTo->addWidget(leTbl_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(button3_);
    buttons->addWidget(btnUp_);
    buttons->addWidget(btnDown_);
    goTo->addLayout(buttons, 2, 0, 1, 2);
    goTo->setRowStretch(3, 1);
    body->addLayout(goTo);
    layout->addLayout(body, 1);

    connect(button3_, &QPushButton::clicked, this, [this] { goToClick(leForm_, leTbl_); });
    connect(leForm_, &QLineEdit::returnPressed, this, [this] { goToClick(leForm_, leTbl_); });
    connect(leTbl_, &QLineEdit::returnPressed, this, [this] { goToClick(leForm_, leTbl_); });
}

void MainWindow::buildCompactPanel()
{
    panel9_ = panelFrame(nullptr, QStringLiteral("Panel9"));
    auto* layout = new QHBoxLayout(panel9_);
    layout->setContentsMargins(6, 3, 6, 3);
    leForm2_ = new QLineEdit(panel9_);
    leForm2_->setObjectName(QStringLiteral("leForm2"));
    leForm2_->setMaxLength(5);
    leTbl2_ = new QLineEdit(panel9_);
    leTbl2_->setObjectName(QStringLiteral("leTbl2"));
    leTbl2_->setMaxLength(4);
    for (QLineEdit* e : {leForm2_, leTbl2_})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    button4_ = new QPushButton(QStringLiteral("Перейти"), panel9_);
    button4_->setObjectName(QStringLiteral("Button4"));
    button4_->setAutoDefault(false);
    btnUp2_ = new QToolButton(panel9_);
    btnUp2_->setObjectName(QStringLiteral("BtnUp2"));
    btnUp2_->setDefaultAction(previousAction_);
    btnDown2_ = new QToolButton(panel9_);
    btnDown2_->setObjectName(QStringLiteral("BtnDown2"));
    btnDown2_->setDefaultAction(nextAction_);
    for (QToolButton* b : {btnUp2_, btnDown2_}) {
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(true);
    }
    navigator2_ = new GridNavigator(panel9_);
    navigator2_->setObjectName(QStringLiteral("DBNavigator2"));
    layout->addWidget(new QLabel(QStringLiteral("Форма"), panel9_));
    layout->addWidget(leForm2_);
    layout->addWidget(new QLabel(QStringLiteral("Таблица"), panel9_));
    layout->addWidget(leTbl2_);
    layout->addWidget(button4_);
    layout->addWidget(btnUp2_);
    layout->addWidget(btnDown2_);
    layout->addStretch(1);
    layout->addWidget(navigator2_);
    panel9_->hide();

    connect(button4_, &QPushButton::clicked, this, [this] { goToClick(leForm2_, leTbl2_); });
    connect(leForm2_, &QLineEdit::returnPressed, this, [this] { goToClick(leForm2_, leTbl2_); });
    connect(leTbl2_, &QLineEdit::returnPressed, this, [this] { goToClick(leForm2_, leTbl2_); });
    // Leaving a field copies its text to the matching field of the other panel.
    connect(leForm_, &QLineEdit::editingFinished, this, [this] { leForm2_->setText(leForm_->text()); });
    connect(leTbl_, &QLineEdit::editingFinished, this, [this] { leTbl2_->setText(leTbl_->text()); });
    connect(leForm2_, &QLineEdit::editingFinished, this, [this] { leForm_->setText(leForm2_->text()); });
    connect(leTbl2_, &QLineEdit::editingFinished, this, [this] { leTbl_->setText(leTbl2_->text()); });
    connect(navigator2_, &GridNavigator::clicked, this, [this](GridNavigator::Button b) { navigatorClick(b); });
}

void MainWindow::buildLowerPanels()
{
    // Period panel.
    panel3_ = panelFrame(nullptr, QStringLiteral("Panel3"));
    auto* period = new QHBoxLayout(panel3_);
    period->setContentsMargins(6, 3, 6, 3);
    auto* periodLabel = new QLabel(QStringLiteral("Отчетный период:"), panel3_);
    comboBox1_ = new QComboBox(panel3_);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->setMaxVisibleItems(19);
    comboBox1_->setMinimumContentsLength(12);
    setHint(comboBox1_, QStringLiteral("Отчетный период"));
    periodLabel->setBuddy(comboBox1_);
    rxSEdit1_ = new QSpinBox(panel3_);
    rxSEdit1_->setObjectName(QStringLiteral("RxSEdit1"));
    rxSEdit1_->setRange(1990, 2099);
    rxSEdit1_->setKeyboardTracking(false);
    rxSEdit1_->setMinimumWidth(rxSEdit1_->fontMetrics().horizontalAdvance(QStringLiteral("20000")) + 36);
    setHint(rxSEdit1_, QStringLiteral("Отчетный год"));
    auto* yearLabel = new QLabel(QStringLiteral("год"), panel3_);
    checkBox1_ = new QCheckBox(QStringLiteral("Отображать данные только за отчетный период"), panel3_);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1_->setChecked(true);
    setHint(checkBox1_, QStringLiteral("Без флажка таблица показывает записи всех периодов и лет"));
    period->addWidget(periodLabel);
    period->addWidget(comboBox1_);
    period->addWidget(rxSEdit1_);
    period->addWidget(yearLabel);
    period->addSpacing(12);
    period->addWidget(checkBox1_);
    period->addStretch(1);
    connect(comboBox1_, &QComboBox::activated, this, &MainWindow::periodActivated);
    connect(rxSEdit1_, &QSpinBox::valueChanged, this, &MainWindow::yearChanged);
    connect(checkBox1_, &QCheckBox::clicked, this, &MainWindow::periodOnlyToggled);

    // Territory panel.
    panel5_ = panelFrame(nullptr, QStringLiteral("Panel5"));
    auto* territory = new QHBoxLayout(panel5_);
    territory->setContentsMargins(6, 3, 6, 3);
    auto* territoryLabel = new QLabel(QStringLiteral("Территория:"), panel5_);
    lblLPUDefa_ = new QLabel(panel5_);
    lblLPUDefa_->setObjectName(QStringLiteral("lblLPUDefa"));
    QFont bold = lblLPUDefa_->font();
    bold.setBold(true);
    lblLPUDefa_->setFont(bold);
    lblLPUDefa_->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    setHint(lblLPUDefa_, QStringLiteral("Территория по умолчанию: новые записи получают её код"));
    cbLpu_ = new QCheckBox(QStringLiteral("Отображать данные только по выбранной территории"), panel5_);
    cbLpu_->setObjectName(QStringLiteral("cbLpu"));
    setHint(cbLpu_, QStringLiteral("Без флажка таблица показывает записи всех территорий"));
    gauge1_ = new QProgressBar(panel5_);
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge2_ = new QProgressBar(panel5_);
    gauge2_->setObjectName(QStringLiteral("Gauge2"));
    for (QProgressBar* g : {gauge1_, gauge2_}) {
        g->setMaximumWidth(160);
        g->hide();
    }
    territory->addWidget(territoryLabel);
    territory->addWidget(lblLPUDefa_);
    auto* territoryButton = new QToolButton(panel5_);
    territoryButton->setObjectName(QStringLiteral("btnLPUDefa"));
    territoryButton->setDefaultAction(commands_.at(MainCommand::DefaultTerritory));
    territoryButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    territoryButton->setAutoRaise(true);
    territory->addWidget(territoryButton);
    lblLPUDefa_->installEventFilter(this);
    territory->addSpacing(16);
    territory->addWidget(cbLpu_);
    territory->addStretch(1);
    territory->addWidget(gauge1_);
    territory->addWidget(gauge2_);
    connect(cbLpu_, &QCheckBox::clicked, this, &MainWindow::lpuOnlyToggled);

    // Title strip.
    panel7_ = new QWidget;
    panel7_->setObjectName(QStringLiteral("Panel7"));
    auto* title = new QHBoxLayout(panel7_);
    title->setContentsMargins(4, 2, 4, 2);
    lblTbl_ = new QLabel(panel7_);
    lblTbl_->setObjectName(QStringLiteral("lblTbl"));
    QFont titleFont = lblTbl_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
    lblTbl_->setFont(titleFont);
    lblTbl_->setWordWrap(true);
    lblTbl_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    speedButton2_ = new QToolButton(panel7_);
    speedButton2_->setObjectName(QStringLiteral("SpeedButton2"));
    speedButton2_->setText(CommentsButtonText);
    speedButton2_->setIcon(QIcon(QStringLiteral(":/app/tools/comment.png")));
    speedButton2_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    speedButton2_->setAutoRaise(true);
    setHint(speedButton2_, QStringLiteral("Комментарии к заполнению текущей таблицы"));
    speedButton2_->hide();
    // The navigator on the table's rows stands right above them.
    navigator1_ = new GridNavigator(panel7_);
    navigator1_->setObjectName(QStringLiteral("DBNavigator1"));
    title->addWidget(lblTbl_, 1);
    title->addWidget(speedButton2_);
    title->addSpacing(8);
    title->addWidget(navigator1_, 0, Qt::AlignVCenter);
    connect(speedButton2_, &QToolButton::clicked, this, &MainWindow::commentsClick);
    connect(navigator1_, &GridNavigator::clicked, this, [this](GridNavigator::Button b) { navigatorClick(b); });

    // Grid, or the rights caption in its place.
    gridStack_ = new QStackedWidget;
    grid_ = new MainGrid(gridStack_);
    grid_->addAction(clearTableAction_);
    panel2_ = new QLabel(admin::NoViewRightText, gridStack_);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel2_->setAlignment(Qt::AlignCenter);
    panel2_->setFrameShape(QFrame::StyledPanel);
    QFont caption = panel2_->font();
    caption.setBold(true);
    caption.setPointSizeF(caption.pointSizeF() * 1.2);
    panel2_->setFont(caption);
    panel2_->setStyleSheet(QStringLiteral("color: #8e1212;"));
    gridStack_->addWidget(grid_);
    gridStack_->addWidget(panel2_);

    connect(grid_, &MainGrid::deleteKeyPressed, this, &MainWindow::gridDeleteKey);
    connect(grid_, &MainGrid::addNumberPressed, this, &MainWindow::gridAddNumber);
    connect(grid_, &MainGrid::escapePressed, this, &MainWindow::gridEscape);
    connect(grid_, &MainGrid::submitRequested, this, &MainWindow::gridSubmit);
    connect(grid_, &MainGrid::cellLeft, this, &MainWindow::gridCellLeft);
    connect(grid_, &MainGrid::focusLeftGrid, this, &MainWindow::gridFocusLeft);
}

void MainWindow::buildStatusBar()
{
    status0_ = new QLabel(this);
    status0_->setObjectName(QStringLiteral("StatusPanel0"));
    status0_->setMinimumWidth(status0_->fontMetrics().horizontalAdvance(BuildingTableText) + 16);
    status1_ = new QLabel(this);
    status1_->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(status0_);
    statusBar()->addWidget(status1_, 1);
}

void MainWindow::restoreKeptValues()
{
    const int upper = state_.intValue(MainWindowName, kept::Panel1Height, DefaultUpperHeight);
    splitter_->setSizes({std::max(upper, panel1_->minimumSizeHint().height()), height()});
    periodOnly_ = state_.boolValue(MainWindowName, kept::CheckBox1, true);
    checkBox1_->setChecked(periodOnly_);
    toolBarAction_->setChecked(state_.boolValue(MainWindowName, kept::N18, true));
    setToolBarShown(state_.boolValue(MainWindowName, kept::Panel6, true));
    setTerritoryShown(state_.boolValue(MainWindowName, kept::N19, true));
    statusBarAction_->setChecked(state_.boolValue(MainWindowName, kept::N22, true));
    setStatusBarShown(state_.boolValue(MainWindowName, kept::StatusBar1, true));
    if (state_.boolValue(MainWindowName, kept::Panel9, false))
        setFullScreen(true);
}

void MainWindow::saveKeptValues()
{
    if (!panel1_->isHidden())
        state_.setValue(MainWindowName, kept::Panel1Height, splitter_->sizes().value(0));
    state_.setValue(MainWindowName, kept::CheckBox1, periodOnly_);
    state_.setValue(MainWindowName, kept::N19, territoryAction_->isChecked());
    state_.setValue(MainWindowName, kept::N18, toolBarAction_->isChecked());
    state_.setValue(MainWindowName, kept::Panel6, toolBarAction_->isChecked());
    state_.setValue(MainWindowName, kept::N22, statusBarAction_->isChecked());
    state_.setValue(MainWindowName, kept::StatusBar1, statusBarAction_->isChecked());
    state_.setValue(MainWindowName, kept::Panel9, fullScreen_);
}

void MainWindow::applyToolTipDelay()
{
    // A tool tip disappears after five seconds.
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(5000);
}

// ---------------------------------------------------------------- seams

void MainWindow::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        handleError(std::current_exception());
    }
}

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
    reportError(error, *prompter_, programFolder_, dm_.isConnected(), clock());
}

Launcher& MainWindow::launcher()
{
    if (launcher_)
        return *launcher_;
    if (!ownLauncher_)
        ownLauncher_ = std::make_unique<XdgLauncher>();
    return *ownLauncher_;
}

const Clock& MainWindow::clock() const
{
    static const SystemClock system;
    return clock_ ? *clock_ : system;
}

db::SettingsStore& MainWindow::settings()
{
    return shared_.settings();
}

// ---------------------------------------------------------------- start

void MainWindow::bringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::installServiceCommands(Prompter& prompter)
{
    if (adminCommands_)
        return;
    adminCommands_ = new admin::AdminCommands([this]() -> db::Database& { return dm_.database(); },
                                              admin::Session::shared(), prompter, state_, this);
    adminCommands_->addTo(serviceMenu_);
    // The settings come after the users' commands.
    QAction* settingsCommand = commands_.at(MainCommand::Settings);
    if (!serviceMenu_->actions().contains(settingsCommand)) {
        serviceMenu_->addSeparator();
        serviceMenu_->addAction(settingsCommand);
    }
    serviceMenu_->menuAction()->setVisible(true);
    adminCommands_->refresh();
    // The rights may have changed: the commands are refreshed and the table reloaded.
    connect(adminCommands_, &admin::AdminCommands::finished, this, [this] {
        guarded([this] {
            settings().reload();
            startup_ = settings().startup();
            reloadTable();
        });
    });
    applyToolTipDelay();
}

void MainWindow::createModel()
{
    if (model_) {
        grid_->setTableModel(nullptr);
        delete model_;
        model_ = nullptr;
    }
    model_ = new TableModel({dm_.database(), settings(), shared_.lookups(), shared_.periods(), *prompter_,
                             admin::Session::shared()},
                            this);
    model_->setObjectName(QStringLiteral("TableModel"));
    model_->setErrorHandler([this](std::exception_ptr e) { handleError(e); });
    model_->setFaceColor(palette().color(QPalette::Button).rgba());
    model_->setViewSettings(workspace::ViewSettings::from(startup_));
    grid_->setTableModel(model_);
    connect(model_, &TableModel::tableLoaded, this, &MainWindow::tableLoaded);
    connect(model_, &TableModel::recordCountChanged, this, &MainWindow::recordCountChanged);
    connect(model_, &TableModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (topLeft.row() == insertedRow_)
            insertTouched_ = true;
        updateNavigator();
    });
    connect(model_, &TableModel::modelReset, this, [this] {
        insertedRow_ = -1;
        if (model_->rowCount() > 0)
            grid_->setCurrentIndex(model_->index(0, std::max(0, grid_->firstEditableColumn(0))));
    });
}

void MainWindow::initWorkspace()
{
    if (!dm_.isConnected() || !shared_.isOpen())
        return;
    guarded([this] {
        BusyCursor busy;
        showHolidayPicture();
        settings().reload();
        startup_ = settings().startup();
        if (adminCommands_)
            adminCommands_->refresh();
        createModel();

        const bool lpuYn = settings().lpuYn();
        cbLpu_->setChecked(lpuYn);
        lpuOnlyAction_->setChecked(lpuYn);
        {
            const QSignalBlocker block(cbOnlyEmptyRow_);
            cbOnlyEmptyRow_->setChecked(startup_.expEmpty);
        }

        {
            const QSignalBlocker block(comboBox1_);
            comboBox1_->clear();
            comboBox1_->addItems(shared_.periods().mainListNames());
            comboBox1_->setCurrentIndex(-1);
        }
        periodPosition_ = -1;

        catalog_.load(dm_.database());
        fillThemes();
        {
            const QSignalBlocker block(rxSEdit1_);
            rxSEdit1_->setValue(workspace::defaultYear(clock().today()));
        }
        initialized_ = true;
        updateTerritory();
        updateStatus();
        if (catalog_.themes().empty()) {
            model_->unload();
            return;
        }
        selectTheme(0);
        panel9_->setVisible(panel1_->isHidden());
    });
}

void MainWindow::refreshLists()
{
    if (!dm_.isConnected() || !shared_.isOpen() || !initialized_ || !model_)
        return;
    guarded([this] {
        BusyCursor busy;
        grid_->finishEditing();
        const int ntbl = currentTable() ? currentTable()->ntbl : 0;
        const QString themeCode = currentTheme() ? currentTheme()->code : QString();
        model_->unload();
        settings().reload();
        startup_ = settings().startup();
        shared_.lookups().load(dm_.database(), startup_.newLpuB);
        catalog_.load(dm_.database());
        fillThemes();
        updateTerritory();
        const auto& themes = catalog_.themes();
        const auto found = std::find_if(themes.cbegin(), themes.cend(),
                                        [&](const workspace::ThemeInfo& t) { return t.code == themeCode; });
        if (found == themes.cend()) {
            if (!themes.empty())
                selectTheme(0);
            return;
        }
        // The theme, table, period and year stay as the user left them.
        themeIndex_ = int(found - themes.cbegin());
        {
            const QSignalBlocker block(cbGrp_);
            cbGrp_->setCurrentIndex(themeIndex_);
        }
        lblPeriod_->setText(workspace::periodClassLabel(found->periodClass()));
        showTables();
        loadTableAt(std::max(0, catalog_.positionInTheme(themeCode, ntbl)));
    });
}

void MainWindow::fillThemes()
{
    const QSignalBlocker block(cbGrp_);
    cbGrp_->clear();
    for (const workspace::ThemeInfo& t : catalog_.themes())
        cbGrp_->addItem(t.name, t.code);
    themeIndex_ = -1;
}

const workspace::ThemeInfo* MainWindow::currentTheme() const
{
    if (themeIndex_ < 0 || themeIndex_ >= int(catalog_.themes().size()))
        return nullptr;
    return &catalog_.themes()[std::size_t(themeIndex_)];
}

const workspace::TableInfo* MainWindow::currentTable() const
{
    if (!model_ || !model_->hasTable())
        return nullptr;
    return &model_->table();
}

bool MainWindow::showTable(int ntbl)
{
    const workspace::TableInfo* table = catalog_.table(ntbl);
    const workspace::ThemeInfo* theme = table ? catalog_.themeOf(*table) : nullptr;
    if (!theme || !model_)
        return false;
    const int themeIndex = int(theme - catalog_.themes().data());
    const int position = catalog_.positionInTheme(theme->code, ntbl);
    if (themeIndex != themeIndex_)
        selectTheme(themeIndex, position);
    else
        loadTableAt(position);
    return model_->hasTable() && model_->table().ntbl == ntbl;
}

void MainWindow::selectTheme(int index, int position)
{
    if (index < 0 || index >= int(catalog_.themes().size()))
        return;
    if (model_ && grid_)
        grid_->finishEditing();
    themeIndex_ = index;
    {
        const QSignalBlocker block(cbGrp_);
        cbGrp_->setCurrentIndex(index);
    }
    const workspace::ThemeInfo& theme = catalog_.themes()[std::size_t(index)];
    lblPeriod_->setText(workspace::periodClassLabel(theme.periodClass()));
    showTables();
    applyDefaultPeriod();
    loadTableAt(position);
}

void MainWindow::showTables()
{
    const workspace::ThemeInfo* theme = currentTheme();
    visibleTables_ = theme ? catalog_.tablesOfTheme(theme->code) : std::vector<const workspace::TableInfo*>{};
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
    const workspace::ThemeInfo* theme = currentTheme();
    if (!theme)
        return;
    const auto position =
        workspace::defaultPosition(theme->periodClass(), clock().today().month(), comboBox1_->currentIndex());
    if (position && *position < comboBox1_->count()) {
        const QSignalBlocker block(comboBox1_);
        comboBox1_->setCurrentIndex(*position);
    }
    periodPosition_ = comboBox1_->currentIndex();
}

workspace::Selection MainWindow::selection() const
{
    workspace::Selection s;
    s.periodEntry = comboBox1_->currentText();
    s.year = rxSEdit1_->value();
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
        const workspace::ThemeInfo* theme = currentTheme();
        if (!theme)
            return;
        if (visibleTables_.empty()) {
            model_->unload();
            tablePosition_ = -1;
            lblTbl_->clear();
            lblTbl_->setToolTip(QString());
            for (QLineEdit* e : {leForm_, leForm2_, leTbl_, leTbl2_})
                e->clear();
            updateCommands();
            prompter_->message(caption::Error, workspace::NoTablesInThemeText, MessageIcon::Error);
            return;
        }
        position = std::clamp(position, 0, int(visibleTables_.size()) - 1);
        const workspace::TableInfo& table = *visibleTables_[std::size_t(position)];

        BusyCursor busy;
        status0_->setText(BuildingTableText);
        navigator1_->setEnabled(false);
        navigator2_->setEnabled(false);
        tablePosition_ = position;
        {
            const QSignalBlocker block(tableList_);
            tableList_->setCurrentRow(position);
        }
        leForm_->setText(table.formText());
        leForm2_->setText(table.formText());
        leTbl_->setText(table.tableText());
        leTbl2_->setText(table.tableText());
        lblTbl_->setText(table.title);
        lblTbl_->setToolTip(table.title);

        const workspace::TableInfo copy = table;
        const workspace::ThemeInfo themeCopy = *theme;
        try {
            model_->loadTable(copy, themeCopy, selection());
        } catch (...) {
            navigator1_->setEnabled(true);
            navigator2_->setEnabled(true);
            updateCommands();
            throw;
        }
        navigator1_->setEnabled(true);
        navigator2_->setEnabled(true);
    });
}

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

void MainWindow::tableLoaded()
{
    const bool loaded = model_->hasTable();
    const bool multiRow = loaded && model_->layout().multiRow;
    if (loaded) {
        const int screenWidth = screen() ? screen()->geometry().width() : 1024;
        const workspace::GridArrangement arrangement = workspace::arrangeGrid(model_->layout(), screenWidth);
        grid_->arrange(arrangement.fixedColumns, arrangement.fitColumns);
    } else {
        grid_->arrange(0, false);
    }

    // A multi-row table is always shown for one period, year and territory.
    {
        const QSignalBlocker a(checkBox1_), b(cbLpu_), c(lpuOnlyAction_);
        checkBox1_->setChecked(multiRow || periodOnly_);
        checkBox1_->setEnabled(!multiRow);
        const bool lpuYn = shared_.isOpen() && settings().lpuYn();
        cbLpu_->setChecked(multiRow || lpuYn);
        cbLpu_->setEnabled(!multiRow);
        lpuOnlyAction_->setChecked(lpuYn);
        lpuOnlyAction_->setEnabled(!multiRow);
    }
    navigator1_->setMultiRow(multiRow);
    navigator2_->setMultiRow(multiRow);

    const int ntbl = loaded ? model_->table().ntbl : 0;
    speedButton2_->setVisible(loaded && QFileInfo(commentFile(programFolder_, ntbl)).isFile());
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
    updateNavigator();
}

void MainWindow::applyRights()
{
    const bool view = !model_ || !model_->hasTable() || model_->mayView();
    gridStack_->setCurrentWidget(view ? static_cast<QWidget*>(grid_) : panel2_);
    tablesMenu_->menuAction()->setVisible(view);
    analysisMenu_->menuAction()->setVisible(view && !analysisMenu_->actions().isEmpty());
    navigator1_->setVisible(view);
    navigator2_->setVisible(view);
}

void MainWindow::updateStatus()
{
    if (model_ && model_->hasTable())
        status0_->setText(model_->recordCountText());
    else
        status0_->setText(workspace::RecordCountPrefix + QStringLiteral("0"));
    status1_->setText(QStringLiteral("База: ") + dm_.databaseName());
}

void MainWindow::updateTerritory()
{
    if (!shared_.isOpen())
        return;
    const std::optional<QString> code = settings().value(db::key::LPUDefa);
    QString name = code ? shared_.lookups().nameOf(QStringLiteral("lpu"), code->trimmed()) : QString();
    if (name.isEmpty())
        name = shared_.lookups().nameOf(QStringLiteral("lpu"), QStringLiteral("000000"));
    lblLPUDefa_->setText(name);
}

void MainWindow::updateCommands()
{
    const bool loaded = model_ && model_->hasTable();
    const int rows = loaded ? model_->recordCount() : 0;
    const CommandHint clear = clearDataCommand(checkBox1_->isChecked(), cbLpu_->isChecked(), rows);
    clearAction_->setEnabled(loaded && clear.enabled);
    setHint(clearAction_, clear.hint);
    fillAction_->setEnabled(loaded);
    clearTableAction_->setEnabled(loaded && rows > 0);

    const workspace::TableStep step = TableCatalog::stateAt(int(visibleTables_.size()), tablePosition_);
    previousAction_->setEnabled(step.canPrevious);
    nextAction_->setEnabled(step.canNext);
    updateSubsystemCommands();
    emit tableChanged();
}

void MainWindow::updateNavigator()
{
    const bool loaded = model_ && model_->hasTable();
    const int rows = loaded ? model_->recordCount() : 0;
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    const bool editing = loaded && model_->isEditing();
    const bool canEdit = loaded && model_->mayView() && model_->mayEdit();
    navigator1_->refresh(row, rows, editing, canEdit);
    navigator2_->refresh(row, rows, editing, canEdit);
}

void MainWindow::showHolidayPicture()
{
    const auto picture = holidayPictureOn(clock().today());
    if (!picture) {
        panel8_->hide();
        return;
    }
    panel8_->setPixmap(QPixmap(picture->resource));
    setHint(panel8_, picture->greeting);
    panel8_->show();
}

// ---------------------------------------------------------------- handlers

void MainWindow::themeActivated(int index)
{
    if (index == themeIndex_ && model_ && model_->hasTable())
        return;
    guarded([&] { selectTheme(index); });
}

void MainWindow::tableActivated()
{
    const int row = tableList_->currentRow();
    if (row >= 0)
        loadTableAt(row);
}

void MainWindow::periodActivated(int index)
{
    const workspace::ThemeInfo* theme = currentTheme();
    if (!model_ || !theme)
        return;
    if (!workspace::fits(theme->periodClass(), index)) {
        // Not a period of this theme: the previous choice comes back.
        const QSignalBlocker block(comboBox1_);
        comboBox1_->setCurrentIndex(periodPosition_);
    } else {
        periodPosition_ = index;
    }
    guarded([this] {
        grid_->finishEditing();
        model_->setSelection(selection());
    });
}

void MainWindow::yearChanged(int)
{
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
    periodOnly_ = checked;
    guarded([this] {
        grid_->finishEditing();
        model_->setSelection(selection());
    });
}

void MainWindow::lpuOnlyToggled(bool checked)
{
    if (!shared_.isOpen())
        return;
    {
        const QSignalBlocker a(cbLpu_), b(lpuOnlyAction_);
        cbLpu_->setChecked(checked);
        lpuOnlyAction_->setChecked(checked);
    }
    guarded([&] {
        grid_->finishEditing();
        settings().set(db::key::LPUyn, checked ? QStringLiteral("1") : QStringLiteral("0"));
        reloadTable();
    });
}

void MainWindow::expEmptyToggled(bool checked)
{
    if (!shared_.isOpen())
        return;
    guarded([&] {
        settings().set(db::key::ExpEmpty, checked ? QStringLiteral("Y") : QStringLiteral("N"));
        startup_.expEmpty = checked;
    });
}

void MainWindow::goToClick(QLineEdit* form, QLineEdit* table)
{
    // Both panels show what was typed.
    for (QLineEdit* e : {leForm_, leForm2_})
        if (e != form)
            e->setText(form->text());
    for (QLineEdit* e : {leTbl_, leTbl2_})
        if (e != table)
            e->setText(table->text());
    const workspace::ThemeInfo* theme = currentTheme();
    if (!theme)
        return;
    const auto position = catalog_.goTo(theme->code, form->text(), table->text());
    if (!position) {
        QApplication::beep();
        return;
    }
    loadTableAt(*position);
}

void MainWindow::stepTable(int delta)
{
    const workspace::TableStep step = TableCatalog::step(int(visibleTables_.size()), tablePosition_, delta);
    previousAction_->setEnabled(step.canPrevious);
    nextAction_->setEnabled(step.canNext);
    if (step.position)
        loadTableAt(*step.position);
}

void MainWindow::fillClick()
{
    if (!model_)
        return;
    guarded([this] {
        grid_->finishEditing();
        const int row = model_->fill(CommandSource::Menu);
        if (row >= 0) {
            insertedRow_ = row;
            insertTouched_ = false;
            grid_->setFocus();
            grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->firstEditableColumn(row))));
        }
        updateNavigator();
    });
}

void MainWindow::clearClick()
{
    if (!model_)
        return;
    guarded([this] {
        grid_->finishEditing();
        model_->clearData(grid_->currentIndex().row());
    });
}

void MainWindow::gridDeleteKey()
{
    if (!model_)
        return;
    guarded([this] {
        grid_->finishEditing();
        model_->deleteKey(grid_->currentIndex().row());
    });
}

void MainWindow::gridAddNumber()
{
    if (!model_)
        return;
    guarded([this] {
        grid_->finishEditing();
        model_->addNumber(grid_->currentIndex());
    });
}

void MainWindow::gridCellLeft(const QModelIndex& previous, const QModelIndex&)
{
    // Leaving a column or a row saves the row.
    if (restoringCell_ || !model_ || !model_->isEditing())
        return;
    guarded([&] {
        if (model_->submit())
            return;
        // The row was not saved (a refused period, a refused value): the
        // cursor goes back to it, its values stay as typed.
        if (model_->isEditing() && model_->editingRow() == previous.row()) {
            const QPersistentModelIndex back(previous);
            QMetaObject::invokeMethod(
                this,
                [this, back] {
                    if (!back.isValid())
                        return;
                    restoringCell_ = true;
                    grid_->setCurrentIndex(back);
                    restoringCell_ = false;
                },
                Qt::QueuedConnection);
        }
    });
    updateNavigator();
}

void MainWindow::gridSubmit()
{
    if (!model_ || !model_->isEditing())
        return;
    guarded([this] { model_->submit(); });
    updateNavigator();
}

void MainWindow::gridEscape()
{
    if (model_ && model_->isEditing())
        model_->revert();
    updateNavigator();
}

void MainWindow::gridFocusLeft()
{
    // A new row nobody typed into is dropped when the grid loses the focus.
    if (model_ && model_->isEditing() && model_->editingRow() == insertedRow_
        && model_->rowState(insertedRow_) == TableModel::RowState::Insert && !insertTouched_)
        model_->revert();
}

void MainWindow::navigatorClick(int button)
{
    if (!model_ || !model_->hasTable())
        return;
    const QModelIndex current = grid_->currentIndex();
    const int rows = model_->rowCount();
    const int column = current.isValid() ? current.column() : std::max(0, grid_->firstEditableColumn(0));
    auto moveTo = [&](int row) {
        if (rows > 0)
            grid_->setCurrentIndex(model_->index(std::clamp(row, 0, rows - 1), column));
    };
    switch (button) {
    case GridNavigator::First:
        moveTo(0);
        break;
    case GridNavigator::Prior:
        moveTo(current.row() - 1);
        break;
    case GridNavigator::Next:
        moveTo(current.row() + 1);
        break;
    case GridNavigator::Last:
        moveTo(rows - 1);
        break;
    case GridNavigator::Insert:
        guarded([this] {
            grid_->finishEditing();
            const int row = model_->fill(CommandSource::Grid);
            if (row >= 0) {
                insertedRow_ = row;
                insertTouched_ = false;
                grid_->setFocus();
                grid_->setCurrentIndex(model_->index(row, std::max(0, grid_->firstEditableColumn(row))));
            }
        });
        break;
    case GridNavigator::Delete:
        clearClick();
        break;
    case GridNavigator::Edit:
        grid_->setFocus();
        if (current.isValid())
            grid_->edit(current);
        break;
    case GridNavigator::Post:
        grid_->finishEditing();
        gridSubmit();
        break;
    case GridNavigator::Cancel:
        grid_->cancelEditing();
        gridEscape();
        break;
    default:
        break;
    }
    updateNavigator();
}

void MainWindow::commentsClick()
{
    if (const workspace::TableInfo* t = currentTable())
        guarded([&] { openComments(programFolder_, t->ntbl, launcher(), *prompter_); });
}

void MainWindow::manualClick()
{
    const QString previous = status1_->text();
    status1_->setText(ManualWaitText);
    status1_->repaint();
    guarded([this] { openManual(programFolder_, launcher(), *prompter_); });
    status1_->setText(previous);
}

void MainWindow::historyClick()
{
    guarded([this] { openHistory(programFolder_, launcher(), *prompter_); });
}

void MainWindow::aboutClick()
{
    QString versionSpr;
    if (shared_.isOpen())
        guarded([&] { versionSpr = settings().value(db::key::VersionSpr, QString()); });
    AboutDialog about(programFolder_, versionSpr, this);
    about.exec();
}

void MainWindow::dbPathClick()
{
    guarded([this] {
        grid_->finishEditing();
        if (model_)
            model_->confirmLeave();
        dm_.choosePath();
    });
}

// ---------------------------------------------------------------- view

void MainWindow::setToolBarShown(bool on)
{
    toolBarAction_->setChecked(on);
    panel6_->setVisible(on);
}

void MainWindow::setTerritoryShown(bool on)
{
    territoryAction_->setChecked(on);
    panel5_->setVisible(on && !fullScreen_);
}

void MainWindow::setStatusBarShown(bool on)
{
    statusBarAction_->setChecked(on);
    statusBar()->setVisible(on && !fullScreen_);
}

void MainWindow::setFullScreen(bool on)
{
    fullScreen_ = on;
    fullScreenAction_->setChecked(on);
    if (on && !panel1_->isHidden())
        state_.setValue(MainWindowName, kept::Panel1Height, splitter_->sizes().value(0));
    panel1_->setVisible(!on);
    panel3_->setVisible(!on);
    panel5_->setVisible(!on && territoryAction_->isChecked());
    statusBar()->setVisible(!on && statusBarAction_->isChecked());
    // The compact panel stands in for the upper panel.
    panel9_->setVisible(panel1_->isHidden());
    if (on)
        grid_->setFocus();
}

// ---------------------------------------------------------------- closing

void MainWindow::closeEvent(QCloseEvent* event)
{
    guarded([this] {
        grid_->finishEditing();
        if (model_)
            model_->confirmLeave();
        if (shared_.isOpen())
            settings().flush();
    });
    saveKeptValues();
    savePlacement(this, state_, MainWindowName);
    state_.sync();
    removeWorkFiles(programFolder_);
    event->accept();
}

} // namespace vexa::app
