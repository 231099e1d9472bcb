#pragma once
// The choice of tables of the current theme, shared by the data export, the
// data import and the copy of yearly theme data: a check list of the
// theme's tables in the main window's order. It opens with the positions
// remembered in the setting ChoiceTbl checked, and on closing remembers the
// checked positions again.

#include "workspace/Periods.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::db {
class Database;
class SettingsStore;
} // namespace vexa::db

namespace vexa::exchange {

// The periodicity class of a theme (GRPNAME.PERIOD).
workspace::PeriodClass themePeriodClass(db::Database& db, const QString& themeCode);

struct ThemeTable {
    int ntbl = 0;    // TBLNAME.NTBL as a number
    QString caption; // TBLNAME.B
    bool checked = false;
};

class ThemeTableChoice {
public:
    // What closing the choice means for the caller's box "... все таблицы".
    enum class Outcome {
        Refused, // nothing checked while something is unchecked: the box is cleared
        All,     // every table checked: the box is checked
        Some,    // the box is grayed: the chosen tables apply
    };
    struct Result {
        Outcome outcome = Outcome::Refused;
        std::vector<int> tables; // checked tables in list order
        QString tableList;       // "1;5;12"
    };

    // The tables of the theme, checked at the positions stored under ChoiceTbl.
    ThemeTableChoice(db::Database& db, db::SettingsStore& settings, const QString& themeCode);

    const std::vector<ThemeTable>& items() const { return items_; }
    void setChecked(int index, bool checked);
    void setAll(bool checked);

    // Closing: stores the checked positions under ChoiceTbl (not for a
    // refusal) and tells the caller what the choice means.
    Result close();

    // "0;2;5;": positions of the checked items, each followed by ";".
    QString positions() const;
    // " (ntbl=1 or ntbl=5) ": the condition the copy of yearly theme data uses.
    static QString copyCondition(const std::vector<int>& tables);

private:
    db::SettingsStore& settings_;
    std::vector<ThemeTable> items_;
};

} // namespace vexa::exchange
