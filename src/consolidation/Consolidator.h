#pragma once
// Building consolidations: the SVOD rows of a territory, table, period and
// year, and the work rows in TEMP that the consolidation window shows.
//
// A build is all or nothing. Everything it writes (the new SVOD rows, the
// work rows, the count-rule corrections of a composite period, the total
// line, the autocalc of the consolidated table) happens inside one batch
// scope: a failure or a stop rolls it back and the previous consolidation
// of the key stays as it was. Questions are asked before anything is
// written, so no half-built state waits behind an open question box.
//
// Sums are computed by the database in one statement per kind, from the
// member institutions' rows in TBL: the composition is expanded to any depth
// into CONS_MEMBER and joined by code, source table numbers are integers,
// and every outside value is a bound parameter. The count rules of a
// composite period ("beg", "end", "avg") are computed in the same statement
// from the same member rows, so they never depend on whether the member
// periods of the territory happen to be stored in SVOD.
//
// Work keys: every build takes a fresh key of GEN_COLUMNS_ID for its TEMP
// rows. The previous rows of this consolidator are deleted at the start of
// the next build and on release(); when no other user is connected the
// rows left behind by closed sessions go too — only rows whose keys were
// drawn before the attachments were counted, so a workstation that connects
// meanwhile keeps its own.

#include "consolidation/ConsolidationModel.h"
#include "db/Database.h"
#include "workspace/TableCatalog.h"
#include "workspace/TableLayout.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vexa {
class Clock;
class Progress;
class Prompter;
namespace db {
class LookupSets;
class SettingsStore;
} // namespace db
} // namespace vexa

namespace vexa::consolidation {

inline const QString WaitText = QStringLiteral("Ждите. Идет процесс...");
inline const QString ExistingQuestion = QStringLiteral(
    "Указанный свод уже формировался ранее.\rВывести уже имеющиеся сведения?\r(«Да» - вывести имеющиеся сведения; "
    "«Нет» - сформировать заново;\r«Отмена» - ничего не делать)");
inline const QString InstitutionLinesQuestion = QStringLiteral("Выводить исходные данные по учреждениям (территориям)?");
inline const QString DistrictLinesQuestion = QStringLiteral("Выводить данные за районы?");
inline const QString BuildFailedText = QStringLiteral("Ошибка при формировании таблицы!");
inline const QString StoppedText = QStringLiteral("Формирование свода прервано оператором!");
inline const QString NotConsolidatedText = QStringLiteral("Выбранные критерии не являются сводными!");
inline const QString NoOwnConsolidationText =
    QStringLiteral("Для однострочной таблицы этого вида свод не формируется.");
inline const QString NoListLoadedText = QStringLiteral(
    "Свод по должностям не сформирован: в окне не загружен свод списка за выбранные территорию, период и год. "
    "Сформируйте сначала свод таблицы-списка; имеющиеся сведения оставлены без изменений.");
inline const QString UnknownTerritoryText = QStringLiteral("Территория не найдена в справочнике: ");
inline const QString BadSourceListText = QStringLiteral("Неверный номер исходной таблицы в списке группы: ");
inline const QString MissingLogName = QStringLiteral("отсутствующие территории.txt");

// Where the grid's rows live after a build.
enum class DisplaySource { None, Svod, Temp };

// The select that shows the result: the report key (NTBL, LPU, PERIOD, GOD,
// ROW, TIPSVODA, AUTOINC for TEMP) followed by the table's value columns.
struct Display {
    DisplaySource source = DisplaySource::None;
    QString sql;
    db::Params params;
};

enum class Outcome {
    Built,           // rebuilt and committed
    ShownExisting,   // the stored consolidation was copied into the work rows
    NotConsolidated, // a single unit with a simple period: nothing to build
    NoConsolidation, // an ordinary one-line table: no consolidation of its own
    NoListLoaded,    // by position without a list: stored figures left as they were
    Cancelled,       // Cancel on the existing-consolidation question: the run stops
    Stopped,         // "Прервать": rolled back, the run stops
};

// What one build is about.
struct Target {
    workspace::TableInfo table;     // the consolidated table (TBLNAME, or TBLNAMES in group scope)
    workspace::ThemeInfo theme;     // the theme of the main window's table
    QString territory;              // KODIF.A
    ConsolidationPeriod period;
    int year = 0;
};

// Choices of the caller that replace questions.
struct Options {
    bool stepping = false; // stepping between tables: show what exists, rebuild nothing
    // Answer to the existing-consolidation question (vexa-batch: No, rebuild).
    std::optional<bool> showExisting;
    // Whether the per-institution and district questions are asked (outside
    // all-tables runs and stepping); vexa-batch asks nothing.
    bool ask = true;
    // Per-institution and district work lines where no question is asked.
    bool institutionLines = false;
    bool districtLines = false;
    // Whether the table's autocalc runs after a rebuild (current-table scope).
    bool autocalc = true;
    // Called once a build has decided to write consolidated data, before
    // anything is written; it may throw to refuse (the caller's rights).
    std::function<void(const Target&)> beforeRebuild;
};

// Marks of the top-level members of a theme-"999" territory: a member is
// present when some table of the run has its rows in TBL or SVOD.
class MissingTerritories {
public:
    void clear() { codes_.clear(); present_.clear(); }
    bool isEmpty() const { return codes_.isEmpty(); }
    void start(const QStringList& codes);
    void mark(const QString& code) { present_.insert(code); }
    bool isPresent(const QString& code) const { return present_.contains(code); }
    const QStringList& codes() const { return codes_; }
    QStringList missing() const;

private:
    QStringList codes_;
    QSet<QString> present_;
};

// State of one "Сформировать" run over one or all tables of a form.
struct RunState {
    bool automatic = false;      // all-tables run
    bool stop = false;           // Cancel on the question, or "Прервать"
    bool asked = false;          // the existing-consolidation question was asked in this run
    bool showExisting = false;   // its answer was Yes
    MissingTerritories missing;
    QString membersOf;           // the territory whose composition CONS_MEMBER holds for this run
};

struct BuildResult {
    Outcome outcome = Outcome::Built;
    int workKey = 0;
    Display display;
    bool multiRow = false;
    int svodRows = 0; // rows of the key in SVOD afterwards
    int tempRows = 0; // work rows afterwards
};

// The header of the missing-territories log.
struct MissingLogHeader {
    QDateTime at;
    int year = 0;
    QString territoryName;
    QString form;  // the first three characters of FORMKOD
    QString table; // characters 3 to 6 of TBLKOD; empty for an all-tables run
};

// Writes `отсутствующие территории.txt` into `folder` (replacing it); returns
// whether at least one missing member was listed (only then the window
// offers "Отсутствующие территории").
bool writeMissingLog(db::Database& db, const QString& folder, const MissingLogHeader& header,
                     const MissingTerritories& marks, bool fullNames);

class Consolidator {
public:
    struct Services {
        db::Database& db;
        db::SettingsStore& settings;
        const db::LookupSets& lookups;
        Prompter& prompter;
        Progress& progress;
    };

    explicit Consolidator(Services services);
    // Releases the work rows (as closing the window does).
    ~Consolidator();
    Consolidator(const Consolidator&) = delete;
    Consolidator& operator=(const Consolidator&) = delete;

    // Builds (or shows) one table. Throws db::DbError after "Ошибка при
    // формировании таблицы!" when a writing step fails (rolled back).
    BuildResult build(const Target& target, RunState& run, const Options& options = {});

    // "Сформировать": the given tables in order (one table, or the tables of
    // the form for "По всем таблицам формы"). `beforeTable` lets a window
    // follow the run (switch its table); it is called before each build.
    // At the end of a run of theme "999" that was not stopped the
    // missing-territories log is written into `logFolder` (when not empty).
    struct RunRequest {
        std::vector<workspace::TableInfo> tables;
        bool allTables = false;
        workspace::ThemeInfo theme;
        QString territory;
        ConsolidationPeriod period;
        int year = 0;
        Options options;
        std::function<void(const workspace::TableInfo&)> beforeTable;
        QString logFolder;
        QDateTime now;
    };
    struct RunReport {
        std::vector<std::pair<workspace::TableInfo, BuildResult>> builds;
        bool stopped = false;
        bool missingLogWritten = false; // "Отсутствующие территории" has something to show
    };
    RunReport run(const RunRequest& request);

    // The work key of the latest build (0 before the first).
    int workKey() const { return workKey_; }
    // The layout the latest build used (columns for the grid).
    const workspace::TableLayout& layout() const { return layout_; }
    // Deletes this consolidator's work rows (and, when no one else is
    // connected, the rows of closed sessions). Commits.
    void release();

    // F10 in the window: the autocalc of the consolidated table on its SVOD
    // rows (and the territory's work line of a one-line sum table), all or
    // nothing; false when stopped.
    bool autocalc(const Target& target);

    // A one-line "свод:_сумма" grid edited by the administrator: the
    // territory's work line is stored into the SVOD row "001" of its key.
    void storeTerritoryLine(const Target& target);

    // The display query of a target after a build with this work key.
    Display display(const Target& target, const workspace::TableLayout& layout, int workKey) const;

private:
    struct Build;
    void purgeWork();
    int userCount();

    Services s_;
    int workKey_ = 0;
    QSet<int> ownKeys_;
    workspace::TableLayout layout_;
    // The list consolidation loaded by the latest list build: its rows feed
    // the by-position consolidation of the same territory, period and year.
    struct LoadedList {
        int workKey = 0;
        QString territory;
        QString period;
        int year = 0;
    };
    std::optional<LoadedList> list_;
};

} // namespace vexa::consolidation
