#pragma once
// The analytic table: one cell of a table (a row and a numbered column)
// for the members of a consolidation, compared with a reference indicator,
// the region's value ("по области") or the federation's ("по РФ"). Each
// line shows the member's value, its deviation from the reference and its
// percentage of it.
//
// Indicators are kept in ANALYTIC under the key (period code, year, table,
// row, column). They are shared reference data: IndicatorStore changes one
// only for a user with the edit right on its table.
//
// The member value over a composite period (a half-year, "год" of a
// quarterly theme...) follows the column's count rule (COLUMNS.COUNTAS):
// the sum of the periods, their mean ("avg"), the first period's value
// ("beg") or the last one's ("end"), periods taken in the PERIOD table's
// order. A code met twice in a composition is read once.
//
// The region is any of the codes of KodZelmObl ("|" between codes); the
// region's own value is its stored consolidation, or, when there is none,
// the sum of its members' values. Without an indicator a build for the
// region compares every line with that value. The grid is built in
// memory; nothing but indicators is written to the database.

#include "arrays/ArrayRequest.h"
#include "db/Decimal.h"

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

namespace vexa::arrays {

inline const QString MissingIndicatorText = QStringLiteral(
    "Соответствующий показатель в списке отсутствует. Сформируйте таблицу\nпо территории \"Зелмская область\" и "
    "внесите показатель в список (кн. \"Добавить в список\")");
inline const QString MissingRegionText = QStringLiteral("Не найдена территория с кодом %1 !");
inline const QString AddOnlyRegionQuestion =
    QStringLiteral("В список показателей можно добавить только показатель по области. Выбрать в списке территорий "
                   "\"Зелмскую область\" и добавить показатель вручную?");
inline const QString FederalMissingQuestion = QStringLiteral(
    "Соответствующий показатель в списке отсутствует. Необходимо сформировать\nтаблицу по территории \"Зелмская "
    "область\" в сравнении с показателем\nпо области, внести показатель в список (кн. \"Добавить в список\"),\n"
    "указать в соответствующей графе списка показатель по РФ и сформировать\nтаблицу с показателем по РФ.\n\n"
    "Выбрать в списке территорий \"Зелмскую область\" и сформировать таблицу\nпо территории \"Зелмская область\" в "
    "сравнении с показателем по области ?");
inline const QString RegionMissingQuestion = QStringLiteral(
    "Соответствующий показатель в списке отсутствует.\nЕго необходимо сформировать по территории \"Зелмская "
    "область\" и \nвнесите в список показателей (кн. \"Добавить в список\").\nВыбрать в списке территорий "
    "\"Зелмскую область\" и сформировать таблицу ?");
inline const QString MismatchText = QStringLiteral(
    "Обнаружено несоответствие значения показателя, содержащегося \nв списке, значению, пересчитанному в процессе "
    "формирования таблицы.\nЕсли необходимо, внесите изменения в список показателей, воспользовавшись\n"
    "кн.[Исправить], и переформируйте данную таблицу!");
inline const QString DeleteIndicatorQuestion = QStringLiteral("Удалить показатель?");
inline const QString IndicatorRightText =
    QStringLiteral("Нет прав на редактирование таблицы %1: список показателей по ней не изменяется.");

// The key an indicator is found by.
struct IndicatorKey {
    QString period; // selection period code, unpadded
    int year = 0;
    int table = 0;
    QString row;   // three digits
    QString field; // N1..N30
};

// One ANALYTIC record.
struct Indicator {
    int id = 0;            // AUTOINC
    QString name;          // NAIM
    int table = 0;         // NTBL
    QString tableName;     // TBL
    QString territory;     // LPU
    QString period;        // PERIOD
    int year = 0;          // GOD
    QString row;           // ROW
    QString rowCaption;    // ROW_B
    QString field;         // COL
    QString columnCaption; // RUS
    std::optional<db::Decimal> region;     // OBL
    std::optional<db::Decimal> federation; // RF
    IndicatorKey key() const { return {period, year, table, row, field}; }
};

// What the settings page shows of the current indicator.
struct IndicatorDetails {
    QString table;     // "<number> <name>"
    QString territory; // KODIF name of LPU, else the code
    QString row;
    QString column;
};

// The indicator list as the settings page and the analytic window use it.
// Every change is committed at once; a change refused for want of the edit
// right on the indicator's table returns IndicatorRightText (and changes nothing).
class IndicatorStore {
public:
    IndicatorStore(db::Database& db, const workspace::AccessRights& rights);

    // By NAIM, or in stored order (by AUTOINC).
    std::vector<Indicator> list(bool byName);
    std::optional<Indicator> find(const IndicatorKey& key);
    std::optional<Indicator> byId(int id);
    IndicatorDetails details(const Indicator& indicator, bool fullNames);

    // Empty on success; the new record's id is written into `indicator`.
    QString append(Indicator& indicator);
    // NAIM, OBL and RF of the record `indicator.id`.
    QString update(const Indicator& indicator);
    QString remove(int id);
    // "Исправить": OBL of the indicator with the key.
    QString correct(const IndicatorKey& key, const db::Decimal& region);

private:
    QString refusal(int table) const;
    db::Database& db_;
    const workspace::AccessRights& rights_;
};

struct AnalyticRequest : ArrayRequest {
    QString row;   // ROWS.A; "001" for a one-line table
    QString field; // ENG of the chosen column: N1..N30
    bool federal = false; // compare with the federation's value
    QString federationCode = QStringLiteral("019988"); // KodRF
};

struct AnalyticOutcome : BuildOutcome {
    bool cancelled = false;        // a question was answered No: nothing built
    QString territory;             // the territory built (the region when the build switched to it)
    bool federal = false;          // the comparison built (a switch to the region compares with it)
    bool switchedToRegion = false;
    std::optional<Indicator> indicator;          // found before the build
    std::optional<db::Decimal> reference;        // the value the lines were compared with
    std::optional<db::Decimal> regionValue;      // the region's own value, when the region was built
    bool mismatch = false;         // the indicator's OBL differs from the region's value
    int valueColumn = 1;           // the grid column of the chosen cell
    QStringList missingConsolidations; // codes without a stored consolidation
};

// What the window's indicator label shows for a request.
struct IndicatorLookup {
    std::optional<Indicator> indicator;
    QString text; // NAIM + " (" + value + ")", or MissingIndicatorText
    std::optional<db::Decimal> reference;
};

class AnalyticTable {
public:
    AnalyticTable(db::Database& db, Prompter& prompter, const ArraySettings& settings);

    static QStringList regionCodes(const ArraySettings& settings);
    bool isRegion(const QString& code) const;
    // The first code of KodZelmObl that KODIF knows; none (with the message
    // "Не найдена территория с кодом ... !" shown) when there is none.
    std::optional<QString> region();

    // The indicator key of a request; none for a period the theme lacks.
    std::optional<IndicatorKey> keyOf(const AnalyticRequest& request) const;
    IndicatorLookup lookup(const AnalyticRequest& request);

    // Asks the questions of a missing indicator (and, for the region, whether
    // to list the institutions of each district), then builds the lines.
    AnalyticOutcome build(const AnalyticRequest& request, Progress& progress);

    // "Добавить в список": the indicator of the request's cell with OBL =
    // `regionValue` when above zero. For a territory other than the region
    // the user is asked to take the region instead; none when he declines
    // or the region is missing.
    std::optional<Indicator> newIndicator(const AnalyticRequest& request, std::optional<db::Decimal> regionValue);

private:
    db::Database& db_;
    Prompter& prompter_;
    ArraySettings settings_;
};

} // namespace vexa::arrays
