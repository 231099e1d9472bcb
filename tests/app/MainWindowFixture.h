#pragma once
// The main window on a fresh demo database in a temporary program folder:
// scripted boxes, a fixed day, a recording launcher, and the errors the
// window reports collected instead of shown.

#include "ProgramFolderFixture.h"
#include "admin/Rights.h"
#include "workspace/SharedData.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "db/ScriptRunner.h"

#include <QTest>
#include <functional>
#include <memory>

namespace vexa::test {

class MainWindowFixture : public ProgramFolderFixture {
protected:
    explicit MainWindowFixture(QDateTime now = QDate(2025, 3, 10).startOfDay()) : clock(std::move(now)) {}

    ScriptedPrompter prompter;
    FixedClock clock;
    RecordingLauncher launcher;
    workspace::SharedData shared;
    std::unique_ptr<WindowState> state;
    std::unique_ptr<app::DatabaseSession> dm;
    std::unique_ptr<app::MainWindow> w;
    QStringList errors;

    // The demo database and vexa.ini in the folder, the data module started.
    void SetUp() override
    {
        admin::Session::shared().logIn(admin::Rights::passwordSystemOff());
        db::createDatabase(file("vexa.gdb"), QString(), /*demo=*/true, /*forcedWrites=*/false);
        put("vexa.ini", ("dbPath=" + folder() + "/\nPassword=\n").toUtf8());
        state = std::make_unique<WindowState>(file("windows.ini"));
        dm = std::make_unique<app::DatabaseSession>(folder(), prompter);
        dm->setOpenDatasets([this](db::Database& db) { shared.open(db); });
        dm->setCloseDatasets([this] { shared.close(); });
        ASSERT_TRUE(dm->start());
    }

    void TearDown() override
    {
        w.reset();
        dm.reset();
        admin::Session::shared().logIn(admin::Rights::passwordSystemOff());
    }

    // Makes, shows and fills the main window; `prepare` runs before it is
    // shown (the commands of other subsystems).
    void openWindow(const std::function<void(app::MainWindow&)>& prepare = {})
    {
        w = std::make_unique<app::MainWindow>(*dm, shared, prompter, folder(), *state);
        w->setClock(clock);
        w->setLauncher(launcher);
        w->setErrorHandler([this](std::exception_ptr e) { errors << describe(e, true).text; });
        if (prepare)
            prepare(*w);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->initWorkspace();
    }
};

} // namespace vexa::test
