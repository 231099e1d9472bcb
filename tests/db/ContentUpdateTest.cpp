/*
 * Checks archive extraction and the content update built on it, using archive fixtures from the
 * build's fixture folder. extractArchive is called with a target folder. It is judged by its
 * ExtractResult and by a listing of everything under the temporary parent, so any stray file
 * beside the target counts as a failure. ContentUpdate.run is then driven over a home folder whose
 * upg subfolder holds shipped archives and a reference file. A scripted prompter and progress
 * stand in for the user, and a hook records which reference files get loaded.
 */
#include "db/ContentUpdate.h"

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::db;

namespace {

// Joins VEXA_FIXTURES_DIR, which must be a string literal macro so it concatenates with the
// suffix, with the archives subfolder and the given name.
QString fixture(const char* name)
{
    return QStringLiteral(VEXA_FIXTURES_DIR "/archives/") + QLatin1String(name);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists every entry under root, hidden and system ones included, as sorted root-relative paths, so
// two trees compare as one QStringList whatever order the iterator visits them in.
QStringList listTree(const QString& root)
{
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(root).relativeFilePath(it.next());
    all.sort();
    return all;
}

} // namespace

TEST(ArchiveExtract, GoodArchivesUnpackWithFoldersAndOverwrite)
{
    for (const char* name : {"good.rar", "good.zip"}) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("txts"));
        QDir().mkpath(target);
        QFile old(target + QStringLiteral("/045.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QFile::setPermissions(old.fileName(), QFileDevice::ReadOwner); // read-only is overwritten too

        ExtractResult r = extractArchive(fixture(name), target);
        ASSERT_TRUE(r.ok) << name << ": " << r.error.toStdString();
        // The file's own bytes (windows-1251) arrive unchanged: "Ком..." = CA EE EC.
        EXPECT_EQ(readAll(target + QStringLiteral("/045.txt")).left(3), QByteArray("\xCA\xEE\xEC")) << name;
        EXPECT_EQ(readAll(target + QStringLiteral("/Шаблоны/1100.txt")), QByteArray("template body\r\n")) << name;
        // Nothing is left beside the target.
        EXPECT_EQ(listTree(dir.path()), QStringList({"txts", "txts/045.txt", "txts/Шаблоны", "txts/Шаблоны/1100.txt"}))
            << name;
    }
}

TEST(ArchiveExtract, HostileArchivesChangeNothing)
{
    // Each archive must be refused whole: ok is false and an error text is given. The expected
    // listing shows that the target folders exist afterwards even though nothing was placed in
    // them.
    for (const char* name : {"evil.rar", "evil.zip", "abs.zip", "link.zip"}) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("area/txts"));
        ExtractResult r = extractArchive(fixture(name), target);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_FALSE(r.error.isEmpty()) << name;
        // Not even the harmless entry is placed, and nothing lands outside.
        EXPECT_EQ(listTree(dir.path()), QStringList({"area", "area/txts"})) << name;
    }
    // An absolute destination outside the temporary folder is checked on its own, because listTree
    // only covers dir.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/vexa-absolute-escape.txt")));
}

TEST(ContentUpdate, UnpacksShippedArchivesOnceAndKeepsBrokenOnes)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("upg"));
    QFile::copy(fixture("good.rar"), home.filePath(QStringLiteral("upg/upg_txt.___")));
    QFile::copy(fixture("evil.zip"), home.filePath(QStringLiteral("upg/upg_dot.___")));
    QFile sprav(home.filePath(QStringLiteral("upg/sprav.xml")));
    ASSERT_TRUE(sprav.open(QIODevice::WriteOnly));
    sprav.close();

    ScriptedPrompter prompter;
    ScriptedProgress progress;
    QStringList loaded;
    ContentUpdateHooks hooks;
    hooks.loadReference = [&](const QString& path) { loaded << path; };
    // run is expected to return false while one shipped archive fails to unpack. The other archive
    // is still unpacked into txts and removed, and the failing one stays in upg and is reported in
    // exactly one message.
    EXPECT_FALSE(ContentUpdate(home.path(), prompter, progress, hooks).run());

    // The empty sprav.xml still reaches the loadReference hook, and it is the only path that does.
    EXPECT_EQ(loaded, QStringList{sprav.fileName()});
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("txts/045.txt"))));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("upg/upg_txt.___"))));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("upg/upg_dot.___")))); // kept for another try
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("escape.txt"))));
    EXPECT_TRUE(progress.texts().contains(QStringLiteral("Идет обновление комментариев программы.    Ждите...")));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith(QStringLiteral("Не удалось распаковать обновление upg/upg_dot.___")));
}
