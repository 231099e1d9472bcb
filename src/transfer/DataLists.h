#pragma once
// What has been entered: which territories reported a table for a period
// and year, which tables of a theme a territory filled, and which stored
// rows belong to codes missing from the territory reference (KODIF).

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa {
class Progress;
class Prompter;
} // namespace vexa
namespace vexa::db {
class Database;
}
namespace vexa::workspace {
class AccessRights;
}

namespace vexa::transfer {

namespace text {
inline const QString ReportersTotal = QStringLiteral("Всего территорий: ");
inline const QString FilledTotal = QStringLiteral("Всего таблиц: ");
inline const QString NoStrayRecords = QStringLiteral("\"Лишних\" записей не найдено.");
inline const QString StrayRecordsFound = QStringLiteral("Найдены \"лишние\" записи (%1)!");
inline const QString DeleteStrayRecord = QStringLiteral("Удалить текущую запись?");
inline const QString StrayCount = QStringLiteral("Записей: ");
} // namespace text

struct Territory {
    QString code; // KODIF.A
    QString name; // B, or B1 with full names on
};

// The territories with rows of table `ntbl` for the period and year (each
// code once, even when two share a name), ordered by name.
std::vector<Territory> reporters(db::Database& db, int ntbl, const QString& period, int year, bool fullNames);

struct FilledTable {
    int ntbl = 0;
    QString formKod;
    QString tblKod;
    QString title;
};

// The tables of a theme the territory filled for the period and year: those
// with a stored row "001". In the theme's table order.
std::vector<FilledTable> filledTables(db::Database& db, const QString& themeCode, const QString& lpu,
                                      const QString& period, int year);

// One TBL row whose code is missing from KODIF.
struct StrayRecord {
    int ntbl = 0;
    QString lpu;
    QString period;
    int year = 0;
    QString row;
    int tipsvoda = 0;
    QString periodName;
    QString rowCaption; // the row's caption in the table's structure of that year
};

// The search for stray records. Its findings are kept in TEMP under the
// search's own work key and removed when the search object goes.
class StraySearch {
public:
    StraySearch(db::Database& db, const workspace::AccessRights& rights);
    ~StraySearch();
    StraySearch(const StraySearch&) = delete;
    StraySearch& operator=(const StraySearch&) = delete;

    int workKey() const { return workKey_; }

    // Looks through the rows of table `ntbl` (replacing this search's earlier
    // findings for it); a stop keeps what was found so far. Returns the
    // number found.
    int search(int ntbl, Progress& progress);
    // The findings of table `ntbl`, ordered by code, year, period and row.
    std::vector<StrayRecord> findings(int ntbl) const;
    // Deletes the stored row of a finding and the finding (the edit right
    // on its table is required).
    void remove(const StrayRecord& record);
    // Deletes every finding of table `ntbl` with its row; returns how many.
    int removeAll(int ntbl);
    // Removes this search's findings from TEMP.
    void clear();

private:
    db::Database& db_;
    const workspace::AccessRights& rights_;
    int workKey_ = 0;
};

} // namespace vexa::transfer
