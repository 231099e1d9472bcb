// What no output may write over: the database in use and the files the
// program holds open, however the path is spelt; anything else may be written.

#include "common/OpenFiles.h"
#include "control/ControlLog.h"
#include "db/OutputTarget.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace vexa;

// Builds a symbolic and a hard link to the test database beside it, a control log with a link to
// it, and one ordinary file, then asks outputRefusal about each spelling.
TEST(OutputTarget, HeldFilesAreRefusedByWhatTheyAreNotByName)
{
    test::TempDatabase t = test::makeDatabase(false);
    const QDir dir(QFileInfo(t.path).absolutePath());
    const QString symlink = dir.filePath(QStringLiteral("link.gdb"));
    const QString hardLink = dir.filePath(QStringLiteral("hard.gdb"));
    ASSERT_TRUE(QFile::link(t.path, symlink));
    // QFile::link makes a symbolic link, so the hard link comes from POSIX link(), which returns 0
    // on success.
    ASSERT_EQ(::link(QFile::encodeName(t.path).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString journal = dir.filePath(QStringLiteral("error.txt"));
    // Kept in an optional so that the log can be closed part-way through by reset, which the end
    // of the test relies on.
    auto log = std::make_optional<control::ControlLog>(journal);
    const QString journalLink = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(QFile::link(journal, journalLink));
    const QString other = dir.filePath(QStringLiteral("other.xlsx"));
    // Opening write-only creates the empty file, so "another file" exists on disk and must still
    // be allowed.
    QFile(other).open(QIODevice::WriteOnly);

    const QString database = db::DatabaseTargetText;
    const QString journalText = db::JournalTargetText;
    const struct {
        const char* what;
        QString path;
        QString refusal; // a text with %1, empty: may be written
    } cases[] = {
        {"the database", t.path, database},
        {"a symbolic link to it", symlink, database},
        {"a hard link to it", hardLink, database},
        {"a relative path to it", QDir::current().relativeFilePath(t.path), database},
        {"another spelling of it", dir.path() + QStringLiteral("/./../") + dir.dirName() + QStringLiteral("/vexa.gdb"),
         database},
        {"the control log being written", journal, journalText},
        {"a link to the control log", journalLink, journalText},
        {"another file", other, {}},
        {"a file not made yet", dir.filePath(QStringLiteral("new.xlsx")), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal text carries the path exactly as it was passed, not the resolved one, so the
        // expected text is built from c.path.
        EXPECT_EQ(db::outputRefusal(c.path), c.refusal.isEmpty() ? QString() : c.refusal.arg(c.path));
    }

    // Once closed, neither is held any more.
    log.reset();
    // Destroying the log releases its hold, so the same path is allowed again.
    EXPECT_EQ(db::outputRefusal(journal), QString());
    // Dropping the connection frees the database file, checked here through the symbolic link.
    t.db.reset();
    EXPECT_EQ(db::outputRefusal(symlink), QString());
}

TEST(OutputTarget, TheRegistryFollowsItsOwners)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.xml")), b = dir.filePath(QStringLiteral("b.xml"));
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);
    // The two ints matter only as distinct owner addresses for holdFile and releaseFile.
    int reader = 0, other = 0;
    holdFile(&reader, a, HeldFileKind::Source);
    holdFile(&other, b, HeldFileKind::Source);
    EXPECT_EQ(heldFileKind(a), HeldFileKind::Source);
    EXPECT_EQ(db::outputRefusal(a), db::SourceTargetText.arg(a));

    holdFile(&reader, b, HeldFileKind::Source); // an owner holds one file at a time
    // Taking b moved reader's hold off a, and no other owner held a, so a is free.
    EXPECT_EQ(heldFileKind(a), std::nullopt);
    releaseFile(&reader);
    EXPECT_EQ(heldFileKind(b), HeldFileKind::Source) << "the other owner still holds it";
    releaseFile(&other);
    EXPECT_EQ(heldFileKind(b), std::nullopt);

    // Holding a path that does not exist records nothing for it.
    holdFile(&reader, dir.filePath(QStringLiteral("missing.xml")), HeldFileKind::Source);
    EXPECT_EQ(heldFileKind(dir.filePath(QStringLiteral("missing.xml"))), std::nullopt);
    releaseFile(&reader);
}
