#pragma once
// The main window. Closing it, by "Выход" or any other way, ends the working
// run; on the way out it deletes the work files of the folder Temp.

#include <QMainWindow>

class QAction;
class QMenu;

namespace vexa {
class Prompter;
class WindowState;
namespace admin {
class AdminCommands;
}
} // namespace vexa

namespace vexa::app {

class TfDM;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    TfMain(TfDM& dm, const QString& programFolder, WindowState& state, QWidget* parent = nullptr);

    QMenu* tablesMenu() const { return tablesMenu_; }
    QAction* dbPathAction() const { return dbPathAction_; }
    QAction* exitAction() const { return exitAction_; }

    // Comes forward when a second start of the program asks for it.
    void bringToFront();

    // The menu "&Сервис" with the users' commands (after the login).
    void installServiceCommands(Prompter& prompter);
    admin::AdminCommands* adminCommands() const { return adminCommands_; }

public slots:
    // Builds the workspace for the database in use (after start and after
    // another database was chosen).
    void initWorkspace();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void dbPathClick();

    TfDM& dm_;
    QString programFolder_;
    WindowState& state_;
    QMenu* tablesMenu_ = nullptr;
    QAction* dbPathAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QMenu* serviceMenu_ = nullptr;
    admin::AdminCommands* adminCommands_ = nullptr;
};

} // namespace vexa::app
