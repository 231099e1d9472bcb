#pragma once
// The main window: the workspace the statisticians live in. The user picks a
// theme and a report table, the period, the year and the territory; the grid
// shows the table's rows and takes the figures. The window holds controls
// and their state for the run and publishes the user's choices to the
// Workbench; the rules of tables, rows, edits and commands are the
// workspace services'. Each subsystem gives its commands their work through
// the window's port (MainWindowPort).
//
// Closing it, by "Выход" or any other way, ends the working run; on the way
// out a pending edit is saved or abandoned as the user says, the kept values
// and the placement are stored, and the work files of Temp are deleted.

#include "app/MainMenus.h"
#include "db/Settings.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QMainWindow>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace vexa {
class Clock;
class Launcher;
class Prompter;
class WindowState;
namespace workspace {
class SharedData;
class TableModel;
struct Selection;
} // namespace workspace
} // namespace vexa

namespace vexa::app {

class DatabaseSession;
class GridEditor;
class MainCommandSet;
class MainGrid;
class PeriodPanel;
class TableGoToPanel;
class TableTitleStrip;
class TerritoryPanel;
class UpperPanel;

using workspace::MainCommand;

inline const QString MainWindowName = QStringLiteral("TfMain");
inline const QString MainWindowTitle = QStringLiteral("Вексарий");
inline const QString BuildingTableText = QStringLiteral("Ждите... Идет формирование таблицы");

class MainWindow : public QMainWindow, public workspace::MainWindowPort {
    Q_OBJECT
public:
    MainWindow(DatabaseSession& dm, workspace::SharedData& shared, Prompter& prompter, const QString& programFolder,
               WindowState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the subsystems work with.
    workspace::Workbench& workbench() { return bench_; }

    QMenu* tablesMenu() const { return menus_.tables; }
    QAction* dbPathAction() const { return menus_.dbPath; }
    QAction* exitAction() const { return menus_.exit; }

    // Comes forward when a second start of the program asks for it.
    void bringToFront();

    // Seams: how files are opened, what day it is, where unexpected errors
    // go (by default the application-wide handler).
    void setLauncher(Launcher& launcher) { bench_.setLauncher(launcher); }
    void setClock(const Clock& clock) { bench_.setClock(clock); }
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) { errorHandler_ = std::move(handler); }

    // The workspace.
    workspace::TableModel* tableModel() const { return model_; }
    MainGrid* grid() const { return grid_; }
    const workspace::TableCatalog& catalog() const { return bench_.catalog(); }
    const workspace::TableInfo* currentTable() const { return bench_.table(); }
    // Loads a table of the current theme by its position in the table list.
    void loadTableAt(int position);
    int year() const;
    QString territory() const { return bench_.territory(); }

    // The port.
    void attach(MainCommand which, std::function<void()> work) override;
    QAction* command(MainCommand which) const override;
    QWidget* mainWidget() override { return this; }
    QWidget* dialogParent() override;
    QProgressBar* gauge() override;
    void guarded(const std::function<void()>& work) override;
    void finishEditing(bool focusGrid = false) override;
    QModelIndex currentCell() const override;
    void setCurrentCell(const QModelIndex& cell) override;
    std::unique_ptr<workspace::GridHold> holdGrid() override;
    void reloadTable() override;
    void refreshLists() override;
    bool showTable(int ntbl) override;
    void setYear(int year) override;
    void showNonEmptyRowsOnly(bool on) override;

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
    void connectMenus();
    void buildLowerPanels();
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
    workspace::Selection selection() const;
    void publish();
    void tableLoaded();
    void recordCountChanged();
    void applyRights();
    void updateCommands();
    void updateStatus();
    void updateTerritory();
    void showHolidayPicture();

    // Handlers.
    void themeActivated(int index);
    void tableActivated();
    void periodActivated(int index);
    void yearChanged();
    void periodOnlyToggled(bool checked);
    void lpuOnlyToggled(bool checked);
    void nonEmptyRowsToggled(bool checked);
    void goTo(TableGoToPanel* panel);
    void stepTable(int delta);
    void manualClick();
    void aboutClick();
    void dbPathClick();
    void setFullScreen(bool on);
    void showCompactPanel(bool on);
    void setToolBarShown(bool on);
    void setTerritoryShown(bool on);
    void setStatusBarShown(bool on);

    void handleError(std::exception_ptr error);
    db::SettingsStore& settings();

    DatabaseSession& dm_;
    workspace::SharedData& shared_;
    workspace::Workbench bench_;
    std::function<void(std::exception_ptr)> errorHandler_;

    std::vector<const workspace::TableInfo*> visibleTables_;
    int tablePosition_ = -1;
    int periodPosition_ = -1;
    bool periodOnly_ = true; // the user's choice (a multi-row table shows the box checked)
    db::StartupSettings startup_;
    workspace::TableModel* model_ = nullptr;
    bool initialized_ = false;
    bool fullScreen_ = false;

    // Commands and menus.
    MainCommandSet* commands_;
    MainMenus menus_;

    // Controls.
    QSplitter* splitter_ = nullptr;
    UpperPanel* upperPanel_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QCheckBox* nonEmptyRowsBox_ = nullptr;
    QComboBox* themeBox_ = nullptr;
    QListWidget* tableList_ = nullptr;
    TableGoToPanel* goTo_ = nullptr;
    QWidget* compactPanel_ = nullptr; // stands in for the upper panel in full screen
    TableGoToPanel* compactGoTo_ = nullptr;
    PeriodPanel* periodPanel_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    QCheckBox* periodOnlyBox_ = nullptr;
    TerritoryPanel* territoryPanel_ = nullptr;
    QCheckBox* territoryOnlyBox_ = nullptr;
    TableTitleStrip* titleStrip_ = nullptr;
    QStackedWidget* gridStack_ = nullptr;
    MainGrid* grid_ = nullptr;
    GridEditor* editor_ = nullptr;
    QLabel* noRightLabel_ = nullptr;
    QLabel* recordCountLabel_ = nullptr;
    QLabel* databaseLabel_ = nullptr;
};

} // namespace vexa::app
