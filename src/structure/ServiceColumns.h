#pragma once
// The COLUMNS records of a new report table: the service columns every
// table shows first (period, year, institution and, for a multi-row table,
// the row caption and row code), then the value columns N1, N2, ...
//
// The records carry the structure year that the chosen year selects for
// the table's number (none where the rule sets no year), so that the main
// window shows them for that year; the same rule counts and replaces the
// table's existing records, so that running it again asks before it
// replaces instead of adding a second set. Records of other structure years
// stay.

#include <QString>

#include <optional>

namespace vexa {
class Prompter;
}

namespace vexa::db {
class Database;
}

namespace vexa::structure {

// The value columns are the data columns N1..N30.
inline constexpr int MaxValueColumns = 30;

namespace text {
inline const QString ServiceColumnsCaption = QStringLiteral("Формирование таблицы: добавление служебных полей");
inline const QString ServiceColumnsExist = QStringLiteral("Таблица с данным кодом уже есть. Заменить?");
inline const QString ServiceColumnsNotDeleted = QStringLiteral("Ошибка при удалении старых данных!");
inline const QString ServiceColumnsFailed = QStringLiteral("Проблемы при добавлении полей.");
inline const QString ServiceColumnsDone = QStringLiteral("Ok!");
inline const QString BadTableNumber = QStringLiteral("Код таблицы должен быть целым числом от 1 до 999.");
inline const QString BadValueColumns =
    QStringLiteral("Количество граф, кроме служебных, должно быть целым числом от 0 до 30.");
} // namespace text

struct NewTableColumns {
    int table = 0;
    int digits = 0;       // DECIMAL_FM of every record
    int valueColumns = 0; // N1..Nk
    bool multiRow = false;
    int year = 0; // the year whose structure year the records get
};

// Writes the records, all or nothing: asks before it replaces the table's
// records of that structure year (Cancel changes nothing), shows the
// outcome. True when written.
bool writeServiceColumns(db::Database& db, Prompter& prompter, const NewTableColumns& request);

// "12" -> 12 when the text is a whole number within [min, max].
std::optional<int> parseWhole(const QString& text, int min, int max);

} // namespace vexa::structure
