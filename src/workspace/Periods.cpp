/*
 * Maps the period codes of the PERIOD table to classes, list names and the default choices of the
 * main window's period list. Free functions classify a code, name its class, turn a list entry
 * into a stored code, and pick the default list position and year from a date. PeriodTable keeps
 * the PERIOD rows, loaded in position order, and answers name and code lookups on them.
 * renameQuarters rewrites the stored quarter names for one of two naming schemes.
 */
#include "workspace/Periods.h"

#include "db/Database.h"
#include "db/Query.h"

namespace vexa::workspace {

PeriodClass periodClassOf(const QString& code)
{
    // Codes are compared trimmed, so blank-padded stored codes match. Any other code is Unknown,
    // which has an empty label, fits no position and refuses nothing.
    const QString c = code.trimmed();
    if (c == QStringLiteral("кв"))
        return PeriodClass::Quarter;
    if (c == QStringLiteral("пг"))
        return PeriodClass::HalfYear;
    if (c == QStringLiteral("мс"))
        return PeriodClass::Month;
    if (c == QStringLiteral("гд"))
        return PeriodClass::Year;
    return PeriodClass::Unknown;
}

QString periodClassLabel(PeriodClass c)
{
    switch (c) {
    case PeriodClass::Quarter:
        return QStringLiteral("квартал");
    case PeriodClass::HalfYear:
        return QStringLiteral("полугодие");
    case PeriodClass::Month:
        return QStringLiteral("месяц");
    case PeriodClass::Year:
        return QStringLiteral("год");
    case PeriodClass::Unknown:
        break;
    }
    return QString();
}

QStringList quarterNames(bool monthsScheme)
{
    if (monthsScheme)
        return {QStringLiteral("За 3 месяца"), QStringLiteral("За 6 месяцев"), QStringLiteral("За 9 месяцев"),
                QStringLiteral("За 12 месяцев")};
    return {QStringLiteral("I квартал"), QStringLiteral("II квартал"), QStringLiteral("III квартал"),
            QStringLiteral("IV квартал")};
}

const QStringList& monthNames()
{
    static const QStringList names = {
        QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
        QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
        QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    return names;
}

bool isConsolidationOnly(const QString& code)
{
    // mainListNames leaves the periods with these codes out of the main list.
    static const QStringList codes = {QStringLiteral("1-3"), QStringLiteral("102"), QStringLiteral("104"),
                                      QStringLiteral("105"), QStringLiteral("107"), QStringLiteral("108"),
                                      QStringLiteral("110"), QStringLiteral("111")};
    return codes.contains(code.trimmed());
}

QString padded(const QString& code)
{
    // Pads to three characters without cutting a longer code: "I" becomes "I  ", and "IIп" stays
    // as it is.
    return code.leftJustified(3, QLatin1Char(' '));
}

std::optional<QString> codeOfEntry(const QString& entry, const QStringList& q)
{
    static const QStringList quarterCodes = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                             QStringLiteral("IV")};
    // The first four names given (the quarter names, whichever scheme) map to I..IV. A month name
    // gives its two-digit number, so "Март" at index 2 gives "03". The codes returned are not
    // padded.
    for (int i = 0; i < 4 && i < q.size(); ++i)
        if (entry == q[i])
            return quarterCodes[i];
    if (entry == QStringLiteral("Весь год"))
        return QStringLiteral("год");
    if (entry == QStringLiteral("I полугодие"))
        return QStringLiteral("Iп");
    if (entry == QStringLiteral("II полугодие"))
        return QStringLiteral("IIп");
    int m = int(monthNames().indexOf(entry));
    if (m >= 0)
        return QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
    return std::nullopt;
}

std::optional<int> defaultPosition(PeriodClass c, int m, int current)
{
    switch (c) {
    case PeriodClass::Quarter:
        // When current is already a position of the class, none is returned and the choice is
        // kept. Otherwise month 5 gives 1, and January gives 3, the last quarter, which matches
        // defaultYear's previous year in January.
        if (current >= 0 && current < pos::FirstHalf)
            return std::nullopt;
        if (m == 1)
            return 3;
        if (m <= 4)
            return 0;
        if (m <= 7)
            return 1;
        if (m <= 10)
            return 2;
        return 3;
    case PeriodClass::HalfYear:
        // For half years, January gives 5, months up to July give 4, and later months give 5.
        if (current == 4 || current == 5)
            return std::nullopt;
        if (m == 1)
            return 5;
        return m <= 7 ? 4 : 5;
    case PeriodClass::Month:
        if (current >= pos::January)
            return std::nullopt;
        // Month positions run 7..18, as fits shows, so m + 5 is the previous month: March (3)
        // gives 8, the second month position. January wraps to 18.
        return m == 1 ? 18 : m + 5;
    case PeriodClass::Year:
        // The year position is returned even when it is already selected.
        return pos::Year;
    case PeriodClass::Unknown:
        break;
    }
    return std::nullopt;
}

int defaultYear(const QDate& today)
{
    // In January the previous year is still the default, the year whose last quarter, half year
    // and month the default positions choose.
    return today.month() == 1 ? today.year() - 1 : today.year();
}

bool fits(PeriodClass c, int p)
{
    switch (c) {
    case PeriodClass::Quarter:
        return p >= 0 && p <= 3;
    case PeriodClass::HalfYear:
        return p == 4 || p == 5;
    case PeriodClass::Month:
        return p >= 7 && p <= 18;
    case PeriodClass::Year:
        return p == 6;
    case PeriodClass::Unknown:
        break;
    }
    return false;
}

// A code is refused for a class when it belongs to another class's set; for example, the quarter
// class refuses half-year codes, the year code and the listed month codes. A code in no set is
// never refused.
bool isRefused(PeriodClass c, const QString& rawCode)
{
    const QString code = rawCode.trimmed();
    static const QStringList months = {QStringLiteral("102"), QStringLiteral("104"), QStringLiteral("105"),
                                       QStringLiteral("107"), QStringLiteral("108"), QStringLiteral("110"),
                                       QStringLiteral("111")};
    static const QStringList quarters = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                         QStringLiteral("IV")};
    const QString halfI = QStringLiteral("Iп"), halfII = QStringLiteral("IIп"), year = QStringLiteral("год");
    switch (c) {
    case PeriodClass::Quarter:
        return code == halfI || code == halfII || code == year || months.contains(code);
    case PeriodClass::HalfYear:
        return quarters.contains(code) || code == year || months.contains(code);
    case PeriodClass::Month:
        return quarters.contains(code) || code == year || code == halfI || code == halfII;
    case PeriodClass::Year:
        return quarters.contains(code) || code == halfI || code == halfII || months.contains(code);
    case PeriodClass::Unknown:
        break;
    }
    return false;
}

void PeriodTable::load(db::Database& db)
{
    // Rows are cleared first, so a reload replaces them. Codes are trimmed while names are kept as
    // stored, in pos order.
    rows_.clear();
    db::Query q(db, QStringLiteral("select a, b from period order by pos"));
    q.execute();
    while (q.next())
        rows_.push_back({q.value(0).toString().trimmed(), q.value(1).toString()});
}

QStringList PeriodTable::mainListNames() const
{
    QStringList names;
    for (const Period& p : rows_)
        if (!isConsolidationOnly(p.code))
            names << p.name;
    return names;
}

QStringList PeriodTable::currentQuarterNames() const
{
    // Always four names in quarter order; a quarter missing from PERIOD gives an empty name.
    static const QStringList codes = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                      QStringLiteral("IV")};
    QStringList names;
    for (const QString& c : codes)
        names << nameOf(c);
    return names;
}

QString PeriodTable::nameOf(const QString& code) const
{
    const QString c = code.trimmed();
    for (const Period& p : rows_)
        if (p.code == c)
            return p.name;
    return QString();
}

std::optional<QString> PeriodTable::conditionCode(const QString& entry) const
{
    // The first row in pos order whose name begins with the entry wins, so a short entry can match
    // an earlier, longer name.
    for (const Period& p : rows_)
        if (p.name.startsWith(entry))
            return padded(p.code);
    return std::nullopt;
}

std::optional<QString> PeriodTable::codeOfEntry(const QString& entry) const
{
    // The quarter names currently stored are passed, so entries of either naming scheme map back
    // to I..IV.
    return workspace::codeOfEntry(entry, currentQuarterNames());
}

void renameQuarters(db::Database& db, bool monthsScheme)
{
    static const QStringList codes = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                      QStringLiteral("IV")};
    const QStringList names = quarterNames(monthsScheme);
    // Only the four quarter rows are updated, then committed with commitRetaining. A loaded
    // PeriodTable keeps its old names until load is called again.
    for (int i = 0; i < 4; ++i)
        db.execute(QStringLiteral("update period set b = ? where a = ?"), {names[i], codes[i]});
    db.commitRetaining();
}

} // namespace vexa::workspace
