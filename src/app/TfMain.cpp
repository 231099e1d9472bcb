/*
 * Builds the main window with a Tables menu that holds the database-path command and Exit, and
 * adds the Service menu once, after the login. The window's life follows the run: its placement is
 * restored on construction and saved on close, and the Temp work files are removed on close too. A
 * change of database path and the end of a service command both lead to initWorkspace.
 */
#include "app/TfMain.h"

#include "app/TfDM.h"
#include "app/WorkFiles.h"
#include "admin/AdminCommands.h"
#include "admin/Rights.h"
#include "common/WindowPlacement.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace vexa::app {

namespace {
const QString WindowName = QStringLiteral("TfMain");
const QSize MinimumSize(750, 500);
} // namespace

TfMain::TfMain(TfDM& dm, const QString& programFolder, WindowState& state, QWidget* parent)
    : QMainWindow(parent), dm_(dm), programFolder_(programFolder), state_(state)
{
    setObjectName(WindowName);
    setWindowTitle(QStringLiteral("Вексарий"));
    // This size is only the starting one; restorePlacement below receives the same size as well.
    resize(MinimumSize);

    tablesMenu_ = menuBar()->addMenu(QStringLiteral("Таблицы"));
    tablesMenu_->setObjectName(QStringLiteral("menuTables"));
    dbPathAction_ = tablesMenu_->addAction(QStringLiteral("Путь к базе данных"));
    dbPathAction_->setObjectName(QStringLiteral("actDbPath"));
    tablesMenu_->addSeparator();
    exitAction_ = tablesMenu_->addAction(QStringLiteral("Выход"));
    exitAction_->setObjectName(QStringLiteral("actExit"));

    connect(dbPathAction_, &QAction::triggered, this, &TfMain::dbPathClick);
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    connect(&dm_, &TfDM::databasePathChanged, this, &TfMain::initWorkspace);

    restorePlacement(this, state_, WindowName, MinimumSize);
}

void TfMain::bringToFront()
{
    // Clears only the minimized bit, so a maximized or full-screen state survives the restore.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TfMain::installServiceCommands(Prompter& prompter)
{
    // A second call does nothing, so the menu and its commands are never added twice.
    if (adminCommands_)
        return;
    serviceMenu_ = menuBar()->addMenu(QStringLiteral("&Сервис"));
    serviceMenu_->setObjectName(QStringLiteral("menuService"));
    adminCommands_ = new admin::AdminCommands([this]() -> db::Database& { return dm_.database(); },
                                              admin::Session::shared(), prompter, state_, this);
    adminCommands_->addTo(serviceMenu_);
    adminCommands_->refresh();
    connect(adminCommands_, &admin::AdminCommands::finished, this, &TfMain::initWorkspace);
}

void TfMain::initWorkspace()
{
    // The table workspace fills this window.
}

void TfMain::dbPathClick()
{
    dm_.choosePath();
}

void TfMain::closeEvent(QCloseEvent* event)
{
    savePlacement(this, state_, WindowName);
    removeWorkFiles(programFolder_);
    event->accept();
}

} // namespace vexa::app
