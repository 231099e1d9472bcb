/*
 * Registers the batch command "consolidate" and runs it. The command checks its options, connects
 * to the database given as the first positional argument, and loads settings, lookup sets, the
 * table catalog and the period table. It then resolves one table, or the tables of a form, and its
 * theme and period, and runs the Consolidator with a prompter that writes to the error stream and
 * a progress that shows nothing. It prints one line per table, and for newly built tables also the
 * SVOD rows. Exit code 2 means bad options, 1 means a lookup failure or a stopped or cancelled
 * build, and 0 means success.
 */
#include "consolidation/ConsolidationBatch.h"

#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "consolidation/Consolidator.h"
#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace vexa::consolidation {

namespace {

// Messages go to the error stream; every question is answered "No" (the
// build asks none when told so), input boxes and dialogs are cancelled.
class StreamPrompter final : public Prompter {
public:
    explicit StreamPrompter(QTextStream& err) : err_(err) {}

    // Carriage returns become newlines so that multi-line dialog text prints as separate lines on
    // the stream.
    void message(const QString& caption, const QString& text, MessageIcon) override
    {
        err_ << caption << ": " << QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << "\n";
    }
    Answer question(const QString& caption, const QString& text, Buttons buttons, Answer, MessageIcon) override
    {
        // An Ok/Cancel question is answered Cancel and any other question No; the chosen answer is
        // logged after the question text.
        const Answer a = buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
        err_ << caption << ": " << QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')) << " -> "
             << (a == Answer::No ? "Нет" : "Отмена") << "\n";
        return a;
    }
    // Input boxes and file or folder dialogs report nullopt, which callers treat as cancelled.
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return std::nullopt; }
    std::optional<QString> openFile(const FileDialog&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialog&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }

private:
    QTextStream& err_;
};

// Maps each Outcome to its printed text; a value outside the switch gives an empty string.
QString outcomeText(Outcome o)
{
    switch (o) {
    case Outcome::Built: return QStringLiteral("сформирован");
    case Outcome::ShownExisting: return QStringLiteral("выведен имеющийся");
    case Outcome::NotConsolidated: return QStringLiteral("не сводный (одно учреждение, простой период)");
    case Outcome::NoConsolidation: return QStringLiteral("не формируется для этого вида таблицы");
    case Outcome::NoListLoaded: return QStringLiteral("не сформирован: нет свода списка");
    case Outcome::Cancelled: return QStringLiteral("отменен");
    case Outcome::Stopped: return QStringLiteral("прерван");
    }
    return {};
}

// The rows of a key in SVOD: row code, type, position and the filled numbers.
void printSvod(db::Database& db, QTextStream& out, int ntbl, const QString& lpu, const QString& period, int year)
{
    // Column order matters below: 0 is ROW, 1 is tipsvoda, 2 is s1, and 3 to 32 are n1 to n30, so
    // q.value(2 + k) is column nk. The period is passed through workspace::padded to match how it
    // is stored.
    db::Query q(db, QStringLiteral("select \"ROW\", tipsvoda, s1, ") + QStringLiteral("n1, n2, n3, n4, n5, n6, n7, n8, "
                    "n9, n10, n11, n12, n13, n14, n15, n16, n17, n18, n19, n20, n21, n22, n23, n24, n25, n26, n27, "
                    "n28, n29, n30 from svod where ntbl = ? and lpu = ? and period = ? and god = ? "
                    "order by \"ROW\", s1, tipsvoda"));
    q.execute({ntbl, lpu, workspace::padded(period), year});
    while (q.next()) {
        out << "  " << q.value(0).toString();
        // Only informative fields are printed: the type when nonzero, S1 when not blank, and each
        // N column when not null, as a plain decimal string.
        if (q.value(1).toInt() != 0)
            out << " [" << q.value(1).toInt() << "]";
        if (!q.value(2).toString().trimmed().isEmpty())
            out << " S1=" << q.value(2).toString().trimmed();
        for (int k = 1; k <= 30; ++k) {
            const db::Value v = q.value(2 + k);
            if (!v.isNull())
                out << " N" << k << "=" << QString::fromStdString(v.toDecimal().toPlainString());
        }
        out << "\n";
    }
}

int consolidate(const batch::Args& a, QTextStream& out, QTextStream& err)
{
    const QString tableArg = a.option(QStringLiteral("table"));
    const QString formArg = a.option(QStringLiteral("form"));
    const QString lpu = a.option(QStringLiteral("lpu")).trimmed();
    const QString periodArg = a.option(QStringLiteral("period")).trimmed();
    bool yearOk = false;
    const int year = a.option(QStringLiteral("year")).toInt(&yearOk);
    // tableArg.isEmpty() == formArg.isEmpty() is true when both are missing or both are given, so
    // exactly one of --table and --form is required.
    if (tableArg.isEmpty() == formArg.isEmpty() || lpu.isEmpty() || periodArg.isEmpty() || !yearOk) {
        err << "Укажите --table или --form, а также --lpu, --period и --year.\n";
        return 2;
    }

    db::ConnectionParams p;
    p.database = a.positional[0];
    p.password = batch::serverPassword();
    auto db = db::Database::connect(p);
    db::SettingsStore settings(*db);
    db::LookupSets lookups;
    // The lookup sets are loaded with the newLpuB value from the startup settings.
    lookups.load(*db, settings.startup().newLpuB);
    workspace::TableCatalog catalog;
    catalog.load(*db);
    workspace::PeriodTable periodTable;
    periodTable.load(*db);

    std::vector<workspace::TableInfo> tables;
    if (!tableArg.isEmpty()) {
        bool ok = false;
        // A numeric argument is tried first as an ordinary table and then as a group table; a
        // non-numeric argument is never looked up and is reported as not found.
        const int n = tableArg.toInt(&ok);
        const workspace::TableInfo* t = ok ? catalog.table(n) : nullptr;
        if (!t && ok)
            t = catalog.groupTable(n);
        if (!t) {
            err << "Таблица не найдена: " << tableArg << "\n";
            return 1;
        }
        tables.push_back(*t);
    } else {
        // The form code is trimmed, then padded on the right with zeros or cut to five characters;
        // for example "12" becomes "12000".
        const QString form = formArg.trimmed().leftJustified(5, QLatin1Char('0'), true);
        QString theme;
        // The first table that matches the form prefix fixes the theme; later matches with another
        // theme are skipped, so every table in the request shares one theme.
        for (const workspace::TableInfo& t : catalog.tables()) {
            if (t.formKod.left(5) != form)
                continue;
            if (theme.isEmpty())
                theme = t.theme;
            if (t.theme == theme)
                tables.push_back(t);
        }
        if (tables.empty()) {
            err << "Форма не найдена: " << formArg << "\n";
            return 1;
        }
    }
    const workspace::ThemeInfo* theme = catalog.themeOf(tables.front());
    if (!theme) {
        err << "Неизвестная тема таблицы " << tables.front().ntblText << "\n";
        return 1;
    }
    // The period code must appear in the period list of the theme's period class; for example "Iп"
    // is rejected for a yearly theme, whose only code is "год".
    const std::optional<ConsolidationPeriod> period =
        periodByCode(theme->periodClass(), periodArg, periodTable.currentQuarterNames());
    if (!period) {
        err << "Период " << periodArg << " не используется для сводов темы " << theme->code << "\n";
        return 1;
    }

    StreamPrompter prompter(err);
    NullProgress progress;
    Consolidator consolidator({*db, settings, lookups, prompter, progress});
    Consolidator::RunRequest request;
    request.tables = tables;
    // With --form the request covers all tables of the form.
    request.allTables = !formArg.isEmpty();
    request.theme = *theme;
    request.territory = lpu;
    request.period = *period;
    request.year = year;
    // Not showing existing results and not asking makes the run rebuild existing consolidations
    // without any question.
    request.options.showExisting = false;
    request.options.ask = false;
    request.options.institutionLines = a.has(QStringLiteral("lines"));
    request.options.districtLines = a.has(QStringLiteral("districts"));
    request.options.autocalc = !a.has(QStringLiteral("no-autocalc"));
    request.logFolder = programFolder();
    request.now = QDateTime::currentDateTime();

    QElapsedTimer timer;
    timer.start();
    const Consolidator::RunReport report = consolidator.run(request);
    // Only the consolidation run is timed; connecting and loading are not counted.
    const qint64 ms = timer.elapsed();

    int failed = 0;
    for (const auto& [table, r] : report.builds) {
        out << "Таблица " << table.ntblText << " (" << table.formKod.left(3) << "," << table.tableText() << "), "
            << lpu << ", " << period->code << " " << year << ": " << outcomeText(r.outcome);
        // Row counts are printed for built and shown-existing results, but the SVOD rows only for
        // newly built ones.
        if (r.outcome == Outcome::Built || r.outcome == Outcome::ShownExisting)
            out << "; строк в SVOD: " << r.svodRows << ", рабочих строк: " << r.tempRows;
        out << "\n";
        if (r.outcome == Outcome::Built)
            printSvod(*db, out, table.ntbl, lpu, period->code, year);
        // Only stopped and cancelled builds count as failures; outcomes such as NoConsolidation or
        // NotConsolidated still exit with 0.
        if (r.outcome == Outcome::Stopped || r.outcome == Outcome::Cancelled)
            ++failed;
    }
    if (report.missingLogWritten)
        out << "Отсутствующие территории: " << programFile(MissingLogName) << "\n";
    out << "Время: " << ms << " мс\n";
    return failed ? 1 : 0;
}

} // namespace

void addConsolidationCommands(batch::Registry& registry)
{
    // The entry holds the usage text, the options that take a value, the flags, the number 1 and
    // the handler.
    registry[QStringLiteral("consolidate")] = {
        QStringLiteral("consolidate DB (--table N | --form F) --lpu CODE --period CODE --year Y [--lines] [--districts] "
                       "[--no-autocalc]   свод таблицы или всех таблиц формы (имеющийся свод формируется заново)"),
        {QStringLiteral("table"), QStringLiteral("form"), QStringLiteral("lpu"), QStringLiteral("period"),
         QStringLiteral("year")},
        {QStringLiteral("lines"), QStringLiteral("districts"), QStringLiteral("no-autocalc")},
        1,
        consolidate};
}

} // namespace vexa::consolidation
