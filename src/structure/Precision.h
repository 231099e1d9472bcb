#pragma once
// The number of decimals a report table's values are shown with: one
// number for every column of the table (COLUMNS.DECIMAL_FM, 0 to 9).

#include <QString>

#include <optional>
#include <vector>

namespace vexa {
class Prompter;
}

namespace vexa::db {
class Database;
}

namespace vexa::structure {

inline constexpr int MaxDigits = 9;

namespace text {
inline const QString PrecisionCaption = QStringLiteral("Точность (количество знаков после запятой)");
inline const QString PrecisionDone = QStringLiteral("ok");
inline const QString PrecisionFailed = QStringLiteral("!!!! Почему-то не получилось !!!!");
inline const QString BadDigits = QStringLiteral("Количество знаков после запятой должно быть целым числом от 0 до 9.");
} // namespace text

// Which tables the precision window offers.
enum class PrecisionTables {
    All,       // every report table
    Generated, // the tables whose number as text is greater than "399"
};

struct PrecisionTable {
    int ntbl = 0;
    QString title; // TBLNAME.B
};

// The report tables (TBLNAME) in number order.
std::vector<PrecisionTable> precisionTables(db::Database& db, PrecisionTables which);

// The decimals of a table: those of its first column in display order;
// 0 for a table without columns or with no number there.
int tablePrecision(db::Database& db, int table);

// "5" -> 5; none for anything but a whole number from 0 to 9.
std::optional<int> parseDigits(const QString& text);

// Stores the decimals for every column of the table (every structure
// year), all or nothing, and reports "ok"; a failure is reported with its
// cause and changes nothing. True when stored.
bool setTablePrecision(db::Database& db, Prompter& prompter, int table, int digits);

} // namespace vexa::structure
