#pragma once
// Report forms: prepared spreadsheet templates (official forms laid out
// cell by cell) filled with figures of the database. A cell to fill holds a
// directive "[**]territory|table|row|column"; the form is made from a fresh
// copy of the template in Xlss (its number and ".xlsx" or ".ods"), every
// directive of its search area replaced by the value of the entered (TBL)
// or consolidated (SVOD) data for the period and year chosen. The result
// goes into Temp (or a given file) and is opened with the user's
// application; the template itself is never written.
//
// Before anything is written every directive is read: a malformed one (a
// column other than N1..N30 / C1..C12, a table or row that is no number)
// refuses the whole form with a message naming the cell, and so does a
// table the user may not view.

#include "documents/ExportRules.h"
#include "workspace/Periods.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vexa {
class Progress;
class Launcher;
class Clock;
} // namespace vexa

namespace vexa::db {
class Database;
}

namespace vexa::workspace {
class AccessRights;
}

namespace vexa::outside {

// A row of TBLEXCEL.
struct ReportFormRecord {
    int number = 0;      // A: the template's file name
    QString description; // B
    QString rangeBegin;  // RANGBEG "row|column"
    QString rangeEnd;    // RANGEND
};

// The forms of a theme, by number.
std::vector<ReportFormRecord> reportForms(db::Database& db, const QString& themeCode);

// The period names offered for a theme's periodicity class; the quarters
// under the names the database gives them now.
QStringList reportPeriodNames(workspace::PeriodClass periodClass, const QStringList& quarterNames);
// The stored period code of an offered name ("I", "Iп", "1-3", "год",
// "01", "102"...); none for any other text.
std::optional<QString> reportPeriodCode(const QString& name, const QStringList& quarterNames);
// The offered name of a stored period code; none for an unknown code.
std::optional<QString> reportPeriodName(const QString& code, const QStringList& quarterNames);

// The area searched for directives: RANGBEG and RANGEND as "row|column",
// 1|1 and 100|100 when empty. Throws std::invalid_argument on a malformed one.
struct SearchArea {
    int row1 = 1, col1 = 1, row2 = 100, col2 = 100;
    friend bool operator==(const SearchArea&, const SearchArea&) = default;
};
SearchArea searchArea(const QString& rangeBegin, const QString& rangeEnd);

inline const QString DirectiveMark = QStringLiteral("[**]");

struct Directive {
    QString territory;
    int table = 0;
    QString row;    // three digits
    QString column; // "N5", "C1"
    bool isText() const { return column.startsWith(QLatin1Char('C')); }
};

// Reads the text of a directive cell (it begins with DirectiveMark). Four
// words separated by "|" (several in a row count as one): the territory,
// the table number, the row number, the column: "C1".."C12" (any case), or
// a value column as "5" or "N5" (1..30). std::nullopt for anything else.
std::optional<Directive> parseDirective(const QString& text);

struct ReportFormRequest {
    ReportFormRecord form;
    QString periodName; // for the line in A3
    QString periodCode; // stored code
    int year = 0;
    bool consolidated = false; // SVOD instead of TBL
    QString programFolder;
    documents::Family family = documents::Family::Office;
    // When set the form is written here and nothing is opened (vexa-batch).
    QString outputFile;
};

struct ReportFormResult {
    enum class Status { Done, Stopped, Failed };
    Status status = Status::Done;
    QString file;    // the result written, empty when nothing was written
    QString message; // why it failed
    int filled = 0;  // directives replaced
};

inline constexpr int ListForm = 4; // its rows without data are removed
inline constexpr int ListFirstRow = 8;
inline constexpr int ListLastRow = 762;

class ReportFormMaker {
public:
    ReportFormMaker(db::Database& db, const workspace::AccessRights& rights, Progress& progress, const Clock& clock);

    // Opens the finished form with it; none: the form stays where it was written.
    void setLauncher(Launcher* launcher) { launcher_ = launcher; }

    // The template the form uses, or empty when Xlss holds neither format.
    static QString templateOf(const QString& programFolder, int number, documents::Family family);

    // Makes the form. A stop between rows writes and opens what was filled;
    // a failing query does the same and reports the database's message.
    ReportFormResult make(const ReportFormRequest& request);

private:
    db::Database& db_;
    const workspace::AccessRights& rights_;
    Progress& progress_;
    const Clock& clock_;
    Launcher* launcher_ = nullptr;
};

} // namespace vexa::outside
