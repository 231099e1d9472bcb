// The window "Отчетные формы (MS Excel)": the forms of the theme, making the
// chosen one, "Прервать" while it is made, the choices kept.

#include "FormFixtures.h"
#include "common/Clock.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "outside/ReportFormDialog.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::outside;

namespace {

class ReportFormDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared database keeps these TBLEXCEL rows between tests, so the static flag inserts
        // them only in the first SetUp; inserting them again would repeat the forms in the list.
        static bool loaded = false;
        if (!loaded) {
            loaded = true;
            // Form 21 is inserted before form 20 to check that the list is ordered by number. Only
            // form 20 has a search area (1|1 to 30|5), and form 22 belongs to theme 089, so it
            // must not be listed.
            db().execute(QStringLiteral("insert into TBLEXCEL (A, B, TBLNAME) values (21, 'Вторая форма', '088')"), {}, true);
            db().execute(QStringLiteral("insert into TBLEXCEL (A, B, TBLNAME, RANGBEG, RANGEND) "
                                        "values (20, 'Первая форма', '088', '1|1', '30|5')"),
                         {}, true);
            db().execute(QStringLiteral("insert into TBLEXCEL (A, B, TBLNAME) values (22, 'Чужая тема', '089')"), {}, true);
        }
        // Every test gets a new home folder, so only form 20 has a template (Xlss/20.xlsx) and
        // form 21 has none.
        QDir().mkpath(home.filePath(QStringLiteral("Xlss")));
        outside::test::SheetCells cells;
        // Rows 5 to 25 of column 2 give 21 directives, all inside the 30|5 area; r % 3 cycles
        // through the three of them. Hence 21 cells are expected to be filled.
        static const char* const directives[] = {"[**]170101|1|001|1", "[**]170101|1|001|2", "[**]170101|1|001|3"};
        for (int r = 5; r <= 25; ++r)
            cells.push_back({r, 2, directives[r % 3]});
        outside::test::writeSheets(home.filePath(QStringLiteral("Xlss/20.xlsx")), {cells});
    }
    db::Database& db() { return vexa::test::sharedDatabase(); }
    // With HalfYear periodicity and II полугодие as the current period, the dialog offers three
    // periods and preselects that one with the year 2025.
    ReportFormContext context()
    {
        ReportFormContext c;
        c.database = &db();
        c.rights = &rights;
        c.prompter = &prompter;
        c.launcher = &launcher;
        c.clock = &clock;
        c.state = &state;
        c.programFolder = home.path();
        c.themeCode = QStringLiteral("088");
        c.periodClass = workspace::PeriodClass::HalfYear;
        c.quarterNames = {QStringLiteral("I квартал"), QStringLiteral("II квартал"), QStringLiteral("III квартал"),
                          QStringLiteral("IV квартал")};
        c.currentPeriodName = QStringLiteral("II полугодие");
        c.currentYear = 2025;
        return c;
    }

    QTemporaryDir home, config;
    outside::test::TableRights rights;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    FixedClock clock{QDateTime(QDate(2026, 1, 20), QTime(12, 0))};
    // The window state is written inside this test's config folder, so remembered choices carry
    // only between dialogs opened within the same test.
    WindowState state{config.filePath(QStringLiteral("state.ini"))};
};

} // namespace

TEST_F(ReportFormDialogTest, MakesTheChosenFormOfTheTheme)
{
    ReportFormDialog w(context());
    EXPECT_EQ(w.objectName(), QStringLiteral("TftblExcel"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Отчетные формы (MS Excel)"));
    // Two rows, because only forms 20 and 21 belong to theme 088.
    ASSERT_EQ(w.formList()->rowCount(), 2);
    EXPECT_EQ(w.formList()->item(0, 0)->text(), QStringLiteral("Первая форма")) << "ordered by number";
    EXPECT_EQ(w.periodBox()->count(), 3);
    EXPECT_EQ(w.periodBox()->currentText(), QStringLiteral("II полугодие"));
    EXPECT_EQ(w.yearBox()->value(), 2025);
    EXPECT_TRUE(w.consolidatedButton()->isChecked()) << "the consolidated table by default";

    w.formList()->setCurrentCell(0, 0);
    w.enteredButton()->setChecked(true);
    w.yearBox()->setValue(2024);
    w.makeButton()->click();
    EXPECT_EQ(w.lastResult().status, ReportFormResult::Status::Done) << w.lastResult().message.toStdString();
    EXPECT_EQ(w.lastResult().filled, 21);
    EXPECT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("Закрыть"));
    EXPECT_TRUE(w.makeButton()->isEnabled());

    // A form without a template: the user is told.
    w.formList()->setCurrentCell(1, 0);
    w.makeButton()->click();
    EXPECT_EQ(w.lastResult().status, ReportFormResult::Status::Failed);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].contains(QStringLiteral("Не найден шаблон отчетной формы 21")));
}

TEST_F(ReportFormDialogTest, StopWhileMakingAndChoicesKept)
{
    {
        ReportFormDialog w(context());
        w.enteredButton()->setChecked(true);
        w.yearBox()->setValue(2023);
        QString during;
        // Pressed while the form is made: the button then reads "Прервать".
        QTimer::singleShot(0, &w, [&w, &during] {
            during = w.closeButton()->text();
            w.closeButton()->click();
        });
        w.makeClick();
        EXPECT_EQ(during, QStringLiteral("Прервать"));
        EXPECT_EQ(w.lastResult().status, ReportFormResult::Status::Stopped);
        // Stopping leaves fewer than the 21 cells filled, and result() stays 0, because pressing
        // the button while the form is made stops the work without closing the dialog.
        EXPECT_LT(w.lastResult().filled, 21);
        EXPECT_EQ(w.closeButton()->text(), QStringLiteral("Закрыть"));
        EXPECT_EQ(w.result(), 0);
    }
    // A new dialog on the same state file has to come back with the year and source set in the
    // scoped dialog above.
    ReportFormDialog again(context());
    EXPECT_EQ(again.yearBox()->value(), 2023) << "the year is remembered";
    EXPECT_TRUE(again.enteredButton()->isChecked()) << "and the source";
}
