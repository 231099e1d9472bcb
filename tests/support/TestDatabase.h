#pragma once
// A fresh embedded database in a temporary folder, made from the project's
// own structure scripts (and the demo content when asked).

#include "db/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace vexa::test {

struct TempDatabase {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<db::Database> db;
};

// Creates a new database file (forced writes off: tests only).
TempDatabase makeDatabase(bool demo);

// One database per test binary, created on first use and kept until exit.
db::Database& sharedDatabase();
db::Database& sharedDemoDatabase();

// The SYSDBA password of the local server used by the server-path tests
// (VEXA_TEST_SERVER_PASSWORD, default "masterkey").
QString serverPassword();

} // namespace vexa::test
