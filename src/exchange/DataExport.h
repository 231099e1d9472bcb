#pragma once
// Writing exchange files: the data export (entered rows of a territory's
// institutions and, on request, consolidated rows), the reference-book
// export and the structure export. Each written file is recorded in
// Export.log; a file that fails to be written leaves any earlier file of
// that name in place.

#include "exchange/ExchangeSelection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vexa {
class Prompter;
class Progress;
class Clock;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::exchange {

// A refusal with a text for a message box.
class ExportRefused : public std::runtime_error {
public:
    explicit ExportRefused(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

inline const QString NoPeriodCodesText =
    QStringLiteral("Выбранный период не подходит для периодичности таблиц темы: выгружать нечего!");
inline const QString ZeroSizeText =
    QStringLiteral("При записи в файл возникла проблема (файл нулевого размера). \r\nПопробуйте повторить выгрузку.");

// Tables of one theme and the period codes they are exported for.
struct ExportScope {
    QString themeCode;
    QStringList periodCodes;
    std::optional<std::vector<int>> tables; // nullopt: every table of the theme
};

struct ExportRequest {
    QString lpu;        // KODIF.A of the exported institution or territory
    QString periodName; // as the period list shows it
    int year = 0;
    std::vector<ExportScope> scopes;
    // The chosen tables ("1;5;12") when a table choice was made; empty: all.
    QString tableList;
    bool svod = false;        // also the consolidated rows
    bool longNames = false;   // KODIF.B1 instead of B
    QString file;
    bool confirmReplace = true; // ask before replacing an existing file
    QString journalFolder;
};

struct ExportResult {
    bool written = false; // false: the user kept the existing file
    int records = 0;
    QString file;
};

// folder + "/" + prefix + year + "_" + name + ".xml", the name made fit for a file name.
QString dataFileName(const QString& folder, const QString& prefix, int year, const QString& territoryName);
// Whether "Выгрузить сводные данные" is offered: theme "999", and two or
// more period codes or a consolidated territory.
bool consolidatedOffered(const QString& themeCode, int periodCodeCount, bool consolidatedTerritory);

class DataExport {
public:
    DataExport(db::Database& db, Prompter& prompter, Progress& progress, const Clock& clock);
    // Throws ExportRefused, WriteError, db::DbError.
    ExportResult run(const ExportRequest& request);

private:
    db::Database& db_;
    Prompter& prompter_;
    Progress& progress_;
    const Clock& clock_;
};

class ReferenceExport {
public:
    // `opened`: the day the export window was opened (VERSION_SPR).
    ReferenceExport(db::Database& db, Prompter& prompter, Progress& progress, const Clock& clock, QDate opened);

    // Every row of the reference and metadata tables.
    ExportResult exportReference(const QString& file, const QString& journalFolder, bool confirmReplace = true);
    // GRPNAME and the description, columns and rows of the chosen tables
    // (TBLNAME.NTBL numbers); refuses an empty choice.
    ExportResult exportStructure(const QString& file, const QStringList& tables, const QString& journalFolder,
                                 bool confirmReplace = true);

private:
    db::Database& db_;
    Prompter& prompter_;
    Progress& progress_;
    const Clock& clock_;
    QDate opened_;
};

} // namespace vexa::exchange
