/*
 * Checks the main window built on the fixture's program folder: its title, its minimum size and
 * the visible items of the tables menu, then that the exit command hides it. Once the window is
 * destroyed, only the spreadsheet and document copies in Temp are gone. The size set before exit
 * is stored in windows.ini under TfMain, and a new window on the same state opens at that size.
 * Two more tests check that the path command shows exactly one dialog through the prompter, and
 * that a second SingleInstance on the folder fails and makes the first emit activationRequested.
 */
#include "ProgramFolderFixture.h"
#include "workspace/SharedData.h"
#include "app/SingleInstance.h"
#include "app/DatabaseSession.h"
#include "app/MainWindow.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::app;

using MainWindowFrame = vexa::test::ProgramFolderFixture;

TEST_F(MainWindowFrame, FrameMenuAndExitCleansTemp)
{
    ScriptedPrompter prompter;
    DatabaseSession dm(folder(), prompter);
    WindowState state(file("windows.ini"));
    // Of these three copies, the .xls and the .docx are expected to be removed on exit and the
    // .txt to stay.
    put("Temp/form.xls", "x");
    put("Temp/letter.docx", "x");
    put("Temp/notes.txt", "x");

    workspace::SharedData shared;
    {
        // The window lives in this block so that both its exit and its destructor have run before
        // Temp and the saved placement are checked.
        MainWindow w(dm, shared, prompter, folder(), state);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Вексарий"));
        EXPECT_EQ(w.minimumSize(), QSize(750, 500));
        EXPECT_EQ(w.tablesMenu()->title(), QStringLiteral("&Таблицы"));
        QStringList items;
        for (QAction* a : w.tablesMenu()->actions())
            if (!a->isSeparator() && a->isVisible()) // other subsystems' commands wait to be attached
                items << a->text();
        EXPECT_EQ(items, QStringList({"Заполнить &таблицу", "&Удалить данные...", "Предыдущая", "Следующая",
                                      "&Путь к базе данных", "Вы&ход"}));

        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // 900×640 is the size that must come back from the saved placement and from the second
        // window below.
        w.resize(900, 640);
        w.exitAction()->trigger();
        EXPECT_FALSE(w.isVisible());
    }
    EXPECT_FALSE(has("Temp/form.xls"));
    EXPECT_FALSE(has("Temp/letter.docx"));
    EXPECT_TRUE(has("Temp/notes.txt"));

    // The placement is back in the next run.
    const auto placement = state.placement("TfMain");
    ASSERT_TRUE(placement.has_value());
    EXPECT_EQ(placement->geometry.size(), QSize(900, 640));
    MainWindow again(dm, shared, prompter, folder(), state);
    EXPECT_EQ(again.size(), QSize(900, 640));
}

TEST_F(MainWindowFrame, PathCommandGoesThroughTheDataModule)
{
    ScriptedPrompter prompter;
    DatabaseSession dm(folder(), prompter);
    WindowState state(file("windows.ini"));
    workspace::SharedData shared;
    MainWindow w(dm, shared, prompter, folder(), state);
    // The next dialog is cancelled, so the command returns after one dialog and only its caption
    // is checked.
    prompter.cancelDialog();
    w.dbPathAction()->trigger();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().caption, PathDialogTitle);
}

TEST_F(MainWindowFrame, SecondInstanceAsksTheFirstToComeForward)
{
    SingleInstance first(folder());
    ASSERT_TRUE(first.acquire());
    // The spy is attached before the second instance tries, so the signal cannot come before it is
    // watched; wait runs the event loop for at most 5000 ms.
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(folder());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(asked.wait(5000));
}
