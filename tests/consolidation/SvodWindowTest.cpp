// The consolidation window and the wizard on the small region, offscreen.

#include "SvodFixture.h"

#include "admin/Rights.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "consolidation/ConsolidationWindow.h"
#include "consolidation/NewUnitDialog.h"
#include "documents/GridReader.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::consolidation;
using namespace vexa::test::svod;

namespace {

// Each test builds its own seeded database through makeFixture in a member initializer. Members
// initialise in declaration order, so f exists before the db reference binds to it, and db exists
// before settings uses it. Window state goes to an ini file in a separate temporary directory.
// switched collects the ntbl texts the window asks the main window to switch to.
class SvodWindow : public ::testing::Test {
protected:
    Fixture f = makeFixture();
    db::Database& db = *f.db;
    db::SettingsStore settings{db};
    db::LookupSets lookups;
    workspace::TableCatalog catalog;
    workspace::PeriodTable periods;
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    WindowState state{dir.filePath(QStringLiteral("windows.ini"))};
    QStringList switched;

    // Loads the lookups, table catalog and periods from the seeded database. context()
    // dereferences catalog results, so it only works after this has run.
    void SetUp() override
    {
        lookups.load(db);
        catalog.load(db);
        periods.load(db);
    }

    // Builds a window context for one table with year 2025 and territory 010100. The table and its
    // theme are dereferenced without a check, so ntbl must be in the catalog. switchTable records
    // each requested table in switched.
    SvodContext context(int ntbl, int periodPosition = 1)
    {
        SvodContext c{db, settings, lookups, prompter, catalog, periods, state};
        c.table = *catalog.table(ntbl);
        c.theme = *catalog.themeOf(c.table);
        c.periodPosition = periodPosition;
        c.year = 2025;
        c.territory = QStringLiteral("010100");
        c.programFolder = dir.path();
        c.switchTable = [this](const workspace::TableInfo& t) { switched << t.ntblText; };
        return c;
    }

    // Finds the first column whose header starts with caption and returns that cell's text. When
    // no header matches, it returns a marker naming the caption, so a bad caption shows up in the
    // failed assertion instead of as an invalid index.
    static QString cellText(QTableView* grid, int row, const QString& caption)
    {
        auto* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().startsWith(caption))
                return m->index(row, c).data().toString();
        return QStringLiteral("<no column %1>").arg(caption);
    }
};

} // namespace

TEST_F(SvodWindow, BuildsTheChosenTerritoryAndShowsItsLines)
{
    SvodContext c = context(101);
    std::optional<ConsolidatedKey> exported;
    c.exportGrid = [&](ExportKind, const ConsolidatedKey& k) { exported = k; };
    ConsolidationWindow w(std::move(c));
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Формирование свода (ф.1010000 т.000100)"));
    // a quarterly theme: the quarters, the half-years, 1-3, the year; the main window's quarter
    EXPECT_EQ(w.periodList()->count(), 8);
    // periodPosition 1 from context() selects the second quarter among the eight entries.
    EXPECT_EQ(w.periodList()->currentText(), QStringLiteral("II квартал"));
    EXPECT_FALSE(w.groupList()->isVisible());
    EXPECT_FALSE(w.navigationPanel()->isVisible());
    ASSERT_TRUE(w.selectTerritory(QStringLiteral("010100")));

    // Answers are queued before the click; pending() of zero afterwards shows that exactly this
    // one question was asked.
    prompter.answer(Answer::Yes); // lines of the institutions
    QTest::mouseClick(w.buildButton(), Qt::LeftButton);
    EXPECT_EQ(prompter.pending(), 0u);
    // Three rows: the unit line first, then one line for each member institution.
    ASSERT_EQ(w.result()->rowCount(), 3);
    EXPECT_EQ(cellText(w.grid(), 0, QStringLiteral("Сумма")), QStringLiteral("22"));
    EXPECT_EQ(cellText(w.grid(), 0, QStringLiteral("Учреждение")), QStringLiteral("Район 1"));
    EXPECT_EQ(cellText(w.grid(), 1, QStringLiteral("Учреждение")), QStringLiteral("Больница 1"));
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("Закрыть"));
    // Without administrator the result stays read-only; the next test shows the editable case.
    EXPECT_FALSE(w.result()->flags(w.result()->index(0, 2)) & Qt::ItemIsEditable);

    // a document of the window shows its lines, not only the stored total
    QTest::mouseClick(w.excelButton(), Qt::LeftButton);
    ASSERT_TRUE(exported.has_value());
    // A non-zero workKey lets readExportRequest read the window's working lines, so the document
    // has all three rows rather than only the stored total.
    EXPECT_NE(exported->workKey, 0);
    documents::GridQuery q{exported->table.ntbl, exported->territory, exported->period, exported->year, true,
                           exported->workKey};
    const documents::ExportRequest doc = documents::readExportRequest(db, q);
    ASSERT_EQ(doc.grid.rows.size(), 3u);
    const int lpu = doc.grid.columnOf(QStringLiteral("lpu_"));
    ASSERT_GE(lpu, 0);
    EXPECT_EQ(doc.grid.rows[0][std::size_t(lpu)].toString(), QStringLiteral("Район 1"));
    EXPECT_EQ(doc.grid.rows[1][std::size_t(lpu)].toString(), QStringLiteral("Больница 1"));

    // only units are listed without "Показывать учреждения в списке", and the choice is kept
    w.institutionsBox()->setChecked(false);
    // With institutions hidden, only the nine KODIF codes that are units remain: 010100, 010200,
    // 010300, 990000, 170598, 980000, 970000, 960000 and 019500.
    EXPECT_EQ(w.territories()->rowCount(), 9);
    EXPECT_FALSE(w.selectTerritory(QStringLiteral("170101")));
    w.reject();
    // Passing true as the default means a false result proves that closing the window wrote the
    // unchecked state to the ini file.
    EXPECT_FALSE(state.boolValue(QStringLiteral("TfSvod"), QStringLiteral("ShowInstitutions.Checked"), true));
    // Closing the window leaves the temp table empty.
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from temp")), 0);
}

// An administrator's edit of the unit line is saved into SVOD when focus leaves the grid. After N1
// is set to 30, N2 is still 110 + 55 = 165, the end-of-period values of 170101 and 170102 for
// period II.
TEST_F(SvodWindow, AdministratorCorrectsTheTerritoryLine)
{
    SvodContext c = context(101);
    c.administrator = true;
    ConsolidationWindow w(std::move(c));
    w.show();
    w.selectTerritory(QStringLiteral("010100"));
    prompter.answer(Answer::No);
    w.buildClick();
    ASSERT_EQ(w.result()->rowCount(), 1);
    // The N1 column is located by field name rather than by header caption.
    int col = -1;
    for (int i = 0; i < w.result()->columnCount(); ++i)
        if (w.result()->field(i) == QStringLiteral("N1"))
            col = i;
    ASSERT_GE(col, 0);
    const QModelIndex cell = w.result()->index(0, col);
    ASSERT_TRUE(w.result()->flags(cell) & Qt::ItemIsEditable);
    ASSERT_TRUE(w.result()->setData(cell, QStringLiteral("30")));
    // leaving the grid stores the line into the territory's SVOD row
    QApplication::setActiveWindow(&w);
    w.grid()->setFocus();
    QApplication::processEvents();
    w.territories()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1, 2}), QStringList{"001:30/165"});
}

// A session that may only view: building with nothing stored is refused with an Edit rights error
// and writes nothing. After a fully privileged window stores a consolidation, the viewer can
// display it read-only but cannot rebuild it.
TEST_F(SvodWindow, ViewRightShowsStoredConsolidationsAndBuildingNeedsTheEditRight)
{
    admin::UserRecord user;
    user.name = QStringLiteral("reader");
    user.administrator = true; // an administrator, but his lists let him only view
    user.viewAll = true;
    user.editAll = false;
    admin::Session reader;
    reader.logIn(admin::Rights::ofUser(user));
    // Returns true only for a RightsError of kind Edit. No exception gives false, and any other
    // exception propagates and fails the test.
    auto refusedEdit = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const admin::RightsError& e) {
            return e.kind() == admin::RightsError::Kind::Edit;
        }
        return false;
    };

    {
        // nothing stored yet: building would write, so it is refused
        SvodContext c = context(101);
        c.rights = &reader;
        ConsolidationWindow w(std::move(c));
        w.show();
        ASSERT_TRUE(w.selectTerritory(QStringLiteral("010100")));
        EXPECT_TRUE(refusedEdit([&] { w.buildClick(); }));
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from svod where ntbl = 101")), 0);
        // The refusal leaves the build button enabled.
        EXPECT_TRUE(w.buildButton()->isEnabled());
    }
    {
        // The block ends this window before the stored rows are read and before the viewer's
        // window opens.
        SvodContext c = context(101);
        ConsolidationWindow w(std::move(c)); // every right
        w.show();
        w.selectTerritory(QStringLiteral("010100"));
        prompter.answer(Answer::No); // lines of the institutions
        w.buildClick();
    }
    const QStringList stored = svodRows(db, 101, "010100", "II", {1});
    ASSERT_FALSE(stored.isEmpty());

    SvodContext c = context(101);
    c.rights = &reader;
    c.administrator = true;
    ConsolidationWindow w(std::move(c));
    w.show();
    w.selectTerritory(QStringLiteral("010100"));
    // Two questions in order: whether to show the stored consolidation, then whether to include
    // institution lines.
    prompter.answer(Answer::Yes); // show what is stored
    prompter.answer(Answer::No);  // lines of the institutions: asked for the display too
    w.buildClick();
    ASSERT_EQ(w.result()->rowCount(), 1);
    EXPECT_FALSE(w.result()->flags(w.result()->index(0, 2)) & Qt::ItemIsEditable);

    // Choosing to rebuild is refused, every queued answer is used, and the stored rows are
    // unchanged.
    prompter.answer(Answer::No); // build anew
    EXPECT_TRUE(refusedEdit([&] { w.buildClick(); }));
    EXPECT_EQ(prompter.pending(), 0u);
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1}), stored);
}

// Scope 2 builds group table 106 from 102 and 107 for period I. Row 001: 5 + 10 + 100 = 115. Row
// 002: 2 + 10 + 100 = 112. Row 003: only 170101 has 3 in 102, so 3.
TEST_F(SvodWindow, GroupScopeBuildsTheChosenGroupTable)
{
    SvodContext c = context(102, 0);
    c.scope = 2;
    ConsolidationWindow w(std::move(c));
    w.show();
    EXPECT_TRUE(w.groupList()->isVisible());
    EXPECT_EQ(w.groupList()->currentText(), QStringLiteral("Койки и места"));
    // The all-tables option is disabled while the group scope is chosen.
    EXPECT_FALSE(w.allTablesBox()->isEnabled());
    w.selectTerritory(QStringLiteral("010100"));
    w.buildClick();
    EXPECT_EQ(svodRows(db, 106, "010100", "I", {1}), (QStringList{"001:115", "002:112", "003:3"}));
    EXPECT_EQ(w.result()->rowCount(), 3);
}

// Builds every TBLNAME table of form 1010000 in order, 101, 102 and 107, switching the main window
// to each; group table 106 is in TBLNAMES and is not visited. For 102, period I: 5 + 10 = 15, 2 +
// 10 = 12, and 3. No question is shown.
TEST_F(SvodWindow, AllTablesOfTheFormFollowTheMainWindow)
{
    ConsolidationWindow w(context(101, 0));
    w.show();
    w.selectTerritory(QStringLiteral("010100"));
    w.allTablesBox()->setChecked(true);
    w.buildClick();
    EXPECT_EQ(switched, (QStringList{"101", "102", "107"}));
    EXPECT_EQ(w.currentTable().ntbl, 107);
    EXPECT_EQ(svodRows(db, 102, "010100", "I", {1}), (QStringList{"001:15", "002:12", "003:3"}));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(SvodWindow, MedstatThemeStepsBetweenTables)
{
    // Adds a second table of the same form and theme 999, so 400 has a following table to step to;
    // the catalog is reloaded so the window sees it.
    db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda) "
                              "values ('999', '0300000', '003100', '401', 'Выбыло', 'свод:_сумма')"), {}, true);
    catalog.load(db);
    SvodContext c = context(400, 6);
    QString log;
    c.openLog = [&](const QString& path) { log = path; };
    ConsolidationWindow w(std::move(c));
    w.show();
    EXPECT_TRUE(w.navigationPanel()->isVisible());
    EXPECT_EQ(w.formField()->text(), QStringLiteral("03000"));
    EXPECT_EQ(w.tableField()->text(), QStringLiteral("1100"));
    // 400 is the first table of the form, so only the next button is enabled.
    EXPECT_FALSE(w.previousButton()->isEnabled());
    EXPECT_TRUE(w.nextButton()->isEnabled());

    // The members of 990000 are the three district units, none of which has its own rows in 400,
    // so the missing-data button appears. Clicking it opens a log whose path ends with
    // MissingLogName.
    w.selectTerritory(QStringLiteral("990000"));
    prompter.answer(Answer::No); // lines of the institutions
    w.buildClick();
    EXPECT_TRUE(w.missingButton()->isVisible()); // no member of the region has its own rows
    QTest::mouseClick(w.missingButton(), Qt::LeftButton);
    EXPECT_TRUE(log.endsWith(MissingLogName));

    // "Следующая": the main window follows, what exists is shown without asking
    w.stepClick(+1);
    EXPECT_EQ(switched, QStringList{"401"});
    EXPECT_EQ(w.tableField()->text(), QStringLiteral("3100"));
    EXPECT_FALSE(w.nextButton()->isEnabled());
    w.tableField()->setText(QStringLiteral("1100"));
    w.goToClick();
    EXPECT_EQ(switched, (QStringList{"401", "400"}));
    EXPECT_EQ(w.result()->rowCount(), 1); // the stored consolidation, shown
    EXPECT_EQ(prompter.shown().size(), 1u);
}

// In unit mode the code box offers the first unused code and omits codes already taken. Creating
// with no members only shows ChooseMembersText. Members keep their selection order, so choosing
// 0201 and then 0101 stores A3 "02010101". Answering No to the empty-name question creates
// nothing. After a successful create the code moves to 0002 and the name is cleared.
TEST_F(SvodWindow, WizardCreatesUnitsAndTerritories)
{
    {
        NewUnitDialog w(db, prompter, UnitWizard::Mode::Unit);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Создание нового свода"));
        EXPECT_EQ(w.codeBox()->currentText(), QStringLiteral("0001"));
        EXPECT_EQ(w.codeBox()->findText(QStringLiteral("0101")), -1); // codes in use are not offered

        w.createClick();
        EXPECT_EQ(prompter.messages().value(0), ChooseMembersText);

        // members in the order chosen: the composition follows that order
        const auto rowOf = [&](const QString& c) {
            for (int i = 0; i < w.members()->rowCount(); ++i)
                if (w.members()->item(i, 1)->text() == c)
                    return i;
            return -1;
        };
        w.members()->selectRow(rowOf(QStringLiteral("0201")));
        w.members()->selectRow(rowOf(QStringLiteral("0101")));
        EXPECT_EQ(w.compositionLabel()->text(), QStringLiteral("Состав свода: ЦРБ 2; Больница 1."));
        prompter.answer(Answer::No); // leave the name empty? no
        w.createClick();
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from kodif where a = '000001'")), 0);

        w.nameEdit()->setText(QStringLiteral("Новый свод"));
        w.createClick();
        EXPECT_EQ(prompter.messages().last(), UnitCreatedText);
        EXPECT_EQ(db.scalarText(QStringLiteral("select a3 || '/' || raion || '/' || b1 from kodif where a = '000001'")),
                  QStringLiteral("02010101/00/Новый свод"));
        EXPECT_EQ(w.codeBox()->currentText(), QStringLiteral("0002"));
        EXPECT_TRUE(w.nameEdit()->text().isEmpty());
        EXPECT_EQ(expandMembers(db, QStringLiteral("000001")), (QStringList{"0201", "0101"}));
    }
    {
        // Territory mode hides the member list and leaves A3 null, which coalesce shows as '-'.
        // The new code is 000002 because 000001 was taken by the unit created above.
        NewUnitDialog w(db, prompter, UnitWizard::Mode::Territory);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Новая территория"));
        EXPECT_FALSE(w.members()->isVisibleTo(&w));
        w.nameEdit()->setText(QStringLiteral("Поселок"));
        w.createClick();
        EXPECT_EQ(prompter.messages().last(), TerritoryAddedText);
        EXPECT_EQ(db.scalarText(QStringLiteral("select coalesce(a3, '-') from kodif where a = '000002'")),
                  QStringLiteral("-"));
    }
}
