/*
 * Turns the chosen entry of an array window's period list into a selection: the code written into
 * result rows, and the stored period codes whose rows are summed. periodChoices builds the list
 * for a periodicity, and initialPeriodChoice returns an index into that same list. selectionPeriod
 * first checks an entry against the list and then maps it by its text. appendPeriodCondition
 * writes the stored codes of a selection into a query as an OR-list of bound parameters.
 */
#include "arrays/ArrayPeriods.h"

namespace vexa::arrays {

using workspace::PeriodClass;

namespace {

// Fixed entries shared by the choice list and by selectionPeriod, which compares texts, so both
// must use these same strings.
const QString WholeYear = QStringLiteral("Весь год");
const QString FirstHalf = QStringLiteral("I полугодие");
const QString SecondHalf = QStringLiteral("II полугодие");
const QString ThreeQuarters = QStringLiteral("1-3 кварталы");

// "Январь - Февраль" .. "Январь - Ноябрь" and the last month each takes.
struct Cumulative {
    const char* text;
    int lastMonth;
};
// Only these seven spans are offered; lastMonth gives both the code ("1" + month) and the months
// the span takes.
const Cumulative cumulatives[] = {{"Январь - Февраль", 2}, {"Январь - Апрель", 4}, {"Январь - Май", 5},
                                  {"Январь - Июль", 7},    {"Январь - Август", 8}, {"Январь - Октябрь", 10},
                                  {"Январь - Ноябрь", 11}};

QString monthCode(int m)
{
    // Two digits, zero-padded: 4 gives "04".
    return QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
}

// Codes of the months first..last, both ends included; empty when first is above last.
QStringList months(int first, int last)
{
    QStringList codes;
    for (int m = first; m <= last; ++m)
        codes << monthCode(m);
    return codes;
}

} // namespace

// Order matters because initialPeriodChoice returns indices into this list: for Quarter, four
// quarters at 0..3, then the first half at 4, 1-3 at 5, the second half at 6 and the year at 7.
// Month appends the month names and then the spans.
QStringList periodChoices(PeriodClass periodicity, bool quarterMonthNames)
{
    const QStringList quarters = workspace::quarterNames(quarterMonthNames);
    switch (periodicity) {
    case PeriodClass::Quarter:
        return quarters + QStringList{FirstHalf, ThreeQuarters, SecondHalf, WholeYear};
    case PeriodClass::HalfYear:
        return {FirstHalf, SecondHalf, WholeYear};
    case PeriodClass::Year:
        return {WholeYear};
    case PeriodClass::Month: {
        QStringList all = quarters + QStringList{FirstHalf, ThreeQuarters, SecondHalf, WholeYear};
        all += workspace::monthNames();
        for (const Cumulative& c : cumulatives)
            all << QString::fromUtf8(c.text);
        return all;
    }
    case PeriodClass::Unknown:
        break;
    }
    return {};
}

int initialPeriodChoice(PeriodClass periodicity, int mainPosition)
{
    namespace pos = workspace::pos;
    switch (periodicity) {
    case PeriodClass::Quarter:
        // The main window's entry under the same name: its quarters and the
        // first half-year stand where the main list has them, its second
        // half-year and the whole year one place further.
        if (mainPosition >= pos::FirstQuarter && mainPosition <= pos::FirstHalf)
            return mainPosition;
        // The second half-year and the whole year sit at indices 6 and 7 of the quarterly list.
        if (mainPosition == pos::FirstHalf + 1)
            return 6;
        if (mainPosition == pos::Year)
            return 7;
        return 0;
    case PeriodClass::HalfYear:
        // The half-year list starts with the first half, so the index is the offset from
        // pos::FirstHalf; anything else falls back to the first entry.
        if (mainPosition >= pos::FirstHalf && mainPosition <= pos::Year)
            return mainPosition - pos::FirstHalf;
        return 0;
    default:
        return 0;
    }
}

std::optional<SelectionPeriod> selectionPeriod(const QString& entry, PeriodClass periodicity,
                                               bool quarterMonthNames)
{
    // Checking against the list first means a text the periodicity does not offer (a month on a
    // quarterly theme) gives none, even though the mapping below would accept it.
    if (!periodChoices(periodicity, quarterMonthNames).contains(entry))
        return std::nullopt;
    const bool monthly = periodicity == PeriodClass::Month;

    const int month = workspace::monthNames().indexOf(entry);
    // The fourth month name gives code "04" and takes only the stored row "04".
    if (month >= 0)
        return SelectionPeriod{monthCode(month + 1), {monthCode(month + 1)}};
    for (const Cumulative& c : cumulatives)
        if (entry == QString::fromUtf8(c.text))
            return SelectionPeriod{QStringLiteral("1") + monthCode(c.lastMonth), months(1, c.lastMonth)};

    static const QStringList quarterCodes = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                             QStringLiteral("IV")};
    const int quarter = workspace::quarterNames(quarterMonthNames).indexOf(entry);
    if (quarter >= 0)
        return SelectionPeriod{quarterCodes[quarter],
                               monthly ? months(quarter * 3 + 1, quarter * 3 + 3) : QStringList{quarterCodes[quarter]}};

    if (entry == FirstHalf) {
        // A half-year theme stores its halves under their own codes, so the row is read directly.
        if (periodicity == PeriodClass::HalfYear)
            return SelectionPeriod{QStringLiteral("Iп"), {QStringLiteral("Iп")}};
        return SelectionPeriod{QStringLiteral("Iп"), monthly ? months(1, 6) : quarterCodes.mid(0, 2)};
    }
    if (entry == SecondHalf) {
        if (periodicity == PeriodClass::HalfYear)
            return SelectionPeriod{QStringLiteral("IIп"), {QStringLiteral("IIп")}};
        return SelectionPeriod{QStringLiteral("IIп"), monthly ? months(7, 12) : quarterCodes.mid(2, 2)};
    }
    // The half-year and yearly lists lack this entry, so only quarterly and monthly themes reach
    // it: months 1..9, or quarters I..III.
    if (entry == ThreeQuarters)
        return SelectionPeriod{QStringLiteral("1-3"), monthly ? months(1, 9) : quarterCodes.mid(0, 3)};
    if (entry == WholeYear) {
        // The whole year takes every stored period of the year; for a yearly theme that is the
        // single "год" row, and the default covers monthly themes.
        switch (periodicity) {
        case PeriodClass::Quarter:
            return SelectionPeriod{QStringLiteral("год"), quarterCodes};
        case PeriodClass::HalfYear:
            return SelectionPeriod{QStringLiteral("год"), {QStringLiteral("Iп"), QStringLiteral("IIп")}};
        case PeriodClass::Year:
            return SelectionPeriod{QStringLiteral("год"), {QStringLiteral("год")}};
        default:
            return SelectionPeriod{QStringLiteral("год"), months(1, 12)};
        }
    }
    return std::nullopt;
}

void appendPeriodCondition(db::Statement& st, const QString& alias, const SelectionPeriod& period)
{
    st << QStringLiteral(" and (");
    for (int i = 0; i < period.storedCodes.size(); ++i) {
        if (i > 0)
            st << QStringLiteral(" or ");
        st.column(QStringLiteral("PERIOD"), alias) << QStringLiteral(" = ");
        st.bind(period.storedCodes[i]);
    }
    // With no codes, "1 = 0" keeps the bracket from being empty, and the condition matches no row.
    if (period.storedCodes.isEmpty())
        st << QStringLiteral("1 = 0");
    st << QStringLiteral(")");
}

} // namespace vexa::arrays
