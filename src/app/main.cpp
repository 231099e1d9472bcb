// Start of the windowed program: one instance per user, the command line,
// the splash, the data module, the main window, the login, the event loop.

#include "admin/AdminCommands.h"
#include "admin/Rights.h"
#include "admin/LoginDialog.h"
#include "app/ConnectionConfig.h"
#include "app/Installation.h"
#include "app/InstallDialog.h"
#include "workspace/SharedData.h"
#include "app/StartupSteps.h"
#include "app/WaitWindow.h"
#include "app/SingleInstance.h"
#include "app/StartAction.h"
#include "app/TerminationSignals.h"
#include "app/SplashWindow.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "app/SubsystemCommands.h"
#include "app/VexaApplication.h"
#include "app/WindowOnStart.h"
#include "common/BusyCursor.h"
#include "common/Clock.h"
#include "common/Locale.h"
#include "common/ProgramFolder.h"
#include "common/WidgetPrompter.h"
#include "common/WindowState.h"
#include "exchange/DataImport.h"
#include "exchange/MassImportDialog.h"

#include <memory>

using namespace vexa;
using namespace vexa::app;

// Exits with status 0 after install, uninstall or a refused install dialog, and with 1 when
// install or a password change throws. A successful password change breaks out of the switch and
// goes on into a normal start. Only the Work path and a successful password change reach the
// splash.
int main(int argc, char** argv)
{
    VexaApplication app(argc, argv);
    fixProcessLocale();
    QApplication::setApplicationName(QStringLiteral("Вексарий"));

    SingleInstance instance;
    if (!instance.acquire())
        return 0; // the running program was asked to come forward

    WidgetPrompter prompter;
    const QString folder = programFolder();
    app.setLogFolder(folder);
    app.setPrompter(&prompter);

    // startAction gets the arguments without the program path and the program path on its own.
    switch (startAction(QCoreApplication::arguments().mid(1), QCoreApplication::arguments().value(0))) {
    case StartAction::Install: {
        InstallDialog dialog(prompter, defaultInstallFolder(), defaultPassword(folder));
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        WaitWindow wait;
        try {
            BusyCursor busy;
            InstallRequest request;
            request.sourceFolder = folder;
            request.executablePath = QCoreApplication::applicationFilePath();
            request.targetFolder = dialog.folder();
            request.password = dialog.password();
            request.now = QDateTime::currentDateTime();
            install(request, prompter, wait, LauncherFolders::forUser());
        } catch (...) {
            app.handleError(std::current_exception());
            return 1;
        }
        return 0;
    }
    case StartAction::Uninstall:
        removeUserTraces(prompter, LauncherFolders::forUser(), WindowState::defaultFile());
        return 0;
    case StartAction::ChangePassword:
        try {
            ConnectionConfig(folder, prompter).changePassword();
        } catch (...) {
            app.handleError(std::current_exception());
            return 1;
        }
        // Unlike Install and Uninstall, this case does not return, so the normal start follows the
        // new password.
        break;
    case StartAction::Work:
        break;
    }

    // Qt's override cursor is a stack, so each busy=true push must be matched by one busy=false
    // pop. Otherwise the wait cursor stays after the work ends.
    BusyCursor::setHandler([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    auto intro = std::make_unique<SplashWindow>();
    intro->showNow();
    prompter.setParent(intro.get()); // boxes stay above the splash

    // Declared before the data module, which still closes them when it goes.
    WaitWindow wait;
    workspace::SharedData shared;
    DatabaseSession dm(folder, prompter);
    SystemClock clock;
    db::ContentUpdateHooks contentHooks;
    // The hook captures dm, folder, prompter, wait and clock by reference. It is valid only while
    // main is running, which is as long as dm can call it.
    contentHooks.loadReference = [&](const QString& spravPath) {
        exchange::updateReferenceAtStart(dm.database(), spravPath, folder, prompter, wait, clock);
    };
    installStartupSteps(dm, shared, prompter, wait, folder, contentHooks);
    // The login dialog is parented to the splash, so intro must stay alive until runLogin returns.
    // It is reset only afterwards.
    dm.setLoginHook([&] {
        return admin::runLogin(dm.database(), admin::Session::shared(), prompter, WindowState::shared(), intro.get());
    });
    app.setConnectedProbe([&dm] { return dm.isConnected(); });
    // A termination request is honoured from the start, a box of the
    // start-up steps included; the engine's own handlers come with every
    // attachment and are replaced at once.
    TerminationSignals termination;
    // arm() runs after each successful connect, because a new attachment brings the engine's own
    // handlers. If connect throws, arm is not reached.
    dm.setConnector([&termination](const db::ConnectionParams& params) {
        auto db = db::Database::connect(params);
        termination.arm();
        return db;
    });
    // Stays null until the main window is shown, so an early termination finds nothing to close
    // and the close callback yields false.
    MainWindow* runningWindow = nullptr;
    connectTermination(termination,
                       {[] { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); },
                        [&runningWindow] { return runningWindow && runningWindow->close(); },
                        [&dm] { dm.abandon(); }, {}});
    // Queued, so a quit requested during start-up waits for the event loop and takes effect once
    // app.exec() runs.
    QObject::connect(&dm, &DatabaseSession::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    try {
        // A start failure is only reported here. Whether the program goes on is decided by the
        // isConnected check below.
        dm.start();
    } catch (...) {
        app.handleError(std::current_exception());
    }

    MainWindow mainWindow(dm, shared, prompter, folder, WindowState::shared());
    QObject::connect(&instance, &SingleInstance::activationRequested, &mainWindow, &MainWindow::bringToFront);
    // The mass-import window is made at start and stays hidden until its command.
    exchange::MassImportDialog massImport(&mainWindow);
    massImport.hide();
    installSubsystemCommands(mainWindow, massImport);

    // The main window is already built, but without a connection or after a termination request
    // the program ends with status 1.
    if (!dm.isConnected() || dm.terminateRequested())
        return 1;
    // A failed or cancelled login ends the program with status 0.
    if (!dm.runLogin())
        return 0;

    // Boxes are reparented to the main window before the splash goes, so later prompts stay above
    // the window the user works in.
    intro.reset();
    prompter.setParent(&mainWindow);
    admin::installUserCommands(mainWindow, mainWindow.workbench(), prompter);
    mainWindow.show();
    // Set only once the window is shown, so from here on a termination request may close it.
    runningWindow = &mainWindow;
    mainWindow.initWorkspace();
    openWindowOnStart(mainWindow, qEnvironmentVariable(OpenWindowVariable));
    return app.exec();
}
