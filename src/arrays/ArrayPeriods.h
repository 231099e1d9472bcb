#pragma once
// The period chooser of the array windows and the selection a chosen entry
// makes: the code written into result rows and used to find stored
// consolidations ("I", "Iп", "год", "104"...), and the stored period codes
// whose entered rows the array sums.

#include "db/Statement.h"
#include "workspace/Periods.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vexa::arrays {

// The entries offered for a theme's periodicity; the quarters are named
// "I квартал".. or, with `quarterMonthNames`, "За 3 месяца"...
QStringList periodChoices(workspace::PeriodClass periodicity, bool quarterMonthNames);

// The entry chosen when a window opens, from the main window's period
// position (workspace::pos); always a valid index of periodChoices().
int initialPeriodChoice(workspace::PeriodClass periodicity, int mainPosition);

struct SelectionPeriod {
    QString code;            // unpadded: "I", "Iп", "1-3", "год", "04", "104"
    QStringList storedCodes; // unpadded codes of the entered rows it takes
};

// The selection of a chosen entry; none for a text that is not an entry of
// the periodicity's chooser (a half-year on a yearly theme...).
std::optional<SelectionPeriod> selectionPeriod(const QString& entry, workspace::PeriodClass periodicity,
                                               bool quarterMonthNames);

// Appends " and (<alias>.PERIOD = ? or ...)" with the stored codes bound.
void appendPeriodCondition(db::Statement& st, const QString& alias, const SelectionPeriod& period);

} // namespace vexa::arrays
