#pragma once
// The themes and report tables of the repository, read once when the main
// window initializes (again after another database was chosen), and the
// moves between tables: go to a table by its form and table code, previous
// and next table in the visible list.
//
// The visible table list of the main window is the list of the current
// theme's tables (tablesOfTheme()), in FORMKOD, TBLKOD order. Positions
// used by the navigation are positions in that list.

#include "workspace/Periods.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa::db {
class Database;
}

namespace vexa::workspace {

inline const QString NoTablesInThemeText = QStringLiteral("В данной теме отсутствуют таблицы!");
// Consolidation kinds (TBLNAME.VIDSVODA).
inline const QString KindSum = QStringLiteral("свод:_сумма");
inline const QString KindList = QStringLiteral("свод:список");
inline const QString KindByPosition = QStringLiteral("свод:крДолж");
// The yearly Medstat theme: its own commands are shown only for it.
inline const QString MedstatThemeCode = QStringLiteral("999");

// One GRPNAME record.
struct ThemeInfo {
    QString code;        // A
    QString name;        // B, shown in the theme list
    QString periodCode;  // PERIOD: "кв", "пг", "мс", "гд"
    PeriodClass periodClass() const { return periodClassOf(periodCode); }
    bool isMedstat() const { return code == MedstatThemeCode; }
};

// One TBLNAME (or TBLNAMES) record, with the values the window keeps per table.
struct TableInfo {
    QString theme;          // TBLNAME: code of the theme
    QString formKod;        // FORMKOD, 7 characters
    QString tblKod;         // TBLKOD, 6 characters
    QString ntblText;       // NTBL with leading zeros, "045"
    int ntbl = 0;           // NTBL as a number (TBL.NTBL)
    QString title;          // B
    QString kind;           // VIDSVODA
    QString kolRow;         // KOLROW
    QString fromTbl;        // FROMTBL (group tables)
    QString alignGr;        // ALIGNGR: "+" fit, a number of fixed columns, or empty
    QString alignGr800;     // ALIGNGR_800: the same for screens narrower than 1024
    QString orderSp;        // ORDERSP (list tables)
    QString podpis;         // PODPIS
    QString isBold;         // ISBOLD
    QString cellParams;     // GETCELLPARAMS: "N3,N4"
    bool group = false;     // a TBLNAMES record

    // Characters 1 to 5 of FORMKOD: what the form field shows.
    QString formText() const { return formKod.left(5); }
    // Characters 3 to 6 of TBLKOD: what the table field shows.
    QString tableText() const { return tblKod.mid(2, 4); }
    // FORMKOD + TBLKOD, the 13-character key.
    QString key() const { return formKod + tblKod; }
    bool isList() const { return kind.trimmed() == KindList; }
    bool isSum() const { return kind.trimmed() == KindSum; }
    // The names of GETCELLPARAMS in upper case.
    QStringList cellParamColumns() const;
};

// Result of a move to the previous or next table.
struct TableStep {
    std::optional<int> position; // the new position; none when the list is at its end
    bool canPrevious = false;    // enable "Предыдущая" and its buttons
    bool canNext = false;        // enable "Следующая" and its buttons
};

class TableCatalog {
public:
    // Reads GRPNAME ordered by A, TBLNAME ordered by FORMKOD, TBLKOD, and TBLNAMES.
    void load(db::Database& db);

    const std::vector<ThemeInfo>& themes() const { return themes_; }
    // Every report table, in FORMKOD, TBLKOD order (the hidden index list).
    const std::vector<TableInfo>& tables() const { return tables_; }
    // The group tables (TBLNAMES); empty means the group sub-commands are removed.
    const std::vector<TableInfo>& groupTables() const { return groups_; }

    const ThemeInfo* theme(const QString& code) const;
    // The report table of a number (45 or "045"); nullptr when unknown.
    const TableInfo* table(int ntbl) const;
    const TableInfo* groupTable(int ntbl) const;
    // The theme of a table; nullptr when its theme is unknown.
    const ThemeInfo* themeOf(const TableInfo& table) const;

    // The visible table list of a theme.
    std::vector<const TableInfo*> tablesOfTheme(const QString& themeCode) const;
    // Position of a table in its theme's list; -1 when absent.
    int positionInTheme(const QString& themeCode, int ntbl) const;

    // "Перейти": the position in the theme's list of the table typed as form
    // and table (both padded on the right with "0": form to 5, table to 4).
    // None when no report table has that key or it is not in the theme.
    std::optional<int> goTo(const QString& themeCode, const QString& form, const QString& table) const;
    // The 13-character key the go-to fields make: form5 + "0000" + table4.
    static QString goToKey(const QString& form, const QString& table);

    // "Предыдущая" (delta -1) and "Следующая" (delta +1) in a list of count
    // tables whose current position is current.
    static TableStep step(int count, int current, int delta);
    // The enabled state of both commands for a position.
    static TableStep stateAt(int count, int current);

private:
    std::vector<ThemeInfo> themes_;
    std::vector<TableInfo> tables_;
    std::vector<TableInfo> groups_;
};

} // namespace vexa::workspace
