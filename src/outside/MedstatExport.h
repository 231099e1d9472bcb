#pragma once
// The Medstat export: the yearly consolidated rows (SVOD, period "год") of a
// mapped report table appended to the dBase file MEDCTAT.DBF of the federal
// statistics system, one record per row, with Medstat's form, table and row
// codes. The file is written as a copy beside it and put in its place only
// when every record is written, so a failure leaves it as it was.

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa {
class Progress;
class Prompter;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::outside {

inline const QString MedstatNotExported = QStringLiteral("Выбранная таблица не выгружается!");
inline const QString MedstatDone = QStringLiteral("Сделано!");
inline const QString MedstatFormCode = QStringLiteral("0300000");

// One mapped report table: its Medstat table code, the rows taken (all
// when empty) and the value columns with the fields they go to.
struct MedstatMapping {
    int ntbl = 0;
    QString table; // A5
    QStringList rows;
    std::vector<std::pair<int, QString>> columns; // N index -> field
};

// The mapping of the report tables that go to Medstat; null for any other.
const MedstatMapping* medstatMapping(int ntbl);
const std::vector<MedstatMapping>& medstatMappings();

// The file beside a database: its folder + "medstat/MEDCTAT.DBF" (a server
// path "host:/folder/x.gdb" gives the folder part of the path).
QString medstatFilePath(const QString& databaseName);

// An empty MEDCTAT.DBF with the fields the export writes: A1 C(2), A2 C(4),
// A4 C(7), A5 C(6), A6 C(3), A81..A827 N(15,2).
void createMedstatFile(const QString& path);
// The sample file of a new demo database: medstat/MEDCTAT.DBF beside it,
// made when absent (a server path is left alone).
void placeSampleMedstatFile(const QString& databaseName);

struct MedstatRequest {
    int ntbl = 0;
    QString file;            // MEDCTAT.DBF
    QStringList territories; // the territory list, in its order (KODIF.A)
};

struct MedstatOutcome {
    enum class Result { Done, NotMapped, NoFile, Declined };
    Result result = Result::Done;
    int records = 0;
};

class MedstatExport {
public:
    MedstatExport(db::Database& db, Prompter& prompter, Progress& progress);

    // Appends the records. A table without a mapping, a missing file or a
    // refused repeat of years the file already holds (asked as a Yes/No
    // question) is reported through the prompter and leaves the file
    // untouched. A database or file error propagates; the file is then
    // untouched too.
    MedstatOutcome run(const MedstatRequest& request);

private:
    db::Database& db_;
    Prompter& prompter_;
    Progress& progress_;
};

} // namespace vexa::outside
