#pragma once
// The generator GEN_COLUMNS_ID as the settings window shows and sets it.
//
// "Max + 1" is the smallest value that no key drawn from the generator can
// collide with: the AUTOINC of every table whose records take it (COLUMNS,
// ANALYTIC, MOVE, NASTR, USLC, USLK, UST3, CELLS, GRARRAY, AHH), the work
// keys of TEMP and the record numbers (TIPSVODA) of list tables in TBL,
// SVOD and TEMP.

#include <QString>
#include <cstdint>
#include <optional>

namespace vexa::db {
class Database;
}

namespace vexa::settings {

inline const QString BadGeneratorText =
    QStringLiteral("Значение счетчика должно быть целым числом от 0 до 2147483647.");

// The number typed in the box: an integer that the INTEGER key columns can
// hold; std::nullopt for anything else.
std::optional<std::int64_t> parseGeneratorValue(const QString& text);

std::int64_t generatorValue(db::Database& db);
std::int64_t generatorMaxPlusOne(db::Database& db);
// Sets the generator and commits. Needs the administrator right (throws
// ConditionError with AdministratorOnlyText otherwise).
void setGenerator(db::Database& db, std::int64_t value, bool administrator);

} // namespace vexa::settings
