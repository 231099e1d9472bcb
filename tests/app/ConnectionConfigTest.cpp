/*
 * Checks how the program finds its database folder and connection password in vexa.ini in the
 * program folder, with a fallback password from the [database] section of vexa.conf. The pure path
 * helpers are tested on value tables. ConnectionConfig is built over the fixture's program folder
 * and a ScriptedPrompter, which returns queued answers in place of user input and records each
 * prompt it shows. Each case fixes the files on disk, queues an answer or a cancel, calls one
 * method, and compares the returned value, the prompts shown and the file bytes afterwards.
 * vexa.ini is read only up to its fifth line, and every rewrite of an existing file here leaves
 * exactly five lines, padded with empty lines or cut.
 */
#include "ProgramFolderFixture.h"
#include "app/ConnectionConfig.h"
#include "common/ScriptedPrompter.h"

#include <optional>

using namespace vexa;
using namespace vexa::app;
using vexa::test::ProgramFolderFixture;

// databaseFolder appends a slash unless the value already ends in '/' or ':', so an empty value
// becomes "/" and the bare server prefix "dbhost:" stays as it is. isLocalPath is false for any
// host-prefixed value, including LOCALHOST in either letter case, and also for a plain path that
// merely contains the word localhost.
TEST(DatabaseLocation, FolderAndLocalFlagOfAPathValue)
{
    // One row: the configured dbPath value, the folder expected from it, and whether it counts as
    // local.
    struct Case {
        const char* dbPath;
        const char* folder;
        bool local;
    };
    const Case cases[] = {
        {"/srv/vexa", "/srv/vexa/", true},
        {"/srv/vexa/", "/srv/vexa/", true},
        {"LOCALHOST:/data", "LOCALHOST:/data/", false},
        {"localhost:/data/", "localhost:/data/", false},
        {"dbhost:/srv/vexa", "dbhost:/srv/vexa/", false},
        {"dbhost:", "dbhost:", false},
        {"/opt/localhost/db", "/opt/localhost/db/", false}, // the word alone counts
        {"", "/", true},
    };
    // Streaming dbPath after each check names the failing row, since all rows share one test.
    for (const auto& c : cases) {
        const QString path = QString::fromUtf8(c.dbPath);
        EXPECT_EQ(databaseFolder(path), QString::fromUtf8(c.folder)) << c.dbPath;
        EXPECT_EQ(isLocalPath(path), c.local) << c.dbPath;
    }
    // A null string with the second argument false still counts as local.
    EXPECT_TRUE(isLocalPath(QString(), false));
}

TEST(DatabaseLocation, NetworkShares)
{
    for (const char* share : {"//server/share/vexa.gdb", "\\\\server\\share\\vexa.gdb", "smb://server/x/vexa.gdb"})
        EXPECT_TRUE(isNetworkShare(QString::fromUtf8(share))) << share;
    for (const char* local : {"/srv/vexa/vexa.gdb", "/mnt//x/vexa.gdb", "vexa.gdb"})
        EXPECT_FALSE(isNetworkShare(QString::fromUtf8(local))) << local;
}

// Fixture over the program folder given by ProgramFolderFixture. The prompter lets each test
// assert both the result and exactly which questions were asked.
class ConnectionConfigTest : public ProgramFolderFixture {
protected:
    ScriptedPrompter prompter;
    // Program folder with its trailing slash, which is the form that databaseFolder and locate
    // report.
    QString own() const { return folder() + "/"; }
    QByteArray ownLine() const { return ("dbPath=" + own()).toUtf8(); }
    // Writes vexa.conf with a [database] section whose defaultPassword becomes the fallback when
    // the password prompt is cancelled.
    void conf(const QByteArray& password) { put("vexa.conf", "[database]\ndefaultPassword=" + password + "\n"); }
};

// A missing vexa.conf and a vexa.conf without defaultPassword both yield a null string.
TEST_F(ConnectionConfigTest, DefaultPasswordComesFromVexaConf)
{
    EXPECT_EQ(defaultPassword(folder()), QString());
    put("vexa.conf", "[database]\nother=1\n");
    EXPECT_EQ(defaultPassword(folder()), QString());
    conf("quillbrog");
    EXPECT_EQ(defaultPassword(folder()), QStringLiteral("quillbrog"));
}

// Only the first five lines are searched, the key is matched in any letter case, and the value is
// everything after the first '='. Take the row built on seven: its first five lines hold no
// Password key, so the user is asked. The answer "new" goes into the empty second line, and the
// file is written back as those five lines, dropping "Password=late" and "7".
TEST_F(ConnectionConfigTest, ConnectionPassword)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> ini;   // nullopt: no vexa.ini
        std::optional<QString> answer;   // nullopt: no question expected
        bool cancel;
        QString password;
        std::optional<QByteArray> after; // nullopt: no vexa.ini afterwards
    };
    const QByteArray seven = "dbPath=/d/\n\na=1\nb=2\nc=3\nPassword=late\n7\n";
    const Case cases[] = {
        {"password line is used as it is", QByteArray("dbPath=/d/\nPassword=secret\n"), std::nullopt, false,
         "secret", QByteArray("dbPath=/d/\nPassword=secret\n")},
        {"everything after the first '='", QByteArray("PASSWORD=a=b\n"), std::nullopt, false, "a=b",
         QByteArray("PASSWORD=a=b\n")},
        {"first password line wins", QByteArray("password=one\nPassword=two\n"), std::nullopt, false, "one",
         QByteArray("password=one\nPassword=two\n")},
        {"sixth line is not read: asked, kept in the first empty slot", seven, QString("new"), false, "new",
         QByteArray("dbPath=/d/\nPassword=new\na=1\nb=2\nc=3\n")},
        {"no empty slot: nothing added, five lines written", QByteArray("1\n2\n3\n4\n5\n6\n"), QString("x"), false,
         "x", QByteArray("1\n2\n3\n4\n5\n")},
        {"cancelled: default password, file untouched", seven, std::nullopt, true, "quillbrog", seven},
        {"no vexa.ini: asked and created with the one line", std::nullopt, QString("p1"), false, "p1",
         QByteArray("Password=p1\n")},
        {"no vexa.ini, cancelled: default, no file", std::nullopt, std::nullopt, true, "quillbrog", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share the folder, so vexa.ini is removed and vexa.conf rewritten before each
        // row; that makes both cancel rows fall back to "quillbrog".
        QFile::remove(file("vexa.ini"));
        conf("quillbrog");
        if (c.ini)
            put("vexa.ini", *c.ini);
        // clear drops what the previous row left. The pending check below then proves that every
        // queued answer was consumed.
        prompter.clear();
        if (c.answer)
            prompter.enter(*c.answer);
        if (c.cancel)
            prompter.cancelInput();

        ConnectionConfig config(folder(), prompter);
        EXPECT_EQ(config.connectionPassword(), c.password);
        EXPECT_EQ(prompter.pending(), 0u);
        // A question is expected exactly when an answer or a cancel was queued, and it must be the
        // masked password prompt.
        if (c.answer || c.cancel) {
            ASSERT_EQ(prompter.shown().size(), 1u);
            const auto& asked = prompter.shown().front();
            EXPECT_EQ(asked.caption, PasswordCaption);
            EXPECT_EQ(asked.text, PasswordPrompt);
            EXPECT_TRUE(asked.masked);
        } else {
            EXPECT_TRUE(prompter.shown().empty());
        }
        // A file written after an answer holds the password, so it must pass ownerOnly.
        if (c.after) {
            EXPECT_EQ(get("vexa.ini"), *c.after);
            if (c.answer) {
                EXPECT_TRUE(ownerOnly("vexa.ini"));
            }
        } else {
            EXPECT_FALSE(has("vexa.ini"));
        }
    }
}

// Without vexa.conf there is no fallback, so a cancelled prompt gives an empty password.
TEST_F(ConnectionConfigTest, CancelledPasswordWithoutVexaConfIsEmpty)
{
    put("vexa.ini", "dbPath=/d/\n");
    prompter.cancelInput();
    EXPECT_EQ(ConnectionConfig(folder(), prompter).connectionPassword(), QString());
}

// changePassword always asks once and returns whether an answer came. On an answer, every line
// whose upper-cased key is PASSWORD becomes "Password=<new>", and no line is added. The file is
// then written as exactly five lines: a one-line file is padded with four empty lines, and a
// seven-line file loses its last two. A cancel leaves even a three-line file unchanged byte for
// byte.
TEST_F(ConnectionConfigTest, PasswordSwitch)
{
    struct Case {
        const char* name;
        QByteArray before;
        std::optional<QString> answer; // nullopt: cancel
        QByteArray after;
    };
    const Case cases[] = {
        {"seven lines: five kept, password replaced", "dbPath=/d/\nPassword=old\n\n4\n5\n6\n7\n", QString("new"),
         "dbPath=/d/\nPassword=new\n\n4\n5\n"},
        {"key compared upper-cased, every such line", "password=a\nPASSWORD=b\n", QString("c"),
         "Password=c\nPassword=c\n\n\n\n"},
        {"no password line: written back, none added", "dbPath=/d/\n", QString("new"), "dbPath=/d/\n\n\n\n\n"},
        {"cancel leaves the file as it was", "dbPath=/d/\nPassword=old\n6\n", std::nullopt,
         "dbPath=/d/\nPassword=old\n6\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("vexa.ini", c.before);
        prompter.clear();
        if (c.answer)
            prompter.enter(*c.answer);
        else
            prompter.cancelInput();
        EXPECT_EQ(ConnectionConfig(folder(), prompter).changePassword(), c.answer.has_value());
        EXPECT_EQ(get("vexa.ini"), c.after);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.shown().front().masked);
        EXPECT_EQ(prompter.shown().front().caption, PasswordCaption);
        if (c.answer) {
            EXPECT_TRUE(ownerOnly("vexa.ini"));
        }
    }
}

// A missing vexa.ini throws IniError before any prompt, and no file is created.
TEST_F(ConnectionConfigTest, PasswordSwitchWithoutVexaIniFailsBeforeAsking)
{
    EXPECT_THROW(ConnectionConfig(folder(), prompter).changePassword(), IniError);
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(has("vexa.ini"));
}

// Each case sets up vexa.ini, a vexa.gdb beside the program or in another folder, and checks what
// locate reports and writes back. With no dbPath among the first five lines and vexa.gdb beside
// the program, the program folder is used and stored in the first empty slot, if there is one. A
// local configured folder without vexa.gdb is replaced by the program folder only when the program
// folder holds the database; otherwise it is kept and still reported as found. A server path is
// never replaced. With neither vexa.ini nor a database, found is false.
TEST_F(ConnectionConfigTest, Locate)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> ini; // nullopt: no vexa.ini
        bool databaseHere;             // vexa.gdb in the program folder
        const char* otherFolder;       // a folder that holds vexa.gdb, "" for none
        bool found;
        QString folder;                // "<own>" for the program folder
        QByteArray after;              // "<own>" replaced by the program folder
        QString message;
    };
    // Placeholder in expected folders and bytes. fill swaps it for the program folder, and <other>
    // for this row's temporary folder.
    const QString ownTag = QStringLiteral("<own>");
    const Case cases[] = {
        {"no vexa.ini, no database", std::nullopt, false, "", false, "", "", NoIniText},
        {"no vexa.ini, database beside", std::nullopt, true, "", true, ownTag, "dbPath=<own>\n", ""},
        {"only a password line, database beside: first empty slot", QByteArray("Password=p\n"), true, "", true, ownTag,
         "Password=p\ndbPath=<own>\n\n\n\n", ""},
        {"no dbPath, no empty slot: nothing added, own folder used", QByteArray("1\n2\n3\n4\n5\n6\n"), true, "", true,
         ownTag, "1\n2\n3\n4\n5\n", ""},
        {"configured folder holds the database", QByteArray("dbPath=<other>\nPassword=p\n"), true, "other", true,
         "<other>/", "dbPath=<other>\nPassword=p\n", ""},
        {"configured folder lacks it, database beside", QByteArray("Password=p\ndbPath=/nowhere/x\n6\n"), true, "",
         true, ownTag, "Password=p\ndbPath=<own>\n6\n\n\n", "Будет подключена база данных <own>vexa.gdb"},
        {"configured folder lacks it, none beside: kept", QByteArray("dbPath=/nowhere/x\n"), false, "", true,
         "/nowhere/x/", "dbPath=/nowhere/x\n", ""},
        {"server path is never replaced", QByteArray("dbPath=LOCALHOST:/nowhere\n"), true, "", true,
         "LOCALHOST:/nowhere/", "dbPath=LOCALHOST:/nowhere\n", ""},
        {"dbPath on the sixth line is not seen", QByteArray("1\n2\n3\n4\n5\ndbPath=/x/\n"), true, "", true, ownTag,
         "1\n2\n3\n4\n5\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh temporary folder for each row, removed when the iteration ends.
        QTemporaryDir other;
        const auto fill = [&](QString s) {
            return s.replace(QStringLiteral("<own>"), own()).replace(QStringLiteral("<other>"), other.path());
        };
        QFile::remove(file("vexa.ini"));
        QFile::remove(file("vexa.gdb"));
        if (c.ini)
            put("vexa.ini", fill(QString::fromUtf8(*c.ini)).toUtf8());
        if (c.databaseHere)
            put("vexa.gdb", "db");
        // An empty file named vexa.gdb is enough for locate to count this folder as holding the
        // database.
        if (*c.otherFolder) {
            QFile f(other.path() + "/vexa.gdb");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        prompter.clear();

        const Location loc = ConnectionConfig(folder(), prompter).locate();
        EXPECT_EQ(loc.found, c.found);
        if (c.found) {
            EXPECT_EQ(loc.folder, fill(c.folder));
            EXPECT_EQ(loc.databaseName(), fill(c.folder) + "vexa.gdb");
        }
        const QByteArray after = fill(QString::fromUtf8(c.after)).toUtf8();
        EXPECT_EQ(get("vexa.ini"), after);
        // The permission check applies when there was no vexa.ini before or when the program
        // changed its bytes.
        if (!c.ini || fill(QString::fromUtf8(*c.ini)).toUtf8() != after) {
            EXPECT_TRUE(ownerOnly("vexa.ini")); // written by the program
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.shown().empty());
        } else {
            ASSERT_EQ(prompter.shown().size(), 1u);
            EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("Сообщение"));
            EXPECT_EQ(prompter.shown().front().text, fill(c.message));
            // The icon follows the outcome: information when a database was found, warning when
            // none was.
            EXPECT_EQ(prompter.shown().front().icon, c.found ? MessageIcon::Information : MessageIcon::Warning);
        }
    }
}

// rewriteDbPath replaces every dbPath line, in any letter case, with "dbPath=" plus the given
// folder and a trailing slash, adds none when there is none, and asks nothing. For example, the
// six lines "DBPATH=/a/", "dbpath=/b/", "1" to "4" become "dbPath=/new/db/" twice, then "1", "2",
// "3".
TEST_F(ConnectionConfigTest, PathChoiceRewritesEveryDbPathLineAndAddsNone)
{
    struct Case {
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"dbPath=/old/\nPassword=p\n", "dbPath=/new/db/\nPassword=p\n\n\n\n"},
        {"DBPATH=/a/\ndbpath=/b/\n1\n2\n3\n4\n", "dbPath=/new/db/\ndbPath=/new/db/\n1\n2\n3\n"},
        {"Password=p\n", "Password=p\n\n\n\n\n"},
    };
    for (const auto& c : cases) {
        put("vexa.ini", c.before);
        ConnectionConfig(folder(), prompter).rewriteDbPath("/new/db");
        EXPECT_EQ(get("vexa.ini"), c.after) << c.before.toStdString();
        EXPECT_TRUE(ownerOnly("vexa.ini"));
    }
    EXPECT_TRUE(prompter.shown().empty());
}
