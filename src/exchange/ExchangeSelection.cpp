/*
 * Maps the period names a period list shows to stored period codes, file-name prefixes and back,
 * reads KODIF territories and a theme's table numbers. Export and import differ only for single
 * month names; every other name goes through sharedCodes, which tries the cumulative names, the
 * caller's quarter names, then the half-year, three-quarter and whole-year names. The index of a
 * name in the caller's quarter list picks the matching entry of QuarterCodes, so both lists must
 * be in the same order. TerritoryList keeps its rows in query order and a hash from A to row
 * index, and rebuilds both on every load.
 */
#include "exchange/ExchangeSelection.h"

#include "db/Database.h"
#include "db/Query.h"

namespace vexa::exchange {

using workspace::PeriodClass;

namespace {

const QString FirstHalf = QStringLiteral("I полугодие");
const QString SecondHalf = QStringLiteral("II полугодие");
const QString ThreeQuarters = QStringLiteral("1-3 кварталы");
const QString WholeYear = QStringLiteral("Весь год");
const QStringList QuarterCodes = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")};

QString month(int m)
{
    // Width 2, base 10, zero padded: 3 gives "03", 12 gives "12".
    return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
}

QStringList months(int from, int to)
{
    QStringList codes;
    // A `from` greater than `to` gives an empty list.
    for (int m = from; m <= to; ++m)
        codes << month(m);
    return codes;
}

int cumulativeMonth(const QString& name)
{
    // Linear scan of the seven entries; 0 means "not a cumulative name" and cannot collide, since
    // every listed last month is at least 2.
    for (const auto& [n, m] : cumulativeNames())
        if (n == name)
            return m;
    return 0;
}

// Codes of the names both tables share (all but the single months).
QStringList sharedCodes(const QString& name, PeriodClass cls, const QStringList& quarterNames)
{
    // A cumulative name gives its months whatever the class: "Январь - Май" yields "01".."05" even
    // in a quarter theme.
    if (const int last = cumulativeMonth(name))
        return months(1, last);
    // Quarter index 1 gives months "04".."06" in a month theme and "II" in a quarter theme.
    const int q = int(quarterNames.indexOf(name));
    if (q >= 0) {
        if (cls == PeriodClass::Month)
            return months(3 * q + 1, 3 * q + 3);
        if (cls == PeriodClass::Quarter)
            return {QuarterCodes[q]};
        // A quarter name selects nothing in half-year or year themes.
        return {};
    }
    if (name == FirstHalf) {
        switch (cls) {
        case PeriodClass::Month: return months(1, 6);
        case PeriodClass::Quarter: return {QuarterCodes[0], QuarterCodes[1]};
        case PeriodClass::HalfYear: return {QStringLiteral("Iп")};
        default: return {};
        }
    }
    // The three-quarter span has no half-year or year code, so only month and quarter themes get
    // codes.
    if (name == ThreeQuarters) {
        switch (cls) {
        case PeriodClass::Month: return months(1, 9);
        case PeriodClass::Quarter: return {QuarterCodes[0], QuarterCodes[1], QuarterCodes[2]};
        default: return {};
        }
    }
    if (name == SecondHalf) {
        switch (cls) {
        case PeriodClass::Month: return months(7, 12);
        case PeriodClass::Quarter: return {QuarterCodes[2], QuarterCodes[3]};
        case PeriodClass::HalfYear: return {QStringLiteral("IIп")};
        default: return {};
        }
    }
    if (name == WholeYear) {
        switch (cls) {
        case PeriodClass::Month: return months(1, 12);
        case PeriodClass::Quarter: return QuarterCodes;
        case PeriodClass::HalfYear: return {QStringLiteral("Iп"), QStringLiteral("IIп")};
        case PeriodClass::Year: return {QStringLiteral("год")};
        default: return {};
        }
    }
    // Names matched by none of the tables, and month names (which the callers handle before coming
    // here), give an empty list.
    return {};
}

} // namespace

const std::vector<std::pair<QString, int>>& cumulativeNames()
{
    // Built once on first call. The spans ending in months 3, 6, 9 and 12 are absent here;
    // sharedCodes covers them through the quarter, half-year, three-quarter and whole-year names.
    static const std::vector<std::pair<QString, int>> names = {
        {QStringLiteral("Январь - Февраль"), 2}, {QStringLiteral("Январь - Апрель"), 4},
        {QStringLiteral("Январь - Май"), 5},     {QStringLiteral("Январь - Июль"), 7},
        {QStringLiteral("Январь - Август"), 8},  {QStringLiteral("Январь - Октябрь"), 10},
        {QStringLiteral("Январь - Ноябрь"), 11}};
    return names;
}

QStringList exportPeriodCodes(const QString& name, PeriodClass cls, const QStringList& quarterNames)
{
    // monthNames is 0-based, so index 2 gives code "03"; for export, a month is written only in a
    // month theme.
    const int m = int(workspace::monthNames().indexOf(name));
    if (m >= 0)
        return cls == PeriodClass::Month ? QStringList{month(m + 1)} : QStringList{};
    return sharedCodes(name, cls, quarterNames);
}

QStringList importPeriodCodes(const QString& name, PeriodClass cls, const QStringList& quarterNames)
{
    const int m = int(workspace::monthNames().indexOf(name));
    // For the import filter a month name yields its code in any class of theme.
    if (m >= 0)
        return {month(m + 1)};
    return sharedCodes(name, cls, quarterNames);
}

std::optional<QString> periodPrefix(const QString& name, const QStringList& quarterNames)
{
    const int m = int(workspace::monthNames().indexOf(name));
    if (m >= 0)
        return month(m + 1) + QLatin1Char('_');
    if (const int last = cumulativeMonth(name))
        return QStringLiteral("1%1_").arg(last, 2, 10, QLatin1Char('0'));
    const int q = int(quarterNames.indexOf(name));
    if (q >= 0)
        return QuarterCodes[q] + QLatin1Char('_');
    if (name == FirstHalf)
        return QStringLiteral("Iп_");
    if (name == ThreeQuarters)
        return QStringLiteral("1-3_");
    if (name == SecondHalf)
        return QStringLiteral("IIп_");
    if (name == WholeYear)
        return QStringLiteral("год_");
    return std::nullopt;
}

QString periodNameOfCode(const QString& raw, const QStringList& quarterNames)
{
    const QString code = raw.trimmed();
    bool ok = false;
    // Only two-character codes are read as months, so "3" or "003" are not; a non-numeric pair
    // leaves ok false.
    const int m = code.size() == 2 ? code.toInt(&ok) : 0;
    if (ok && m >= 1 && m <= 12)
        return workspace::monthNames()[m - 1];
    const int q = int(QuarterCodes.indexOf(code));
    // value() gives an empty name when the caller's list is shorter than the quarter index.
    if (q >= 0)
        return quarterNames.value(q);
    if (code == QStringLiteral("Iп"))
        return FirstHalf;
    if (code == QStringLiteral("IIп"))
        return SecondHalf;
    if (code == QStringLiteral("год"))
        return WholeYear;
    // Any code not matched above, such as a run of month codes, yields an empty name.
    return QString();
}

// ---- territories ------------------------------------------------------------

void TerritoryList::load(db::Database& db, bool institutionsOnly, bool byName, bool longNames)
{
    // Both are cleared together so the hash never points at rows of an earlier load.
    rows_.clear();
    index_.clear();
    QString sql = QStringLiteral("select a, c, b, b1, a3, a2 from kodif");
    if (institutionsOnly)
        sql += QStringLiteral(" where (a3 is null) or (a3 = '')");
    // longNames only changes the order when byName; names tie-break on C, the default order is C
    // then A.
    sql += byName ? (longNames ? QStringLiteral(" order by b1, c") : QStringLiteral(" order by b, c"))
                  : QStringLiteral(" order by c, a");
    db::Query q(db, sql);
    q.execute();
    while (q.next()) {
        Territory t;
        t.a = q.value(0).toString();
        t.c = q.value(1).toString();
        t.b = q.value(2).toString();
        t.b1 = q.value(3).toString();
        t.a3 = q.value(4).toString();
        t.a2 = q.value(5).toString();
        // QHash::insert replaces, so for a duplicate A the later row is the one byCode finds.
        index_.insert(t.a, int(rows_.size()));
        rows_.push_back(std::move(t));
    }
}

const Territory* TerritoryList::byCode(const QString& a) const
{
    const int i = indexOf(a);
    // The pointer is into rows_ and stays valid only until the next load.
    return i < 0 ? nullptr : &rows_[size_t(i)];
}

int TerritoryList::indexOf(const QString& a) const
{
    return index_.value(a, -1);
}

QStringList TerritoryList::memberCodes(const Territory& t)
{
    const QString source = t.compositionSource();
    QStringList codes;
    // A length not divisible by four leaves a shorter last code: "0101020" gives "0101" and "020".
    for (qsizetype i = 0; i < source.size(); i += 4)
        codes << source.mid(i, 4);
    return codes;
}

QStringList TerritoryList::expandedCodes(const Territory& t) const
{
    QStringList codes = memberCodes(t);
    // Each pass walks all rows in list order; a member equal to a consolidated territory's C is
    // removed and that territory's members are appended at the end. Only the first occurrence is
    // replaced per territory per pass, and nesting deeper than two levels stays unexpanded.
    for (int pass = 0; pass < 2; ++pass)
        for (const Territory& other : rows_) {
            if (!other.consolidated())
                continue;
            const int at = int(codes.indexOf(other.c));
            if (at < 0)
                continue;
            codes.removeAt(at);
            codes << memberCodes(other);
        }
    return codes;
}

std::vector<int> themeTables(db::Database& db, const QString& themeCode)
{
    std::vector<int> tables;
    db::Query q(db, QStringLiteral("select ntbl from tblname where tblname = ? order by formkod, tblkod"));
    q.execute({themeCode});
    while (q.next()) {
        bool ok = false;
        // Table numbers that do not parse as integers are skipped without notice.
        const int n = q.value(0).toString().trimmed().toInt(&ok);
        if (ok)
            tables.push_back(n);
    }
    return tables;
}

} // namespace vexa::exchange
