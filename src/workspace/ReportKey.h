#pragma once
// The key of the report data a command works on.

#include "workspace/TableCatalog.h"

#include <QString>

namespace vexa::workspace {

// One report table's data: an institution's or territory's figures for a
// period and year, as stored (TBL) or consolidated (SVOD under a work key).
struct ReportKey {
    TableInfo table;
    QString territory;      // KODIF.A
    QString period;         // PERIOD.A
    int year = 0;
    bool multiRow = false;  // the table's rows are entered, not fixed
    bool consolidated = false;
    int workKey = 0;        // the consolidation's work rows in TEMP; 0: SVOD itself
};

} // namespace vexa::workspace
