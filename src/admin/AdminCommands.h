#pragma once
// The main window's commands "&Администратор", "Смена поль&зователя" and
// "Смена паро&ля": their actions, their enabled state and hints, and their
// handlers. After each command the states are refreshed and finished() is
// emitted, so the main window refreshes its other commands and reloads its
// table (the rights may have changed).

#include "admin/Rights.h"

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace vexa {
class Prompter;
class WindowState;
} // namespace vexa
namespace vexa::db {
class Database;
}
namespace vexa::workspace {
class MainWindowPort;
class Workbench;
} // namespace vexa::workspace

namespace vexa::admin {

class AdminCommands : public QObject {
    Q_OBJECT
public:
    // `database` gives the connection in use (it may be rebuilt during the run).
    AdminCommands(std::function<db::Database&()> database, Session& session, Prompter& prompter,
                  WindowState& state, QWidget* window);

    // Appends the three commands to the menu, in this order.
    void addTo(QMenu* menu);
    QAction* administratorAction() const { return administrator_; }
    QAction* changeUserAction() const { return changeUser_; }
    QAction* changePasswordAction() const { return changePassword_; }

    // Enables and hints the commands by the run's rights and Ust3 (read now).
    void refresh();

    // How the program ends when a change of user fails (default: closes the
    // main window and quits the event loop).
    void setTerminator(std::function<void()> terminate) { terminate_ = std::move(terminate); }

    void administratorClick();
    void changeUserClick();
    void changePasswordClick();

signals:
    void finished();

private:
    void done();

    std::function<db::Database&()> database_;
    Session& session_;
    Prompter& prompter_;
    WindowState& state_;
    QWidget* window_;
    std::function<void()> terminate_;
    QAction* administrator_ = nullptr;
    QAction* changeUser_ = nullptr;
    QAction* changePassword_ = nullptr;
};

// Gives the main window's users' commands their work (after the login);
// their state follows the Workbench's rules, the password system read
// again after each of them. Afterwards the settings are read again and the
// table reloaded (the rights may have changed).
void installUserCommands(workspace::MainWindowPort& port, workspace::Workbench& bench, Prompter& prompter);

} // namespace vexa::admin
