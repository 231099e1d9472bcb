#pragma once
// The mass import: every exchange file of one folder, one after another,
// without questions. Each file is kept only when it loaded without a single
// problem; loaded files move into the folder's dated subfolder
// (yyyy-MM-dd), files with a problem into its subfolder "Failure". A file
// that cannot be moved stays where it is, is reported, and is not loaded
// again by the same batch.

#include "exchange/DataImport.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vexa::exchange {

inline const QString MassErrorsStatus = QStringLiteral("ЕСТЬ ОШИБКИ!!!");
inline const QString MassCleanStatus = QStringLiteral("БЕЗ ОШИБОК");
inline const QString FailureFolderName = QStringLiteral("Failure");

struct MassFile {
    QString name;     // file name in the folder
    bool problem = false;
    bool kept = false;
    QString movedTo;  // empty when the file could not be moved
    ImportCounters counters;
};

struct MassImportResult {
    int counted = 0;  // *.xml files in the folder when the batch started
    std::vector<MassFile> files;
    QStringList unmovable;
    bool stopped = false;
    bool errors() const;
    QString status() const { return errors() ? MassErrorsStatus : MassCleanStatus; }
};

class MassObserver : public ImportObserver {
public:
    // File k (from 1) of n is about to load; name without extension.
    virtual void fileStarted(int k, int n, const QString& baseName) {}
    virtual void fileFinished(const MassFile&) {}
};

// "2024-03-05": the dated subfolder of a day.
QString datedFolderName(const QDate& day);
// The "*.xml" files of a folder (case-insensitive, no hidden entries), in
// listing order.
QStringList xmlFiles(const QString& folder);

class MassImport {
public:
    // `files` follows the files of the batch (and its stop request, honoured
    // between files), `records` the records of the file in hand.
    MassImport(db::Database& db, const admin::Rights& rights, Progress& files, Progress& records, const Clock& clock,
               QString journalFolder);

    void setObserver(MassObserver* observer) { observer_ = observer; }
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // Throws ImportRefused (no folder, no files, no administrator right).
    MassImportResult run(const QString& folder);

private:
    db::Database& db_;
    const admin::Rights& rights_;
    Progress& files_;
    Progress& records_;
    const Clock& clock_;
    QString journalFolder_;
    MassObserver* observer_ = nullptr;
    std::function<void()> beep_;
};

} // namespace vexa::exchange
