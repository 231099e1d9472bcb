#pragma once
// The pieces the consolidation statements are made of. Only fixed text,
// integers and the value column names N1..N30, C1..C12, S1..S22, D1..D12
// are written into the text; every other value is a bound parameter.

#include "db/Statement.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace vexa::consolidation::sql {

// Count rule of a value column over the member periods of a composite period.
enum class Rule { Sum, Beg, End, Avg };
Rule ruleOf(const QString& countAs);
// Index 1..30 -> rule; index 0 unused.
using Rules = std::array<Rule, 31>;
bool hasRules(const Rules& rules);

// "n1, n2, ..., n30".
QString numberList(const QString& prefix = QString());
// "sum(a.n1), ..., sum(a.n30)".
QString sumList(const QString& a);
// Every value column: N1..N30, C1..C12, S1..S22, D1..D12.
QString valueList(const QString& prefix = QString());

// The member periods that have data, in member order.
struct Bounds {
    std::optional<QString> first;
    std::optional<QString> last;
    int count = 0;
};

// The thirty aggregates of a sum over the rows aliased `a`.
//  - no composite period, or a rule "sum": sum(a.nK);
//  - `fixed` bounds (the whole territory): "beg"/"end" sum the rows of the
//    first/last member period with data (a plain sum when none has data),
//    "avg" divides the sum by the number of member periods with data;
//  - `perGroup`: the same with the bounds of each group, read from the
//    columns f, l, c of `bounds` (ranks of the first and last member period
//    with data, their count) and the rank of each row's period.
// With `aliases` each aggregate is named n1..n30 (for a derived table).
void aggregates(db::Statement& st, const Rules& rules, const QString& a, const QStringList& members,
                const Bounds* fixed, bool perGroup, bool aliases = false, const QString& bounds = QStringLiteral("b"));
// decode(a.period, P1, 1, P2, 2, ...): the rank of a row's member period.
void rankOf(db::Statement& st, const QString& a, const QStringList& members);

// "a.ntbl = 2" or "a.ntbl in (2, 3)".
QString tablesCondition(const QString& a, const std::vector<int>& tables);
// "a.period = ?" or "a.period in (?, ?, ...)".
void periodCondition(db::Statement& st, const QString& a, const QStringList& periods);
// " join cons_member am on ...": the rows aliased `a` whose LPU is a leaf
// of the territory's expanded composition. The member code is compared as
// an expression, so that the server hashes the few members once instead of
// searching their index for every data row.
void memberJoin(db::Statement& st, const QString& a, const QString& territory);
// The rows whose LPU (the column `lpu`, "t.lpu") is a leaf of the
// territory's expanded composition: any two characters, then a leaf code.
void memberCondition(db::Statement& st, const QString& lpu, const QString& territory);

} // namespace vexa::consolidation::sql
