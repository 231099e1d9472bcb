#pragma once
// Sections of a report table: a copy of the table's layout under a new
// table number, with the section number in places 4 and 5 of the form code
// and in the title. Data of a section is stored like that of any other
// table; MOVE links the section and its source both ways, so that data can
// be copied and moved between them.
//
// A section gets the rows and columns of the structure year that the chosen
// year selects for the source table. They are written under the structure
// year that the same rule gives for the section's own number (so that the
// section is shown for that year), or, where the rule sets no year for it,
// under the source records' own year (none stays none).

#include <QString>

#include <optional>

namespace vexa {
class Prompter;
}

namespace vexa::db {
class Database;
}

namespace vexa::structure {

inline constexpr int MaxSection = 99;

namespace text {
inline const QString SectionCaption = QStringLiteral("Добавление разреза");
inline const QString SectionExists = QStringLiteral("Данный разрез уже существует!");
inline const QString SectionAdded = QStringLiteral("Разрез добавлен.");
inline const QString SectionAddFailed = QStringLiteral("Проблемы при добавлении разреза!");
inline const QString NoSections = QStringLiteral("Данная таблица разделов не содержит!");
inline const QString RemoveQuestion =
    QStringLiteral("При удалении разреза (%1) будут удалены все данные по нему за все периоды по всем территориям.");
inline const QString RemoveAsk = QStringLiteral("Удалить данные?");
inline const QString SectionRemoved = QStringLiteral("Разрез удален.");
inline const QString SectionRemoveFailed = QStringLiteral("Проблемы при удалении разреза!");
inline const QString UnknownTable = QStringLiteral("Таблица %1 не найдена.");
inline const QString BadSection = QStringLiteral("Номер разреза должен быть целым числом от 1 до 99.");
inline const QString NoFreeNumber = QStringLiteral("Свободных номеров таблиц не осталось (наибольший номер - 999).");
} // namespace text

// The form code of section `section` (1..99) of a table with form code
// `formKod`: its first three characters, the section in two digits, "00".
QString sectionFormKod(const QString& formKod, int section);
// ROWS.C of the section's rows: characters 1 to 3 of the source form code,
// the section in two digits, then the source form code and table code from
// the 6th character on.
QString sectionRowCode(const QString& formKod, const QString& tblKod, int section);
// True when places 4 and 5 of the form code are not "00".
bool isSection(const QString& formKod);
// "45" -> "045", as TBLNAME.NTBL and MOVE keep table numbers.
QString tableKey(int ntbl);

// The number of section `section` of table `table`; none when it has none.
std::optional<int> findSection(db::Database& db, int table, int section);

class SectionEditor {
public:
    SectionEditor(db::Database& db, Prompter& prompter);

    // Adds section `section` of table `table` with the layout of the
    // structure year `year` selects. All or nothing; the outcome is shown.
    // The new table's number, or none.
    std::optional<int> add(int table, int section, int year);

    // Removes the section `table`: after the question, its TBLNAME record,
    // its data (TBL, SVOD), its rows and columns and its MOVE links. All or
    // nothing; the outcome is shown. True when removed.
    bool remove(int table);

private:
    db::Database& db_;
    Prompter& prompter_;
};

} // namespace vexa::structure
