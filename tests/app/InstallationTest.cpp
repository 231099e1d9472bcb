/*
 * Runs the installer from a distribution folder into a target folder, keeping the launcher folders
 * inside the same temporary root and answering prompts from a script. The tests check the
 * installed files, permissions, launchers and messages. Distribution builds the source tree once
 * per test, and run passes a fixed time, so the dated name given to a replaced database is
 * predictable. The last test installs first, then checks which user traces removeUserTraces
 * deletes and which it keeps.
 */
#include "app/Installation.h"

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::app;

namespace {

// Creates any missing parent folders first. The ASSERT ends only this helper, not the calling
// test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// Returns empty bytes for a missing file, so a missing file and an empty one compare alike.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Distribution {
    QTemporaryDir root;
    QString source, target;
    LauncherFolders launchers;
    ScriptedPrompter prompter;
    ScriptedProgress wait;

    // The source holds an executable named setup, a database, both configuration files and two
    // subfolders with content.
    Distribution()
    {
        source = root.filePath(QStringLiteral("dist"));
        // A folder with a ';' and blanks must not break anything.
        target = root.filePath(QStringLiteral("Программы; мои/Vexa"));
        launchers.applications = root.filePath(QStringLiteral("applications"));
        launchers.desktop = root.filePath(QStringLiteral("Desktop"));
        writeFile(source + QStringLiteral("/setup"), "program");
        writeFile(source + QStringLiteral("/vexa-batch"), "batch");
        writeFile(source + QStringLiteral("/vexa.gdb"), "new database");
        writeFile(source + QStringLiteral("/vexa.conf"), "[database]\n");
        writeFile(source + QStringLiteral("/vexa.ini"), "dbPath=/elsewhere/\n");
        writeFile(source + QStringLiteral("/Dots/045.docx"), "template");
        writeFile(source + QStringLiteral("/upg/sprav.xml"), "<x/>");
    }

    InstallOutcome run()
    {
        InstallRequest r;
        r.sourceFolder = source;
        r.executablePath = source + QStringLiteral("/setup");
        r.targetFolder = target;
        r.password = QStringLiteral("секрет");
        // Fixed moment used for the backup name: 13.12.2026 10:05:03.
        r.now = QDateTime(QDate(2026, 12, 13), QTime(10, 5, 3));
        return install(r, prompter, wait, launchers);
    }
};

} // namespace

// The setup executable is installed as vexa. The source's vexa.ini is not copied; a new one
// holding only the password line is written with mode 0600. Empty working folders are created, and
// Dots and upg keep their files.
TEST(Installation, IntoANewFolder)
{
    Distribution s;
    ASSERT_EQ(s.run(), InstallOutcome::Installed);
    const QString t = s.target + QLatin1Char('/');
    EXPECT_EQ(readFile(t + QStringLiteral("vexa")), QByteArray("program"));
    EXPECT_EQ(readFile(t + QStringLiteral("vexa-batch")), QByteArray("batch"));
    EXPECT_EQ(readFile(t + QStringLiteral("vexa.gdb")), QByteArray("new database"));
    EXPECT_FALSE(QFileInfo::exists(t + QStringLiteral("setup")));
    // The source's own configuration is not copied; the password line is written.
    EXPECT_EQ(readFile(t + QStringLiteral("vexa.ini")), QStringLiteral("Password=секрет\n").toUtf8());
    const auto perms = QFile::permissions(t + QStringLiteral("vexa.ini"));
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                          QFileDevice::WriteOther)); // mode 0600
    for (const char* sub : {"Temp", "Dots", "Xlts", "Xlss", "txts", "upg", "vexablank/docf", "vexablank/docf_2009"})
        EXPECT_TRUE(QFileInfo(t + QLatin1String(sub)).isDir()) << sub;
    EXPECT_EQ(readFile(t + QStringLiteral("Dots/045.docx")), QByteArray("template"));
    EXPECT_EQ(readFile(t + QStringLiteral("upg/sprav.xml")), QByteArray("<x/>"));

    // The launcher's Exec quotes the installed program, because the target path contains blanks
    // and a ';'.
    const QByteArray launcher = readFile(s.launchers.applications + QStringLiteral("/vexa.desktop"));
    EXPECT_TRUE(launcher.contains(QStringLiteral("Exec=\"%1vexa\"\n").arg(t).toUtf8())) << launcher.toStdString();
    EXPECT_TRUE(launcher.contains("Name=Вексарий\n"));
    EXPECT_TRUE(QFileInfo::exists(s.launchers.desktop + QStringLiteral("/vexa.desktop")));
    EXPECT_TRUE(readFile(s.launchers.applications + QStringLiteral("/vexa-history.desktop")).contains("History.txt"));
    EXPECT_EQ(s.prompter.messages(), QStringList{QStringLiteral("Установка программы \"Вексарий\" завершена.")});
    EXPECT_TRUE(s.wait.texts().contains(QStringLiteral("Идет установка программы \"Вексарий\".  Ждите...")));
}

TEST(Installation, OverAnExistingDatabase)
{
    // No: nothing is touched.
    {
        Distribution s;
        writeFile(s.target + QStringLiteral("/vexa.gdb"), "old database");
        // The first prompt asks about the existing database with No as the default. Answering No
        // abandons the install, and a second message reports it.
        s.prompter.answer(Answer::No);
        EXPECT_EQ(s.run(), InstallOutcome::Abandoned);
        EXPECT_EQ(readFile(s.target + QStringLiteral("/vexa.gdb")), QByteArray("old database"));
        EXPECT_FALSE(QFileInfo::exists(s.target + QStringLiteral("/vexa")));
        ASSERT_EQ(s.prompter.shown().size(), 2u);
        EXPECT_EQ(s.prompter.shown()[0].defaultButton, Answer::No);
        EXPECT_EQ(s.prompter.shown()[1].text, QStringLiteral("Установка программы \"Вексарий\" прервана."));
    }
    // Yes: the old database is kept under a dated name, a second password line is appended.
    {
        Distribution s;
        writeFile(s.target + QStringLiteral("/vexa.gdb"), "old database");
        // The existing vexa.ini ends without a newline. Its lines are kept, and the new password
        // line still lands on a line of its own after them.
        writeFile(s.target + QStringLiteral("/vexa.ini"), "Password=first\ndbPath=/x/");
        s.prompter.answer(Answer::Yes);
        EXPECT_EQ(s.run(), InstallOutcome::Installed);
        // The backup name comes from run's time: 13.12.2026 10:05:03 gives "13.12.2026 10 05
        // 03-vexa.gdb".
        EXPECT_EQ(readFile(s.target + QStringLiteral("/13.12.2026 10 05 03-vexa.gdb")), QByteArray("old database"));
        EXPECT_EQ(readFile(s.target + QStringLiteral("/vexa.gdb")), QByteArray("new database"));
        EXPECT_EQ(readFile(s.target + QStringLiteral("/vexa.ini")),
                  QStringLiteral("Password=first\ndbPath=/x/\nPassword=секрет\n").toUtf8());
    }
}

// desktopExecArgument leaves a path with no special characters bare. Otherwise it wraps the path
// in double quotes, puts a backslash before $, ", ` and \, and doubles %, as "/x/100%/vexa" shows.
TEST(Installation, LauncherArgumentsAreQuoted)
{
    struct Case {
        const char* arg;
        const char* quoted;
    };
    const Case cases[] = {
        {"/opt/vexa/vexa", "/opt/vexa/vexa"},
        {"/home/u/my programs/vexa", "\"/home/u/my programs/vexa\""},
        {"/home/u/a;b/vexa", "\"/home/u/a;b/vexa\""},
        {"/x/$HOME\"`\\/vexa", "\"/x/\\$HOME\\\"\\`\\\\/vexa\""},
        {"/x/100%/vexa", "\"/x/100%%/vexa\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArgument(QString::fromUtf8(c.arg)), QString::fromUtf8(c.quoted)) << c.arg;
    // Each part is zero-padded: 2 January 2026 at 03:04:05 gives day 02, month 01 and time 03 04
    // 05.
    EXPECT_EQ(databaseBackupName(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QStringLiteral("02.01.2026 03 04 05-vexa.gdb"));
}

// After an install, removeUserTraces deletes the window state file and the launcher that carries
// the X-Vexa marker with an Exec target that no longer exists. A launcher without the marker
// stays, as do the current installation's launchers and its database.
TEST(Installation, UninstallRemovesOnlyStaleTraces)
{
    Distribution s;
    ASSERT_EQ(s.run(), InstallOutcome::Installed);
    // A launcher of a removed installation, and one that is not ours.
    writeFile(s.launchers.applications + QStringLiteral("/vexa-old.desktop"),
              "[Desktop Entry]\nExec=\"/gone/away/vexa\"\nX-Vexa=1\n");
    writeFile(s.launchers.applications + QStringLiteral("/vexa-foreign.desktop"), "[Desktop Entry]\nExec=/gone/x\n");
    const QString state = s.root.filePath(QStringLiteral("config/vexa/windows.ini"));
    writeFile(state, "[TfMain]\n");
    // Clearing the prompter leaves only the uninstall message to count.
    s.prompter.clear();

    removeUserTraces(s.prompter, s.launchers, state);
    EXPECT_FALSE(QFileInfo::exists(state));
    EXPECT_FALSE(QFileInfo::exists(s.launchers.applications + QStringLiteral("/vexa-old.desktop")));
    EXPECT_TRUE(QFileInfo::exists(s.launchers.applications + QStringLiteral("/vexa-foreign.desktop")));
    EXPECT_TRUE(QFileInfo::exists(s.launchers.applications + QStringLiteral("/vexa.desktop")));
    EXPECT_TRUE(QFileInfo::exists(s.launchers.applications + QStringLiteral("/vexa-manual.desktop")));
    EXPECT_TRUE(QFileInfo::exists(s.launchers.desktop + QStringLiteral("/vexa.desktop")));
    EXPECT_TRUE(QFileInfo::exists(s.target + QStringLiteral("/vexa.gdb"))); // no file of an installation
    ASSERT_EQ(s.prompter.messages().size(), 1);
    EXPECT_TRUE(s.prompter.messages()[0].startsWith(QStringLiteral("Ссылка на деинсталляцию программы")));
}
