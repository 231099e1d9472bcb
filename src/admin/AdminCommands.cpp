/*
 * Builds the three user-administration actions and runs their handlers against a connection
 * fetched anew through the database callback on every use. refresh() takes each command's enabled
 * state and hint from adminCommandStates, using the session's rights and the password system as
 * read at that moment. A handler that runs to its end calls done(), which refreshes the states and
 * then emits finished(). installUserCommands attaches the same handlers to the main window port,
 * once per workbench, and on finished() reads the password system and the settings again and
 * reloads the table inside port.guarded.
 */
#include "admin/AdminCommands.h"

#include "admin/Administration.h"
#include "admin/UsersDialog.h"
#include "admin/UserDialog.h"
#include "admin/LoginDialog.h"
#include "admin/UserStore.h"
#include "db/Settings.h"
#include "workspace/MainWindowPort.h"
#include "workspace/Workbench.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace vexa::admin {

namespace {

// The hint serves as both the status tip and the tooltip, so the two never differ.
void apply(QAction* action, const CommandState& state)
{
    action->setEnabled(state.enabled);
    action->setStatusTip(state.hint);
    action->setToolTip(state.hint);
}

} // namespace

AdminCommands::AdminCommands(std::function<db::Database&()> database, Session& session, Prompter& prompter,
                             WindowState& state, QWidget* window)
    : QObject(window)
    , database_(std::move(database))
    , session_(session)
    , prompter_(prompter)
    , state_(state)
    , window_(window)
{
    // The actions are children of this object, which is a child of the window, so all of them are
    // destroyed with the window.
    administrator_ = new QAction(QStringLiteral("&Администратор"), this);
    changeUser_ = new QAction(QStringLiteral("Смена поль&зователя"), this);
    changePassword_ = new QAction(QStringLiteral("Смена паро&ля"), this);
    connect(administrator_, &QAction::triggered, this, &AdminCommands::administratorClick);
    connect(changeUser_, &QAction::triggered, this, &AdminCommands::changeUserClick);
    connect(changePassword_, &QAction::triggered, this, &AdminCommands::changePasswordClick);

    // A QPointer is used because the terminator may run after the window is gone: it closes the
    // window only if it still exists, then quits the event loop with code 0.
    QPointer<QWidget> w(window);
    terminate_ = [w] {
        if (w)
            w->close();
        QCoreApplication::exit(0);
    };
}

void AdminCommands::addTo(QMenu* menu)
{
    menu->addAction(administrator_);
    menu->addAction(changeUser_);
    menu->addAction(changePassword_);
}

void AdminCommands::refresh()
{
    const AdminCommandStates s = adminCommandStates(session_.rights(), passwordSystemOn(database_()));
    apply(administrator_, s.administrator);
    apply(changeUser_, s.changeUser);
    apply(changePassword_, s.changePassword);
}

void AdminCommands::administratorClick()
{
    // The handlers are also called directly (installUserCommands attaches them to the port), so
    // the rights are checked here and not only through the action's enabled state.
    if (!session_.isAdministrator())
        return;
    UsersDialog window(database_(), session_, prompter_, window_);
    window.exec();
    done();
}

void AdminCommands::changeUserClick()
{
    // A failed or refused login ends the program through terminate_, and done() is not reached. A
    // success refreshes the states for the new user's rights.
    if (!runLogin(database_(), session_, prompter_, state_, window_)) {
        terminate_();
        return;
    }
    done();
}

void AdminCommands::changePasswordClick()
{
    // An administrator gets no dialog here, and done() is not called.
    if (session_.isAdministrator())
        return;
    UserDialog window(database_(), UserEditor::passwordChange(database_(), session_, prompter_), window_);
    window.exec();
    done();
}

void AdminCommands::done()
{
    refresh();
    emit finished();
}

void installUserCommands(workspace::MainWindowPort& port, workspace::Workbench& bench, Prompter& prompter)
{
    using workspace::MainCommand;
    // A second call for the same workbench returns here, so at most one AdminCommands is made and
    // the port's commands are attached once.
    if (bench.isAttached(MainCommand::Administrator))
        return;
    // The lambdas keep references to bench and port, so both must outlive the commands object,
    // which is owned by the main widget.
    auto* commands = new AdminCommands([&bench]() -> db::Database& { return bench.database(); }, Session::shared(),
                                       prompter, bench.state(), port.mainWidget());
    // The probe is installed before the first refreshPasswordSystem(), so the password system is
    // read at once and again after each command.
    bench.setPasswordSystemProbe([&bench] { return passwordSystemOn(bench.database()); });
    bench.refreshPasswordSystem();
    QObject::connect(commands, &AdminCommands::finished, commands, [&port, &bench] {
        port.guarded([&] {
            bench.refreshPasswordSystem();
            bench.settings().reload();
            port.reloadTable();
        });
    });
    port.attach(MainCommand::Administrator, [commands] { commands->administratorClick(); });
    port.attach(MainCommand::ChangeUser, [commands] { commands->changeUserClick(); });
    port.attach(MainCommand::ChangePassword, [commands] { commands->changePasswordClick(); });
}

} // namespace vexa::admin
