#include "db/KeyLock.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/StructureUpgrade.h"

#include <algorithm>

namespace vexa::db {

namespace {

// The same definition as in the structure script.
const QString CreateTable = QStringLiteral(
    "create table KEYLOCK (TABNAME varchar(8) not null, NTBL integer not null, LPU varchar(8) not null, "
    "PERIOD varchar(5) not null, GOD integer not null, STAMP timestamp, "
    "constraint PK_KEYLOCK primary key (TABNAME, NTBL, LPU, PERIOD, GOD))");

const QString TakeKey = QStringLiteral(
    "update or insert into KEYLOCK (TABNAME, NTBL, LPU, PERIOD, GOD, STAMP) "
    "values (?, ?, ?, ?, ?, current_timestamp) matching (TABNAME, NTBL, LPU, PERIOD, GOD)");

constexpr long DuplicateKey = 335544349;
constexpr long UnknownTable = 335544580;

bool has(const DbError& e, long code)
{
    return std::find(e.codes().begin(), e.codes().end(), code) != e.codes().end();
}

} // namespace

void ensureKeyLockTable(Database& db)
{
    createTableOnce(db, QStringLiteral("KEYLOCK"), CreateTable);
}

void lockReportKey(Database& db, KeyRows rows, int ntbl, const QString& lpu, const QString& period, int year)
{
    const Params params{rows == KeyRows::Tbl ? QStringLiteral("TBL") : QStringLiteral("SVOD"), ntbl, lpu.trimmed(),
                        period.trimmed(), year};
    bool created = false;
    bool inserted = false;
    for (;;) {
        try {
            // Prepared once per connection: an import takes a key per group.
            db.keptQuery(TakeKey).execute(params);
            return;
        } catch (const DbError& e) {
            if (has(e, UnknownTable) && !created) {
                created = true;
                ensureKeyLockTable(db);
                continue;
            }
            // Two first writers of a key insert its row at the same moment:
            // when the other one has committed meanwhile, its row is there to
            // update now; while it has not, the key is taken.
            if (has(e, gds::UniqueViolation) || has(e, DuplicateKey)) {
                if (!inserted) {
                    inserted = true;
                    continue;
                }
                std::vector<long> codes{gds::LockConflict};
                codes.insert(codes.end(), e.codes().begin(), e.codes().end());
                throw DbError(gds::LockConflict, e.message(), e.sqlCode(), codes);
            }
            throw;
        }
    }
}

} // namespace vexa::db
