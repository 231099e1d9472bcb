/*
 * Tests removeWorkFiles on the fixture's program folder. Only files inside Temp are deleted, and
 * extensions match in any case. When a delete fails, the rest of that pattern is dropped but the
 * next pattern still runs. A missing Temp folder is not created.
 */
#include "ProgramFolderFixture.h"
#include "app/WorkFiles.h"

using namespace vexa::app;
using WorkFiles = vexa::test::ProgramFolderFixture;

TEST_F(WorkFiles, ClosingRemovesTemplateCopiesAndDocumentsOnly)
{
    for (const char* name : {"Temp/a.xls", "Temp/b.XLS", "Temp/c.dot", "Temp/d.xlsx", "Temp/e.docx", "Temp/f.ods",
                             "Temp/g.odt", "Temp/keep.txt", "Temp/keep.xlt", "Temp/.hidden.xls", "a.xls"})
        put(name, "x");
    // A directory with a matching name is kept, because only files are removed.
    QDir().mkpath(file("Temp/folder.xls"));

    removeWorkFiles(folder());

    const QStringList left = QDir(file("Temp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                          QDir::Name);
    EXPECT_EQ(left, QStringList({"folder.xls", "keep.txt", "keep.xlt"}));
    EXPECT_TRUE(has("a.xls")); // only the folder Temp is cleaned
}

TEST_F(WorkFiles, APatternStopsAtTheFirstFileThatCannotBeDeleted)
{
    for (const char* name : {"Temp/1.xls", "Temp/2.xls", "Temp/3.xls", "Temp/1.dot", "Temp/2.dot"})
        put(name, "x");
    QStringList tried;
    removeWorkFiles(folder(), [&](const QString& path) {
        tried << QFileInfo(path).fileName();
        // The failure on 2.xls ends the .xls pattern, so 3.xls is never tried, but both .dot files
        // still are.
        return QFileInfo(path).fileName() != "2.xls" && QFile::remove(path);
    });
    EXPECT_EQ(tried, QStringList({"1.xls", "2.xls", "1.dot", "2.dot"}));
    EXPECT_TRUE(has("Temp/3.xls"));
    EXPECT_FALSE(has("Temp/2.dot"));
}

TEST_F(WorkFiles, NoTempFolderIsFine)
{
    removeWorkFiles(folder());
    EXPECT_FALSE(has("Temp"));
}
