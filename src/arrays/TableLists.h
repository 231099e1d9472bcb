#pragma once
// The row list and the column list of a table for a year, read under the
// structure-year rule (the ROWS and COLUMNS records of the year's structure).

#include <QString>
#include <vector>

namespace vexa {
class Prompter;
}
namespace vexa::db {
class Database;
}

namespace vexa::arrays {

inline const QString BrokenRowChainText =
    QStringLiteral("Ошибка при формировании списка строк таблицы (не найдена следующая строка)!");

struct RowEntry {
    QString code; // ROWS.A, "001"
    QString name; // ROWS.B
    // "name (code)", as choosers and headings show a row.
    QString caption() const;
};

struct ColumnEntry {
    int number = 0; // the column's number on the form, 1..50
    QString caption; // COLUMNS.RUS before the first "=" (levels separated by "|")
    QString field;   // COLUMNS.ENG, "N3"
    // The caption on one line, its levels separated by blanks: "Коек на конец периода 1".
    QString shownCaption() const { return QString(caption).replace(QLatin1Char('|'), QLatin1Char(' ')); }
};

// The rows in display order: from the first by ITEM, each row followed by
// the row its NEXT names, or by the row numbered one higher when NEXT is
// empty. A NEXT that names no row shows BrokenRowChainText (caption "Ошибка")
// and ends the list there; the walk never lists more rows than the table has.
std::vector<RowEntry> rowList(db::Database& db, int table, int year, Prompter& prompter);
// The caption of row `code` in that list ("B (A)"), or the code itself
// when the list has no such row.
QString rowCaption(db::Database& db, int table, int year, const QString& code, Prompter& prompter);

// The numbered columns 1..50 ("|n=" in RUS) except the row columns.
std::vector<ColumnEntry> columnList(db::Database& db, int table, int year);

} // namespace vexa::arrays
