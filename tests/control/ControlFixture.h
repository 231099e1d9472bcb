#pragma once
// A small region for the control and autocalc procedures: a few report
// tables whose figures break chosen conditions, and helpers that run KONT,
// CALC, FINDVAR and SAVEVAR the way the control windows call them.
//
// Territory 170101, tables (theme, form,table code):
//   030  999 030,1100  multi-row 001-005, N1..N6; 2025 and row 001 of 2024
//   031  999 030,3100  one-line N1..N3 (2025, 2024); SVOD and TEMP lines too
//   032  999 030.01,1100  section 01 of form 030, one-line N1..N2
//   035  040 030,1100  the same codes as 030 in another theme
//   017  010 017,1000  quarterly one-line N1..N3 (II, III; "Iп" in SVOD)
//   040  020 020,1000  list table: three records under row 001 ("Iп")
//   260  040 061,1000  columns N1..N3 in structure year 2023, N1..N4 in 2024
//   099  040 099,9900  multi-row, thirty columns

#include "db/Database.h"

#include <QString>
#include <ostream>
#include <vector>

namespace vexa::test::control {

// The report key and the caller's choices, as the control window sends them.
struct Key {
    QString onesome = QStringLiteral("some");
    QString lpu = QStringLiteral("170101");
    QString period = QStringLiteral("год");
    int god = 2025;
    QString issvod;
    QString theme = QStringLiteral("999");
};

// One row of KONT.
struct Line {
    QString reform;
    QString ext;
    QString nums;
    friend bool operator==(const Line&, const Line&) = default;
};
void PrintTo(const Line& l, std::ostream* os);

// The fixture database (created once per test binary, content committed)
// and its file.
db::Database& fixtureDatabase();
QString fixturePath();

// Puts `text` under `number` into POKAZ (control) or POKAZC (formulas).
void setCondition(db::Database& db, const QString& number, const QString& text);
void setFormula(db::Database& db, const QString& number, const QString& text);

// KONT for one number; `relative` sends "$+$" instead of "$-$".
std::vector<Line> kont(db::Database& db, const QString& number, const Key& key, bool relative = true);
// setCondition + kont under the number 00000012.
std::vector<Line> check(db::Database& db, const QString& text, const Key& key = {}, bool relative = true);

// CALC for one number.
void calc(db::Database& db, const QString& number, const Key& key);

// One value cell of the data (null when the row or the cell is empty).
db::Value cell(db::Database& db, const QString& table, int ntbl, const QString& lpu, const QString& period, int god,
               const QString& row, int col);

} // namespace vexa::test::control
