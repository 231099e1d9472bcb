/*
 * Registers five command-line commands (data export, single-file import, mass import, reference
 * export, structure export) that run without a window. Each handler's body runs inside guarded,
 * which turns the known refusals into a line on the error stream and an exit status: 2 for bad
 * command-line values, 1 for the other refusals. Every command opens the database named by the
 * first positional argument and takes its rights from batchRights. Messages go to StreamPrompter,
 * which prints them and answers every question with its default button; progress goes to
 * NullProgress.
 */
#include "exchange/ExchangeBatch.h"

#include "admin/BatchLogin.h"
#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/OutputTarget.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "exchange/DataExport.h"
#include "exchange/DataImport.h"
#include "exchange/ExchangeWriter.h"
#include "exchange/MassImport.h"

#include <QFileInfo>
#include <map>

namespace vexa::exchange {

namespace {

using batch::Args;

// Every one of the five commands accepts this value option.
const QString UserOption = QStringLiteral("user");
const QString UserPasswordVariable = QStringLiteral("VEXA_USER_PASSWORD");

// A refusal of the command line or of the rules: printed, exit status 1.
struct Refusal {
    QString text;
    // 1 unless the refusal comes from a bad command-line value; those pass 2.
    int status = 1;
};

// Messages to the output streams; questions take their default button.
class StreamPrompter final : public Prompter {
public:
    StreamPrompter(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}
    // Errors and warnings go to the error stream, all other messages to the output stream.
    void message(const QString&, const QString& text, MessageIcon icon) override
    {
        (icon == MessageIcon::Error || icon == MessageIcon::Warning ? err_ : out_) << text << "\n";
    }
    Answer question(const QString&, const QString&, Buttons, Answer defaultButton, MessageIcon) override
    {
        // Nothing is ever read from the user, so a question never holds up a command.
        return defaultButton;
    }
    // Text input and file or folder dialogs always return nothing, as if the user had cancelled.
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialog&) override { return {}; }
    std::optional<QString> saveFile(const FileDialog&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    QTextStream& err_;
};

// A server path is not checked on disk; a local file that does not exist is refused with status 1
// before any attempt to connect.
std::unique_ptr<db::Database> open(const Args& a)
{
    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    if (!db::isServerPath(p.database) && !QFileInfo::exists(p.database))
        throw Refusal{QStringLiteral("Файл базы данных не найден: ") + p.database};
    return db::Database::connect(p);
}

// The rights of the run: every right without the password system, else
// those of the user named by --user whose password is in VEXA_USER_PASSWORD.
admin::Rights rightsOf(db::Database& db, const Args& a)
{
    // A refused batch login becomes a Refusal with status 1, carrying the login's own text.
    try {
        return admin::batchRights(db, a.option(UserOption));
    } catch (const admin::BatchLoginRefused& e) {
        throw Refusal{e.text};
    }
}

// Parses a comma list: "3, 7,,12" gives 3, 7, 12, because empty items are skipped and items are
// trimmed. "0" or "x" is refused with status 2, and a list with no numbers at all, such as ",", is
// refused with the ChooseTable text.
std::vector<int> tableNumbers(const QString& list)
{
    std::vector<int> numbers;
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n <= 0)
            throw Refusal{QStringLiteral("Неверный номер таблицы: ") + item, 2};
        numbers.push_back(n);
    }
    if (numbers.empty())
        throw Refusal{text::ChooseTable, 2};
    return numbers;
}

QString required(const Args& a, const QString& option)
{
    // A value that is only spaces counts as missing.
    const QString v = a.option(option).trimmed();
    if (v.isEmpty())
        throw Refusal{QStringLiteral("Не указан ключ --") + option, 2};
    return v;
}

// The file --out names; never the database the command works on.
QString outputFile(const Args& a)
{
    const QString file = required(a, QStringLiteral("out"));
    // A --out that names the command's own database is refused with status 2.
    if (db::namesDatabase(a.positional[0], file))
        throw Refusal{db::DatabaseTargetText.arg(file), 2};
    return file;
}

// Tells that the command wrote over a file that was there before.
void sayReplaced(bool existed, const QString& file, QTextStream& out)
{
    if (existed)
        out << db::ReplacedFileText.arg(file) << "\n";
}

// Exceptions not listed here pass on to the caller unchanged.
int guarded(const std::function<int()>& body, QTextStream& err)
{
    try {
        return body();
    } catch (const Refusal& r) {
        err << r.text << "\n";
        return r.status;
    } catch (const ExportRefused& e) {
        err << e.message() << "\n";
        return 1;
    } catch (const ImportRefused& e) {
        err << e.message() << "\n";
        return 1;
    } catch (const WriteError& e) {
        err << e.message() << "\n";
        return 1;
    } catch (const admin::RightsError& e) {
        err << e.text() << "\n";
        return 1;
    }
}

int exportData(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        const QString lpu = required(a, QStringLiteral("lpu"));
        const QString periodCode = required(a, QStringLiteral("period"));
        bool ok = false;
        const int year = required(a, QStringLiteral("year")).toInt(&ok);
        // A year outside 1900..2999, or one that is not a number, is refused with status 2; the
        // message quotes the option as given.
        if (!ok || year < 1900 || year > 2999)
            throw Refusal{QStringLiteral("Неверный год: ") + a.option(QStringLiteral("year")), 2};
        const QString file = outputFile(a);
        // Checked before the export runs, so it tells whether the file was there before this
        // command wrote it.
        const bool existed = QFileInfo::exists(file);

        auto db = open(a);
        // The returned rights are not used; the call is made for its check, which throws when the
        // user is not known.
        rightsOf(*db, a); // a user of the password system must be known
        const QString periodName = db->scalarText(QStringLiteral("select b from period where a = ?"), {periodCode});
        // An unknown period code is refused with status 1 after the database has been opened.
        if (periodName.isEmpty())
            throw Refusal{QStringLiteral("Нет периода с кодом ") + periodCode};
        workspace::PeriodTable periods;
        periods.load(*db);
        const QStringList quarters = periods.currentQuarterNames();

        // Each table is exported for the periods its own theme's periodicity gives.
        std::map<QString, QString> classOfTheme;
        {
            db::Query q(*db, QStringLiteral("select a, period from grpname order by a"));
            q.execute();
            while (q.next())
                classOfTheme[q.value(0).toString()] = q.value(1).toString();
        }
        ExportRequest r;
        r.lpu = lpu;
        r.periodName = periodName;
        r.year = year;
        r.svod = a.has(QStringLiteral("svod"));
        r.file = file;
        r.confirmReplace = false;
        r.journalFolder = programFolder();
        r.longNames = db::SettingsStore(*db).startup().newLpuB;
        // Each listed table is looked up for its theme, and the tables are grouped into one scope
        // per theme with that theme's period codes. For example, --tables 5,2 with both tables in
        // theme T gives the scope {T, codes, [5, 2]} and the tableList "5;2".
        if (a.options.contains(QStringLiteral("tables"))) {
            const std::vector<int> tables = tableNumbers(a.option(QStringLiteral("tables")));
            std::map<QString, std::vector<int>> byTheme;
            QStringList list;
            for (int n : tables) {
                const QString theme = db->scalarText(QStringLiteral("select tblname from tblname where ntbl = ?"),
                                                     {admin::tableKey(n)});
                if (theme.isEmpty())
                    throw Refusal{QStringLiteral("Нет таблицы с номером ") + QString::number(n)};
                byTheme[theme].push_back(n);
                list << QString::number(n);
            }
            for (const auto& [theme, numbers] : byTheme)
                r.scopes.push_back({theme,
                                    exportPeriodCodes(periodName, workspace::periodClassOf(classOfTheme[theme]), quarters),
                                    numbers});
            r.tableList = list.join(QLatin1Char(';'));
        } else {
            // Without --tables, every theme gets a scope with an empty table list.
            for (const auto& [theme, cls] : classOfTheme)
                r.scopes.push_back({theme, exportPeriodCodes(periodName, workspace::periodClassOf(cls), quarters), {}});
        }
        StreamPrompter prompter(out, err);
        NullProgress progress;
        SystemClock clock;
        const ExportResult e = DataExport(*db, prompter, progress, clock).run(r);
        out << "Файл: " << e.file << "\n";
        // The export can report a file other than --out. A replacement is announced only when the
        // file written is the requested one and that file existed before.
        if (e.written)
            sayReplaced(existed && e.file == file, e.file, out);
        // The exit status is 0 only when a file was written.
        return e.written ? 0 : 1;
    }, err);
}

// The import's report as it goes: the run's lines to the output, the
// failed records to the error stream.
class ReportPrinter final : public ImportObserver {
public:
    ReportPrinter(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}
    void reportLine(const QString& text) override { out_ << text << "\n"; }
    // Flushes the output first, so that on a shared terminal the error line appears after the
    // report lines printed before it.
    void problemLine(const QString& text) override
    {
        out_.flush();
        err_ << text << "\n";
        err_.flush();
    }

private:
    QTextStream& out_;
    QTextStream& err_;
};

int importFile(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        ImportSettings s;
        s.mode = a.has(QStringLiteral("reference")) ? ImportMode::Reference : ImportMode::Data;
        // With keep set explicitly, KeepQuestion is never asked either.
        s.askExisting = false; // nobody to ask: stored figures are updated, as the mass import does
        // No --keep selects WhenNoErrors; "yes" and "no" are matched without regard to case, and
        // any other value is refused with status 2.
        const QString keep = a.option(QStringLiteral("keep")).trimmed().toLower();
        if (keep.isEmpty())
            s.keep = KeepRule::WhenNoErrors;
        else if (keep == QLatin1String("yes"))
            s.keep = KeepRule::Yes;
        else if (keep == QLatin1String("no"))
            s.keep = KeepRule::No;
        else
            throw Refusal{QStringLiteral("Ключ --keep принимает yes или no"), 2};
        s.journalFolder = programFolder();

        auto db = open(a);
        const admin::Rights rights = rightsOf(*db, a);
        StreamPrompter prompter(out, err);
        NullProgress progress;
        SystemClock clock;
        ReportPrinter printer(out, err);
        DataImport import(*db, rights, prompter, progress, clock);
        import.setObserver(&printer);
        const ImportResult r = import.run(a.positional[1], s);
        // The exit status is 1 whenever the run had a problem (a structural fault, a failed record
        // or a skipped record), even when --keep yes kept the changes.
        return r.problem ? 1 : 0;
    }, err);
}

class MassPrinter final : public MassObserver {
public:
    explicit MassPrinter(QTextStream& out) : out_(out) {}
    // Writes no line end; fileFinished finishes the same line, for example "3/10 (a.xml):
    // загружен, добавлено 4, обновлено 0, ошибочных 0".
    void fileStarted(int k, int n, const QString& name) override
    {
        out_ << k << "/" << n << " (" << name << ")";
    }
    void fileFinished(const MassFile& f) override
    {
        // A problem takes precedence over kept. A file that was not kept and had no problem is
        // printed as "нет данных".
        out_ << ": " << (f.problem ? QStringLiteral("ОШИБКИ") : f.kept ? QStringLiteral("загружен")
                                                                       : QStringLiteral("нет данных"))
             << ", добавлено " << f.counters.added << ", обновлено " << f.counters.updated << ", ошибочных "
             << f.counters.errors << (f.movedTo.isEmpty() ? QStringLiteral(", файл не перемещен") : QString()) << "\n";
    }

private:
    QTextStream& out_;
};

int massImport(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        auto db = open(a);
        const admin::Rights rights = rightsOf(*db, a);
        // One progress for the sequence of files and one for the records within each file; neither
        // shows anything.
        NullProgress files, records;
        SystemClock clock;
        MassImport m(*db, rights, files, records, clock, programFolder());
        MassPrinter printer(out);
        m.setObserver(&printer);
        const MassImportResult r = m.run(a.positional[1]);
        out << r.status() << "\n";
        // The result's status line is printed first, then the exit status follows errors().
        return r.errors() ? 1 : 0;
    }, err);
}

int exportReference(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        const QString file = outputFile(a);
        const bool existed = QFileInfo::exists(file);
        auto db = open(a);
        rightsOf(*db, a);
        StreamPrompter prompter(out, err);
        NullProgress progress;
        SystemClock clock;
        // The reference export is given today's date from the system clock.
        ReferenceExport(*db, prompter, progress, clock, clock.today()).exportReference(file, programFolder(), false);
        sayReplaced(existed, file, out);
        return 0;
    }, err);
}

int exportStructure(const Args& a, QTextStream& out, QTextStream& err)
{
    return guarded([&] {
        // The table list and --out are checked before the database is opened, so command-line
        // faults end with status 2 without touching the database.
        const std::vector<int> tables = tableNumbers(required(a, QStringLiteral("tables")));
        const QString file = outputFile(a);
        const bool existed = QFileInfo::exists(file);
        auto db = open(a);
        rightsOf(*db, a);
        QStringList keys;
        for (int n : tables)
            keys << admin::tableKey(n);
        StreamPrompter prompter(out, err);
        NullProgress progress;
        SystemClock clock;
        ReferenceExport(*db, prompter, progress, clock, clock.today()).exportStructure(file, keys, programFolder(), false);
        sayReplaced(existed, file, out);
        return 0;
    }, err);
}

} // namespace

// Each entry holds the usage line, the value options, the flags, the number of positional
// arguments and the handler. The count is 1 where only DB is given and 2 where a file or folder
// follows DB, which the handlers read as positional[1].
void addExchangeCommands(batch::Registry& r)
{
    const QString user = QStringLiteral(" [--user ИМЯ]");
    r[QStringLiteral("export")] = {
        QStringLiteral("export DB --lpu КОД --period КОД --year ГОД [--tables N,M,...] [--svod] --out ФАЙЛ") + user +
            QStringLiteral("   выгрузка данных территории (коды периодов: I, Iп, год, 01...)"),
        {QStringLiteral("lpu"), QStringLiteral("period"), QStringLiteral("year"), QStringLiteral("tables"),
         QStringLiteral("out"), UserOption},
        {QStringLiteral("svod")},
        1,
        exportData};
    r[QStringLiteral("import")] = {
        QStringLiteral("import DB ФАЙЛ [--reference] [--keep yes|no]") + user +
            QStringLiteral("   загрузка файла обмена; без --keep изменения сохраняются, только если нет ошибок"),
        {QStringLiteral("keep"), UserOption},
        {QStringLiteral("reference")},
        2,
        importFile};
    r[QStringLiteral("mass-import")] = {QStringLiteral("mass-import DB ПАПКА") + user +
                                            QStringLiteral("   массовая загрузка всех xml-файлов папки"),
                                        {UserOption},
                                        {},
                                        2,
                                        massImport};
    r[QStringLiteral("export-reference")] = {QStringLiteral("export-reference DB --out ФАЙЛ") + user +
                                                 QStringLiteral("   выгрузка справочников"),
                                             {QStringLiteral("out"), UserOption},
                                             {},
                                             1,
                                             exportReference};
    r[QStringLiteral("export-structure")] = {QStringLiteral("export-structure DB --tables N,M,... --out ФАЙЛ") + user +
                                                 QStringLiteral("   выгрузка структуры таблиц"),
                                             {QStringLiteral("tables"), QStringLiteral("out"), UserOption},
                                             {},
                                             1,
                                             exportStructure};
}

} // namespace vexa::exchange
