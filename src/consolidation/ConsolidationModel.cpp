/*
 * Helpers for consolidation that map database text to kinds, territory codes and period lists.
 * Territories come from the kodif table, their composition from fixed four-character slots, and
 * members through a stored procedure that fills cons_member. Period lists depend on the theme's
 * period class; each entry carries the member periods it is summed from, and the list order
 * decides the indexes that preselectedPeriod returns.
 */
#include "consolidation/ConsolidationModel.h"

#include "db/Database.h"
#include "db/Query.h"

namespace vexa::consolidation {

using workspace::PeriodClass;

// Only exact matches after trimming select a special kind; any other text, including an empty one,
// gives Ordinary.
Kind kindOf(const QString& vidsvoda)
{
    const QString k = vidsvoda.trimmed();
    if (k == QStringLiteral("свод:_сумма"))
        return Kind::Sum;
    if (k == QStringLiteral("свод:список"))
        return Kind::List;
    if (k == QStringLiteral("свод:крДолж"))
        return Kind::ByPosition;
    return Kind::Ordinary;
}

// a3 is read in fixed four-character slots and blank slots are dropped; for example "01010102    "
// gives "0101" and "0102".
QStringList compositionCodes(const QString& a3)
{
    QStringList codes;
    for (int i = 0; i < a3.size(); i += 4) {
        const QString piece = a3.mid(i, 4).trimmed();
        if (!piece.isEmpty())
            codes << piece;
    }
    return codes;
}

QStringList Territory::ownList() const
{
    // A unit lists its a3 composition; any other territory lists only its own trimmed c.
    return isUnit() ? compositionCodes(a3) : QStringList{c.trimmed()};
}

// A territory is single only when every own code equals the four characters of a starting at
// position 2; for example a "000123" with own list {"0123"} is single. An empty list is never
// single.
bool Territory::isSingle() const
{
    const QStringList list = ownList();
    if (list.isEmpty())
        return false;
    for (const QString& code : list)
        if (code != a.mid(2, 4))
            return false;
    return true;
}

namespace {

// Column order follows TerritorySelect: a, c, b as name, b1 as fullName, a3, raion. a3 is left
// untrimmed because trimming leading blanks would shift its four-character slots.
Territory territoryOf(const db::Query& q)
{
    Territory t;
    t.a = q.value(0).toString().trimmed();
    t.c = q.value(1).toString().trimmed();
    t.name = q.value(2).toString();
    t.fullName = q.value(3).toString();
    t.a3 = q.value(4).toString();
    t.raion = q.value(5).toString().trimmed();
    return t;
}

const QString TerritorySelect = QStringLiteral("select a, c, b, b1, a3, raion from kodif");

} // namespace

std::optional<Territory> readTerritory(db::Database& db, const QString& a)
{
    db::Query q(db, TerritorySelect + QStringLiteral(" where a = ?"));
    q.execute({a});
    if (!q.next())
        return std::nullopt;
    return territoryOf(q);
}

std::vector<Territory> readTerritories(db::Database& db)
{
    std::vector<Territory> all;
    db::Query q(db, TerritorySelect + QStringLiteral(" order by c"));
    q.execute();
    while (q.next())
        all.push_back(territoryOf(q));
    return all;
}

QStringList expandMembers(db::Database& db, const QString& territoryA)
{
    // The procedure must run first: it fills cons_member for the territory, and only then are the
    // rows of kind 'L' read in pos order.
    db.execute(QStringLiteral("execute procedure cons_fill_members(?)"), {territoryA});
    QStringList codes;
    db::Query q(db, QStringLiteral("select code from cons_member where lpu = ? and kind = 'L' order by pos"));
    q.execute({territoryA});
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

namespace {

QStringList months(int first, int last)
{
    QStringList m;
    // Numbers are zero-padded to two digits; for example months(1, 3) gives "01", "02", "03".
    for (int i = first; i <= last; ++i)
        m << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return m;
}

const QStringList& cumulativeCodes()
{
    // The codes pair with cumulativeNames by index, so both lists must keep the same length and
    // order.
    static const QStringList codes = {QStringLiteral("102"), QStringLiteral("104"), QStringLiteral("105"),
                                      QStringLiteral("107"), QStringLiteral("108"), QStringLiteral("110"),
                                      QStringLiteral("111")};
    return codes;
}

const QStringList& cumulativeNames()
{
    static const QStringList names = {QStringLiteral("Январь - Февраль"), QStringLiteral("Январь - Апрель"),
                                      QStringLiteral("Январь - Май"),     QStringLiteral("Январь - Июль"),
                                      QStringLiteral("Январь - Август"),  QStringLiteral("Январь - Октябрь"),
                                      QStringLiteral("Январь - Ноябрь")};
    return names;
}

const QStringList& quarterCodes()
{
    static const QStringList codes = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                      QStringLiteral("IV")};
    return codes;
}

} // namespace

QStringList memberPeriods(PeriodClass periodClass, const QString& rawCode)
{
    const QString code = rawCode.trimmed();
    const QString I = QStringLiteral("I"), II = QStringLiteral("II"), III = QStringLiteral("III"),
                  IV = QStringLiteral("IV");
    switch (periodClass) {
    case PeriodClass::Quarter:
        if (code == QStringLiteral("Iп"))
            return {I, II};
        if (code == QStringLiteral("1-3"))
            return {I, II, III};
        if (code == QStringLiteral("IIп"))
            return {III, IV};
        if (code == QStringLiteral("год"))
            return {I, II, III, IV};
        return {};
    case PeriodClass::HalfYear:
        if (code == QStringLiteral("год"))
            return {QStringLiteral("Iп"), QStringLiteral("IIп")};
        return {};
    case PeriodClass::Month: {
        // A quarter code at index q covers months 3q+1 to 3q+3; for example "III" (q = 2) gives
        // "07" to "09".
        const int q = int(quarterCodes().indexOf(code));
        if (q >= 0)
            return months(3 * q + 1, 3 * q + 3);
        if (code == QStringLiteral("Iп"))
            return months(1, 6);
        if (code == QStringLiteral("1-3"))
            return months(1, 9);
        if (code == QStringLiteral("IIп"))
            return months(7, 12);
        if (code == QStringLiteral("год"))
            return months(1, 12);
        // A cumulative code runs from January to the month after its first digit; for example
        // "107" gives "01" to "07".
        if (cumulativeCodes().contains(code))
            return months(1, code.mid(1).toInt());
        return {};
    }
    // Yearly and unknown classes have no member periods.
    case PeriodClass::Year:
    case PeriodClass::Unknown:
        break;
    }
    return {};
}

std::vector<ConsolidationPeriod> periodList(PeriodClass periodClass, const QStringList& quarterNames)
{
    std::vector<ConsolidationPeriod> list;
    // Each entry stores its display name, its code and the member periods for this class.
    auto add = [&](const QString& name, const QString& code) {
        list.push_back({name, code, memberPeriods(periodClass, code)});
    };
    const QString half1 = QStringLiteral("I полугодие"), half2 = QStringLiteral("II полугодие"),
                  nine = QStringLiteral("1-3 кварталы"), year = QStringLiteral("Весь год");
    switch (periodClass) {
    case PeriodClass::Quarter:
    case PeriodClass::Month:
        for (int q = 0; q < 4; ++q)
            add(q < quarterNames.size() ? quarterNames[q] : workspace::quarterNames(false)[q], quarterCodes()[q]);
        add(half1, QStringLiteral("Iп"));
        add(nine, QStringLiteral("1-3"));
        add(half2, QStringLiteral("IIп"));
        add(year, QStringLiteral("год"));
        if (periodClass == PeriodClass::Month) {
            for (int m = 0; m < 12; ++m)
                add(workspace::monthNames()[m], months(m + 1, m + 1).first());
            for (int i = 0; i < cumulativeCodes().size(); ++i)
                add(cumulativeNames()[i], cumulativeCodes()[i]);
        }
        break;
    case PeriodClass::HalfYear:
        add(half1, QStringLiteral("Iп"));
        add(half2, QStringLiteral("IIп"));
        add(year, QStringLiteral("год"));
        break;
    case PeriodClass::Year:
        add(year, QStringLiteral("год"));
        break;
    case PeriodClass::Unknown:
        break;
    }
    return list;
}

// For the Quarter class the main position is used as the list index; for HalfYear, 4 is
// subtracted, so main position 5 selects index 1. Out-of-range results and every other class
// select index 0.
int preselectedPeriod(PeriodClass periodClass, int mainPosition, int count)
{
    int p = 0;
    if (periodClass == PeriodClass::Quarter)
        p = mainPosition;
    else if (periodClass == PeriodClass::HalfYear)
        p = mainPosition - 4;
    return p >= 0 && p < count ? p : 0;
}

std::optional<ConsolidationPeriod> periodByCode(PeriodClass periodClass, const QString& code,
                                                const QStringList& quarterNames)
{
    // The whole list is built and compared with the trimmed code; the match is exact and
    // case-sensitive.
    for (const ConsolidationPeriod& p : periodList(periodClass, quarterNames))
        if (p.code == code.trimmed())
            return p;
    return std::nullopt;
}

// Gives 4 for Quarter, 12 for Month and 0 for every other class.
int numPer(PeriodClass periodClass)
{
    if (periodClass == PeriodClass::Quarter)
        return 4;
    if (periodClass == PeriodClass::Month)
        return 12;
    return 0;
}

int specialDistrictCount(const QString& territoryA, const QString& kodZelmObl)
{
    // A territory equal to the given kodZelmObl gets 28; otherwise the fixed table is searched,
    // and 0 means no special districts.
    const QString a = territoryA.trimmed();
    if (a == kodZelmObl.trimmed())
        return 28;
    struct Special {
        const char* code;
        int districts;
    };
    static const Special specials[] = {
        {"011168", 28}, {"015555", 28}, {"017778", 28}, {"016666", 29}, {"016665", 29}, {"015009", 50},
        {"015011", 50}, {"019999", 27}, {"018270", 27}, {"015050", 27}, {"018000", 25},
    };
    for (const Special& s : specials)
        if (a == QLatin1String(s.code))
            return s.districts;
    return 0;
}

QString districtLineCode(int district)
{
    // The district number is padded to two digits between "01" and "00"; for example district 7
    // gives "010700".
    return QStringLiteral("01%1").arg(district, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
}

} // namespace vexa::consolidation
