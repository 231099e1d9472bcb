// "Генерация таблиц ГСО..." on the main window of a demo database: the
// theme generated through the window, stage VII opening the precision
// window on the generated tables, the new table shown afterwards.

#include "app/MainWindowFixture.h"
#include "structure/GenerationWindow.h"
#include "structure/PrecisionDialog.h"
#include "structure/StructureCommands.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::structure;
using workspace::MainCommand;

namespace {

class GenerationCommand : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        openWindow([](app::MainWindow& w) { installStructureCommands(w, w.workbench()); });
    }
};

} // namespace

TEST_F(GenerationCommand, ThemeGeneratedThroughTheWindowIsShownByTheMainWindow)
{
    w->setYear(2022);
    int precisionTables = -1;
    bool shown = false;
    QTimer::singleShot(0, w.get(), [&] {
        auto* window = qobject_cast<GenerationWindow*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "no window";
            return;
        }
        shown = true;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Генерация таблиц ГСО"));
        prompter.chooseFolderAnswer(QStringLiteral(VEXA_GSO_DIR));
        window->stageButton(1)->click();
        window->stageButton(2)->click();
        prompter.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
        window->stageButton(3)->click();
        EXPECT_TRUE(window->logView()->toPlainText().contains(QStringLiteral("Пополнение таблицы строк... ok.")));
        QTimer::singleShot(0, window, [&] {
            if (auto* d = qobject_cast<PrecisionDialog*>(QApplication::activeModalWidget())) {
                precisionTables = d->tables()->count();
                d->reject();
            }
        });
        window->stageButton(7)->click();
        window->closeButton()->click();
    });
    w->command(MainCommand::GenerateTables)->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w->command(MainCommand::GenerateTables)->isVisible());
    // the generated tables 400..403, not the tables below 400
    EXPECT_EQ(precisionTables, 4);
    // the lists are read again: the new table is there to be shown
    ASSERT_TRUE(w->showTable(403));
    EXPECT_TRUE(w->tableModel()->layout().multiRow);
    EXPECT_GE(w->tableModel()->layout().columnOf(QStringLiteral("N2")), 0);
}
