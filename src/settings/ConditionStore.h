#pragma once
// The condition tables as the settings window edits them: per report table
// the ranges of condition numbers (USLK for the control, USLC for the
// autocalc) and the numbered texts (POKAZ, POKAZC).
//
// A range is walked as integers from its first to its last number; a
// reversed range, or one whose bounds are not numbers, holds nothing.
// Numbers are stored as eight digits with leading zeros, so that the stored
// texts of a range and of a condition compare as the numbers do.
//
// A text is checked against the condition language before it is saved (the
// database's own compiler decides, with the theme and year it would run
// for); a broken text is refused and nothing is written. Changes need the
// administrator right; every change is committed at once.

#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::settings {

enum class ConditionKind { Control, Autocalc };

inline const QString AdministratorOnlyText =
    QStringLiteral("Изменять справочники, условия и счетчик может только администратор.");
inline const QString BadNumberText = QStringLiteral("Номер условия должен быть целым числом не более чем из 8 цифр.");
inline const QString EmptyTextText = QStringLiteral("Текст условия не может быть пустым.");
inline const QString NumberTakenText = QStringLiteral("Условие с таким номером уже есть: ");

// A change refused: a missing right, a bad number, a broken text. what() is
// the text for the user (UTF-8).
class ConditionError : public std::runtime_error {
public:
    explicit ConditionError(const QString& text);
    QString text() const { return QString::fromUtf8(what()); }
};

struct ConditionRange {
    int id = 0;    // AUTOINC
    QString forma; // the table's NTBL, three digits
    QString first; // USL1
    QString last;  // USL2
};

struct Condition {
    QString number; // A1, eight digits
    QString text;   // A2
    QString mg;     // MG (control only): form and section of an inter-year condition
};

// "101" -> 101; std::nullopt for anything but 1 to 8 digits (blanks around allowed).
std::optional<qint64> parseConditionNumber(const QString& text);
// 101 -> "00000101".
QString conditionNumber(qint64 n);
// The integer bounds of a range; std::nullopt when either is not a number.
std::optional<std::pair<qint64, qint64>> rangeBounds(const ConditionRange& range);

class ConditionStore {
public:
    ConditionStore(db::Database& db, ConditionKind kind, bool administrator);

    ConditionKind kind() const { return kind_; }
    bool mayChange() const { return administrator_; }
    // "USLK"/"USLC", "POKAZ"/"POKAZC".
    QString rangeTable() const;
    QString textTable() const;

    // The ranges of a report table in AUTOINC order.
    std::vector<ConditionRange> ranges(int ntbl);
    // A new range of a table (its key drawn from the generator); both bounds
    // must be numbers. Returns the stored range.
    ConditionRange addRange(int ntbl, const QString& first, const QString& last);
    ConditionRange updateRange(int id, const QString& first, const QString& last);
    void deleteRange(int id);

    // The conditions whose numbers lie in the range, by number.
    std::vector<Condition> conditions(const ConditionRange& range);
    std::optional<Condition> condition(const QString& number);

    // What is wrong with a text for the given theme and year, in the words
    // the control log uses ("Ошибка в условии 00000012: ..."); nothing when
    // the text is sound.
    std::optional<QString> check(const QString& number, const QString& text, const QString& theme, int year);
    // Writes a condition: a new one (`previousNumber` empty) or the one
    // stored under `previousNumber` (which it may renumber). Refused with a
    // ConditionError when the number or the text is wrong. Returns the
    // condition as stored.
    Condition save(const QString& previousNumber, const Condition& condition, const QString& theme, int year);
    void remove(const QString& number);

private:
    void requireAdministrator() const;
    QString normalized(const QString& number) const;

    db::Database& db_;
    ConditionKind kind_;
    bool administrator_;
};

} // namespace vexa::settings
