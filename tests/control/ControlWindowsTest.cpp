// The inter-form and inter-year control windows on a fresh demo database:
// what they write to the control log and what they refuse before writing.

#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "control/ControlLog.h"
#include "control/InterFormCheckDialog.h"
#include "control/InterYearCheckDialog.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::control;

namespace {

// Every test gets a fresh demo database and a temporary folder holding both the window settings
// file and the control log. It also gets a prompter that records messages instead of showing them,
// and the fixed clock behind Header.
class ControlWindows : public ::testing::Test {
protected:
    test::TempDatabase demo = test::makeDatabase(true);
    db::Database& db = *demo.db;
    workspace::TableCatalog catalog;
    QTemporaryDir folder;
    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    // Created in SetUp with its file in the temporary folder. Windows built within one test share
    // it, which is how a range typed in one window reappears in the next.
    std::unique_ptr<WindowState> state;
    QStringList opened; // logs the windows asked to open

    void SetUp() override
    {
        catalog.load(db);
        state = std::make_unique<WindowState>(folder.filePath("windows.ini"));
    }

    // The window context every test starts from: table 400, territory 170401, the yearly period of
    // 2026, and theme 999 unless another theme is passed.
    ControlWindowContext context(const QString& theme = "999", int year = 2026)
    {
        ControlWindowContext c;
        c.db = &db;
        c.prompter = &prompter;
        c.clock = &clock;
        c.state = state.get();
        c.catalog = &catalog;
        c.programFolder = folder.path();
        c.table = *catalog.table(400);
        c.themeCode = theme;
        c.institution = "170401";
        c.period = "год";
        c.year = year;
        c.multiRow = true;
        // Opening the log is recorded rather than done, so the details button can be checked
        // without a viewer.
        c.openLog = [this](const QString& path) { opened << path; };
        return c;
    }
    QString logPath() const { return folder.filePath(LogFileName); }
    // Reads the log back as the windows wrote it, windows-1251 with CRLF endings. The final CRLF
    // leaves an empty last piece, which is dropped, and a missing file reads as the single line
    // <missing>.
    QStringList logLines() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {"<missing>"};
        QStringDecoder dec("windows-1251");
        QString text = dec.decode(f.readAll());
        QStringList lines = text.split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

const QString Header = QStringLiteral("[05.03.2026 14:07:09] Год: 2026, Территория: Краснопольская ЦРБ, ");

} // namespace

TEST_F(ControlWindows, InterFormRangeWritesTheLogAndKeepsTheRange)
{
    // the beds of form 047 no longer match those of form 030: condition 11 fails
    db.execute("update tbl set n1 = n1 + 5 where ntbl = 402 and lpu = '170401' and god = 2026 and period = 'год'");
    {
        InterFormCheckDialog w(context());
        // On theme 999 the relative box is shown and ticked, and the context's territory comes
        // preselected.
        EXPECT_TRUE(w.relativeBox()->isVisibleTo(&w));
        EXPECT_TRUE(w.relativeBox()->isChecked());
        EXPECT_EQ(w.selectedInstitution(), "170401");
        w.rangeField()->setText("00047010-00047012");
        ScriptedProgress progress;
        w.run(progress);

        const QStringList log = logLines();
        ASSERT_GE(log.size(), 4) << log.join('\n').toStdString();
        EXPECT_EQ(log[0], logtext::InterForm);
        EXPECT_EQ(log[1], Header + "Диапазон условий: 00047010-00047012");
        EXPECT_EQ(log[2], logtext::EntrySeparator);
        EXPECT_EQ(log[3], "011:  047,0100,001,01 = 030,1100,001,03");
        EXPECT_EQ(log.last(), logtext::Closing);
        EXPECT_FALSE(log.contains(logtext::NoErrors));
        // the gauge counts the conditions of the range: 00047011 and 00047012
        EXPECT_EQ(progress.texts().last(), "2 из 2");

        EXPECT_TRUE(w.errorIcon()->isVisibleTo(&w));
        EXPECT_FALSE(w.okIcon()->isVisibleTo(&w));
        ASSERT_TRUE(w.detailsButton()->isVisibleTo(&w));
        // The details button hands the log path to openLog, and no message box appears on a run
        // that found violations.
        w.detailsButton()->click();
        EXPECT_EQ(opened, QStringList{logPath()});
        EXPECT_TRUE(prompter.shown().empty());
        w.reject();
    }
    // the range stays for the next showing; the box is only for the theme "999"
    InterFormCheckDialog again(context("001"));
    EXPECT_EQ(again.rangeField()->text(), "00047010-00047012");
    EXPECT_FALSE(again.relativeBox()->isVisibleTo(&again));
}

TEST_F(ControlWindows, InterFormStoppedRunSaysHowFarItGotAndKeepsItsLayout)
{
    InterFormCheckDialog w(context());
    w.rangeField()->setText("00047010-00047012");
    // The window is shown and events are processed, so the geometries compared below are the
    // laid-out ones.
    w.resize(w.sizeHint());
    w.show();
    QApplication::processEvents();
    const QRect gridBefore = w.institutions()->geometry();
    const QRect runBefore = w.runButton()->geometry();

    ScriptedProgress progress(1); // the stop arrives after the first condition
    w.run(progress);
    QApplication::processEvents();

    EXPECT_FALSE(w.okIcon()->isVisibleTo(&w));
    ASSERT_TRUE(w.infoLabel()->isVisibleTo(&w));
    // stoppedText(1, 2, "00047011") describes one of two conditions done, up to 00047011; the same
    // text goes to the label and to the log.
    EXPECT_EQ(w.infoLabel()->text(), stoppedText(1, 2, "00047011"));
    const QStringList log = logLines();
    EXPECT_FALSE(log.contains(logtext::NoErrors)) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(logtext::Interrupted));
    EXPECT_TRUE(log.contains(stoppedText(1, 2, "00047011")));
    // the result came without moving what the pointer may be over
    EXPECT_EQ(w.institutions()->geometry(), gridBefore);
    EXPECT_EQ(w.runButton()->geometry(), runBefore);
    w.reject();
}

TEST_F(ControlWindows, InterFormWideRangeVisitsOnlyTheConditionsThatExist)
{
    // This counts every condition number in POKAZ. The run over the widest range must poll once
    // per existing condition, not once per number in the range.
    const int conditions = db.scalar("select count(*) from pokaz").toInt();
    ASSERT_GT(conditions, 0);
    InterFormCheckDialog w(context());
    w.rangeField()->setText("00000000-99999999");
    ScriptedProgress progress;
    w.run(progress);
    EXPECT_EQ(progress.polls(), conditions);
    EXPECT_EQ(progress.texts().last(), QStringLiteral("%1 из %1").arg(conditions));
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(ControlWindows, InterFormRefusesAWrongRangeBeforeWriting)
{
    // A reversed range and a four-digit fragment are both refused with the same message.
    for (const QString& range : {QStringLiteral("00000012-00000010"), QStringLiteral("0001")}) {
        // Cleared on each pass so the transcript holds only this range's message.
        prompter.clear();
        InterFormCheckDialog w(context());
        w.rangeField()->setText(range);
        ScriptedProgress progress;
        w.run(progress);
        EXPECT_EQ(prompter.transcript(), QStringList{"Ошибка: " + WrongRangeText}) << range.toStdString();
        // No log file exists, because each test starts in a fresh folder and the refusal comes
        // before writing.
        EXPECT_FALSE(QFile::exists(logPath())) << range.toStdString();
        EXPECT_FALSE(w.detailsButton()->isVisibleTo(&w));
    }
}

TEST_F(ControlWindows, InterYearSelectsByFormAndSection)
{
    InterYearCheckDialog w(context());
    // Form 30 shows as 030 both in the label and in the log header, and all three of its
    // inter-year conditions are polled.
    w.formField()->setText("30");
    ScriptedProgress progress;
    w.run(progress);
    EXPECT_EQ(w.choiceLabel()->text(), "(по форме 030)");
    QStringList log = logLines();
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], logtext::InterYear);
    EXPECT_EQ(log[1], Header + "(по форме 030)");
    EXPECT_TRUE(w.outcome().checked);
    EXPECT_EQ(progress.texts().last(), "3 из 3");

    // a form without inter-year conditions
    w.formField()->setText("5");
    // Form 5 ends in NoData, which lights neither the ok icon nor the error icon.
    w.run(progress);
    EXPECT_EQ(logLines().mid(2), (QStringList{logtext::NoData, logtext::Closing}));
    EXPECT_EQ(w.infoLabel()->text(), logtext::NoData);
    EXPECT_FALSE(w.okIcon()->isVisibleTo(&w));
    EXPECT_FALSE(w.errorIcon()->isVisibleTo(&w));

    // every form, stopped after the first condition
    w.formField()->clear();
    // An empty form field means every form; the stop after the first condition leaves the window
    // no longer running.
    ScriptedProgress stop(1);
    w.run(stop);
    EXPECT_EQ(w.choiceLabel()->text(), "(по всем формам)");
    log = logLines();
    EXPECT_TRUE(log.contains(logtext::Interrupted)) << log.join('\n').toStdString();
    EXPECT_FALSE(w.running());
}
