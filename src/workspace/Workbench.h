#pragma once
// What every subsystem asks of the main window's work, without a widget:
// the services of the run (the database, the settings, the lookups, the
// periods, the table catalogue, the seams, the program folder), the report
// key the user works on (theme, table, period, year, territory), the
// window's filters, and the rules that show, enable and hint the main
// window's commands.
//
// The main window publishes its choices here as the user makes them; the
// subsystems' commands read them from here when they run.

#include "workspace/MainCommand.h"
#include "workspace/ReportKey.h"
#include "workspace/TableCatalog.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vexa {
class Clock;
class Launcher;
class Prompter;
class WindowState;
} // namespace vexa
namespace vexa::db {
class Database;
class LookupSets;
class SettingsStore;
} // namespace vexa::db

namespace vexa::workspace {

class AccessRights;
class PeriodTable;
class SharedData;
class TableModel;

// The window's filters, as its check boxes show them.
struct Filters {
    bool periodOnly = true;        // "Отображать данные только за отчетный период"
    bool territoryOnly = false;    // "Отображать данные только по выбранной территории"
    bool nonEmptyRowsOnly = false; // "Экспорт только непустых строк"
};

// The state of the table shown, as the command rules need it.
struct TableFacts {
    bool loaded = false;
    bool mayView = false;
    int rows = 0;
    int count = 0;     // tables in the theme's list
    int position = -1; // the table's position in it
    bool sumKind = false;  // VIDSVODA "свод:_сумма"
    bool multiRow = false; // the table has rows of its own
};

inline const QString NeedsRowsHint = QStringLiteral("Для доступа к функции таблица должна содержать хотя бы одну запись");
inline const QString NeedsBoxesHint =
    QStringLiteral("Для доступа к функции включите флажки на панелях территории и отчетного периода");
inline const QString ClearEnabledHint =
    QStringLiteral("Удаление данных за указанный период по выбранной территории из текущей таблицы");
inline const QString ArraysNeedSumTableHint =
    QStringLiteral("Функция доступна только для многострочных таблиц вида \"свод:_сумма\"");
inline const QString TimeArraysNeedSumTableHint =
    QStringLiteral("Функция доступна только для таблиц вида \"свод:_сумма\"");
inline const QString MedstatThemeNumber = QStringLiteral("999");

class Workbench {
public:
    // `database` gives the connection in use (another file may be chosen
    // during the run); `shared` the datasets opened on it.
    Workbench(std::function<db::Database&()> database, SharedData& shared, const AccessRights& rights,
              Prompter& prompter, WindowState& state, QString programFolder);
    ~Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    // Services.
    db::Database& database() const { return database_(); }
    // Whether the shared datasets are open (a database is connected).
    bool isOpen() const;
    db::SettingsStore& settings() const;
    db::LookupSets& lookups() const;
    PeriodTable& periods() const;
    TableCatalog& catalog() { return catalog_; }
    const TableCatalog& catalog() const { return catalog_; }
    const AccessRights& rights() const { return rights_; }
    Prompter& prompter() const { return prompter_; }
    WindowState& state() const { return state_; }
    const QString& programFolder() const { return programFolder_; }
    Launcher& launcher() const;
    void setLauncher(Launcher& launcher) { launcher_ = &launcher; }
    const Clock& clock() const;
    void setClock(const Clock& clock) { clock_ = &clock; }

    // The report key in hand.
    const ThemeInfo* theme() const;
    int themeIndex() const { return themeIndex_; }
    void setThemeIndex(int index) { themeIndex_ = index; }
    bool isMedstatTheme() const;
    // The table shown (the model's), or null.
    const TableInfo* table() const;
    TableModel* tableModel() const { return model_; }
    void setTableModel(TableModel* model) { model_ = model; }
    int periodPosition() const { return periodPosition_; }
    const QString& periodName() const { return periodName_; }
    // PERIOD.A of the period chosen, if it is one.
    std::optional<QString> periodCode() const;
    void setPeriod(int position, const QString& name);
    int year() const { return year_; }
    void setYear(int year) { year_ = year; }
    // The territory the user works on (LPUDefa, trimmed); empty without a database.
    QString territory() const;
    // The stored data of the table shown for the key in hand.
    ReportKey currentKey() const;

    const Filters& filters() const { return filters_; }
    void setFilters(const Filters& filters) { filters_ = filters; }
    bool periodAndTerritoryChecked() const { return filters_.periodOnly && filters_.territoryOnly; }

    // Command rules.
    void setAttached(MainCommand command) { attached_.insert(command); }
    bool isAttached(MainCommand command) const { return attached_.count(command) > 0; }
    void setTableFacts(const TableFacts& facts) { facts_ = facts; }
    const TableFacts& tableFacts() const { return facts_; }
    // Ust3 "1": the password system is on. The users' subsystem tells how
    // it is read; refreshPasswordSystem() reads it again (after another
    // database was chosen, after the users' commands).
    void setPasswordSystemProbe(std::function<bool()> probe) { passwordSystemProbe_ = std::move(probe); }
    void refreshPasswordSystem();
    void setPasswordSystemOn(bool on) { passwordSystemOn_ = on; }
    bool passwordSystemOn() const { return passwordSystemOn_; }
    CommandStates commandStates() const;

private:
    std::function<db::Database&()> database_;
    SharedData& shared_;
    const AccessRights& rights_;
    Prompter& prompter_;
    WindowState& state_;
    QString programFolder_;
    Launcher* launcher_ = nullptr;
    mutable std::unique_ptr<Launcher> ownLauncher_;
    const Clock* clock_ = nullptr;

    TableCatalog catalog_;
    TableModel* model_ = nullptr;
    int themeIndex_ = -1;
    int periodPosition_ = -1;
    QString periodName_;
    int year_ = 0;
    Filters filters_;
    TableFacts facts_;
    std::set<MainCommand> attached_;
    bool passwordSystemOn_ = false;
    std::function<bool()> passwordSystemProbe_;
};

// The state of the users' three commands for the rights of the run.
struct UserCommandStates {
    CommandState administrator;
    CommandState changeUser;
    CommandState changePassword;
};
UserCommandStates userCommandStates(bool administrator, bool passwordSystemOn);

} // namespace vexa::workspace
