#pragma once
// Forms for verification: the entered rows of one territory for the two
// years before the database server's current year, written into a
// workbook made from the template "check_f" for outside checking tools.
//
// The control file "check_f.txt" of the program folder names, per menu
// item (code 1 "12-село", 2 "12", 3 "14"), the layout and the tables:
// "code|kind|tables", several "|" in a row counting as one; kind "14" is
// the layout of form 14, anything else the common one; the tables are
// integers separated by commas. The first line with the item's code is
// used; no such line, or a table that is no number, gives a message and
// no workbook.
//
// The template has two worksheets: the second receives the year before
// last, the first (cleared beforehand) the last year, from cell B2 on: the
// year minus 2000, the territory's four-character code, the form code, the
// table code, the row (these four as text), then the values (zero left
// empty); the block gets thin borders.

#include "documents/ExportRules.h"

#include <QString>
#include <optional>
#include <vector>

namespace vexa {
class Launcher;
class Clock;
} // namespace vexa

namespace vexa::db {
class Database;
}

namespace vexa::outside {

enum class CheckFormItem { Village12 = 1, Form12 = 2, Form14 = 3 };

inline const QString CheckFileName = QStringLiteral("check_f.txt");
inline const QString CheckTemplateName = QStringLiteral("check_f");

struct CheckFormLine {
    bool form14 = false;
    std::vector<int> tables;
};

// A refusal with the user's message.
struct CheckFormError {
    QString message;
};

// Reads the line of an item; throws CheckFormError.
CheckFormLine readCheckFormLine(const QString& file, int code);

// The item of "12-село", "12", "14", or of "1", "2", "3".
std::optional<CheckFormItem> checkFormItem(const QString& word);

struct CheckFormRequest {
    CheckFormItem item = CheckFormItem::Form12;
    QString territory; // KODIF.A of the current territory
    QString programFolder;
    documents::Family family = documents::Family::Office;
    // The server's clock unless set (tests).
    std::optional<int> currentYear;
    // When set the workbook is written here and nothing is opened (vexa-batch).
    QString outputFile;
};

struct CheckFormResult {
    bool ok = false;
    QString file;
    QString message;
    int previousYearRows = 0; // the first worksheet
    int yearBeforeRows = 0;   // the second worksheet
    int year = 0;             // the server's current year
};

// The rows of a year in the layout of the line; each row is the cells from
// column B on.
std::vector<std::vector<documents::CellValue>> checkFormRows(db::Database& db, const CheckFormLine& line,
                                                             const QString& territory, int year);

// The number of columns of a layout.
int checkFormWidth(const CheckFormLine& line);

// Xlts/check_f.xlsx or .ods as the setting says, the other when only it is
// there; empty when neither.
QString checkFormTemplate(const QString& programFolder, documents::Family family);

CheckFormResult makeCheckForms(db::Database& db, const CheckFormRequest& request, const Clock& clock,
                               Launcher* launcher);

} // namespace vexa::outside
