/*
 * Checks how desktop-entry Exec lines become argument vectors and how XdgLauncher picks and starts
 * a program. The launcher tests write fake xdg-mime, xdg-open and editor shell scripts into a
 * temporary folder, point XDG_DATA_HOME at a folder holding an editor.desktop entry, and give the
 * two xdg paths to XdgLauncher. The fake xdg-mime answers by its third argument, the MIME type.
 * The fake programs write their arguments one per line to a file, which argsOf waits for because
 * the programs run detached.
 */
#include "common/Launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vexa;

TEST(DesktopExec, ArgumentVectorForOneFile)
{
    // Each case pairs an Exec value with the argument vector expected for the single file f.
    struct Case {
        const char* exec;
        QStringList argv;
    };
    // The space in the path shows the file stays one argument even though no quoting is written
    // around its field code.
    const QString f = "/tmp/a b.log";
    // Traces: %U, %u, %F and %f become the file; with no field code, as for mousepad, the file is
    // appended; %i, %c and %k vanish; a quoted program path keeps its spaces; \" inside quotes
    // gives a literal quote; %f inside a word is replaced in place and %% gives %; an empty Exec
    // gives no arguments.
    const Case cases[] = {
        {"gedit %U", {"gedit", f}},
        {"kate -b %u", {"kate", "-b", f}},
        {"mousepad", {"mousepad", f}},
        {"\"/opt/My Editor/edit\" --icon %i %F", {"/opt/My Editor/edit", "--icon", f}},
        {"edit \"say \\\"hi\\\"\" %f %c %k", {"edit", "say \"hi\"", f}},
        {"edit --file=%f 100%%", {"edit", "--file=" + f, "100%"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopExecArguments(QString::fromUtf8(c.exec), f), c.argv) << c.exec;
}

TEST(DesktopExec, ReadsTheEntryGroupOnly)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("e.desktop"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nName=E\nExecutable=no\nExec=edit\\s1 \\\\x %F\n");
    f.close();
    EXPECT_EQ(readDesktopExec(f.fileName()), "edit 1 \\x %F");
    // A file that does not exist yields a null string rather than an error.
    EXPECT_EQ(readDesktopExec(dir.filePath("none.desktop")), QString());
}

class XdgLauncherTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");

    void SetUp() override
    {
        // Prints an entry name for three types and nothing for any other type, which the launcher
        // must read as no application.
        script("xdg-mime", "case \"$3\" in\n"
                           "  text/plain) echo editor.desktop ;;\n"
                           "  application/pdf) echo viewer.desktop ;;\n"
                           "  x-scheme-handler/https) echo browser.desktop ;;\n"
                           "esac\n");
        script("xdg-open", "printf '%s\\n' \"$@\" > \"" + dir.path().toUtf8() + "/opened\"\n");
        script("editor", "printf '%s\\n' \"$@\" > \"" + dir.path().toUtf8() + "/edited\"\n");
        QDir().mkpath(dir.filePath("data/applications"));
        QFile desktop(dir.filePath("data/applications/editor.desktop"));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        // The --new before %F lets the test see that fixed arguments stay ahead of the file.
        desktop.write("[Desktop Entry]\nType=Application\nExec=" + dir.filePath("editor").toUtf8() + " --new %F\n");
        desktop.close();
        // Pointing XDG_DATA_HOME at the temporary data folder is what lets the launcher find
        // editor.desktop; TearDown puts the old value back.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        for (const char* name : {"a.pdf", "a.log", "a.zzqx", "page.htm"}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Every file gets the same four non-text bytes, so a type can only come from the file
            // name.
            f.write(QByteArray("\x00\x01\x02\x03", 4)); // content tells no type either
        }
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", oldDataHome); }

    void script(const QString& name, const QByteArray& body)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    XdgLauncher launcher() { return XdgLauncher({dir.filePath("xdg-open"), dir.filePath("xdg-mime")}); }
    // The arguments a detached fake program wrote, once it has run.
    QStringList argsOf(const QString& log)
    {
        QFile f(dir.filePath(log));
        // Waits up to 100 × 50 ms, five seconds, for the detached program to write a non-empty
        // file; after that it reads whatever is there, and an absent file gives an empty list.
        for (int i = 0; i < 100 && !(f.exists() && f.size() > 0); ++i)
            QThread::msleep(50);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(XdgLauncherTest, ReportsATypeNothingCanOpen)
{
    auto l = launcher();
    for (const QString& target : {dir.filePath("a.zzqx"), dir.filePath("page.htm")}) {
        // page.htm goes through openInBrowser and a.zzqx through openDocument; the fake xdg-mime
        // answers neither type.
        const auto r = target.endsWith("htm") ? l.openInBrowser(target) : l.openDocument(target);
        EXPECT_EQ(r.status, LaunchStatus::NoApplication) << target.toStdString();
        EXPECT_TRUE(r.message().contains(target));
        EXPECT_TRUE(r.message().startsWith(target.endsWith("htm") ? "Нет программы для открытия веб-страниц (.htm)."
                                                                  : "Нет программы для открытия файлов .zzqx."))
            << r.message().toStdString();
    }
    // A missing file fails outright, a status distinct from NoApplication.
    EXPECT_EQ(l.openDocument(dir.filePath("missing.pdf")).status, LaunchStatus::Failed);
    // The pause gives a wrongly started xdg-open time to write its file, so the check below can
    // show that none of the calls above started it.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(dir.filePath("opened")));
}

TEST_F(XdgLauncherTest, OpensWithXdgOpenWhenTheTypeHasAnApplication)
{
    auto l = launcher();
    // The entry name is exactly the fake xdg-mime's output for the type.
    EXPECT_EQ(l.defaultApplication("application/pdf"), "viewer.desktop");
    EXPECT_TRUE(l.openDocument(dir.filePath("a.pdf")).ok());
    EXPECT_EQ(argsOf("opened"), QStringList({dir.filePath("a.pdf")}));
    QFile::remove(dir.filePath("opened"));
    // The whole URL, with its ? and & characters, must reach xdg-open as one argument.
    EXPECT_TRUE(l.openInBrowser("https://example.org/a?b=1&c=2").ok());
    EXPECT_EQ(argsOf("opened"), QStringList({"https://example.org/a?b=1&c=2"}));
}

TEST_F(XdgLauncherTest, TextEditorIsStartedFromItsDesktopEntry)
{
    auto l = launcher();
    // openInEditor uses the editor's desktop entry even for a PDF, whose own default is
    // viewer.desktop.
    EXPECT_TRUE(l.openInEditor(dir.filePath("a.pdf")).ok());
    EXPECT_EQ(argsOf("edited"), QStringList({"--new", dir.filePath("a.pdf")}));
    QFile::remove(dir.filePath("edited"));
    // A log file is text: its parent type's application opens it.
    EXPECT_TRUE(l.openDocument(dir.filePath("a.log")).ok());
    EXPECT_EQ(argsOf("edited"), QStringList({"--new", dir.filePath("a.log")}));
}
