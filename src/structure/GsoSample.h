#pragma once
// The small set of yearly theme descriptions shipped with the program
// (templates/Gso, copied into the program folder's Gso): GRF.DBF (columns),
// STR.DBF (rows) in cp866 and POKAZ.DBF (control conditions) in cp1251,
// each with the text fields A1 and A2. They exercise every stage: a
// multi-row table whose rows have a gap, a one-line table, a new table, a
// table with columns but no rows and one with rows but no columns, a key
// too short to name a table, and a condition that fails the check.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vexa::structure {

struct DbfField {
    QString name;
    int width = 10;
};

// Writes a dBase file of text fields; `languageDriver` 101 (cp866) or 201
// (cp1251) chooses the code page and is stored in the header. Throws
// DbfError on failure.
void writeDbf(const QString& path, int languageDriver, const std::vector<DbfField>& fields,
              const std::vector<QStringList>& records);

// File names of the three descriptions, as the loader looks for them.
inline const QString GrfFileName = QStringLiteral("GRF.DBF");
inline const QString StrFileName = QStringLiteral("STR.DBF");
inline const QString PokazFileName = QStringLiteral("POKAZ.DBF");

// Writes the shipped descriptions into `folder` (which must exist).
void writeSampleDescriptions(const QString& folder);

} // namespace vexa::structure
