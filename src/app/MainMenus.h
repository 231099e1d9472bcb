#pragma once
// The menu bar of the main window: "&Таблицы", "&Анализ", "&Обмен",
// "&Сервис", "&Вид" and "&?", with the commands in their places and the
// window's own actions (the database path, the exit, the view toggles and
// the help). The window connects what they do.

class QAction;
class QMainWindow;
class QMenu;

namespace vexa::app {

class MainCommandSet;

struct MainMenus {
    MainMenus(QMainWindow* window, const MainCommandSet& commands);

    QMenu* tables = nullptr;
    QMenu* analysis = nullptr;
    QMenu* exchange = nullptr;
    QMenu* service = nullptr;
    QAction* dbPath = nullptr;
    QAction* exit = nullptr;
    QAction* toolBar = nullptr;       // "Панель у&правления"
    QAction* territory = nullptr;     // "&Показать" (the territory panel)
    QAction* territoryOnly = nullptr; // "Данные только по &выбранной территории"
    QAction* statusBar = nullptr;     // "&Строка состояния"
    QAction* fullScreen = nullptr;    // "&На весь экран" (Alt+Enter)
    QAction* manual = nullptr;        // "&Руководство пользователя" (F1)
    QAction* history = nullptr;       // "Что нового"
    QAction* about = nullptr;         // "&О программе"
};

} // namespace vexa::app
