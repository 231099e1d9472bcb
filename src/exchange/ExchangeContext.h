#pragma once
// What the exchange windows take from the main window: the database, the
// seams, and the main window's current theme, table, period, year and
// territory. The main window fills one in for each command.

#include <QString>

namespace vexa {
class Prompter;
class Launcher;
class Clock;
class WindowState;
} // namespace vexa
namespace vexa::admin {
class Rights;
}
namespace vexa::db {
class Database;
class SettingsStore;
} // namespace vexa::db

namespace vexa::exchange {

struct ExchangeContext {
    db::Database* db = nullptr;
    db::SettingsStore* settings = nullptr; // ChoiceTbl, NewLpuB (the data module's store)
    Prompter* prompter = nullptr;
    Launcher* launcher = nullptr;          // the journals open in the text editor
    const Clock* clock = nullptr;
    const admin::Rights* rights = nullptr; // the run's rights (admin::Session::shared().rights())
    WindowState* state = nullptr;          // placement and remembered folders
    QString programFolder;                 // Export.log and Import.log lie here

    QString themeCode;  // current theme (GRPNAME.A)
    int table = 0;      // current table (TBL.NTBL)
    QString periodName; // current period as the period list shows it
    int year = 0;
    QString territory;  // current territory (KODIF.A, the setting LPUDefa)
};

} // namespace vexa::exchange
