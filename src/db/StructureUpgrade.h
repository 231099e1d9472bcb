#pragma once
// The structure upgrade: a chain of numbered steps moves the database from
// the version stored in NASTR (Version) to the release's version. Each step
// runs only while this program is the database's only user connection, and
// is committed together with its new version, so a stopped run resumes at
// the next start from the last stored step.

#include <QString>
#include <functional>
#include <vector>

namespace vexa {
class Prompter;
class Progress;
} // namespace vexa

namespace vexa::db {

class Database;
class SettingsStore;

struct UpgradeStep {
    QString from;
    QString to;
    QString statement; // empty: the step only stores its version
};

const std::vector<UpgradeStep>& upgradeChain();

enum class UpgradeResult {
    UpToDate, // nothing to do
    Upgraded,
    Refused,  // other users connected and the user gave up: the program ends
    Failed,   // a step failed or the version is not on the chain: the program ends
};

class StructureUpgrade {
public:
    // `programFolder` holds "upg"; `progress` carries the wait window's text.
    StructureUpgrade(Database& db, SettingsStore& settings, Prompter& prompter, Progress& progress,
                     QString programFolder);
    UpgradeResult run();

private:
    bool onlyConnection();
    void applyStep(const UpgradeStep& step);

    Database& db_;
    SettingsStore& settings_;
    Prompter& prompter_;
    Progress& progress_;
    QString folder_;
};

// Creates the table `name` by the statement `ddl` unless it exists, in an
// autonomous transaction so that the work in progress is not committed with
// it; another workstation creating it at the same moment is no error. `ddl`
// is the program's own constant text (no quotes).
void createTableOnce(Database& db, const QString& name, const QString& ddl);

// Adds the column `column` to the table `table` by the statement `ddl`
// ("alter table ... add ...") unless it exists, in an autonomous transaction
// as createTableOnce does. `ddl` is the program's own constant text.
void addColumnOnce(Database& db, const QString& table, const QString& column, const QString& ddl);

// GRARRAY.WORKKEY: the work key of the column array that wrote a record, so
// that builds on several workstations keep their records apart.
void ensureColumnArrayWorkKey(Database& db);

// Structure changes every database needs whatever its version (idempotent):
// the widened user columns, the key lock table, the member set table, the
// column array's work key.
void ensureStructureFixups(Database& db);

} // namespace vexa::db
