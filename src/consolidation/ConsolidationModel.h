#pragma once
// The vocabulary of consolidations: kinds of tables and of consolidations,
// consolidation units and their compositions, the periods a consolidation
// may be built for (simple and composite, with their member periods), and
// the special territories whose districts are listed.

#include "workspace/Periods.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::consolidation {

// Kind of consolidation, from TBLNAME.VIDSVODA (or TBLNAMES.VIDSVODA).
enum class Kind {
    Sum,        // "свод:_сумма": a total line per territory, work lines per institution and district
    List,       // "свод:список": the records of the member institutions, in TEMP only
    ByPosition, // "свод:крДолж": one row per position of DOLGN, S1 = the position code
    Ordinary,   // anything else: multi-row tables are summed per row
};
Kind kindOf(const QString& vidsvoda);

// The four-character codes of a composition (KODIF.A3), blank pieces skipped.
QStringList compositionCodes(const QString& a3);

// One KODIF record.
struct Territory {
    QString a;        // the LPU code of its data rows
    QString c;        // the code shown to users
    QString name;     // B
    QString fullName; // B1
    QString a3;       // composition; blank for an institution
    QString raion;

    // A consolidation unit: A3 is not blank. Its data come from SVOD.
    bool isUnit() const { return !a3.trimmed().isEmpty(); }
    // The composition list: the codes of A3, or the unit's own C.
    QStringList ownList() const;
    // A single unit: its list names nothing but itself (characters 3 to 6
    // of A). A unit that lists itself among other members is no single
    // unit: its own rows count once beside those of its members.
    bool isSingle() const;
    QString displayName(bool fullNames) const { return fullNames ? fullName : name; }
};

std::optional<Territory> readTerritory(db::Database& db, const QString& a);
// Every KODIF record ordered by C.
std::vector<Territory> readTerritories(db::Database& db);

// The leaf codes of a territory's composition, expanded to any depth in the
// database (CONS_FILL_MEMBERS). They stay in CONS_MEMBER for the build's
// statements to join. A territory with a blank A3 has its own code only.
QStringList expandMembers(db::Database& db, const QString& territoryA);

// A period a consolidation can be built for.
struct ConsolidationPeriod {
    QString name;        // as the window lists it
    QString code;        // "I", "Iп", "1-3", "год", "01", "102"...
    QStringList members; // member periods in calendar order; empty for a simple period

    bool isComposite() const { return !members.isEmpty(); }
    // "I$II$III$IV"; empty for a simple period.
    QString memberText() const { return members.join(QLatin1Char('$')); }
    // The codes a build reads from TBL: the members, or the code itself.
    QStringList sourcePeriods() const { return isComposite() ? members : QStringList{code}; }
};

// The member periods of a code in a theme of a periodicity class: empty when
// the theme enters the period directly (or the code means nothing there).
QStringList memberPeriods(workspace::PeriodClass periodClass, const QString& code);

// The period list of the consolidation window for a class, in list order.
// `quarterNames` are the current names of the four quarters.
std::vector<ConsolidationPeriod> periodList(workspace::PeriodClass periodClass, const QStringList& quarterNames);

// The entry to preselect: the main window's period position for a quarterly
// theme, that position less 4 for a half-yearly one, else the first.
int preselectedPeriod(workspace::PeriodClass periodClass, int mainPosition, int count);

// A consolidation period of the class by its code (trimmed); none when the
// class offers no such period.
std::optional<ConsolidationPeriod> periodByCode(workspace::PeriodClass periodClass, const QString& code,
                                                const QStringList& quarterNames);

// NUMPER of the procedures: 4 for a quarterly theme, 12 for a monthly one, else 0.
int numPer(workspace::PeriodClass periodClass);

// Districts listed for a special territory (0: not special). kodZelmObl is
// the setting KodZelmObl.
int specialDistrictCount(const QString& territoryA, const QString& kodZelmObl);
// "01" + nn + "00": the LPU of district nn's work line.
QString districtLineCode(int district);

} // namespace vexa::consolidation
