#pragma once
// Stages II to X of the yearly theme generation: the Medstat descriptions
// of the work tables GRF, STR and PKZ turned into the theme "999" — its
// TBLNAME, COLUMNS and ROWS records, the reading order of the rows, and the
// control conditions in POKAZ. Each stage is one unit of work: a failure or
// a stop undoes all of it and the cause is shown.
//
// The generated COLUMNS and ROWS carry the structure year of the chosen
// report year (the structure-year rule applies to every table above 399),
// so other years' structures of the same tables stay as they are, and a
// second run finds its own records, asks, and replaces them.
//
// Table numbers are stable: a description whose Medstat key (form code +
// table code) matches a table of the theme keeps that table's number; a
// new key gets the lowest number from 400 up that no table, column or row
// uses; a table of the theme whose key is no longer described is reported
// and left alone. Only the theme's tables are touched — other tables above
// 399 (sections of tables) never are.

#include "structure/GenerationLog.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa {
class Progress;
class Prompter;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::structure {

inline const QString ThemeCode = QStringLiteral("999");
inline const QString ThemeTitle = QStringLiteral("Годовая статотчетность (МедСтат)");
inline const QString ThemePeriod = QStringLiteral("гд");
inline constexpr int FirstGeneratedTable = 400;

// How a stage ended.
enum class StageResult { Done, Failed, Stopped };

// A table of the theme: its number and whether it has several rows in the
// structure year.
struct ThemeTable {
    int ntbl = 0;
    QString title;
    int rows = 0;
};

class ThemeGenerator {
public:
    // `year`: the report year whose structure is generated.
    ThemeGenerator(db::Database& db, Prompter& prompter, Progress& progress, GenerationLog& log, int year);

    int structureYear() const { return god_; }

    StageResult splitKeys();        // II
    StageResult generate();         // III
    StageResult fillNext();         // IV
    StageResult fillItems();        // VI
    StageResult checkConditions();  // VIII
    StageResult loadConditions();   // X

    // The theme's tables (V, IX), with their row count in the structure year.
    std::vector<ThemeTable> themeTables(bool multiRowOnly) const;

private:
    template <class Work> StageResult unit(Work work);
    // Runs work for each item under the stage's gauge; a stop request ends
    // the stage before the next item.
    template <class Items, class Work> void eachItem(const Items& items, Work work);

    db::Database& db_;
    Prompter& prompter_;
    Progress& progress_;
    GenerationLog& log_;
    int god_ = 0;
};

// Thrown inside a stage to end it (a stop, a refusal): the stage's work
// is undone, the text (if any) shown.
struct StageEnd {
    StageResult result = StageResult::Stopped;
    QString text;
};

// The tables of the theme with their row count in the structure year.
std::vector<ThemeTable> themeTables(db::Database& db, int structureYear, bool multiRowOnly);

// Parses "II-IV", "III", "I-X" into the stage numbers 1..10; empty on error.
std::vector<int> parseStages(const QString& text);
QString romanStage(int stage);

} // namespace vexa::structure
