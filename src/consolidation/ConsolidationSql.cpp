/*
 * Builds the text of consolidation SQL statements: lists of value columns, the thirty aggregates
 * that apply a count rule over the member periods of a composite period, and conditions on tables,
 * periods and members. Every period and territory value goes in through Statement::bind, so only
 * names and integers become text. aggregates() calls aggregate() once per column, and aggregate()
 * calls rankOf() when the bounds come per group. memberJoin and memberCondition read the kind 'L'
 * rows of CONS_MEMBER, so the territory's members must already be expanded there.
 */
#include "consolidation/ConsolidationSql.h"

namespace vexa::consolidation::sql {

// Case and surrounding blanks are ignored, so " AVG " gives Avg; blank or unknown text falls back
// to Sum.
Rule ruleOf(const QString& countAs)
{
    const QString r = countAs.trimmed().toLower();
    if (r == QStringLiteral("beg"))
        return Rule::Beg;
    if (r == QStringLiteral("end"))
        return Rule::End;
    if (r == QStringLiteral("avg"))
        return Rule::Avg;
    return Rule::Sum;
}

// Index 0 is never read; the result is true as soon as one column among 1..30 has a rule other
// than Sum.
bool hasRules(const Rules& rules)
{
    for (int k = 1; k <= 30; ++k)
        if (rules[k] != Rule::Sum)
            return true;
    return false;
}

namespace {

// Numbers run from 1 to count: prefix "t.", letter "c" and count 2 give "t.c1, t.c2".
QString joined(const QString& prefix, const char* letter, int count)
{
    QStringList l;
    for (int k = 1; k <= count; ++k)
        l << prefix + QLatin1String(letter) + QString::number(k);
    return l.join(QStringLiteral(", "));
}

} // namespace

QString numberList(const QString& prefix)
{
    return joined(prefix, "n", 30);
}

QString sumList(const QString& a)
{
    QStringList l;
    for (int k = 1; k <= 30; ++k)
        l << QStringLiteral("sum(%1.n%2)").arg(a).arg(k);
    return l.join(QStringLiteral(", "));
}

// The order is fixed (30 N, 12 C, 22 S, 12 D: 76 columns), so two lists built with different
// prefixes line up column by column.
QString valueList(const QString& prefix)
{
    return joined(prefix, "n", 30) + QStringLiteral(", ") + joined(prefix, "c", 12) + QStringLiteral(", ")
        + joined(prefix, "s", 22) + QStringLiteral(", ") + joined(prefix, "d", 12);
}

// Each member is bound and paired with its 1-based position: members {"I", "II"} give
// "decode(t.period, ?, 1, ?, 2)".
void rankOf(db::Statement& st, const QString& a, const QStringList& members)
{
    st << QStringLiteral("decode(") << a << QStringLiteral(".period");
    for (int i = 0; i < members.size(); ++i) {
        st << QStringLiteral(", ");
        st.bind(members[i]);
        st << QStringLiteral(", ") << QString::number(i + 1);
    }
    st << QStringLiteral(")");
}

namespace {

// One column's aggregate (see aggregates()).
void aggregate(db::Statement& st, Rule rule, const QString& a, int k, const QStringList& members, const Bounds* fixed,
               bool perGroup, const QString& b)
{
    // For a = "t" and k = 7, col is "t.n7", and plain is the rule-free sum that several branches
    // fall back to.
    const QString col = a + QStringLiteral(".n") + QString::number(k);
    const QString plain = QStringLiteral("sum(") + col + QLatin1Char(')');
    if (rule == Rule::Sum) {
        st << plain;
    } else if (!perGroup) {
        // Beg takes the first member period with data and End the last; for Avg the choice goes
        // unused.
        const std::optional<QString>& p = rule == Rule::Beg ? fixed->first : fixed->last;
        if (rule == Rule::Avg) {
            // The "e0" suffix makes the divisor a floating literal: a count of 3 gives "sum(t.n7)
            // / 3e0". With no member period holding data, the column is 0.
            st << (fixed->count > 0 ? QStringLiteral("sum(%1) / %2e0").arg(col).arg(fixed->count) : QStringLiteral("0"));
        } else if (!p) {
            st << plain; // no member period has data: the plain sum stays
        } else {
            // Only rows of the chosen period add their value; every other row gives null, which
            // sum() skips.
            st << QStringLiteral("sum(iif(") << a << QStringLiteral(".period = ");
            st.bind(*p);
            st << QStringLiteral(", ") << col << QStringLiteral(", null))");
        }
    } else if (rule == Rule::Avg) {
        // Per group, the count column c of the bounds table is the divisor; a count of 0 or null
        // gives 0, and "* 1e0" makes the division floating.
        st << QStringLiteral("iif(coalesce(%1.c, 0) = 0, 0, sum(%2) / (%1.c * 1e0))").arg(b, col);
    } else {
        // f and l hold the ranks of the group's first and last member periods with data.
        const QString bound = b + (rule == Rule::Beg ? QStringLiteral(".f") : QStringLiteral(".l"));
        // A group without a bound keeps the plain sum; otherwise only rows whose period rank
        // equals the bound are summed.
        st << QStringLiteral("iif(") << bound << QStringLiteral(" is null, ") << plain << QStringLiteral(", sum(iif(");
        rankOf(st, a, members);
        st << QStringLiteral(" = ") << bound << QStringLiteral(", ") << col << QStringLiteral(", null)))");
    }
}

} // namespace

void aggregates(db::Statement& st, const Rules& rules, const QString& a, const QStringList& members, const Bounds* fixed,
                bool perGroup, bool aliases, const QString& bounds)
{
    // Rules apply only with members and some source of bounds; otherwise every column is a plain
    // sum whatever the rules say.
    const bool composite = !members.isEmpty() && (fixed || perGroup);
    for (int k = 1; k <= 30; ++k) {
        if (k > 1)
            st << QStringLiteral(", ");
        aggregate(st, composite ? rules[k] : Rule::Sum, a, k, members, fixed, perGroup, bounds);
        if (aliases)
            st << QStringLiteral(" n") << QString::number(k);
    }
}

QString tablesCondition(const QString& a, const std::vector<int>& tables)
{
    // A single table is written with "=", several with "in (...)".
    if (tables.size() == 1)
        return a + QStringLiteral(".ntbl = ") + QString::number(tables.front());
    QStringList n;
    for (int t : tables)
        n << QString::number(t);
    return a + QStringLiteral(".ntbl in (") + n.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void periodCondition(db::Statement& st, const QString& a, const QStringList& periods)
{
    st << a << QStringLiteral(".period");
    if (periods.size() == 1) {
        st << QStringLiteral(" = ");
        st.bind(periods.front());
        return;
    }
    st << QStringLiteral(" in (");
    for (int i = 0; i < periods.size(); ++i) {
        if (i)
            st << QStringLiteral(", ");
        st.bind(periods[i]);
    }
    st << QStringLiteral(")");
}

// The join alias is a followed by "m" ("t" gives "tm"). An LPU such as "01" + code is matched by
// dropping its first two characters.
void memberJoin(db::Statement& st, const QString& a, const QString& territory)
{
    const QString m = a + QLatin1Char('m');
    st << QStringLiteral(" join cons_member ") << m << QStringLiteral(" on ") << m << QStringLiteral(".lpu = ");
    st.bind(territory);
    st << QStringLiteral(" and ") << m << QStringLiteral(".kind = 'L' and ") << m
       << QStringLiteral(".code || '' = substring(") << a << QStringLiteral(".lpu from 3)");
}

// Tests the same membership as memberJoin, as a correlated exists on alias m, with the member code
// compared directly.
void memberCondition(db::Statement& st, const QString& lpu, const QString& territory)
{
    st << QStringLiteral("exists (select 1 from cons_member m where m.lpu = ");
    st.bind(territory);
    st << QStringLiteral(" and m.kind = 'L' and m.code = substring(") << lpu << QStringLiteral(" from 3))");
}

} // namespace vexa::consolidation::sql
