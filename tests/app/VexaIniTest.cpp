/*
 * Checks how VexaIni splits a line into an upper-cased key and a value. It reads exactly five
 * lines from vexa.ini whatever the file's length, line endings, byte-order mark or Windows-1251
 * bytes. It refuses a missing file, and write puts one newline after each given line and leaves
 * the file to the owner only. The file tests share one VexaIni over the fixture folder and
 * overwrite vexa.ini through put before each read.
 */
#include "ProgramFolderFixture.h"
#include "app/VexaIni.h"

using namespace vexa::app;
using vexa::test::ProgramFolderFixture;

TEST(VexaIniLine, KeyIsTextBeforeFirstEqualsUpperCasedValueUpToSecondEquals)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // Keys keep leading blanks and are upper-cased whole. "password=a=b" gives the value "a"
    // because the value stops at the second equals sign. A line with no equals sign gives an empty
    // key and value.
    const Case cases[] = {
        {"dbPath=/srv/vexa/", "DBPATH", "/srv/vexa/"},
        {"Password=secret", "PASSWORD", "secret"},
        {"password=a=b", "PASSWORD", "a"},
        {"dbPath=LOCALHOST:/data/", "DBPATH", "LOCALHOST:/data/"},
        {"Password=", "PASSWORD", ""},
        {" Password=x", " PASSWORD", "x"},
        {"no equals sign", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(VexaIni::keyOf(line), QString::fromUtf8(c.key)) << c.line;
        EXPECT_EQ(VexaIni::valueOf(line), QString::fromUtf8(c.value)) << c.line;
    }
}

using VexaIniFile = ProgramFolderFixture;

TEST_F(VexaIniFile, ReadGivesExactlyFiveLines)
{
    struct Case {
        QByteArray content;
        QStringList lines;
    };
    // Short files are padded with empty strings and long ones cut, so seven lines give "1" to "5".
    // A UTF-8 byte-order mark is dropped.
    const Case cases[] = {
        {"", {"", "", "", "", ""}},
        {"dbPath=/a/\n", {"dbPath=/a/", "", "", "", ""}},
        {"dbPath=/a/", {"dbPath=/a/", "", "", "", ""}},
        {"a=1\r\nb=2\r\n", {"a=1", "b=2", "", "", ""}},
        {"1\n2\n3\n4\n5\n6\n7\n", {"1", "2", "3", "4", "5"}},
        {"\n\n\nPassword=x\n", {"", "", "", "Password=x", ""}},
        {"\xEF\xBB\xBFPassword=x\n", {"Password=x", "", "", "", ""}},
        // Written by an old installation in Windows-1251: "dbPath=/д/"
        {"dbPath=/\xE4/\n", {QStringLiteral("dbPath=/д/"), "", "", "", ""}},
    };
    const VexaIni ini(folder());
    for (const auto& c : cases) {
        put("vexa.ini", c.content);
        EXPECT_EQ(ini.read(), c.lines) << c.content.toStdString();
    }
}

TEST_F(VexaIniFile, MissingFileCannotBeRead)
{
    const VexaIni ini(folder());
    EXPECT_FALSE(ini.exists());
    EXPECT_THROW(ini.read(), IniError);
}

TEST_F(VexaIniFile, WriteReplacesTheFileAndLeavesItToTheOwnerOnly)
{
    put("vexa.ini", "old\nold\nold\nold\nold\nold\n");
    // Group and other read bits are set first, so the check below shows that write clears them.
    QFile(file("vexa.ini")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
    const VexaIni ini(folder());
    ini.write({"dbPath=/x/", "", "Password=p", "", ""});
    EXPECT_EQ(get("vexa.ini"), QByteArray("dbPath=/x/\n\nPassword=p\n\n\n"));
    EXPECT_TRUE(ownerOnly("vexa.ini"));

    QFile::remove(file("vexa.ini"));
    // A one-line list writes one line, with no padding to five.
    ini.write({"Password=new"});
    EXPECT_EQ(get("vexa.ini"), QByteArray("Password=new\n"));
    EXPECT_TRUE(ownerOnly("vexa.ini"));
}
