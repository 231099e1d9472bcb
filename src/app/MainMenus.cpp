/*
 * Builds the main window's menu bar in one constructor. Each menu is appended to the window's bar
 * in the order of the addMenu calls and then filled. Command actions come from the MainCommandSet
 * by id, along with its ready-made submenus. The window's own actions are made by makeAction and
 * kept in MainMenus' fields so that the window can connect them. Four menus ("&Анализ", "&Обмен",
 * "&Сервис" and "&База данных") are filled in full but their menu actions are hidden, so the bar
 * shows only "&Таблицы", "&Вид" and "&?".
 */
#include "app/MainMenus.h"

#include "app/MainCommandSet.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace vexa::app {

namespace {

// Makes an action owned by `parent`, named so that it can be found by object name, with its hint
// passed to setHint. With `toggle` the action is checkable and starts checked; without it the
// action is plain, and callers that want a toggle starting unchecked call setCheckable themselves.
QAction* makeAction(QObject* parent, const QString& name, const QString& text, const QString& hint,
                    bool toggle = false)
{
    auto* a = new QAction(text, parent);
    a->setObjectName(name);
    setHint(a, hint);
    if (toggle) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return a;
}

// The menu goes to the end of the window's menu bar, which owns it, and gets an object name to be
// found by.
QMenu* addMenu(QMainWindow* window, const QString& title, const QString& name)
{
    QMenu* menu = window->menuBar()->addMenu(title);
    menu->setObjectName(name);
    return menu;
}

} // namespace

MainMenus::MainMenus(QMainWindow* window, const MainCommandSet& c)
{
    // &Таблицы: the data commands, the control and autocalc, the documents,
    // the stepping between tables.
    tables = addMenu(window, QStringLiteral("&Таблицы"), QStringLiteral("menuTables"));
    dbPath = makeAction(window, QStringLiteral("actDbPath"), QStringLiteral("&Путь к базе данных"),
                        QStringLiteral("Выбор файла базы данных"));
    exit = makeAction(window, QStringLiteral("actExit"), QStringLiteral("Вы&ход"),
                      QStringLiteral("Завершение работы программы"));
    // Every group is followed by a separator, including the last, so that one separates the
    // stepping between tables from dbPath. The groups hold 4, 6, 3 and 2 commands, so the menu
    // gets 15 commands and 4 separators before dbPath, a separator and exit.
    const std::initializer_list<MainCommand> tableGroups[] = {
        {MainCommand::Fill, MainCommand::CopyData, MainCommand::MoveData, MainCommand::Clear},
        {MainCommand::Control, MainCommand::InterFormControl, MainCommand::InterYearControl, MainCommand::Autocalc,
         MainCommand::AutocalcCell, MainCommand::ShowFormula},
        {MainCommand::ExportWord, MainCommand::ExportExcel, MainCommand::ExportHtml},
        {MainCommand::PreviousTable, MainCommand::NextTable},
    };
    for (const auto& group : tableGroups) {
        for (MainCommand id : group)
            tables->addAction(c[id]);
        tables->addSeparator();
    }
    tables->addAction(dbPath);
    tables->addSeparator();
    tables->addAction(exit);

    // &Анализ: the consolidations and the analytic arrays, each as one command
    // or with the group variants.
    analysis = addMenu(window, QStringLiteral("&Анализ"), QStringLiteral("menuAnalysis"));
    // Each analysis command stands as a single action, directly followed by the submenu of its
    // group variants from the command set, so every pair stays adjacent.
    analysis->addAction(c[MainCommand::Svod]);
    analysis->addMenu(c.consolidationMenu());
    analysis->addSeparator();
    analysis->addAction(c[MainCommand::RowArray]);
    analysis->addMenu(c.rowArrayMenu());
    analysis->addAction(c[MainCommand::ColumnArray]);
    analysis->addMenu(c.columnArrayMenu());
    analysis->addAction(c[MainCommand::AnalyticTable]);
    analysis->addMenu(c.analyticMenu());
    analysis->addAction(c[MainCommand::RowTimeArray]);
    analysis->addMenu(c.rowTimeMenu());
    analysis->addAction(c[MainCommand::TerritoryTimeArray]);
    analysis->addMenu(c.territoryTimeMenu());
    analysis->addSeparator();
    analysis->addAction(c[MainCommand::ReportersList]);
    analysis->addAction(c[MainCommand::FilledTablesList]);
    analysis->addSeparator();
    analysis->addAction(c[MainCommand::ReportForms]);
    // &Обмен
    exchange = addMenu(window, QStringLiteral("&Обмен"), QStringLiteral("menuExchange"));
    exchange->addAction(c[MainCommand::ExportData]);
    exchange->addAction(c[MainCommand::ExportReference]);
    // A separator keeps the two exports apart from the three imports that follow.
    exchange->addSeparator();
    for (MainCommand id : {MainCommand::ImportData, MainCommand::ImportReference, MainCommand::MassImport})
        exchange->addAction(c[id]);
    // &Сервис: the users' commands (after the login), then the settings.
    service = addMenu(window, QStringLiteral("&Сервис"), QStringLiteral("menuService"));
    for (MainCommand id : {MainCommand::Administrator, MainCommand::ChangeUser, MainCommand::ChangePassword})
        service->addAction(c[id]);
    service->addSeparator();
    service->addAction(c[MainCommand::Settings]);
    service->addSeparator();
    service->addAction(c[MainCommand::MedstatBlanks]);
    service->addMenu(c.checkFormsMenu());
    service->addSeparator();
    service->addMenu(c.serviceMenu());
    // "&База данных", never shown: the search for stray records.
    QMenu* database = addMenu(window, QStringLiteral("&База данных"), QStringLiteral("menuDatabase"));
    database->addAction(c[MainCommand::StrayRecords]);
    database->menuAction()->setVisible(false);
    // These three are hidden only after they have been filled, so their contents are complete
    // should their menu actions be shown again.
    for (QMenu* menu : {analysis, exchange, service})
        menu->menuAction()->setVisible(false);

    // &Вид
    QMenu* view = addMenu(window, QStringLiteral("&Вид"), QStringLiteral("menuView"));
    // Made with toggle set, so it starts checked; the same holds for territory and statusBar
    // below.
    toolBar = makeAction(window, QStringLiteral("N18"), QStringLiteral("Панель у&правления"),
                         QStringLiteral("Показать или скрыть панель управления"), true);
    view->addAction(toolBar);
    QMenu* territoryMenu = view->addMenu(QStringLiteral("Панель &территории"));
    territoryMenu->setObjectName(QStringLiteral("menuTerritory"));
    territory = makeAction(window, QStringLiteral("N19"), QStringLiteral("&Показать"),
                           QStringLiteral("Показать или скрыть панель территории"), true);
    // Made without toggle and then set checkable, so unlike the panel toggles this one starts
    // unchecked.
    territoryOnly = makeAction(window, QStringLiteral("actLpuOnly"), QStringLiteral("Данные только по &выбранной территории"),
                               QStringLiteral("Отображать данные только по выбранной территории"));
    territoryOnly->setCheckable(true);
    territoryMenu->addAction(territory);
    territoryMenu->addAction(territoryOnly);
    territoryMenu->addSeparator();
    territoryMenu->addAction(c[MainCommand::DefaultTerritory]);
    statusBar = makeAction(window, QStringLiteral("N22"), QStringLiteral("&Строка состояния"),
                           QStringLiteral("Показать или скрыть строку состояния"), true);
    fullScreen = makeAction(window, QStringLiteral("actFullScreen"), QStringLiteral("&На весь экран"),
                            QStringLiteral("Отдать таблице всё окно (Alt+Enter — вернуть панели)"));
    // The keypad key first: the menu then reads "Alt+Enter".
    fullScreen->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)});
    // Checkable with no initial check, so full screen starts off.
    fullScreen->setCheckable(true);
    view->addAction(statusBar);
    view->addSeparator();
    view->addAction(fullScreen);

    // &?
    QMenu* help = addMenu(window, QStringLiteral("&?"), QStringLiteral("menuHelp"));
    manual = makeAction(window, QStringLiteral("actManual"), QStringLiteral("&Руководство пользователя"),
                        QStringLiteral("Руководство пользователя программы"));
    // F1 works from the window as well, because manual is added to the window at the end of the
    // constructor.
    manual->setShortcut(QKeySequence(Qt::Key_F1));
    history = makeAction(window, QStringLiteral("actHistory"), QStringLiteral("Что нового"),
                         QStringLiteral("Изменения в версиях программы"));
    about = makeAction(window, QStringLiteral("actAbout"), QStringLiteral("&О программе"),
                       QStringLiteral("Версия программы, справочников и шаблонов"));
    help->addAction(manual);
    help->addAction(history);
    help->addSeparator();
    help->addAction(about);
    // The shortcuts work whether or not their menu is shown.
    window->addActions({fullScreen, manual});
}

} // namespace vexa::app
