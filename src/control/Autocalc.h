#pragma once
// The autocalc: the formulas of a table (USLC ranges, POKAZC texts) run by
// the database procedure CALC for one institution or territory, period and
// year; the one-cell search finds the formula that computes one cell.

#include "control/RunScope.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vexa {
class Progress;
}

namespace vexa::control {

inline const QString NoCalcDataText = QStringLiteral("Нет данных для подсчета!");
inline const QString FormulasFailedText = QStringLiteral("Не все формулы подсчитаны:");

struct CalcOutcome {
    bool noData = false;  // the table has no rows for the key: nothing computed
    bool stopped = false;
    int calls = 0;        // numbers of the ranges walked (CALC runs those with a formula)
    // One line per formula the database failed to evaluate, naming it:
    // "Ошибка в условии 00000012: ...".
    QStringList errors;
};

// CALC, "$-$", for every number k of every USLC range of the table (walked
// as integers, reversed ranges skipped) that POKAZC holds; a number without
// a formula would change nothing and is not sent.
// A formula that fails changes nothing; it is listed in `errors` and the
// run goes on with the next one (a lost connection ends the run).
// The caller re-reads the table afterwards.
CalcOutcome autocalcTable(db::Database& db, Progress& progress, const workspace::TableInfo& table,
                          const RunScope& scope);

// One CALC call, as the table autocalc makes it.
void calcFormula(db::Database& db, const QString& number, const RunScope& scope, bool multiRow);

// The reference of a cell as formula texts write it: the first three
// characters of FORMKOD, characters 3 to 6 of TBLKOD, the row and the column
// with two digits, joined by ","; "030,1100,001,03".
QString cellReference(const workspace::TableInfo& table, const QString& row, int column);

// Whether a formula computes the cell: its target (the text before the
// first "=") is the cell of `table`. A formula that only reads the cell is
// no match. A target may name the form's section ("030.01,..."); without
// one it is section "00".
bool computesCell(const QString& formula, const workspace::TableInfo& table, const QString& row, int column);

struct CellFormula {
    QString number; // POKAZC.A1
    QString text;   // POKAZC.A2
    QString reference;
    // "формула подсчета " + number + " (" + reference + ")": the formula window's caption.
    QString caption() const;
};

// The one-cell search: when the table has data for the key, the ranges of
// USLC in AUTOINC order select the formulas whose A1 lies between USL1 and
// USL2 as texts; the first that computes the cell is the match. None when
// the table has no data or no formula computes the cell (NoCalcDataText).
std::optional<CellFormula> findCellFormula(db::Database& db, const workspace::TableInfo& table, const RunScope& scope,
                                           const QString& row, int column);

} // namespace vexa::control

namespace vexa::control {

// The column number of a value field ("N3" -> 3); 0 for any other field.
int valueColumnNumber(const QString& field);

// The one-cell autocalc: the formula that computes the cell, run once by
// CALC and committed. None (nothing computed) when the table has no data
// for the key or no formula computes the cell.
std::optional<CellFormula> autocalcCell(db::Database& db, const workspace::TableInfo& table, const RunScope& scope,
                                        const QString& row, int column);

} // namespace vexa::control
