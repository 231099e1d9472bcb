/*
 * Builds embedded test databases in temporary folders and connects to them. One plain and one demo
 * database live for the whole binary, and the server password is taken from the environment when
 * set.
 */
#include "support/TestDatabase.h"

#include "db/ScriptRunner.h"

#include <QDir>
#include <cstdlib>

namespace vexa::test {

TempDatabase makeDatabase(bool demo)
{
    TempDatabase t;
    // The TempDatabase owns the folder, so the file is removed when it is destroyed.
    t.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexa-test-XXXXXX"));
    t.path = t.dir->filePath(QStringLiteral("vexa.gdb"));
    db::createDatabase(t.path, QString(), demo, /*forcedWrites=*/false);
    db::ConnectionParams p;
    p.database = t.path;
    t.db = db::Database::connect(p);
    return t;
}

db::Database& sharedDatabase()
{
    // The static is created on the first call only and destroyed at exit.
    static TempDatabase t = makeDatabase(false);
    return *t.db;
}

db::Database& sharedDemoDatabase()
{
    static TempDatabase t = makeDatabase(true);
    return *t.db;
}

QString serverPassword()
{
    QByteArray v = qgetenv("VEXA_TEST_SERVER_PASSWORD");
    return v.isEmpty() ? QStringLiteral("masterkey") : QString::fromUtf8(v);
}

} // namespace vexa::test
