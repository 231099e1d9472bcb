#pragma once
// Loading an exchange file into the database.
//
// Modes:
//   Data       a data file (TBL, SVOD), with the window's filters, the
//              table rights and the question before existing figures are
//              overwritten; at the end the user decides whether to keep
//              the changes;
//   Reference  a reference-book or structure file (administrators only);
//              the kept file's VERSION_SPR becomes the setting VersionSpr;
//   Automatic  the reference file shipped as "upg/sprav.xml", loaded at
//              start: kept only when it loaded without a single error;
//   Mass       one file of the mass import: kept when it loaded without a
//              problem, nobody is asked.
//
// A run is all or nothing: everything it writes stays under its own
// savepoint, the idle commit waits, and the only commit is the one that
// keeps the changes at the end. Every run is recorded in Import.log.

#include "exchange/ExchangeReader.h"
#include "exchange/RecordLoader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vexa {
class Prompter;
class Progress;
class Clock;
} // namespace vexa
namespace vexa::admin {
class Rights;
}
namespace vexa::db {
class Database;
}

namespace vexa::exchange {

enum class ImportMode { Data, Reference, Automatic, Mass };

// The selection panel of the import window (data mode).
struct ImportFilters {
    bool all = true;           // "Загрузить все": no filter at all
    int year = 0;              // GOD must equal it
    QStringList periodCodes;   // PERIOD must be one of them
    QStringList memberCodes;   // characters 3..6 of LPU must be one of them
    // Chosen tables; nullopt: all tables of the current theme.
    std::optional<std::vector<int>> tables;
};

// What to do with the changes at the end of a data or reference run.
enum class KeepRule {
    Ask,          // "Сохранить изменения?"
    Yes,          // keep (the answer given beforehand)
    No,           // discard
    WhenNoErrors, // keep when no record failed and nothing was skipped
};

struct ImportSettings {
    ImportMode mode = ImportMode::Data;
    ImportFilters filters;
    QString themeCode;      // the main window's current theme
    bool longNames = false; // territory names in the question: B1
    // Ask before overwriting stored figures of a table, period, year and
    // territory; false updates them without asking.
    bool askExisting = true;
    KeepRule keep = KeepRule::Ask;
    QString journalFolder; // Import.log lies here
};

struct ImportCounters {
    int total = 0;   // children of DATA
    int added = 0;
    int updated = 0;
    int errors = 0;
    int skipped = 0; // rows refused for lack of the table's rights
};

// The window's view of a run.
class ImportObserver {
public:
    virtual ~ImportObserver() = default;
    virtual void started(int total) {}
    virtual void countersChanged(const ImportCounters&) {}
    virtual void reportLine(const QString&) {}
    // A line that tells of a failed record or a doubtful file; the report
    // holds it like any other line.
    virtual void problemLine(const QString& text) { reportLine(text); }
};

struct ImportResult {
    ImportCounters counters;
    int replacedListRecords = 0;
    bool problem = false;   // a structural fault, a failed or a skipped record
    QString failure;        // the structural fault, shown after the run
    bool stopped = false;   // "Остановить"
    bool kept = false;      // the changes were committed
    QStringList report;     // the lines of the window's report
    QString version;        // VERSION_SPR
    // The file declares windows-1251 but is written in UTF-8: its Russian
    // text went in as wrong letters (the report says so; nothing else changes).
    bool encodingWarning = false;
};

inline const QString ImportStartLine = QStringLiteral(": Идет загрузка данных. Ждите...");
inline const QString KeepQuestion = QStringLiteral("Сохранить изменения?");
inline const QString KeptLine = QStringLiteral("ИЗМЕНЕНИЯ СОХРАНЕНЫ.");
inline const QString NotKeptLine = QStringLiteral("ИЗМЕНЕНИЯ НЕ СОХРАНЕНЫ.");
inline const QString StoppedLine = QStringLiteral(": Загрузка прервана пользователем!");
inline const QString ExistingQuestion = QStringLiteral("Данные сведения уже присутствуют в базе. Обновить?");
inline const QString NoAdministratorText = QStringLiteral("У Вас нет прав администратора");
inline const QString ReferenceDoneText = QStringLiteral("Процесс обновление справочников закончен!");
inline const QString Utf8UnderCp1251Warning = QStringLiteral(
    "ВНИМАНИЕ: файл объявлен в кодировке windows-1251, но записан в UTF-8. Русский текст из него загружен "
    "искаженным (вида \"Р°\", \"С‚\"). Пересохраните файл в кодировке windows-1251 и загрузите его снова.");
inline const QString ReferenceWaitText = QStringLiteral("Идет обновление справочников программы.    Ждите...");
namespace masstext {
inline const QString Kept = QStringLiteral("+++ ИЗМЕНЕНИЯ СОХРАНЕНЫ +++");
inline const QString Nothing = QStringLiteral("=== НЕТ ДАННЫХ ДЛЯ ЗАГРУЗКИ ===");
inline const QString Failed = QStringLiteral(
    "!!! ИЗМЕНЕНИЯ НЕ СОХРАНЕНЫ. Есть проблемы со структурой файла или присутствуют ошибочные записи(теги). "
    "Рекомендуется загрузить файл отдельно и проанализировать лог загрузки !!!");
} // namespace masstext

// A refusal before anything is read (no file, no rights); the text is for
// a message box.
class ImportRefused : public std::runtime_error {
public:
    explicit ImportRefused(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// "dd.MM.yyyy hh:mm:ss" as the journals write date and time.
QString journalTime(const QDateTime& t);

class DataImport {
public:
    DataImport(db::Database& db, const admin::Rights& rights, Prompter& prompter, Progress& progress,
               const Clock& clock);
    ~DataImport();

    void setObserver(ImportObserver* observer) { observer_ = observer; }
    // Called three times at the end of a run (the system beep in the window).
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // Loads the file; throws ImportRefused before anything is read.
    ImportResult run(const QString& file, const ImportSettings& settings);

    struct Impl;

private:
    db::Database& db_;
    const admin::Rights& rights_;
    Prompter& prompter_;
    Progress& progress_;
    const Clock& clock_;
    ImportObserver* observer_ = nullptr;
    std::function<void()> beep_;
};

// The automatic reference update at start: loads "upg/sprav.xml" of the
// program folder with the wait text shown, keeps its changes and deletes
// the file only when every record loaded; otherwise the database and the
// setting VersionSpr stay as they were, the file stays for the next start,
// and the user is told. Returns whether the update was kept.
bool updateReferenceAtStart(db::Database& db, const QString& spravPath, const QString& programFolder,
                            Prompter& prompter, Progress& wait, const Clock& clock);

} // namespace vexa::exchange
