// The period chooser of the array windows and the selections its entries make.

#include "arrays/ArrayPeriods.h"

#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::arrays;
using workspace::PeriodClass;

namespace {

// Each case has the theme's periodicity, the chooser entry, the code the selection takes and the
// stored period codes it covers.
struct SelectionCase {
    PeriodClass periodicity;
    const char* entry;
    const char* code;
    const char* stored; // space-separated
};

QString joined(const QStringList& l)
{
    return l.join(QLatin1Char(' '));
}

} // namespace

TEST(ArrayPeriodsTest, EachEntrySelectsItsCodeAndTheStoredPeriodsOfTheTheme)
{
    const SelectionCase cases[] = {
        {PeriodClass::Quarter, "II квартал", "II", "II"},
        {PeriodClass::Quarter, "I полугодие", "Iп", "I II"},
        {PeriodClass::Quarter, "1-3 кварталы", "1-3", "I II III"},
        {PeriodClass::Quarter, "II полугодие", "IIп", "III IV"},
        {PeriodClass::Quarter, "Весь год", "год", "I II III IV"},
        {PeriodClass::HalfYear, "I полугодие", "Iп", "Iп"},
        {PeriodClass::HalfYear, "Весь год", "год", "Iп IIп"},
        {PeriodClass::Year, "Весь год", "год", "год"},
        {PeriodClass::Month, "II квартал", "II", "04 05 06"},
        {PeriodClass::Month, "IV квартал", "IV", "10 11 12"},
        {PeriodClass::Month, "1-3 кварталы", "1-3", "01 02 03 04 05 06 07 08 09"},
        {PeriodClass::Month, "II полугодие", "IIп", "07 08 09 10 11 12"},
        {PeriodClass::Month, "Весь год", "год", "01 02 03 04 05 06 07 08 09 10 11 12"},
        {PeriodClass::Month, "Март", "03", "03"},
        {PeriodClass::Month, "Январь - Февраль", "102", "01 02"},
        {PeriodClass::Month, "Январь - Ноябрь", "111", "01 02 03 04 05 06 07 08 09 10 11"},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.entry);
        // False selects the plain chooser. With true, named entries such as "За 12 месяцев" are
        // used instead.
        const auto s = selectionPeriod(QString::fromUtf8(c.entry), c.periodicity, false);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->code, QString::fromUtf8(c.code));
        EXPECT_EQ(joined(s->storedCodes), QString::fromUtf8(c.stored));
    }
}

TEST(ArrayPeriodsTest, EntriesOutsideTheThemesChooserSelectNothing)
{
    // An entry finer than the theme's periodicity, or one absent from the chooser asked for, gives
    // no selection.
    EXPECT_FALSE(selectionPeriod(QStringLiteral("I полугодие"), PeriodClass::Year, false));
    EXPECT_FALSE(selectionPeriod(QStringLiteral("Март"), PeriodClass::Quarter, false));
    EXPECT_FALSE(selectionPeriod(QStringLiteral("I квартал"), PeriodClass::Quarter, true));
    const auto named = selectionPeriod(QStringLiteral("За 12 месяцев"), PeriodClass::Quarter, true);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->code, QStringLiteral("IV"));
}

TEST(ArrayPeriodsTest, ChooserEntriesAndTheFirstChoice)
{
    EXPECT_EQ(joined(periodChoices(PeriodClass::HalfYear, false)), QStringLiteral("I полугодие II полугодие Весь год"));
    // A monthly theme's plain chooser has 4 + 4 + 12 + 7 = 27 entries.
    EXPECT_EQ(periodChoices(PeriodClass::Month, false).size(), 4 + 4 + 12 + 7);
    EXPECT_EQ(periodChoices(PeriodClass::Quarter, true).first(), QStringLiteral("За 3 месяца"));

    // The main window's list: four quarters, two half-years, the year, the months.
    struct Case {
        PeriodClass periodicity;
        // The position in the main window's list: quarters 0–3, half-years 4–5, the year 6, months
        // from 7. For example, 9 is the third month, so a monthly theme opens on "I квартал".
        int mainPosition;
        const char* chosen;
    } cases[] = {
        {PeriodClass::Quarter, 2, "III квартал"}, {PeriodClass::Quarter, 4, "I полугодие"},
        {PeriodClass::Quarter, 5, "II полугодие"}, {PeriodClass::Quarter, 6, "Весь год"},
        {PeriodClass::HalfYear, 5, "II полугодие"}, {PeriodClass::HalfYear, 6, "Весь год"},
        {PeriodClass::HalfYear, 1, "I полугодие"}, {PeriodClass::Month, 9, "I квартал"},
        {PeriodClass::Year, 6, "Весь год"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainPosition);
        const QStringList choices = periodChoices(c.periodicity, false);
        // QStringList::value returns an empty string for an index out of range, so a bad first
        // choice fails the comparison without a crash.
        EXPECT_EQ(choices.value(initialPeriodChoice(c.periodicity, c.mainPosition)), QString::fromUtf8(c.chosen));
    }
}
