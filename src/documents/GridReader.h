#pragma once
// Reads a report table's grid straight from the database, the way the main
// window shows it: the columns of the structure year, the data rows of one
// territory, period and year from TBL (or SVOD), lookup codes shown by their
// names. Used by vexa-batch, which has no window to take the grid from.

#include "documents/ExportRules.h"

namespace vexa::db {
class Database;
}

namespace vexa::documents {

struct GridQuery {
    int ntbl = 0;
    QString lpu;    // KODIF.A
    QString period; // period code
    int year = 0;
    bool svod = false; // consolidated rows (SVOD), as the consolidation window shows them
    // The consolidation window's work rows (TEMP.AUTOINC) of a one-line sum or
    // list table, which it shows instead of SVOD: the institutions' lines.
    int workKey = 0;
    // A group table (TBLNAMES) of the consolidation window, numbered apart
    // from the report tables (TBLNAME).
    bool group = false;
};

// The request of an export: grid, table, heading and settings (NASTR).
// Throws DocumentError for an unknown table.
ExportRequest readExportRequest(db::Database& db, const GridQuery& query);

// The composition text of a unit: the names of its members separated by
// "; " and ending with "."; empty for an institution or a single unit.
QString compositionText(db::Database& db, const QString& lpu);

} // namespace vexa::documents
