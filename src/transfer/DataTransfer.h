#pragma once
// Copy and move of one report table's data: the rows of a table, an
// institution, a period and a year go to another table (of the same
// layout, as MOVE declares), institution, period and year.
//
// A run is one unit of work: the target's old rows are deleted, the rows
// are written (a copy stages them in TEMP under its own work key), a move
// deletes nothing else since it rewrites the source rows' key, and all of
// it is committed together at the end. A refusal, a cancelled question, a
// stop or a failure leaves the database as it was.
//
// The user is told through the Prompter: the refusals, the question about
// existing target rows, the closing message.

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
class SettingsStore;
} // namespace vexa::db
namespace vexa::workspace {
class AccessRights;
}

namespace vexa::transfer {

enum class TransferMode { Copy, Move };

namespace text {
inline const QString SameConditionsMove =
    QStringLiteral("Исходные и конечные условия переноса должны отличаться друг от друга!");
inline const QString SameConditionsCopy =
    QStringLiteral("Исходные и конечные условия копирования должны отличаться друг от друга!");
inline const QString OtherLayoutMove =
    QStringLiteral("Таблица, из которой переносятся данные, и таблица, в которую переносятся данные, имеют разную "
                   "структуру. Перенос невозможен!");
inline const QString OtherLayoutCopy =
    QStringLiteral("Таблица, из которой копируются данные, и таблица, в которую копируются данные, имеют разную "
                   "структуру. Копирование невозможно!");
inline const QString DeleteFailed = QStringLiteral("Ошибка при удалении данных!");
inline const QString MoveDone = QStringLiteral("Перенос данных завершен!");
inline const QString CopyDone = QStringLiteral("Копирование данных завершено!");
inline const QString NoDataMove = QStringLiteral("Нет данных для переноса!");
inline const QString NoDataCopy = QStringLiteral("Нет данных для копирования!");
inline const QString ChooseColumn = QStringLiteral("Необходимо выбрать хотя бы одну графу!");
// A period the entered data are never kept under (the consolidation-only ones).
inline const QString PeriodNotForDataMove =
    QStringLiteral("Данные за выбранный период вводятся только сводом. Перенос на этот период невозможен!");
inline const QString PeriodNotForDataCopy =
    QStringLiteral("Данные за выбранный период вводятся только сводом. Копирование на этот период невозможно!");
inline const QString UnknownTable = QStringLiteral("Таблица %1 отсутствует в базе данных!");
inline const QString UnknownTerritory = QStringLiteral("Территория с кодом %1 отсутствует в справочнике территорий!");
} // namespace text

// The value columns a row carries: N1..N30, C1..C12, S1..S22, D1..D12.
const QStringList& valueColumns();

struct TransferRequest {
    TransferMode mode = TransferMode::Copy;
    int sourceTable = 0;
    QString sourceLpu;      // KODIF.A
    QString sourcePeriod;   // PERIOD.A
    int sourceYear = 0;
    int targetTable = 0;
    QString targetLpu;
    // PERIOD.A of the chosen target period; none when the entry chosen has
    // no code of entered data (a consolidation-only period).
    std::optional<QString> targetPeriod;
    int targetYear = 0;
    // Copy only: the value columns to copy; none copies every column.
    std::optional<QStringList> columns;
};

struct TransferOutcome {
    enum class Result { Done, NoData, Refused, Cancelled, Stopped };
    Result result = Result::Refused;
    int rows = 0;           // source rows moved or copied
    bool successor = false; // the target is the source institution's successor (KODIF.A2)
};

// The successor code (KODIF.A2, trimmed) of an institution when it names a
// record of KODIF; none otherwise.
std::optional<QString> successorOf(db::Database& db, const QString& lpu);

class DataTransfer {
public:
    DataTransfer(db::Database& db, const workspace::AccessRights& rights, Prompter& prompter, Progress& progress);

    // Copies or moves. Missing rights throw the rights error before
    // anything is read; every other refusal is told and returned.
    TransferOutcome run(const TransferRequest& request);

private:
    bool refuse(const QString& text, bool error = true);

    db::Database& db_;
    const workspace::AccessRights& rights_;
    Prompter& prompter_;
    Progress& progress_;
};

// The column choice of a copy: the value columns of the target table for
// the target year (COLUMNS of its structure year), their captions, and the
// positions remembered under ChoiceGrf.
struct ChoiceColumn {
    QString field;   // "N3", upper case
    QString caption; // RUS before "="
    bool checked = false;
};

class ColumnChoice {
public:
    enum class Outcome { Refused, All, Some };
    struct Result {
        Outcome outcome = Outcome::Refused;
        QStringList fields; // the chosen columns, in list order
    };

    ColumnChoice(db::Database& db, db::SettingsStore& settings, int table, int year);

    const std::vector<ChoiceColumn>& items() const { return items_; }
    void setChecked(int index, bool checked);
    void setAll(bool checked);
    // "0;2;5": positions of the checked items.
    QString positions() const;
    // Closing: remembers the checked positions under ChoiceGrf (posted at
    // once) and tells what the choice means; nothing checked is refused.
    Result close();

private:
    db::SettingsStore& settings_;
    std::vector<ChoiceColumn> items_;
};

} // namespace vexa::transfer
