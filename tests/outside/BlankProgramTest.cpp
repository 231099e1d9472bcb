// The blank-filling program: found beside the program and started with its
// arguments, or asked for, chosen and kept for the next start.

#include "common/ScriptedPrompter.h"
#include "common/WindowState.h"
#include "outside/BlankProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::outside;

namespace {

// Checks how BlankProgram finds and starts the blank-filling program. Each program() call builds a
// new BlankProgram over the same temporary home, ScriptedPrompter and WindowState file. The real
// launch is replaced by a lambda that records the program, arguments and working folder in starts.
// Tests read starts, the prompter's shown list and the settings file to see what was asked,
// launched and kept.
struct Start {
    QString program;
    QStringList arguments;
    QString folder;
};

class BlankProgramTest : public ::testing::Test {
protected:
    QString makeProgram(const QString& path)
    {
        // Creates any missing parent folders, writes a shell-script header and sets the
        // owner-execute bit, then returns the same path so it can be compared with the recorded
        // starts.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    BlankProgram program()
    {
        // Every call makes a fresh object, so a later call that asks nothing must have found the
        // path in state; the stub always reports a successful launch.
        return BlankProgram(home.path(), prompter, state, [this](const QString& p, const QStringList& a, const QString& d) {
            starts.push_back({p, a, d});
            return true;
        });
    }

    QTemporaryDir home, elsewhere, config;
    ScriptedPrompter prompter;
    // Declared after config because members are built in declaration order, and config must exist
    // before its file path is taken.
    WindowState state{config.filePath(QStringLiteral("state.ini"))};
    std::vector<Start> starts;
};

} // namespace

TEST_F(BlankProgramTest, BesideTheProgramStartsWithoutAQuestion)
{
    const QString beside = makeProgram(home.filePath(QStringLiteral("VexaBlank/VexaBlank")));
    EXPECT_TRUE(program().start({QStringLiteral("--база"), QStringLiteral("a b; rm -rf ~")}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, beside);
    EXPECT_EQ(starts[0].arguments, (QStringList{QStringLiteral("--база"), QStringLiteral("a b; rm -rf ~")}))
        << "the arguments go as a list, untouched";
    EXPECT_EQ(starts[0].folder, home.filePath(QStringLiteral("VexaBlank")));
    EXPECT_TRUE(prompter.shown().empty());

    // The distribution's lower-case folder serves too.
    QDir(home.filePath(QStringLiteral("VexaBlank"))).removeRecursively();
    const QString installed = makeProgram(home.filePath(QStringLiteral("vexablank/VexaBlank")));
    // Once the mixed-case folder is removed, known() finds the lower-case one without starting
    // anything.
    EXPECT_EQ(program().known(), installed);
}

TEST_F(BlankProgramTest, MissingProgramIsAskedForAndKept)
{
    const QString chosen = makeProgram(elsewhere.filePath(QStringLiteral("blank/VexaBlank")));
    prompter.answer(Answer::Ok).chooseFile(chosen);
    EXPECT_TRUE(program().start());
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[0].text, BlankMissingQuestion);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("Запрос"));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, chosen);

    // The next start needs no question.
    EXPECT_TRUE(program().start());
    EXPECT_EQ(prompter.shown().size(), 2u);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].program, chosen);
    // Reading through a fresh WindowState on the same file shows the path was written to the file
    // itself.
    EXPECT_EQ(WindowState(state.fileName()).value(BlankSettingsSection, BlankSettingsKey).toString(), chosen)
        << "kept in the workstation's store";
}

TEST_F(BlankProgramTest, CancelStartsNothing)
{
    // Three refusals in turn: cancelling the question, cancelling the file dialog after agreeing,
    // and choosing a file that is not a program.
    prompter.answer(Answer::Cancel);
    EXPECT_FALSE(program().start());
    prompter.answer(Answer::Ok).cancelDialog();
    EXPECT_FALSE(program().start());
    // The file is left empty and without the owner-execute bit that makeProgram sets.
    const QString notProgram = elsewhere.filePath(QStringLiteral("readme.txt"));
    QFile f(notProgram);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    prompter.answer(Answer::Ok).chooseFile(notProgram);
    EXPECT_FALSE(program().start());
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(program().known().isEmpty()) << "nothing was kept";
}
