// The generation window: stages run from their buttons, the log, the stop
// through the running stage's button, and the two correction windows.

#include "GenerationFixture.h"
#include "structure/GenerationDialogs.h"
#include "structure/GenerationWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

using namespace vexa;
using namespace vexa::test;
using namespace vexa::structure;

// The fixture's window gets the fixture's database, scripted prompter and GenYear. Its last
// argument is a callback that only counts the requests to open the precision window, so no real
// window appears.
class GenerationWindowTest : public GenerationFixture {
protected:
    // Each call builds a new window with a null parent, so the returned unique_ptr is its only
    // owner.
    std::unique_ptr<GenerationWindow> window()
    {
        return std::make_unique<GenerationWindow>(db(), prompter_, GenYear, nullptr,
                                                  [this](QWidget*) { ++precisionOpened_; });
    }
    // Raised by the callback passed at construction. Stage button 7 should leave it at exactly 1.
    int precisionOpened_ = 0;
};

TEST_F(GenerationWindowTest, StagesRunFromTheirButtonsAndLogTheirSteps)
{
    auto w = window();
    EXPECT_EQ(w->stageButton(3)->text(), QStringLiteral("III этап: Генерация"));
    EXPECT_TRUE(w->stageButton(1)->toolTip().contains(QStringLiteral("Pokaz -> pkz")));

    prompter_.chooseFolderAnswer(ShippedGso);
    w->stageButton(1)->click();
    EXPECT_TRUE(w->logView()->toPlainText().contains(QStringLiteral("GRF.DBF -> grf (IBM866)... записей: 11 ok.")));
    w->stageButton(2)->click();
    EXPECT_TRUE(w->logView()->toPlainText().contains(QStringLiteral("str: a1 -> a1tmp... ok.")));

    // while III runs its button reads "Остановить" and "Закрыть" waits; pressing it stops the stage
    const QByteArray before = digest();
    QString captionWhileRunning;
    bool closeEnabledWhileRunning = true;
    // A zero-delay timer fires only once the event loop runs. Here that happens while stage III is
    // working, so the lambda reads the caption and the Close state mid-run, then clicks the same
    // button again to stop the stage.
    QTimer::singleShot(0, w.get(), [&] {
        captionWhileRunning = w->stageButton(3)->text();
        closeEnabledWhileRunning = w->closeButton()->isEnabled();
        w->stageButton(3)->click();
    });
    // Four Ok answers are queued for the prompts stage III may raise before the timer stops it.
    prompter_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    w->stageButton(3)->click();
    EXPECT_EQ(captionWhileRunning, QStringLiteral("Остановить"));
    EXPECT_FALSE(closeEnabledWhileRunning);
    // An unchanged digest shows that the stopped run left the database exactly as it found it.
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(w->logView()->toPlainText().contains(QStringLiteral("Прервано.")));
    // After the stop, the button takes back its stage caption and Close becomes usable again.
    EXPECT_EQ(w->stageButton(3)->text(), QStringLiteral("III этап: Генерация"));
    EXPECT_TRUE(w->closeButton()->isEnabled());

    // run to the end this time
    prompter_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    w->stageButton(3)->click();
    // Only a completed run leaves these four rows, since the stopped run changed nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tblname where tblname = '999'")), 4);
    // Stage button 7 goes through the fixture's callback instead of opening a window.
    w->stageButton(7)->click();
    EXPECT_EQ(precisionOpened_, 1);
}

TEST_F(GenerationWindowTest, RowsEditorStoresEditsAndShowsTheCount)
{
    // The rows editor needs descriptions that are loaded, split and then generated, so that ROWS
    // has data for GenYear.
    loadAndSplit();
    generate();
    RowsEditorDialog d(db(), GenYear);
    // The table list holds only tables with more than one row, so 400 and 403 give a count of 2.
    ASSERT_EQ(d.tables()->count(), 2); // 400 and 403 have several rows
    EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Строк: 5"));
    // An edit in a cell is written at once, with no save step. The query that follows reads it
    // back as the next value of row '003' in table 400.
    d.rows()->item(2, 2)->setText(QStringLiteral("006"));
    EXPECT_EQ(db().scalarText(QStringLiteral("select next from \"ROWS\" where tbl = 400 and god = ? and a = '003'"),
                              {GenYear}),
              QStringLiteral("006"));
    // Choosing the other table refreshes the row count to that table's 3 rows.
    d.tables()->setCurrentIndex(1);
    EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Строк: 3"));
}

TEST_F(GenerationWindowTest, BindingWindowFiltersBindsAndAsksOnClose)
{
    loadAndSplit();
    generate();
    // Gives condition 40000003 a text opened with two brackets, the form the DoubleOpen filter
    // picks out. It is committed so the dialog's own queries see it.
    db().execute(QStringLiteral("update pkz set a2 = '((030,1100,001,*)) = 0' where a1 = '40000003'"));
    db().commitRetaining();
    // The digest is taken after this setup, so the check after closing covers only the dialog's
    // own edits.
    const QByteArray before = digest();
    {
        ConditionBindingDialog d(db(), prompter_, GenYear);
        // The binding part stays hidden until its choice is clicked.
        EXPECT_FALSE(d.bindingPart()->isVisibleTo(&d));
        d.bindingChoice()->click();
        EXPECT_TRUE(d.bindingPart()->isVisibleTo(&d));
        // All five conditions are listed. The DoubleOpen filter narrows them to the one changed
        // above, and All restores the full list.
        EXPECT_EQ(d.conditions()->rowCount(), 5);
        d.filterButton(ConditionFilter::DoubleOpen)->click();
        ASSERT_EQ(d.conditions()->rowCount(), 1);
        d.filterButton(ConditionFilter::All)->click();

        // 400: С on the first condition, По on the second; copied and multiplied onto 401
        d.tables()->setCurrentRow(0);
        d.conditions()->setCurrentCell(0, 0);
        d.fromButton()->click();
        d.conditions()->setCurrentCell(1, 0);
        d.toButton()->click();
        // beside the demo's range of the table
        ASSERT_EQ(d.ranges()->rowCount(), 2);
        d.ranges()->setCurrentCell(1, 0);
        // Range row 1 is copied and pasted onto table 401, which gives 401 the same usl1 and usl2.
        // The query shows both uslk rows before the dialog closes.
        d.copyButton()->click();
        d.tables()->setCurrentRow(1);
        d.pasteButton()->click();
        EXPECT_EQ(rows(QStringLiteral("select forma, usl1, usl2 from uslk where usl1 like '4%' order by forma")),
                  (QStringList{QStringLiteral("400|40000001|40000002"), QStringLiteral("401|40000001|40000002")}));
        // On closing, the dialog asks whether to save. Answering No discards every edit, which the
        // digest check confirms.
        prompter_.answer(Answer::No);
        d.reject();
    }
    EXPECT_EQ(prompter_.transcript().last(), QStringLiteral("Запрос: Сохранить изменения?"));
    EXPECT_EQ(digest(), before);

    {
        ConditionBindingDialog d(db(), prompter_, GenYear);
        // A condition's text edited in the grid is kept in pkz when Yes is answered on closing.
        d.conditions()->item(4, 1)->setText(QStringLiteral("012,1000,001,* >= 0"));
        prompter_.answer(Answer::Yes);
        d.reject();
    }
    EXPECT_EQ(db().scalarText(QStringLiteral("select a2 from pkz where a1 = '41000002'")),
              QStringLiteral("012,1000,001,* >= 0"));
}
