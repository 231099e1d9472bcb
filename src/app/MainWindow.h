#pragma once
// The main window: the workspace the statisticians live in. The user picks a
// theme and a report table, the period, the year and the territory; the grid
// shows the table's rows and takes the figures. The window holds controls
// and their state for the run; the rules of tables, rows and edits are the
// workspace services' (TableCatalog, TableModel), called from here.
//
// Closing it, by "Выход" or any other way, ends the working run; on the way
// out a pending edit is saved or abandoned as the user says, the kept values
// and the placement are stored, and the work files of Temp are deleted.

#include "db/Settings.h"
#include "workspace/TableCatalog.h"

#include <QMainWindow>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace vexa {
class Clock;
class Launcher;
class Prompter;
class WindowState;
namespace admin {
class AdminCommands;
}
namespace workspace {
class TableModel;
struct Selection;
} // namespace workspace
} // namespace vexa

namespace vexa::app {

class MainGrid;
class GridNavigator;
class SharedData;
class DatabaseSession;

inline const QString MainWindowName = QStringLiteral("TfMain");
inline const QString MainWindowTitle = QStringLiteral("Вексарий");
inline const QString BuildingTableText = QStringLiteral("Ждите... Идет формирование таблицы");

// Commands the window places, enables and hints by its own rules, and whose
// work another subsystem attaches (MainWindow::attach). A command nobody
// attached stays hidden.
enum class MainCommand {
    Control,          // "Контроль" (F2)
    InterFormControl, // "Межформенный контроль" (theme "999" only)
    InterYearControl, // "Межгодовой контроль" (theme "999" only)
    Autocalc,         // "&Автоподсчет ячеек таблицы..." (F10)
    AutocalcCell,     // "Автоподсчет одной &ячейки..." (F11, theme "999" only)
    ShowFormula,      // "Показать формулу подсчета ячейки" (Ctrl+F11, theme "999" only)
    ExportWord,       // "Экспорт таблицы в MS &Word" (Ctrl+W)
    ExportExcel,      // "Экспорт таблицы в MS &Excel" (Ctrl+E)
    ExportHtml,       // "Экспорт таблицы в &Internet Explorer" (Ctrl+I)
    Svod,             // "&Своды" (Ctrl+S) on the current table (no group tables)
    SvodCurrent,      // "&Своды" / "По текущей &таблице"
    SvodGroup,        // "&Своды" / "По &группе таблиц"
    ExportData,       // "&Выгрузка данных..." (F4)
    ExportReference,  // "Выгрузка справочников..."
    ImportData,       // "&Загрузка данных..." (F5)
    ImportReference,  // "Загрузка справочников..."
    MassImport,       // "Массовая загрузка данных..."
    ExportStructure,  // "Экспорт структуры таблиц" (never visible)
    Settings,         // "&Настройки" (F9)
    DefaultTerritory, // "&Территория по умолчанию..." and the territory label
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(DatabaseSession& dm, SharedData& shared, Prompter& prompter, const QString& programFolder, WindowState& state,
           QWidget* parent = nullptr);
    ~MainWindow() override;

    QMenu* tablesMenu() const { return tablesMenu_; }
    QAction* dbPathAction() const { return dbPathAction_; }
    QAction* exitAction() const { return exitAction_; }

    // Comes forward when a second start of the program asks for it.
    void bringToFront();

    // The users' commands of the menu "&Сервис" (after the login).
    void installServiceCommands(Prompter& prompter);
    admin::AdminCommands* adminCommands() const { return adminCommands_; }

    // Seams: how files are opened, what day it is, where unexpected errors
    // go (by default the application-wide handler).
    void setLauncher(Launcher& launcher) { launcher_ = &launcher; }
    void setClock(const Clock& clock) { clock_ = &clock; }
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) { errorHandler_ = std::move(handler); }

    // The workspace, for the commands of other subsystems.
    workspace::TableModel* tableModel() const { return model_; }
    MainGrid* grid() const { return grid_; }
    const workspace::TableCatalog& catalog() const { return catalog_; }
    const workspace::ThemeInfo* currentTheme() const;
    const workspace::TableInfo* currentTable() const;
    // Reopens the current table's rows (after a command changed them).
    void reloadTable();
    // Re-reads the settings, the lookups and the table lists after a command
    // changed them, keeping the theme, table, period and year.
    void refreshLists();
    // Loads a table of the current theme by its position in the table list.
    void loadTableAt(int position);
    // Shows a report table by its number, choosing its theme first when
    // needed; false when there is no such table or it could not be loaded.
    bool showTable(int ntbl);

    // Commands of other subsystems.
    QAction* command(MainCommand which) const;
    // Gives a command its work and shows it (subject to the window's rules).
    void attach(MainCommand which, std::function<void()> handler);
    QToolBar* toolBar() const { return panel6_; }

    // What the subsystems' commands work on.
    DatabaseSession& dataModule() const { return dm_; }
    SharedData& sharedData() const { return shared_; }
    Prompter& prompter() const { return *prompter_; }
    Launcher& launcher();
    const Clock& clock() const;
    // Where windows keep their placement and remembered values.
    WindowState& keptState() const { return state_; }
    const QString& programFolder() const { return programFolder_; }
    workspace::Selection selection() const;
    int periodPosition() const;
    QString periodName() const;
    int year() const;
    // Sets the year spinner (the table follows).
    void setYear(int year);
    // The territory the user works on (LPUDefa, trimmed).
    QString territory() const;
    // "Экспорт только непустых строк".
    bool exportNonEmptyOnly() const;
    // Both check boxes of the period and territory panels checked.
    bool periodAndTerritoryChecked() const;
    // Runs a command; an error goes to the error handler.
    void guarded(const std::function<void()>& command);

signals:
    // After every load and reload of the table.
    void tableChanged();

public slots:
    // Builds the workspace for the database in use (after start and after
    // another database was chosen).
    void initWorkspace();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window.
    void buildMenus();
    void buildUpperPanel();
    void buildLowerPanels();
    void buildCompactPanel();
    void buildStatusBar();
    void restoreKeptValues();
    void saveKeptValues();
    void applyToolTipDelay();

    // Workspace.
    void createModel();
    void fillThemes();
    // Chooses a theme and loads the table at a position of its list.
    void selectTheme(int index, int position = 0);
    void showTables();
    void applyDefaultPeriod();
    void buildSubsystemCommands();
    void updateSubsystemCommands();
    void tableLoaded();
    void recordCountChanged();
    void applyRights();
    void updateCommands();
    void updateStatus();
    void updateTerritory();
    void updateNavigator();
    void showHolidayPicture();

    // Handlers.
    void themeActivated(int index);
    void tableActivated();
    void periodActivated(int index);
    void yearChanged(int year);
    void periodOnlyToggled(bool checked);
    void lpuOnlyToggled(bool checked);
    void goToClick(QLineEdit* form, QLineEdit* table);
    void stepTable(int delta);
    void fillClick();
    void clearClick();
    void gridDeleteKey();
    void gridAddNumber();
    void gridCellLeft(const QModelIndex& previous, const QModelIndex& current);
    void gridSubmit();
    void gridEscape();
    void gridFocusLeft();
    void navigatorClick(int button);
    void commentsClick();
    void manualClick();
    void historyClick();
    void aboutClick();
    void dbPathClick();
    void expEmptyToggled(bool checked);
    void setFullScreen(bool on);
    void setToolBarShown(bool on);
    void setTerritoryShown(bool on);
    void setStatusBarShown(bool on);

    void handleError(std::exception_ptr error);
    db::SettingsStore& settings();

    DatabaseSession& dm_;
    SharedData& shared_;
    Prompter* prompter_;
    QString programFolder_;
    WindowState& state_;
    Launcher* launcher_ = nullptr;
    std::unique_ptr<Launcher> ownLauncher_;
    const Clock* clock_ = nullptr;
    std::function<void(std::exception_ptr)> errorHandler_;

    workspace::TableCatalog catalog_;
    std::vector<const workspace::TableInfo*> visibleTables_;
    int themeIndex_ = -1;
    int tablePosition_ = -1;
    int periodPosition_ = -1;
    bool periodOnly_ = true; // the user's CheckBox1 (a multi-row table shows it checked)
    db::StartupSettings startup_;
    workspace::TableModel* model_ = nullptr;
    bool initialized_ = false;
    bool fullScreen_ = false;
    bool restoringCell_ = false;
    int insertedRow_ = -1;     // the row the fill command just appended
    bool insertTouched_ = false;

    // Menus and commands.
    QMenu* tablesMenu_ = nullptr;
    QMenu* analysisMenu_ = nullptr;
    QMenu* exchangeMenu_ = nullptr;
    QMenu* serviceMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* fillAction_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* previousAction_ = nullptr;
    QAction* nextAction_ = nullptr;
    QAction* dbPathAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* toolBarAction_ = nullptr;    // N18
    QAction* territoryAction_ = nullptr;  // N19
    QAction* lpuOnlyAction_ = nullptr;
    QAction* statusBarAction_ = nullptr;  // N22
    QAction* fullScreenAction_ = nullptr;
    QAction* manualAction_ = nullptr;
    QAction* historyAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* clearTableAction_ = nullptr; // the grid's pop-up "Очистить таблицу..."
    admin::AdminCommands* adminCommands_ = nullptr;
    std::map<MainCommand, QAction*> commands_;
    std::map<MainCommand, bool> attached_;
    QMenu* svodMenu_ = nullptr;
    QAction* svodPopupAction_ = nullptr; // Ctrl+S with the group variants

    // Controls, named as the window's parts are.
    QSplitter* splitter_ = nullptr;
    QWidget* panel1_ = nullptr;
    QComboBox* cbGrp_ = nullptr;
    QLabel* lblPeriod_ = nullptr;
    QToolBar* panel6_ = nullptr;
    QCheckBox* cbOnlyEmptyRow_ = nullptr;
    QListWidget* tableList_ = nullptr; // DBGridEh1
    QLabel* panel8_ = nullptr;         // holiday picture
    QLineEdit* leForm_ = nullptr;
    QLineEdit* leTbl_ = nullptr;
    QPushButton* button3_ = nullptr;
    QToolButton* btnUp_ = nullptr;
    QToolButton* btnDown_ = nullptr;
    QWidget* panel3_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QSpinBox* rxSEdit1_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    GridNavigator* navigator1_ = nullptr;
    QWidget* panel5_ = nullptr;
    QLabel* lblLPUDefa_ = nullptr;
    QCheckBox* cbLpu_ = nullptr;
    QProgressBar* gauge1_ = nullptr;
    QProgressBar* gauge2_ = nullptr;
    QWidget* panel7_ = nullptr;
    QLabel* lblTbl_ = nullptr;
    QToolButton* speedButton2_ = nullptr;
    QStackedWidget* gridStack_ = nullptr;
    MainGrid* grid_ = nullptr;
    QLabel* panel2_ = nullptr;
    QWidget* panel9_ = nullptr;
    QLineEdit* leForm2_ = nullptr;
    QLineEdit* leTbl2_ = nullptr;
    QPushButton* button4_ = nullptr;
    QToolButton* btnUp2_ = nullptr;
    QToolButton* btnDown2_ = nullptr;
    GridNavigator* navigator2_ = nullptr;
    QLabel* status0_ = nullptr;
    QLabel* status1_ = nullptr;
};

} // namespace vexa::app
