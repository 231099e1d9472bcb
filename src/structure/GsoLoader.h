#pragma once
// Stage I of the theme generation: the work tables GRF, STR and PKZ filled
// from the dBase descriptions of a folder (GRF.DBF, STR.DBF, POKAZ.DBF), in
// one unit; or by an outside loader program started with an argument list.

#include "structure/GenerationLog.h"

#include <QString>

namespace vexa {
class Progress;
}
namespace vexa::db {
class Database;
}

namespace vexa::structure {

struct GsoLoadCounts {
    int columns = 0, rows = 0, conditions = 0;
};

// Replaces the contents of GRF, STR and PKZ by the files of `folder`.
// Throws DbfError (a missing or malformed file, a value too long for its
// column) or db::DbError; nothing is changed then.
GsoLoadCounts loadDescriptions(db::Database& db, const QString& folder, GenerationLog& log);

// Starts `program` with the arguments (no shell), waits for it, honouring
// a stop request. Returns its exit code; throws DbfError when it cannot be
// started.
int runOutsideLoader(const QString& program, const QStringList& arguments, Progress& progress);

} // namespace vexa::structure
