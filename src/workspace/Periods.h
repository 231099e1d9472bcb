#pragma once
// Reporting periods: codes, names, the periodicity classes of themes, the
// main window's period list, the default period and year, and the check
// that refuses a record whose period does not fit its theme.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::workspace {

enum class PeriodClass { Quarter, HalfYear, Month, Year, Unknown };

// "кв", "пг", "мс", "гд" (GRPNAME.PERIOD); anything else is Unknown.
PeriodClass periodClassOf(const QString& code);
// "квартал", "полугодие", "месяц", "год" for the label beside the period list.
QString periodClassLabel(PeriodClass c);

// Positions of the main window's period list.
namespace pos {
inline constexpr int FirstQuarter = 0;  // .. 3
inline constexpr int FirstHalf = 4;     // 4, 5
inline constexpr int Year = 6;
inline constexpr int January = 7;       // .. 18 December
inline constexpr int Count = 19;
} // namespace pos

// The four quarter names of a naming scheme (NazvPer "0" or "1").
QStringList quarterNames(bool monthsScheme);
// The month names "Январь" .. "Декабрь".
const QStringList& monthNames();

// Codes that only consolidations use; they are not in the main list.
bool isConsolidationOnly(const QString& code);

// A period code padded with blanks to three characters, as SQL conditions write it.
QString padded(const QString& code);

// Code of a main-list entry: the current quarter names, "Весь год",
// "I полугодие", "II полугодие", the months; std::nullopt for any other text.
std::optional<QString> codeOfEntry(const QString& entry, const QStringList& currentQuarterNames);

// Position to select when the main window initializes or the theme changes;
// std::nullopt keeps the current selection (-1 for none).
std::optional<int> defaultPosition(PeriodClass c, int month, int currentPosition);
// The current year, or the previous one in January.
int defaultYear(const QDate& today);
// Whether a main-list position fits the theme's class.
bool fits(PeriodClass c, int position);
// Whether a record's period code is refused for the theme's class.
bool isRefused(PeriodClass c, const QString& code);
inline const QString WrongPeriodMessage = QStringLiteral("Неверный отчетный период!");

struct Period {
    QString code;
    QString name;
};

// The PERIOD table in its list order.
class PeriodTable {
public:
    void load(db::Database& db);
    const std::vector<Period>& all() const { return rows_; }
    // The main window's list: every name except the consolidation-only codes.
    QStringList mainListNames() const;
    QStringList currentQuarterNames() const;
    QString nameOf(const QString& code) const;
    // The padded code of the first period whose name begins with the entry's text.
    std::optional<QString> conditionCode(const QString& entry) const;
    std::optional<QString> codeOfEntry(const QString& entry) const;

private:
    std::vector<Period> rows_;
};

// Rewrites the names of the four quarters for a naming scheme and commits.
void renameQuarters(db::Database& db, bool monthsScheme);

} // namespace vexa::workspace
