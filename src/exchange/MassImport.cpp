/*
 * Loads every xml file of a folder in turn without asking anything, then moves each into a folder
 * named by today's date, with failed files in a failure subfolder of it. run() checks the folder,
 * the administrator right and that xml files exist, then repeatedly rescans the folder and takes
 * the first name not yet handled, so files that arrive during the run are picked up and no name is
 * loaded twice. Each file gets a fresh DataImport with a SilentPrompter; refusals and lock
 * conflicts mark the file as a problem, and any other database error ends the run. The files
 * progress moves per file and is polled for a stop after each.
 */
#include "exchange/MassImport.h"

#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace vexa::exchange {

namespace {

// The mass import asks nothing; a question reaching this prompter is a bug.
class SilentPrompter final : public Prompter {
public:
    void message(const QString&, const QString&, MessageIcon) override {}
    Answer question(const QString&, const QString&, Buttons, Answer defaultButton, MessageIcon) override
    {
        // Any question gets its default answer.
        return defaultButton;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }
};

// Moves a file into a folder, replacing a file of the same name there.
bool moveInto(const QString& file, const QString& folder, QString* target)
{
    if (!QDir().mkpath(folder))
        return false;
    *target = QDir(folder).filePath(QFileInfo(file).fileName());
    if (QFileInfo::exists(*target)) {
        // The replaced file is made writable first, since a read-only file may refuse removal.
        QFile::setPermissions(*target, QFile::permissions(*target) | QFileDevice::WriteOwner);
        if (!QFile::remove(*target))
            return false;
    }
    // When rename fails (for example across volumes), copy then remove is tried.
    if (QFile::rename(file, *target))
        return true;
    if (QFile::copy(file, *target)) {
        if (QFile::remove(file))
            return true;
        // Removing the copy leaves the file only in the source folder.
        QFile::remove(*target); // the original could not go: leave one copy only
    }
    return false;
}

} // namespace

bool MassImportResult::errors() const
{
    // A run has errors when any file stayed unmoved or any file had a problem.
    if (!unmovable.isEmpty())
        return true;
    for (const MassFile& f : files)
        if (f.problem)
            return true;
    return false;
}

QString datedFolderName(const QDate& day)
{
    // Four-digit year, then two-digit month and day, so the folder names sort by day.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList xmlFiles(const QString& folder)
{
    QDir dir(folder);
    // Only files are listed, so the dated folders inside are never taken for input.
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    dir.setNameFilters({QStringLiteral("*.xml")});
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& n : dir.entryList())
        if (!n.startsWith(QLatin1Char('.')))
            names << n;
    return names;
}

MassImport::MassImport(db::Database& db, const admin::Rights& rights, Progress& files, Progress& records,
                       const Clock& clock, QString journalFolder)
    : db_(db)
    , rights_(rights)
    , files_(files)
    , records_(records)
    , clock_(clock)
    , journalFolder_(std::move(journalFolder))
{
}

MassImportResult MassImport::run(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        throw ImportRefused(QStringLiteral("Укажите папку для загрузки!"));
    if (!rights_.isAdministrator())
        throw ImportRefused(NoAdministratorText);
    if (xmlFiles(folder).isEmpty())
        throw ImportRefused(QStringLiteral("В выбранной папке отсутствуют xml-файлы!"));

    MassImportResult result;
    const QStringList first = xmlFiles(folder);
    // counted is fixed from this scan; files that arrive later carry k past it.
    result.counted = int(first.size());
    files_.setMaximum(result.counted);
    files_.setPosition(0);

    SilentPrompter silent;
    ImportSettings settings;
    settings.mode = ImportMode::Mass;
    settings.askExisting = false;
    settings.journalFolder = journalFolder_;

    QSet<QString> handled;
    int k = 0;
    for (;;) {
        QString name;
        // Rescanning on every turn sees files added or removed since the last one.
        for (const QString& n : xmlFiles(folder))
            if (!handled.contains(n)) {
                name = n;
                break;
            }
        if (name.isEmpty())
            break;
        handled.insert(name);
        ++k;
        if (observer_)
            observer_->fileStarted(k, result.counted, QFileInfo(name).completeBaseName());
        files_.setPosition(k);

        const QString path = QDir(folder).filePath(name);
        // The dated folder is taken from the clock per file, so a run across midnight files into
        // two folders.
        const QString dated = QDir(folder).filePath(datedFolderName(clock_.today()));
        QDir().mkpath(dated);
        MassFile outcome;
        outcome.name = name;
        // A fresh import per file keeps no state from one file to the next.
        DataImport import(db_, rights_, silent, records_, clock_);
        import.setObserver(observer_);
        import.setBeep(beep_);
        try {
            const ImportResult r = import.run(path, settings);
            outcome.problem = r.problem;
            outcome.kept = r.kept;
            outcome.counters = r.counters;
        } catch (const ImportRefused&) {
            // A refused file counts as a problem and the run goes on.
            outcome.problem = true; // the file went away meanwhile
        } catch (const db::DbError& e) {
            // Another workstation was writing the same data: this file is
            // not loaded (its journal says why), the others go on.
            if (e.kind() != db::ErrorKind::LockConflict)
                throw;
            outcome.problem = true;
        }
        QString target;
        const QString into = outcome.problem ? QDir(dated).filePath(FailureFolderName) : dated;
        // A file that vanished during its import is not moved.
        if (QFileInfo::exists(path)) {
            if (moveInto(path, into, &target))
                outcome.movedTo = target;
            else {
                result.unmovable << name;
                // The unmoved file stays in the folder, but its name is already in handled, so
                // this run does not load it again.
                appendJournal(QDir(journalFolder_).filePath(ImportJournalName),
                              {QStringLiteral("Файл ") + path + QStringLiteral(" не удалось переместить в ") + into +
                               QStringLiteral(": он оставлен в папке и в этой загрузке больше не загружается.")});
            }
        }
        result.files.push_back(outcome);
        if (observer_)
            observer_->fileFinished(outcome);
        // The stop is checked only after the file is loaded and moved, so no file is left half
        // handled.
        if (files_.isStopRequested()) {
            result.stopped = true;
            break;
        }
    }
    // The files gauge is reset for the next run.
    files_.setPosition(0);
    return result;
}

} // namespace vexa::exchange
