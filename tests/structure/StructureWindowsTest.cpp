// The windows of precision, sections and the service columns on the main
// window of a demo database: each through its command, the main window
// showing the change at once.

#include "admin/ServiceCode.h"
#include "app/MainWindowFixture.h"
#include "db/Query.h"
#include "settings/SettingsCommands.h"
#include "structure/PrecisionDialog.h"
#include "structure/SectionCommands.h"
#include "structure/SectionDialog.h"
#include "structure/Sections.h"
#include "structure/ServiceColumns.h"
#include "structure/ServiceColumnsDialog.h"
#include "structure/StructureCommands.h"
#include "workspace/TableModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::structure;
using workspace::MainCommand;

namespace {

// Title of table 2; the dialog and the catalog title of a section are compared with it.
const QString BedsTitle = QStringLiteral("Коечный фонд и движение больных круглосуточного стационара");

class StructureWindows : public test::MainWindowFixture {
protected:
    // The base setup opens the database. Settings commands, with the precision launcher, and
    // structure commands are installed so that the main window has the commands these tests
    // trigger.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // After a fatal failure in the base setup there is no database to open a window on.
        if (HasFatalFailure())
            return;
        openWindow([](app::MainWindow& w) {
            settings::installSettingsCommands(w, w.workbench(), {}, precisionLauncher(w.workbench()));
            installStructureCommands(w, w.workbench());
        });
    }

    db::Database& db() { return dm->database(); }
    std::int64_t count(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    // Runs f on the modal window of type T once it shows, then closes it.
    template <typename T>
    void whenShown(std::function<void(T&)> f)
    {
        // The zero-delay timer runs only once the event loop turns, which happens inside the modal
        // window's own loop started by the command. whenShown must therefore be called before the
        // trigger, and f is captured by value because the lambda outlives this call.
        QTimer::singleShot(0, w.get(), [this, f] {
            // A null pointer means the active modal window is not of type T.
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window) {
                ADD_FAILURE() << "no window";
                return;
            }
            // Counting the handled windows lets each test assert that its callback really ran.
            ++shown;
            f(*window);
            // The window is rejected only if f left it open, so the modal loop returns and the
            // test goes on.
            if (window->isVisible())
                window->reject();
        });
    }

    int shown = 0;
};

} // namespace

TEST_F(StructureWindows, SectionAddedFromTheWindowAndRemovedByTheCommand)
{
    ASSERT_TRUE(w->showTable(2));
    // For table 2 the dialog shows its title and offers sections 1..99 starting at 1. Choosing 3
    // with Add gives table 403.
    whenShown<SectionDialog>([&](SectionDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Добавление разреза"));
        EXPECT_EQ(d.titleLabel()->text(), BedsTitle);
        EXPECT_EQ(d.section()->minimum(), 1);
        EXPECT_EQ(d.section()->maximum(), 99);
        EXPECT_EQ(d.section()->value(), 1);
        EXPECT_TRUE(d.addButton()->isDefault());
        d.section()->setValue(3);
        d.addButton()->click();
        EXPECT_EQ(d.added(), 403);
    });
    // The command opens the dialog modally; the callback runs inside it and the trigger returns
    // after it closes.
    w->command(MainCommand::AddSection)->trigger();
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(prompter.messages(), QStringList{text::SectionAdded});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // The lists are read again: the section is there to be shown.
    ASSERT_NE(w->catalog().table(403), nullptr);
    EXPECT_EQ(w->catalog().table(403)->title, BedsTitle + QStringLiteral(", разрез 3"));
    ASSERT_TRUE(w->showTable(403));
    EXPECT_TRUE(w->tableModel()->layout().multiRow);

    prompter.clear();
    prompter.answer(Answer::Ok);
    // The removal acts on the table shown, 403, answers Ok to the question, and drops the section
    // from the catalog.
    w->command(MainCommand::RemoveSection)->trigger();
    EXPECT_EQ(prompter.messages(), QStringList{text::SectionRemoved});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->catalog().table(403), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tblname where ntbl = '403'")), 0);
}

TEST_F(StructureWindows, ServiceColumnsOpenOnlyWithTheAccessCode)
{
    // A wrong code shows only the code prompt and no window. The second code opens the service
    // columns window.
    prompter.enter(QStringLiteral("k72"));
    w->command(MainCommand::ServiceColumns)->trigger();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().text, admin::ServiceCodePrompt);

    prompter.enter(QStringLiteral("k73"));
    whenShown<ServiceColumnsDialog>([&](ServiceColumnsDialog& d) {
        EXPECT_EQ(d.windowTitle(), text::ServiceColumnsCaption);
        EXPECT_EQ(d.digits()->text(), QStringLiteral("0"));
        EXPECT_EQ(d.closeButton()->toolTip(), QStringLiteral("Закрывает окно загрузки"));
        // Without a table number nothing happens.
        d.addButton()->click();
        EXPECT_TRUE(prompter.messages().isEmpty());
        d.table()->setText(QStringLiteral("150"));
        d.multiRow()->setChecked(true);
        d.addButton()->click();
        // Add leaves the value-column field at "0". A multi-row table with no values gives 3
        // service columns plus row_B and row_A, which is the 5 records checked below.
        EXPECT_EQ(d.valueColumns()->text(), QStringLiteral("0"));
    });
    w->command(MainCommand::ServiceColumns)->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompter.messages(), QStringList{text::ServiceColumnsDone});
    EXPECT_EQ(count(QStringLiteral("select count(*) from columns where tbl = 150")), 5);
}

TEST_F(StructureWindows, PrecisionFromTheSettingsWindowShowsInTheGrid)
{
    ASSERT_TRUE(w->showTable(2));
    whenShown<QDialog>([&](QDialog& settingsWindow) {
        // The search starts from any push button, so that the assert below reports the text found
        // rather than a null pointer when no button matches.
        auto* button = settingsWindow.findChild<QPushButton*>();
        for (QPushButton* b : settingsWindow.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Точность..."))
                button = b;
        ASSERT_EQ(button->text(), QStringLiteral("Точность..."));
        // The precision callback is registered before the click, because the click opens that
        // window modally inside the settings window.
        whenShown<PrecisionDialog>([&](PrecisionDialog& d) {
            EXPECT_EQ(d.windowTitle(), text::PrecisionCaption);
            EXPECT_GE(d.width(), 402);
            EXPECT_GE(d.height(), 250);
            // The list shows one entry per tblname record.
            EXPECT_EQ(d.tables()->count(), count(QStringLiteral("select count(*) from tblname")));
            // The second row is table 2.
            d.tables()->setCurrentRow(1);
            ASSERT_EQ(d.currentTable(), 2);
            EXPECT_EQ(d.digits()->value(), 0);
            d.digits()->setValue(3);
            d.changeButton()->click();
        });
        button->click();
    });
    w->command(MainCommand::Settings)->trigger();
    // Both windows, settings and precision, were handled.
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("ok")));
    ASSERT_TRUE(w->tableModel()->hasTable());
    EXPECT_EQ(w->tableModel()->table().ntbl, 2);
    // Every column of the grid, reloaded after the change, shows 3 decimals.
    for (const workspace::ColumnInfo& c : w->tableModel()->layout().columns)
        EXPECT_EQ(c.decimals, 3) << c.eng.toStdString();
}

TEST_F(StructureWindows, PrecisionOfTheGeneratedTablesOnly)
{
    // Opened directly, the dialog lists only three tables (400, 401 and 402), with 400 selected
    // first.
    PrecisionDialog d(db(), prompter, PrecisionTables::Generated);
    ASSERT_EQ(d.tables()->count(), 3);
    EXPECT_EQ(d.currentTable(), 400);
    d.tables()->setCurrentRow(2);
    EXPECT_EQ(d.currentTable(), 402);
    int changed = 0;
    // precisionChanged carries the number of the changed table, and every column of 402 is stored
    // with decimal_fm '1'.
    QObject::connect(&d, &PrecisionDialog::precisionChanged, [&](int table) { changed = table; });
    d.digits()->setValue(1);
    d.changeButton()->click();
    EXPECT_EQ(changed, 402);
    EXPECT_EQ(count(QStringLiteral("select count(*) from columns where tbl = 402 and decimal_fm <> '1'")), 0);
}
