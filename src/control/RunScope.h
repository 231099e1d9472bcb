#pragma once
// What a control or autocalc run works on: the institution or territory,
// the period and year, the current theme, and where the data are read
// (TBL for the periods the theme enters directly, SVOD for consolidations).

#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"

#include <QString>
#include <stdexcept>

namespace vexa::db {
class Database;
}

namespace vexa::control {

// A run that cannot start (unknown institution, reversed range...): the
// message is for the user as it stands.
class ControlError : public std::runtime_error {
public:
    explicit ControlError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

enum class Source { Tbl, Svod };

// "tbl" or "svod".
QString sourceName(Source s);
// The ISSVOD argument of KONT and CALC: "" for TBL, "+" for SVOD.
QString issvod(Source s);

// Where the data of a period are read. `position` is the period's place in
// the full PERIOD list (ORDER BY POS, from 0): TBL for quarters 0..3 of a
// quarterly theme, the half-years 4 and 6 of a half-yearly one, the months
// 8..19 of a monthly one and the year 7 of a yearly one; SVOD otherwise and
// always for a consolidation institution (KODIF.A3 filled) or when the
// consolidated tables are chosen.
Source chooseSource(workspace::PeriodClass cls, int position, bool consolidationInstitution, bool groupTables = false);

// A condition or formula number as POKAZ.A1 writes it: eight digits.
QString conditionNumber(qint64 k);
// NFORMULA: the eight digits and "$+$" (relative indicators too) or "$-$".
QString nformula(qint64 k, bool relative);

// One KODIF record.
struct Institution {
    QString code;        // A
    QString name;        // B
    QString fullName;    // B1
    QString composition; // A3, "Состав свода"
    bool isConsolidation() const { return !composition.trimmed().isEmpty(); }
    // The name the windows and the log show: B1 under NewLpuB "Y", else B.
    QString displayName(bool newLpuB) const { return newLpuB ? fullName : name; }
};
// Throws ControlError when there is no such code.
Institution loadInstitution(db::Database& db, const QString& code);
// The setting NewLpuB is "Y".
bool fullNamesShown(db::Database& db);

struct RunScope {
    QString lpu;      // KODIF.A
    QString lpuName;  // as the log header shows it
    QString period;   // PERIOD.A, not padded
    int year = 0;
    QString theme;    // the current theme's code (THEME of KONT and CALC)
    Source source = Source::Tbl;
};

// The scope of a table's run as the control window builds it: the theme of
// the table, the institution's name, the source by the period rule.
// Throws ControlError for an unknown institution, period or theme.
RunScope scopeFor(db::Database& db, const workspace::TableCatalog& catalog, const workspace::TableInfo& table,
                  const QString& lpu, const QString& period, int year, bool consolidatedContext = false);

// A multi-row table in a year: a row_ display column among its columns of
// the structure year. Selects "some" instead of "one" for ONESOME.
bool isMultiRow(db::Database& db, int ntbl, int year);
inline QString onesome(bool multiRow) { return multiRow ? QStringLiteral("some") : QStringLiteral("one"); }

// Data rows of a table for the scope's key in its source.
int countRows(db::Database& db, const RunScope& scope, int ntbl);

// A range of condition or formula numbers (USLK, USLC) as stored.
struct NumberRange {
    QString first; // USL1
    QString last;  // USL2
};
// The ranges of a table in AUTOINC order; `rangeTable` is "UslK" or "UslC".
std::vector<NumberRange> readRanges(db::Database& db, const QString& rangeTable, int ntbl);
// The numbers a range covers when walked as integers; false for a range
// whose bounds are not numbers.
bool rangeBounds(const NumberRange& r, qint64* a, qint64* b);

} // namespace vexa::control
