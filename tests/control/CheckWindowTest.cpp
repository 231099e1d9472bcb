// The control window and the log window on the demo region, offscreen: a
// run that finds the planted violation and offers the log, the relative
// indicators of theme 999, the all-tables run stopped midway, the autocalc
// mode, and the log window's two exports.

#include "common/Clock.h"
#include "db/ErrorReport.h"
#include "common/Launcher.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "control/ControlLog.h"
#include "control/CheckDialog.h"
#include "control/ControlLogDialog.h"
#include "documents/TextDocument.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::control;

namespace {

// Encodes each line as Windows-1251 and ends it with CRLF, giving the exact bytes the log file
// should hold, so a byte comparison checks text, encoding and line ends at once.
QByteArray cp1251(const QStringList& lines)
{
    QStringEncoder enc("windows-1251");
    QByteArray out;
    for (const QString& l : lines)
        out += QByteArray(enc.encode(l)) + "\r\n";
    return out;
}

// Works on the shared demo database and rolls back in TearDown, so what a run writes is discarded
// between tests; the prompter, launcher and log hook record what the dialog asks for so tests can
// inspect it.
class CheckWindow : public ::testing::Test {
protected:
    db::Database& db = test::sharedDemoDatabase();
    workspace::TableCatalog catalog;
    workspace::PeriodTable periods;
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    // A fixed time makes the bracketed timestamp at the head of each log block the same on every
    // run, so the expected log can be written out in full.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    QTemporaryDir dir;
    // Window settings live in an ini file in the temporary directory: a later dialog in the same
    // test reads what an earlier one saved, and nothing carries over to other tests.
    WindowState state{dir.filePath(QStringLiteral("windows.ini"))};
    // holds counts calls to holdMainData and releases counts runs of the returned token's deleter;
    // equal counts show each run took the main data set and gave it back.
    int holds = 0;
    int releases = 0;
    QStringList logsOpened;

    void SetUp() override
    {
        catalog.load(db);
        periods.load(db);
    }
    void TearDown() override { db.rollbackRetaining(); }

    CheckContext context(int ntbl, const QString& period, int year, const QString& lpu,
                         CheckMode mode = CheckMode::Check)
    {
        // The temporary directory is the working directory handed to the dialog, and logPath()
        // expects the log file under that directory.
        CheckContext c{db, catalog, periods, prompter, launcher, clock, state, dir.path()};
        c.mode = mode;
        c.table = *catalog.table(ntbl);
        c.period = period;
        c.year = year;
        c.institution = lpu;
        // A shared_ptr built from nullptr with a custom deleter still calls the deleter when its
        // last copy goes away, so releases rises when the dialog drops the hold.
        c.holdMainData = [this] {
            ++holds;
            return std::shared_ptr<void>(nullptr, [this](void*) { ++releases; });
        };
        // Records the path instead of opening a viewer, so the Details button's effect can be
        // checked.
        c.openLog = [this](const QString& path) { logsOpened << path; };
        return c;
    }
    QString logPath() const { return dir.filePath(LogFileName); }
    QByteArray logBytes() const
    {
        QFile f(logPath());
        // A missing file reads as "<missing>", which no expected cp1251 byte sequence equals, so a
        // log that was never written fails the comparison visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList logLines() const { return readLogLines(logPath()); }
};

} // namespace

TEST_F(CheckWindow, RunFindsThePlantedViolationAndOffersTheLog)
{
    CheckDialog w(context(20, "03", 2026, "170201"));
    w.show();
    EXPECT_EQ(w.windowTitle(), CheckCaption);
    EXPECT_EQ(w.periodList()->currentText(), QStringLiteral("Март"));
    EXPECT_EQ(w.yearBox()->value(), 2026);
    EXPECT_EQ(w.selectedInstitution(), QStringLiteral("170201"));
    ASSERT_NE(w.selectedTable(), nullptr);
    EXPECT_EQ(w.selectedTable()->ntbl, 20);
    // theme 030: no relative-indicators box; nothing of a result yet
    EXPECT_FALSE(w.relativeBox()->isVisible());
    EXPECT_TRUE(w.allTablesBox()->isVisible());
    EXPECT_FALSE(w.closeWhenDoneBox()->isVisible());
    for (QWidget* c : std::initializer_list<QWidget*>{w.noErrorsIcon(), w.errorsIcon(), w.detailsButton(), w.infoLabel()})
        EXPECT_FALSE(c->isVisible());

    // Table 20 for institution 170201 has a planted total: row 001 is 1260 while rows 002:004 sum
    // to 1248, so the block ends with the difference 12 in parentheses.
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    const QStringList expected{
        "[05.03.2026 14:07:09] Год: 2026, Территория: Березовская ЦРБ, Форма: 0510000, Таблица: 001000",
        "-------------------------",
        "001:  051,1000,001,* = 051,1000,002:004,*",
        "051,1000,001,01 = 051,1000,002:004,01",
        "1260 = 1248",
        "слева 1260, справа 1248, разница (12)",
        "_________________________",
    };
    EXPECT_EQ(logBytes(), cp1251(expected));
    EXPECT_TRUE(w.errorsIcon()->isVisible());
    EXPECT_FALSE(w.noErrorsIcon()->isVisible());
    EXPECT_TRUE(w.detailsButton()->isVisible());
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("&Закрыть"));
    EXPECT_FALSE(w.rangeBar()->isVisible());
    // A found violation is reported by the icons and the Details button alone, with no message
    // box.
    EXPECT_EQ(prompter.shown().size(), 0u);
    // the main data set was held for the run and given back
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(releases, 1);

    QTest::mouseClick(w.detailsButton(), Qt::LeftButton);
    EXPECT_EQ(logsOpened, QStringList{logPath()});

    // another choice hides the result of the last run
    w.yearBox()->setValue(2030);
    EXPECT_FALSE(w.errorsIcon()->isVisible());
    EXPECT_FALSE(w.detailsButton()->isVisible());
    // no data for the key: the info label and the log say so
    w.runClick();
    EXPECT_TRUE(w.infoLabel()->isVisible());
    EXPECT_EQ(w.infoLabel()->text(), logtext::NoData);
    EXPECT_FALSE(w.errorsIcon()->isVisible());
    EXPECT_FALSE(w.noErrorsIcon()->isVisible());
    // mid(1) drops the timestamped header line, leaving the NoData line as the whole block.
    EXPECT_EQ(logLines().mid(1), QStringList{logtext::NoData});
}

TEST_F(CheckWindow, RelativeIndicatorsBoxOfTheme999IsKept)
{
    {
        CheckDialog w(context(400, QStringLiteral("год"), 2026, "170401"));
        w.show();
        // theme 999: the box is shown and set by default; the relative condition 005 is left out
        ASSERT_TRUE(w.relativeBox()->isVisible());
        EXPECT_TRUE(w.relativeBox()->isChecked());
        w.runClick();
        EXPECT_TRUE(w.noErrorsIcon()->isVisible());
        // With the box set, condition 005 is skipped and the block after the header is only
        // NoErrors and Closing.
        EXPECT_EQ(logLines().mid(1), (QStringList{logtext::NoErrors, logtext::Closing}));

        w.relativeBox()->setChecked(false);
        w.runClick();
        EXPECT_TRUE(w.errorsIcon()->isVisible());
        const QStringList lines = logLines();
        // Clearing the box brings condition 005 in, and its failure block has seven lines, the
        // same shape as the single-violation block of the first test.
        ASSERT_EQ(lines.size(), 7) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("005:  "))) << lines[2].toStdString();
    }
    // the cleared box is what the next showing starts with
    CheckDialog again(context(400, QStringLiteral("год"), 2026, "170401"));
    EXPECT_FALSE(again.relativeBox()->isChecked());
}

TEST_F(CheckWindow, NoTableChosenIsRefused)
{
    CheckDialog w(context(20, "03", 2026, "170201"));
    w.show();
    // Both the selection and the current row are cleared, so no table is chosen at all.
    w.tableList()->clearSelection();
    w.tableList()->setCurrentRow(-1);
    w.runClick();
    // The refusal happens before the main data set is held and before any log file is created.
    EXPECT_EQ(prompter.transcript(), QStringList{QStringLiteral("Ошибка: ") + ChooseTableText});
    EXPECT_EQ(holds, 0);
    EXPECT_FALSE(QFile::exists(logPath()));
}

// Form 0300000 of theme 999 holds tables 400 and 401. The stop pressed at
// the third number of table 400 ends the whole run: table 401 is never
// started, and the block of 400 ends with the interrupted line.
TEST_F(CheckWindow, StopInAnAllTablesRunEndsTheWholeRun)
{
    CheckDialog w(context(400, QStringLiteral("год"), 2026, "170401"));
    w.show();
    w.allTablesBox()->setChecked(true);
    bool closeRead = false;
    // The handler runs inside the dialog's own progress updates, so the click lands while the
    // check is still running; 50 is three of six numbers, and closeRead keeps a later 50 from
    // clicking again.
    QObject::connect(w.numberBar(), &QProgressBar::valueChanged, &w, [&](int value) {
        if (value != 50 || closeRead)
            return; // number 3 of 6
        closeRead = true;
        EXPECT_EQ(w.closeButton()->text(), QStringLiteral("Прервать"));
        EXPECT_TRUE(w.isRunning());
        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    });
    w.runClick();
    ASSERT_TRUE(closeRead);
    const QStringList lines = logLines();
    // Only table 400's block is present: header, NoErrors, Interrupted and Closing, with nothing
    // for table 401.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Форма: 0300000, Таблица: 001100")));
    EXPECT_EQ(lines.mid(1), (QStringList{logtext::NoErrors, logtext::Interrupted, logtext::Closing}));
    // the press stopped the run, not the window; the next run starts afresh
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("&Закрыть"));
    // The hold is given back even when the run is stopped.
    EXPECT_EQ(releases, 1);
    w.runClick();
    // The log is rewritten per run: an appended log would hold three form headers and the old
    // Interrupted line, whereas this one holds exactly the two blocks of tables 400 and 401.
    EXPECT_EQ(logLines().join('\n').count(QStringLiteral("Форма: 0300000")), 2);
    EXPECT_FALSE(logLines().contains(logtext::Interrupted));
    // kept for the next showing
    EXPECT_TRUE(state.boolValue(CheckDialogName, QStringLiteral("AllTables.Checked"), false));
}

TEST(CheckWindowCount, AutocalcComputesCommitsAndCloses)
{
    // A database of its own: the autocalc commits.
    test::TempDatabase t = test::makeDatabase(true);
    db::Database& db = *t.db;
    workspace::TableCatalog catalog;
    catalog.load(db);
    workspace::PeriodTable periods;
    periods.load(db);
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    FixedClock clock{QDate(2026, 3, 5)};
    QTemporaryDir dir;
    WindowState state{dir.filePath(QStringLiteral("windows.ini"))};
    int releases = 0;
    auto total = [&] {
        return db.scalarNumber("select n1 from tbl where ntbl = 20 and lpu = '170201' and period = '03' and god = 2026 "
                               "and \"ROW\" = '001'")
            .toDouble();
    };
    CheckContext c{db, catalog, periods, prompter, launcher, clock, state, dir.path()};
    c.mode = CheckMode::Count;
    c.table = *catalog.table(20);
    c.period = QStringLiteral("03");
    c.year = 2026;
    c.institution = QStringLiteral("170201");
    c.holdMainData = [&] { return std::shared_ptr<void>(nullptr, [&](void*) { ++releases; }); };

    // Keeps the formula text so it can be restored after the broken-formula run.
    const QString formula = db.scalarText("select a2 from pokazc where a1 = '02000004'");
    {
        // a formula the server cannot evaluate is named in a warning; the others are still computed
        db.execute("update pokazc set a2 = 'это не формула' where a1 = '02000004'", {}, true);
        CheckDialog w(c);
        w.show();
        w.runClick();
        // Exactly one warning, not under the database-error caption, and it names the failing
        // formula by number.
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_NE(prompter.shown()[0].caption, DbErrorCaption);
        EXPECT_TRUE(prompter.shown()[0].text.contains(QStringLiteral("02000004"))) << prompter.shown()[0].text.toStdString();
        // 1260 is the stored total the control run reported; it must change because the remaining
        // formulas still run.
        EXPECT_NE(total(), 1260);
        EXPECT_EQ(releases, 1);
        db.rollbackRetaining();
    }
    prompter.clear();
    // Puts the saved formula text back so the next run computes every formula.
    db.execute("update pokazc set a2 = ? where a1 = '02000004'", {formula}, true);

    CheckDialog w(c);
    w.show();
    EXPECT_EQ(w.windowTitle(), CountCaption);
    EXPECT_EQ(w.runButton()->text(), QStringLiteral("&Подсчет"));
    EXPECT_EQ(w.tablesLabel()->text(), QStringLiteral("Автоподсчет таблицы:"));
    EXPECT_TRUE(w.closeWhenDoneBox()->isVisible());
    EXPECT_TRUE(w.closeWhenDoneBox()->isChecked());
    EXPECT_FALSE(w.allTablesBox()->isVisible());
    EXPECT_FALSE(w.relativeBox()->isVisible());
    w.runClick();
    EXPECT_EQ(prompter.shown().size(), 0u);
    // With close-when-done checked, a clean count accepts and hides the dialog without any click
    // on Close.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(releases, 2);
    // Rolling back first proves the values were committed: 1248 equals the sum of rows 002:004, so
    // the total now meets the condition the check run found broken.
    db.rollbackRetaining(); // the computed values were committed
    EXPECT_EQ(total(), 1248);
    EXPECT_FALSE(QFile::exists(dir.filePath(LogFileName))); // the autocalc writes no log

    // the consolidation window's build: the window runs at once and closes by itself
    c.autoRun = true;
    CheckDialog automatic(c);
    EXPECT_EQ(automatic.exec(), QDialog::Accepted);
    EXPECT_EQ(releases, 3);
    EXPECT_EQ(prompter.shown().size(), 0u);
}

TEST(LogWindow, ShowsTheLinesAndExportsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(LogFileName);
    ScriptedPrompter prompter;
    RecordingLauncher launcher;
    const QStringList lines{"[05.03.2026 14:07:09] Год: 2026, Территория: Березовская ЦРБ", "001:  условие",
                            "_________________________"};
    {
        // a missing file: an empty log view, and the editor export says so
        ControlLogDialog w(path, LogMode::Check, launcher, prompter);
        EXPECT_TRUE(w.logView()->toPlainText().isEmpty());
        w.editorClick();
        EXPECT_EQ(prompter.transcript(), QStringList{QStringLiteral("Сообщение: Файл ") + path + " не найден!"});
        EXPECT_TRUE(launcher.calls().empty());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp1251(lines));
    f.close();

    ControlLogDialog w(path, LogMode::Check, launcher, prompter);
    w.show();
    EXPECT_EQ(w.windowTitle(), path);
    EXPECT_EQ(w.logView()->toPlainText(), lines.join('\n'));
    EXPECT_TRUE(w.logView()->isReadOnly());
    EXPECT_EQ(w.logView()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(w.loadButton()->isVisible());
    EXPECT_EQ(w.closeButton()->text(), QStringLiteral("Закрыть"));

    w.editorClick();
    ASSERT_EQ(launcher.calls().size(), 1u);
    EXPECT_EQ(launcher.calls()[0].kind, RecordingLauncher::Kind::Editor);
    EXPECT_EQ(launcher.calls()[0].target, path);

    // wordClick returns the path of the written document; the launcher is asked to open it, and
    // its text read back must equal the log lines.
    const QString doc = w.wordClick();
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(launcher.calls().back().kind, RecordingLauncher::Kind::Document);
    EXPECT_EQ(documents::openTextDocument(doc)->text().trimmed(), lines.join('\n'));

    // In Load mode the load button appears and Close reads "Прервать"; pressing load accepts the
    // dialog.
    ControlLogDialog other(path, LogMode::Load, launcher, prompter);
    other.show();
    EXPECT_TRUE(other.loadButton()->isVisible());
    EXPECT_EQ(other.closeButton()->text(), QStringLiteral("Прервать"));
    QTest::mouseClick(other.loadButton(), Qt::LeftButton);
    EXPECT_EQ(other.result(), QDialog::Accepted);
}
