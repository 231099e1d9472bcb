/*
 * Imports one exchange file into the database inside a single batch that is either committed or
 * rolled back as a whole. DataImport::run refuses missing files, non-files and, for reference and
 * mass imports, non-administrators, then hands the work to a per-run Impl. Impl reads records
 * through ExchangeReader and prepares each with RecordLoader. It filters each record by table,
 * year, period and member code, checks rights and may ask before overwriting, then writes it; a
 * failed record is reported and counted without ending the run. At the end decideKeep chooses
 * commit or rollback by mode and KeepRule, and the report goes to the observer and the journal
 * file. updateReferenceAtStart uses the Automatic mode to apply a reference file before login and
 * deletes the file once it is kept.
 */
#include "exchange/DataImport.h"

#include "common/LogFile.h"

#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "exchange/ExchangeSelection.h"
#include "workspace/Periods.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace vexa::exchange {

namespace {

// Database error code that loop explains with its own line about a missing reference code.
constexpr long ForeignKeyViolation = 335544466;

// Gives an explanation line for some database error codes. For any other code it returns an empty
// string, and loop then adds only the error's own message.
QString dbExplanation(long code)
{
    switch (code) {
    case db::gds::UniqueViolation:
    case 335544349: return QStringLiteral("Запись с таким ключом уже есть (нарушение уникальности):");
    case db::gds::LockConflict:
    case db::gds::Deadlock:
    case db::gds::UpdateConflict: return QStringLiteral("Запись изменена или заблокирована на другой рабочей станции:");
    case 335544321: return QStringLiteral("Ошибка преобразования или переполнение значения:");
    case 335544347: return QStringLiteral("Значение не проходит проверку поля:");
    case 335544558: return QStringLiteral("Нарушение ограничения таблицы:");
    case db::gds::Transliteration:
        return QStringLiteral("В тексте есть символ, которого нет в кодировке базы данных (windows-1251):");
    default: return QString();
    }
}

// Stores the reference version in nastr as an upsert: the row is updated first, and only when no
// row was affected is a new one inserted with a key from GEN_COLUMNS_ID.
void storeVersionSpr(db::Database& db, const QString& version)
{
    db::Query upd(db, QStringLiteral("update nastr set b = ? where a = ?"));
    upd.execute({version, db::key::VersionSpr});
    if (upd.affectedRows() == 0)
        db.execute(QStringLiteral("insert into nastr (autoinc, a, b) values (gen_id(GEN_COLUMNS_ID, 1), ?, ?)"),
                   {db::key::VersionSpr, version});
}

} // namespace

// Keeps the QString message alongside the std::string that runtime_error holds, so callers get the
// text back without conversion.
ImportRefused::ImportRefused(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

// Two-digit day and month, four-digit year and 24-hour time, the format of every time written to
// the journal.
QString journalTime(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// One run.
struct DataImport::Impl {
    // Gives access to the database, rights, prompter, progress, clock, observer and beep of the
    // DataImport that started the run.
    DataImport& owner;
    // A reference to the caller's settings; they must outlive the run.
    const ImportSettings& s;
    db::Database& db;
    RecordLoader loader;
    ImportResult result;
    TerritoryList institutions;
    QHash<int, QString> captions;
    QStringList quarterNames;
    // Filled only in Data mode with a table filter; passesFilters accepts only records of these
    // tables.
    QSet<int> acceptedTables;
    // The user's answer for each table, year, period and institution, so each overwrite question
    // is asked once per run.
    QHash<QString, bool> answers; // NTBL|GOD|PERIOD|LPU -> Yes
    // Tables whose missing rights have already been reported, so the report gets one line per
    // table and not one per record.
    QSet<int> refusedTables;
    // In one-pass runs the header is echoed as soon as it has been read; this flag stops it from
    // being echoed twice.
    bool headerLine = false; // the header's line is in the report
    PreparedRecord prepared; // the record being written; its storage serves the next one
    // rightsTable and rightsAllowed cache the last rights lookup, so consecutive records of one
    // table reuse the answer.
    std::optional<int> rightsTable; // the table whose rights were looked up last
    bool rightsAllowed = false;

    // The loader reads data files in Data and Mass mode and reference files in Reference and
    // Automatic mode.
    Impl(DataImport& o, const ImportSettings& settings)
        : owner(o)
        , s(settings)
        , db(o.db_)
        , loader(o.db_, settings.mode == ImportMode::Data || settings.mode == ImportMode::Mass ? FileKind::Data
                                                                                               : FileKind::Reference)
    {
    }

    bool dataFile() const { return s.mode == ImportMode::Data || s.mode == ImportMode::Mass; }

    // Report and journal echo outside values cut to a readable length.
    void line(const QString& rawText, bool problem = false)
    {
        // Every report line is also passed to the observer, if there is one; problem lines go to
        // problemLine so they can be shown apart.
        const QString text = readableEcho(rawText);
        result.report << text;
        if (owner.observer_) {
            if (problem)
                owner.observer_->problemLine(text);
            else
                owner.observer_->reportLine(text);
        }
    }
    void counters()
    {
        if (owner.observer_)
            owner.observer_->countersChanged(result.counters);
    }
    QString now() const { return journalTime(owner.clock_.now()); }

    // Reference and Automatic runs load nothing. Mass loads the institutions only. Data also loads
    // table captions and quarter names for the overwrite question and, unless every table is
    // accepted, the accepted tables.
    void loadContext()
    {
        if (!dataFile())
            return;
        institutions.load(db, /*institutionsOnly=*/true);
        if (s.mode != ImportMode::Data)
            return;
        db::Query q(db, QStringLiteral("select ntbl, b from tblname"));
        q.execute();
        while (q.next())
            captions.insert(int(q.value(0).toString().trimmed().toInt()), q.value(1).toString());
        workspace::PeriodTable periods;
        periods.load(db);
        quarterNames = periods.currentQuarterNames();
        if (!s.filters.all) {
            // An explicit list of tables in the filters takes precedence over all tables of the
            // theme.
            const std::vector<int> tables = s.filters.tables ? *s.filters.tables : themeTables(db, s.themeCode);
            for (int t : tables)
                acceptedTables.insert(t);
        }
    }

    // The member code is the four characters of lpu from index 2; for an lpu of eight characters,
    // the third to the sixth. All four conditions must hold.
    bool passesFilters(const PreparedRecord& r) const
    {
        const ImportFilters& f = s.filters;
        return r.god == f.year && f.periodCodes.contains(r.period) && f.memberCodes.contains(r.lpu.mid(2, 4)) &&
               acceptedTables.contains(r.ntbl);
    }

    bool mayWrite(const PreparedRecord& r)
    {
        // Automatic runs before login with no rights, so rights are not checked there.
        if (s.mode == ImportMode::Automatic)
            return true;
        // The rights stay as they are for the run; records of one table come together.
        if (rightsTable && *rightsTable == r.ntbl)
            return rightsAllowed;
        const QString key = r.tableKey();
        rightsTable = r.ntbl;
        // Writing needs both the view and the edit right on the table key.
        rightsAllowed = owner.rights_.mayView(key) && owner.rights_.mayEdit(key);
        return rightsAllowed;
    }

    // The question before stored figures are overwritten; once per key and run.
    bool mayOverwrite(const PreparedRecord& r)
    {
        // Built as table, year, period and lpu joined by '|', the same key the answers cache uses.
        const QString key = QString::number(r.ntbl) + QLatin1Char('|') + QString::number(r.god) + QLatin1Char('|') +
                            r.period + QLatin1Char('|') + r.lpu;
        auto it = answers.constFind(key);
        if (it != answers.constEnd())
            return *it;
        // An institution code unknown to the loaded list is shown as undetermined instead of
        // failing the question.
        const Territory* t = institutions.byCode(r.lpu);
        const QString text = QStringLiteral("Территория: ") +
                             (t ? t->name(s.longNames) : QStringLiteral("Не определена!")) + QLatin1Char('\r') +
                             QStringLiteral("Таблица: ") + captions.value(r.ntbl) + QLatin1Char('\r') +
                             QStringLiteral("Период: ") + periodNameOfCode(r.period, quarterNames) +
                             QLatin1Char('\r') + QStringLiteral("Год: ") + QString::number(r.god) + QLatin1Char('\r') +
                             ExistingQuestion;
        // The default answer is No, and the answer is cached in both cases, so a refusal also
        // skips later records with the same key without asking.
        const bool yes = owner.prompter_.question(caption::Request, text, Buttons::YesNo, Answer::No,
                                                  MessageIcon::Question) == Answer::Yes;
        answers.insert(key, yes);
        return yes;
    }

    void add(const WriteCount& c)
    {
        result.counters.added += c.added;
        result.counters.updated += c.updated;
        result.replacedListRecords += c.replaced;
    }

    // Checks run only for tables with the report flag, in this order: the filter (skipped silently
    // and not counted), the rights (counted as skipped and reported once per table), then the
    // overwrite question (skipped silently).
    void handle(const ExchangeRecord& record)
    {
        PreparedRecord& r = prepared;
        loader.prepare(record, r);
        if (r.table->report) {
            if (r.isTbl() && s.mode == ImportMode::Data && !s.filters.all && !passesFilters(r))
                return;
            if (!mayWrite(r)) {
                ++result.counters.skipped;
                if (!refusedTables.contains(r.ntbl)) {
                    refusedTables.insert(r.ntbl);
                    line(QStringLiteral("Нет прав на редактирование таблицы ") + r.tableKey() +
                         QStringLiteral(": ее записи пропущены."));
                }
                return;
            }
            if (r.isTbl() && s.mode == ImportMode::Data && s.askExisting && loader.rowExists(r) && !mayOverwrite(r))
                return;
        }
        const Territory* alias = nullptr;
        // An institution with a non-empty a2 gets each of its records written twice, once more
        // under the a2 code.
        if (r.isTbl() && !r.lpu.isEmpty())
            if (const Territory* t = institutions.byCode(r.lpu); t && !t->a2.trimmed().isEmpty())
                alias = t;
        // A plain record without alias or list needs a single write and no savepoint of its own.
        if (!alias && !r.list) {
            add(loader.write(r));
            return;
        }
        // The keys are taken before the record's own savepoint, so that
        // undoing a failed record does not give them up for the rest of the run.
        loader.holdKey(r);
        if (alias)
            loader.holdKey(r, alias->a2.trimmed());
        // Several statements: the record is written whole or not at all.
        db::BatchScope one(db);
        WriteCount c = loader.write(r);
        if (alias) {
            const WriteCount second = loader.write(r, alias->a2.trimmed());
            c.added += second.added;
            c.updated += second.updated;
            c.replaced += second.replaced;
        }
        // Counters are added only after the commit, so a record that fails inside the scope adds
        // nothing.
        one.commit();
        add(c);
    }

    // Each failure counts as one error and adds a 37-dash separator, the table name, the record
    // number, the record text and the explanation, all as problem lines.
    void fail(const ExchangeRecord& record, const QStringList& explanation)
    {
        ++result.counters.errors;
        line(QString(37, QLatin1Char('-')), true);
        line(QStringLiteral("ОШИБКА при загрузке в таблицу \"") + record.name + QStringLiteral("\""), true);
        line(QStringLiteral("Запись №%1 раздела DATA файла:").arg(record.number), true);
        line(recordText(record), true);
        for (const QString& l : explanation)
            line(l, true);
    }

    void loop(ExchangeReader& reader, bool twoPass)
    {
        Progress& progress = owner.progress_;
        ExchangeRecord record;
        while (reader.next(record)) {
            // In two-pass runs the record count is already known, so progress moves by one per
            // record. In one-pass runs it follows the kilobytes read, matching the maximum set in
            // run.
            if (twoPass) {
                progress.step();
            } else {
                progress.setPosition(int(reader.bytesRead() / 1024));
                if (!headerLine && reader.headerSeen()) {
                    line(reader.headerSoFar());
                    headerLine = true;
                }
            }
            // Empty records are neither written nor counted, and they do not change the counters.
            if (!record.empty) {
                try {
                    handle(record);
                } catch (const RecordError& e) {
                    fail(record, {e.message()});
                } catch (const db::DbError& e) {
                    // Another workstation writing the same key ends the run:
                    // nothing of it is kept, the user repeats it later.
                    if (e.kind() == db::ErrorKind::LostConnection || e.kind() == db::ErrorKind::LockConflict)
                        throw;
                    QStringList lines;
                    if (e.code() == ForeignKeyViolation)
                        lines << QStringLiteral("Нарушение связи со справочником (нет такого кода):");
                    else if (const QString x = dbExplanation(e.code()); !x.isEmpty())
                        lines << x;
                    lines << e.message();
                    fail(record, lines);
                }
                counters();
            }
            // A stop request is honoured only in Data and Reference mode; Mass and Automatic runs
            // always read to the end.
            if (s.mode != ImportMode::Mass && s.mode != ImportMode::Automatic && progress.isStopRequested()) {
                result.stopped = true;
                line(owner.clock_.now().time().toString(QStringLiteral("hh:mm:ss")) + StoppedLine);
                line(QStringLiteral("....."));
                break;
            }
        }
    }

    bool decideKeep()
    {
        // A file fault found after records were written always discards the run, whatever the mode
        // or KeepRule.
        if (!result.failure.isEmpty())
            return false; // a fault of the file found after records were written
        const bool changed = result.counters.added > 0 || result.counters.updated > 0;
        switch (s.mode) {
        // Automatic keeps even a run that changed nothing, unless there was a problem or a stop,
        // so the reference version is still stored.
        case ImportMode::Automatic: return !result.problem && !result.stopped;
        case ImportMode::Mass: return !result.problem && changed;
        case ImportMode::Data:
        case ImportMode::Reference:
            if (!changed)
                return false;
            switch (s.keep) {
            case KeepRule::Ask:
                return owner.prompter_.question(caption::Request, KeepQuestion, Buttons::OkCancel, Answer::Ok,
                                                MessageIcon::Question) == Answer::Ok;
            case KeepRule::Yes: return true;
            case KeepRule::No: return false;
            // For example, 5 records added with 1 skipped for lack of rights gives false, and the
            // whole run is rolled back.
            case KeepRule::WhenNoErrors: return result.counters.errors == 0 && result.counters.skipped == 0;
            }
        }
        return false;
    }

    void run(const QString& file)
    {
        line(now() + ImportStartLine);
        if (s.mode == ImportMode::Mass)
            line(QFileInfo(file).absoluteFilePath());

        db::BatchScope scope(db);
        ExchangeReader reader(file);
        // Automatic reads reference files, so it also stores the reference version when kept.
        const bool reference = s.mode == ImportMode::Reference || s.mode == ImportMode::Automatic;
        // The header is echoed only when the file was parsed far enough to have a root and a
        // header.
        auto headerChecked = [](const Validation& v) {
            return v.fault != Fault::Parse && v.fault != Fault::NoRoot && v.fault != Fault::NoHeader;
        };
        // Where a question may come up in the middle of the run, the whole
        // file is checked first; elsewhere one pass reads and checks it, and
        // a fault found at the end undoes what the run wrote.
        const bool twoPass = s.mode == ImportMode::Data && s.askExisting;
        if (twoPass) {
            const Validation v = reader.validate(reference);
            if (headerChecked(v))
                line(reader.headerXml());
            if (!v.ok()) {
                result.failure = v.message();
                line(result.failure);
            } else {
                // Context is loaded only once the file has passed validation, so an invalid file
                // causes no database reads.
                loadContext();
                result.counters.total = reader.recordCount();
                owner.progress_.setMaximum(result.counters.total);
                owner.progress_.setPosition(0);
                if (owner.observer_)
                    owner.observer_->started(result.counters.total);
                counters();
                loop(reader, true);
                // The reader fails when the file no longer matches the pass that validated it; the
                // fault then discards the run through decideKeep.
                if (reader.failed()) { // the file changed since it was checked
                    result.failure = reader.finish(reference).message();
                    line(result.failure);
                }
            }
        } else {
            loadContext();
            // The +1 keeps the maximum above zero for files under one kilobyte.
            owner.progress_.setMaximum(int(QFileInfo(file).size() / 1024) + 1);
            owner.progress_.setPosition(0);
            loop(reader, false);
            const Validation v = reader.finish(reference); // also after a stop: the file must be whole
            result.counters.total = reader.recordCount();
            if (owner.observer_)
                owner.observer_->started(result.counters.total);
            counters();
            if (!headerLine && headerChecked(v))
                line(reader.headerXml());
            if (!v.ok()) {
                result.failure = v.message();
                line(result.failure);
            }
        }
        result.version = reader.version();
        // Errors and rights skips make a problem just as a file fault does; Mass and Automatic
        // then roll back.
        result.problem = !result.failure.isEmpty() || result.counters.errors > 0 || result.counters.skipped > 0;
        if (reader.utf8UnderCp1251()) {
            result.encodingWarning = true;
            line(Utf8UnderCp1251Warning, true);
        }

        line(QStringLiteral("....."));
        line(now());
        line(QStringLiteral("Добавлено записей: ") + QString::number(result.counters.added));
        line(QStringLiteral("Обновлено записей: ") + QString::number(result.counters.updated));
        line(QStringLiteral("Ошибочных записей: ") + QString::number(result.counters.errors));
        if (result.counters.skipped > 0)
            line(QStringLiteral("Пропущено записей (нет прав на таблицу): ") + QString::number(result.counters.skipped));
        if (result.replacedListRecords > 0)
            line(QStringLiteral("Заменено прежних записей списков: ") + QString::number(result.replacedListRecords));
        if (owner.beep_)
            for (int i = 0; i < 3; ++i)
                owner.beep_();

        const bool changed = result.counters.added > 0 || result.counters.updated > 0;
        const bool keep = decideKeep();
        if (keep) {
            // The version is written inside the same batch, so it is stored only together with the
            // records.
            if (reference)
                storeVersionSpr(db, result.version);
            scope.commit();
            result.kept = true;
            std::int64_t largest = 0;
            // The generator is raised after the commit to at least the largest autoinc the loader
            // wrote. Its failure only adds a report line, because the data is already committed.
            for (auto v2 : loader.largestAutoinc())
                largest = std::max(largest, v2);
            if (largest > 0) {
                try {
                    raiseGenerator(db, largest);
                } catch (const db::DbError& e) {
                    if (e.kind() == db::ErrorKind::LostConnection)
                        throw;
                    line(QStringLiteral("Генератор GEN_COLUMNS_ID не удалось продвинуть: ") + e.message());
                }
            }
        } else {
            scope.rollback();
        }
        switch (s.mode) {
        // Mass always ends with one verdict line; in Data and Reference mode a verdict line
        // appears only when something changed.
        case ImportMode::Mass: line(result.problem ? masstext::Failed : changed ? masstext::Kept : masstext::Nothing); break;
        case ImportMode::Automatic: line(keep ? KeptLine : NotKeptLine); break;
        default:
            if (changed)
                line(keep ? KeptLine : NotKeptLine);
        }
        owner.progress_.setPosition(0);
    }
};

DataImport::DataImport(db::Database& db, const admin::Rights& rights, Prompter& prompter, Progress& progress,
                       const Clock& clock)
    : db_(db)
    , rights_(rights)
    , prompter_(prompter)
    , progress_(progress)
    , clock_(clock)
{
}

DataImport::~DataImport() = default;

ImportResult DataImport::run(const QString& file, const ImportSettings& settings)
{
    // Every refusal is thrown before the batch is opened, so nothing is written and nothing goes
    // to the journal.
    if (file.trimmed().isEmpty())
        throw ImportRefused(QStringLiteral("Укажите имя файла для загрузки!"));
    const QFileInfo info(file);
    if (!info.exists())
        throw ImportRefused(QStringLiteral("Файл \"") + file + QStringLiteral("\" не существует!"));
    // A folder, a pipe or a device is there, but it is no exchange file.
    if (!info.isFile())
        throw ImportRefused(QStringLiteral("\"") + file + QStringLiteral("\" не является обычным файлом!"));
    // Data and Automatic imports need no administrator; Automatic is run with empty rights before
    // login.
    if ((settings.mode == ImportMode::Reference || settings.mode == ImportMode::Mass) && !rights_.isAdministrator())
        throw ImportRefused(NoAdministratorText);

    Impl run(*this, settings);
    try {
        run.run(file);
    } catch (...) {
        // A lost connection, another workstation writing the same data or a
        // failed commit: the run is over, the journal still tells.
        run.line(QStringLiteral("....."));
        run.line(QStringLiteral("Загрузка прервана из-за ошибки базы данных."));
        try {
            throw;
        } catch (const db::DbError& e) {
            if (e.kind() == db::ErrorKind::LockConflict)
                run.line(e.message());
        } catch (...) {
        }
        appendJournal(QDir(settings.journalFolder).filePath(ImportJournalName),
                      QStringList{JournalSeparator, file, QStringLiteral("Дата загрузки: ") + run.now()} +
                          run.result.report);
        throw;
    }
    appendJournal(QDir(settings.journalFolder).filePath(ImportJournalName),
                  QStringList{JournalSeparator, file, QStringLiteral("Дата загрузки: ") + run.now()} +
                      run.result.report);
    // The file fault is shown only in interactive modes; Mass and Automatic leave it to the report
    // and to their caller.
    if (!run.result.failure.isEmpty() && (settings.mode == ImportMode::Data || settings.mode == ImportMode::Reference))
        prompter_.message(caption::Error, run.result.failure, MessageIcon::Error);
    return run.result;
}

bool updateReferenceAtStart(db::Database& db, const QString& spravPath, const QString& programFolder,
                            Prompter& prompter, Progress& wait, const Clock& clock)
{
    wait.setText(ReferenceWaitText);
    // The wait object only shows texts; the import itself reports progress to a NullProgress.
    admin::Rights none; // the update runs before the login and needs no right
    NullProgress gauge;
    DataImport import(db, none, prompter, gauge, clock);
    ImportSettings s;
    s.mode = ImportMode::Automatic;
    s.journalFolder = programFolder;
    ImportResult r;
    try {
        r = import.run(spravPath, s);
    } catch (const ImportRefused& e) {
        wait.setText(QString());
        prompter.message(caption::Error, e.message(), MessageIcon::Error);
        return false;
    }
    wait.setText(QString());
    if (r.kept) {
        // The owner write permission is added before removal, so a read-only reference file can
        // also be deleted and is not applied again.
        QFile::setPermissions(spravPath, QFile::permissions(spravPath) | QFileDevice::WriteOwner);
        QFile::remove(spravPath);
        prompter.message(caption::Message, ReferenceDoneText, MessageIcon::Information);
        return true;
    }
    // Without a file fault the reason shown is the number of failed records.
    QString why = r.failure.isEmpty()
                      ? QStringLiteral("ошибочных записей: ") + QString::number(r.counters.errors)
                      : r.failure;
    prompter.message(caption::Error,
                     QStringLiteral("Обновление справочников не выполнено (") + why +
                         QStringLiteral(").\r\nИзменения не сохранены, версия справочников прежняя; файл ") +
                         QDir::toNativeSeparators(spravPath) +
                         QStringLiteral(" оставлен для повторной попытки. Подробности - в журнале ") +
                         ImportJournalName + QStringLiteral("."),
                     MessageIcon::Error);
    return false;
}

} // namespace vexa::exchange
