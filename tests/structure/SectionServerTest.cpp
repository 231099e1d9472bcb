// Two workstations adding sections at once through the local server: the
// one that finds the next table number taken by the other's pending
// section takes the following number; both sections stay whole.
//
// Skipped without the local server (localhost, VEXA_TEST_SERVER_PASSWORD)
// or with VEXA_SKIP_SERVER_TESTS set.

#include "common/ScriptedPrompter.h"
#include "db/BatchScope.h"
#include "db/DbError.h"
#include "db/ScriptRunner.h"
#include "structure/Sections.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;

namespace {

std::unique_ptr<db::Database> connect(const QString& name)
{
    db::ConnectionParams p;
    p.database = name;
    p.password = test::serverPassword();
    return db::Database::connect(p);
}

} // namespace

TEST(SectionServer, TwoWorkstationsAddingAtOnceTakeDifferentNumbers)
{
    if (qEnvironmentVariableIsSet("VEXA_SKIP_SERVER_TESTS"))
        GTEST_SKIP() << "VEXA_SKIP_SERVER_TESTS is set";
    // The server runs as its own user: the folder is opened to it.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-sections-XXXXXX"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString name = QStringLiteral("localhost:") + dir.filePath(QStringLiteral("vexa.gdb"));
    std::unique_ptr<db::Database> first, second;
    try {
        db::createDatabase(name, test::serverPassword(), /*demo=*/true, /*forcedWrites=*/false);
        first = connect(name);
        second = connect(name);
    } catch (const db::DbError& e) {
        if (e.kind() != db::ErrorKind::LostConnection && e.kind() != db::ErrorKind::WrongPassword)
            throw;
        GTEST_SKIP() << "no local server: " << e.message().toStdString();
    }

    // The first workstation is in the middle of adding a section of table 1:
    // its record holds number 403, not yet committed.
    db::BatchScope pending(*first);
    first->execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b) "
                                  "values ('010', '0170100', '001000', '403', 'pending')"));

    // The second sees 402 as the greatest number and meets the pending 403.
    ScriptedPrompter secondPrompter;
    const std::optional<int> added = structure::SectionEditor(*second, secondPrompter).add(2, 1, 2030);
    ASSERT_TRUE(added) << secondPrompter.transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(*added, 404);
    EXPECT_EQ(secondPrompter.messages(), QStringList{structure::text::SectionAdded});

    pending.commit();
    first->commit();
    EXPECT_EQ(first->scalarText(QStringLiteral("select formkod from tblname where ntbl = '404'")).trimmed(),
              QStringLiteral("0160100"));
    EXPECT_GT(first->scalarInt(QStringLiteral("select count(*) from columns where tbl = 404")), 0);
    EXPECT_EQ(first->scalarInt(QStringLiteral("select count(*) from columns where tbl = 403")), 0);
    EXPECT_EQ(first->scalarText(QStringLiteral("select b from tblname where ntbl = '403'")).trimmed(),
              QStringLiteral("pending"));
}
