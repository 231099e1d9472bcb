// The exchange windows over the demo database: what each shows and what
// its buttons do, with the scripted prompter.

#include "ExchangeFixture.h"
#include "common/Launcher.h"
#include "common/WindowState.h"
#include "db/Settings.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/ExchangeWidgets.h"
#include "exchange/ThemeTablesDialog.h"
#include "exchange/StructureTablesDialog.h"
#include "exchange/DataExportDialog.h"
#include "exchange/StructureExportDialog.h"
#include "exchange/DataImportDialog.h"
#include "exchange/MassImportDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace vexa;
using namespace vexa::exchange;
using namespace vexa::test;

// Fixture for the exchange windows. It adds a settings store over the demo database, a window
// state kept in windows.ini under the test folder, and a launcher whose calls are only recorded,
// so a test can check what it was asked to open.
class ExchangeWindowsTest : public ExchangeFixture {
protected:
    // settings_ reads db() in its initializer, so the base fixture's database must already be open
    // here; the members are built in the order they are declared.
    ExchangeWindowsTest()
        : settings_(db())
        , state_(path(QStringLiteral("windows.ini")))
    {
    }
    // Builds the context that every window receives. All its pointers lead into this fixture's own
    // members, so a context must not outlive the fixture. The defaults are theme 020, I полугодие
    // 2025 and territory 170201; a test that needs another theme passes its code.
    ExchangeContext context(const QString& theme = QStringLiteral("020"))
    {
        ExchangeContext c;
        c.db = &db();
        c.settings = &settings_;
        c.prompter = &prompter_;
        c.launcher = &launcher_;
        c.clock = &clock_;
        c.rights = &rights_;
        c.state = &state_;
        c.programFolder = folder();
        c.themeCode = theme;
        // This name must be one that the windows' period boxes offer; the import window shows it
        // back as the box's current text.
        c.periodName = QStringLiteral("I полугодие");
        c.year = 2025;
        c.territory = QStringLiteral("170201");
        return c;
    }

    db::SettingsStore settings_;
    WindowState state_;
    RecordingLauncher launcher_;
};

TEST_F(ExchangeWindowsTest, ExportFileNameFollowsTheChoicesAndTheExportWrites)
{
    // The dialog rebuilds the file name from the folder, period, year and institution name
    // whenever one of them changes, as the checks after setValue and setCurrentText show.
    DataExportDialog w(context());
    w.folderEdit()->setFolder(folder());
    // The name is built as folder + "/" + period prefix "Iп" + "_" + year + "_" + institution name
    // + ".xml".
    EXPECT_EQ(w.fileEdit()->text(), folder() + QStringLiteral("/Iп_2025_Березовская ЦРБ.xml"));
    w.yearBox()->setValue(2026);
    EXPECT_EQ(QFileInfo(w.fileEdit()->text()).fileName(), QStringLiteral("Iп_2026_Березовская ЦРБ.xml"));
    // A month selects nothing in a half-yearly theme: the codes stay, the prefix follows.
    w.periodBox()->setCurrentText(QStringLiteral("Март"));
    EXPECT_EQ(QFileInfo(w.fileEdit()->text()).fileName(), QStringLiteral("03_2026_Березовская ЦРБ.xml"));
    EXPECT_EQ(w.periodCodes(), QStringList{QStringLiteral("Iп")});
    // Theme 020 is not 999, so the consolidated box stays hidden here whatever period is chosen.
    EXPECT_FALSE(w.consolidatedBox()->isVisibleTo(&w));

    // The half-year is chosen again before exporting, so the period code and the file name agree.
    w.periodBox()->setCurrentText(QStringLiteral("I полугодие"));
    w.exportButton()->click();
    // The scripted prompter records message boxes instead of showing them; the only message
    // expected here is the record count.
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages()[0].startsWith(QStringLiteral("Выгружено записей: ")));
    EXPECT_TRUE(QFileInfo::exists(w.fileEdit()->text()));

    // The journal button opens the export journal kept in the export folder; the recording
    // launcher only notes the target.
    w.journalButton()->click();
    ASSERT_EQ(launcher_.calls().size(), 1u);
    EXPECT_EQ(launcher_.calls()[0].target, QDir(folder()).filePath(ExportJournalName));
}

TEST_F(ExchangeWindowsTest, ConsolidatedBoxOnlyInTheMedstatThemeForATerritoryOrSeveralPeriods)
{
    // The yearly theme 999 with the whole year yields a single period code, as the comment on the
    // first check notes.
    ExchangeContext c = context(QStringLiteral("999"));
    c.periodName = QStringLiteral("Весь год");
    DataExportDialog w(c);
    EXPECT_FALSE(w.consolidatedBox()->isVisibleTo(&w)); // an institution, one period code
    // Choosing a territory rather than an institution shows the box. This is the same rule that
    // ExportRules checks through consolidatedOffered.
    w.territories()->setCurrent(QStringLiteral("010200"));
    EXPECT_TRUE(w.consolidatedBox()->isVisibleTo(&w));
}

TEST_F(ExchangeWindowsTest, TableChoiceOfTheTheme)
{
    // ChoiceTbl holds positions in the theme's table list, each ending in ';'. "0;2;" checks the
    // first and third of the three tables.
    settings_.setNow(db::key::ChoiceTbl, QStringLiteral("0;2;"));
    {
        // Each block builds a new dialog, so the stored choice is read again at the start of each
        // block.
        ThemeTablesDialog choice(db(), settings_, QStringLiteral("020"), prompter_);
        ASSERT_EQ(choice.tables()->count(), 3);
        EXPECT_EQ(choice.tables()->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(choice.tables()->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(choice.tables()->item(2)->checkState(), Qt::Checked);
        // Unchecking everything and closing is refused: the prompter shows ChooseTable and the
        // outcome is Refused.
        choice.uncheckAllButton()->click();
        choice.closeButton()->click();
        EXPECT_EQ(choice.result().outcome, ThemeTableChoice::Outcome::Refused);
        EXPECT_EQ(prompter_.messages(), QStringList{text::ChooseTable});
        EXPECT_EQ(settings_.value(db::key::ChoiceTbl), QStringLiteral("0;2;")); // a refusal stores nothing
    }
    {
        // The dialog starts from "0;2;" again, because the refusal saved nothing.
        ThemeTablesDialog choice(db(), settings_, QStringLiteral("020"), prompter_);
        choice.tables()->item(2)->setCheckState(Qt::Unchecked);
        choice.closeButton()->click();
        EXPECT_EQ(choice.result().outcome, ThemeTableChoice::Outcome::Some);
        // Positions become table numbers: position 0 is table 10, out of the theme's tables 10, 11
        // and 12.
        EXPECT_EQ(choice.result().tables, std::vector<int>{10});
        // Only the positions left checked are stored, so the stored choice shrinks to "0;".
        EXPECT_EQ(settings_.value(db::key::ChoiceTbl), QStringLiteral("0;"));
    }
    {
        ThemeTablesDialog choice(db(), settings_, QStringLiteral("020"), prompter_);
        // With every table checked the outcome is All. tableList joins the table numbers with ';'
        // and has no trailing separator, unlike the stored ChoiceTbl.
        choice.checkAllButton()->click();
        choice.reject(); // closing by the window's frame counts too
        EXPECT_EQ(choice.result().outcome, ThemeTableChoice::Outcome::All);
        EXPECT_EQ(choice.result().tableList, QStringLiteral("10;11;12"));
    }
}

TEST_F(ExchangeWindowsTest, ExportRefusesWithoutTablesAndAfterAnEmptyChoice)
{
    DataExportDialog w(context());
    w.folderEdit()->setFolder(folder());
    w.allTablesBox()->click(); // unchecked: choose tables
    // Unchecking "all tables" enables the button for choosing tables.
    EXPECT_TRUE(w.chooseTablesButton()->isEnabled());
    // The choice dialog is modal, so the click below blocks in its event loop. A zero-delay timer
    // queued first runs inside that loop and drives the dialog from there. ASSERT_NE in the lambda
    // only returns from the lambda.
    QTimer::singleShot(0, [] {
        auto* choice = qobject_cast<ThemeTablesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        choice->uncheckAllButton()->click();
        choice->closeButton()->click();
    });
    w.chooseTablesButton()->click();
    // An empty choice does not fall back to all tables: the box stays unchecked.
    EXPECT_EQ(w.allTablesBox()->checkState(), Qt::Unchecked);
    w.exportButton()->click();
    // One ChooseTable comes from the refused choice and one from the export, which refuses to run
    // with no tables.
    EXPECT_EQ(prompter_.messages(), (QStringList{text::ChooseTable, text::ChooseTable}));
    EXPECT_FALSE(QFileInfo::exists(w.fileEdit()->text()));
}

TEST_F(ExchangeWindowsTest, ImportWindowRunsAndShowsTheReport)
{
    // The header carries SENDER, and the single table-12 record uses year 2041, so it can be
    // counted afterwards.
    const QString f = writeFile(path(QStringLiteral("d.xml")),
                                exchangeFile(QStringLiteral("<SENDER>x</SENDER>"),
                                             QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD>"
                                                            "<GOD>2041</GOD><ROW>001</ROW><N1>5</N1></TBL>")));
    DataImportDialog w(context(), ImportMode::Data);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Загрузка данных из файла"));
    // The selection panel is hidden while "import all" is checked; each click on the box toggles
    // it.
    EXPECT_FALSE(w.selectionPanel()->isVisibleTo(&w));
    w.importAllBox()->click();
    EXPECT_TRUE(w.selectionPanel()->isVisibleTo(&w));
    // The panel's defaults come from the context's period name and year.
    EXPECT_EQ(w.periodBox()->currentText(), QStringLiteral("I полугодие"));
    EXPECT_EQ(w.yearBox()->value(), 2025);
    // A second click restores "import all", so no filter applies to the run.
    w.importAllBox()->click();

    w.fileEdit()->setText(f);
    // The queued Ok answers the question about keeping the changes.
    prompter_.answer(Answer::Ok);
    w.startButton()->click();
    // After the run the labels show the totals, the start button has its normal text again and
    // Close is enabled.
    EXPECT_EQ(w.resultLabel()->text(), QStringLiteral("Результаты загрузки (всего записей: 1):"));
    EXPECT_EQ(w.addedLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(w.errorLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.report()->toPlainText().endsWith(KeptLine));
    EXPECT_EQ(w.startButton()->text(), QStringLiteral("Загрузить"));
    EXPECT_TRUE(w.closeButton()->isEnabled());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where god = 2041")), 1);

    // A missing file is reported through the prompter; the window stays usable.
    w.fileEdit()->setText(path(QStringLiteral("none.xml")));
    w.startButton()->click();
    EXPECT_EQ(prompter_.messages().last(),
              QStringLiteral("Файл \"") + path(QStringLiteral("none.xml")) + QStringLiteral("\" не существует!"));
}

TEST_F(ExchangeWindowsTest, ReferenceImportIsForAdministratorsAndHidesTheFilters)
{
    DataImportDialog w(context(), ImportMode::Reference);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Загрузка справочной информации"));
    // Reference mode has no "import all" box and so no filters.
    EXPECT_FALSE(w.importAllBox()->isVisibleTo(&w));

    // A user record with only a name has no administrator right; the rights object is local, so c
    // must not be used after this test.
    admin::UserRecord u;
    u.name = QStringLiteral("oper");
    const admin::Rights oper = admin::Rights::ofUser(u);
    ExchangeContext c = context();
    c.rights = &oper;
    importReference(c, nullptr); // refused before any window opens
    EXPECT_EQ(prompter_.messages(), QStringList{NoAdministratorText});
}

TEST_F(ExchangeWindowsTest, MassImportWindowShowsTheBatchStatus)
{
    // a.xml holds one valid record; b.xml holds only an opening tag and cannot be read.
    QDir(folder()).mkpath(QStringLiteral("in"));
    writeFile(path(QStringLiteral("in/a.xml")),
              exchangeFile({}, QStringLiteral("<TBL><NTBL>12</NTBL><LPU>170101</LPU><PERIOD>Iп</PERIOD>"
                                              "<GOD>2042</GOD><ROW>001</ROW></TBL>")));
    writeFile(path(QStringLiteral("in/b.xml")), "<EGRUL>");
    // The dialog is built empty and gets its context from prepare(); importing before a folder is
    // set only asks for one.
    MassImportDialog w;
    w.prepare(context());
    w.importClick();
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Укажите папку для загрузки!")});

    w.folderEdit()->setFolder(path(QStringLiteral("in")));
    w.importClick();
    // One unreadable file marks the whole batch: the status turns red with MassErrorsStatus, "2/2"
    // shows that both files were processed, and the row from a.xml is still stored.
    EXPECT_EQ(w.status()->text(), MassErrorsStatus);
    EXPECT_TRUE(w.status()->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(w.fileCounter()->text(), QStringLiteral("2/2"));
    EXPECT_FALSE(w.resultLabel()->isVisibleTo(&w));
    EXPECT_TRUE(w.closeButton()->isEnabled());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbl where god = 2042")), 1);
}

TEST_F(ExchangeWindowsTest, ReferenceAndStructureExportWindows)
{
    ExchangeContext c = context();
    // The reference export always writes sprav.xml in the chosen folder.
    ReferenceExportDialog spr(c);
    spr.folderEdit()->setFolder(folder());
    EXPECT_EQ(spr.fileLabel()->text(), folder() + QStringLiteral("/sprav.xml"));
    spr.exportButton()->click();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("sprav.xml"))));

    // The chosen tables are shared by all structure dialogs, so they are cleared first; otherwise
    // a choice from another test would carry over.
    StructureExportDialog::setChosenTables({});
    StructureExportDialog tbl(c);
    tbl.folderEdit()->setFolder(folder());
    EXPECT_EQ(tbl.fileLabel()->text(), folder() + QStringLiteral("/StrucTbl.xml"));
    // With no tables chosen, the export refuses with ChooseTable and writes no file.
    tbl.exportButton()->click();
    EXPECT_EQ(prompter_.messages().last(), text::ChooseTable);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("StrucTbl.xml"))));

    // The structure choice is modal as well, so it is driven from a zero-delay timer in the same
    // way.
    QTimer::singleShot(0, [] {
        auto* choice = qobject_cast<StructureTablesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(choice, nullptr);
        choice->tables()->setCurrentRow(0); // a table of theme 010
        // Checking the group of the current row checks all three tables of that theme.
        choice->checkGroupButton()->click();
        choice->closeButton()->click();
    });
    tbl.chooseTablesButton()->click();
    // The shared choice holds three-digit table codes.
    EXPECT_EQ(StructureExportDialog::chosenTables(), (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
    tbl.exportButton()->click();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("StrucTbl.xml"))));
    EXPECT_TRUE(prompter_.messages().last().startsWith(QStringLiteral("Выгружено записей: ")));
}
