// How long the grid model takes to load a multi-row table of 200 rows and
// 30 value columns, and to switch between two such tables, each against the
// bare select of the same rows through the database layer (prepare, execute,
// fetch, read every value). The data live in a temporary database made here.
//
// Build and run by hand:
//   cmake --build <build> --target workspace_bench && <build>/bin/workspace_bench [rounds]
// The target: a load costs at most twice the bare select.

#include "admin/Rights.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "db/Settings.h"
#include "workspace/DataQuery.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"
#include "workspace/TableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vexa;
using namespace vexa::workspace;

namespace {

// Rows per table. main checks that the model shows exactly this many, and the bare select aborts
// on any other count.
constexpr int Rows = 200;
// These are value columns N1..N30. The model adds five leading columns, so 35 columns are
// expected.
constexpr int Values = 30;
// Each table holds 10 × 200 = 2,000 TBL rows, of which 200 belong to 170001.
constexpr int Territories = 10; // rows of other territories that the filter skips
// There are two tables so that the switch job has another table to load. Each table's tblkod is
// "00" followed by t × 10, e.g. 101 gives "001010".
const int Tables[] = {101, 102};

// Fills both tables' theme, institutions, rows, columns, cell entry and TBL data through
// statements prepared once and executed many times, then commits.
void makeData(db::Database& db)
{
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('100', 'Тема для замеров', 'кв')"));
    // Territory 1 gets the codes the loop below would give for k = 1 (170001, 0001), and it is the
    // one made LPUDefa below.
    db.execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values (?, ?, ?, ?, '01')"),
               {QStringLiteral("170001"), QStringLiteral("0001"), QStringLiteral("Учреждение 1"), QStringLiteral("Учреждение 1")});
    // The codes are zero-padded to two digits: k = 10 gives A "170010" and C "0010".
    for (int k = 2; k <= Territories; ++k)
        db.execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values (?, ?, ?, ?, '01')"),
                   {QStringLiteral("1700%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("00%1").arg(k, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Учреждение %1").arg(k), QStringLiteral("Учреждение %1").arg(k)});
    // LPUDefa is 170001, the territory whose 200 rows per table the load is expected to return.
    db.execute(QStringLiteral("insert into nastr (autoinc, a, b) values (gen_id(GEN_COLUMNS_ID, 1), 'LPUDefa', '170001')"));

    db::Query row(db, QStringLiteral("insert into \"ROWS\" (a, b, c, item, tbl) values (?, ?, ?, ?, ?)"));
    db::Query col(db, QStringLiteral("insert into columns (autoinc, tbl, eng, rus, spr, decimal_fm, formula) "
                                     "values (gen_id(GEN_COLUMNS_ID, 1), ?, ?, ?, ?, ?, ?)"));
    QStringList names;
    for (int i = 1; i <= Values; ++i)
        names << QStringLiteral("N%1").arg(i);
    // The statement has 3 + 30 = 33 placeholders (ntbl, lpu, ROW, then N1..N30). Period I, year
    // 2025 and tipsvoda 0 are fixed, matching the Params built below.
    db::Query data(db, QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, ") + names.join(QStringLiteral(", "))
                           + QStringLiteral(") values (?, ?, 'I', 2025, ?, 0") + QString(QStringLiteral(", ?")).repeated(Values)
                           + QStringLiteral(")"));
    for (int t : Tables) {
        db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda, aligngr, aligngr_800, "
                                  "getcellparams) values ('100', '0990000', ?, ?, ?, 'свод:_сумма', '5', '5', 'N1,N2')"),
                   {QStringLiteral("00%1").arg(t * 10), QStringLiteral("%1").arg(t), QStringLiteral("Таблица %1").arg(t)});
        // Row codes are zero-padded to three digits (r = 7 gives "007"), the same text written to
        // TBL "ROW" below.
        for (int r = 1; r <= Rows; ++r)
            row.execute({QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')), QStringLiteral("Строка номер %1 таблицы").arg(r),
                         QStringLiteral("0990000001000"), r, t});
        const QString none;
        // These five descriptive columns come before the value columns and, with Values, make the
        // Values + 5 columns that main checks.
        col.execute({t, QStringLiteral("period_"), QStringLiteral("Период=70"), none, QStringLiteral("0"), none});
        col.execute({t, QStringLiteral("GOD"), QStringLiteral("Год=40"), none, QStringLiteral("0"), none});
        col.execute({t, QStringLiteral("lpu_"), QStringLiteral("Учреждение=150"), none, QStringLiteral("0"), none});
        col.execute({t, QStringLiteral("row_B"), QStringLiteral("Строки=200"), QStringLiteral("rows"), QStringLiteral("0"), none});
        col.execute({t, QStringLiteral("row_A"), QStringLiteral("стр=25"), QStringLiteral("rows"), QStringLiteral("0"), none});
        // decimal_fm cycles through 1, 2, 0 (N1 gives 1, N3 gives 0), and only N30 gets the
        // formula "[N1]+[N2]".
        for (int i = 1; i <= Values; ++i)
            col.execute({t, names[i - 1], QStringLiteral("Графа %1|%1=70").arg(i), none, QString::number(i % 3),
                         i == Values ? QStringLiteral("[N1]+[N2]") : none});
        // Each table gets one cells entry, for rows 1,2,3 of column N1.
        db.execute(QStringLiteral("insert into cells (autoinc, tblname, \"ROWS\", col, colorfld) "
                                  "values (gen_id(GEN_COLUMNS_ID, 1), ?, '1,2,3', 'N1', 'gray')"),
                   {QString::number(t)});
        for (int k = 1; k <= Territories; ++k)
            for (int r = 1; r <= Rows; ++r) {
                db::Params p;
                p.emplace_back(t);
                p.emplace_back(QStringLiteral("1700%1").arg(k, 2, 10, QLatin1Char('0')));
                p.emplace_back(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')));
                for (int i = 1; i <= Values; ++i)
                    p.emplace_back(db::Decimal(std::int64_t(r) * 1000 + i * 7 + k, 2));
                data.execute(p);
            }
    }
    // Commits so that the model's and the bare select's reads see the data.
    db.commitRetaining();
}

// Returns the upper middle value after sorting: for four values it takes index 2. Each vector here
// holds at least five values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Process processor time in milliseconds from CLOCK_PROCESS_CPUTIME_ID. It counts every thread of
// the process.
double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Figures {
    double wall = 0; // median milliseconds of elapsed time
    double cpu = 0;  // median milliseconds of the process's processor time
};

// Median milliseconds of each job over `rounds` rounds. Every round runs
// every job once, in turn, so that no job profits from running first or
// last; a few rounds before warm the caches. Processor time is given too:
// on a busy machine it varies far less than elapsed time.
std::vector<Figures> measure(int rounds, const std::vector<std::function<void()>>& jobs)
{
    std::vector<std::vector<double>> wall(jobs.size()), cpu(jobs.size());
    QElapsedTimer timer;
    // Rounds -5 to -1 are warm-up: they run every job, but the round >= 0 check below drops their
    // times.
    for (int round = -5; round < rounds; ++round)
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            // Rotates the starting job each round. With 5 jobs, round 2 runs 2, 3, 4, 0, 1.
            // Warm-up rounds use max(round, 0) = 0, so they keep the plain order.
            const std::size_t j = (k + std::size_t(std::max(round, 0))) % jobs.size();
            const double c0 = cpuNow();
            timer.start();
            jobs[j]();
            // The processor time spans the timer start and the job. The elapsed time is read
            // before the second cpuNow call.
            const double w = double(timer.nsecsElapsed()) / 1e6, c = cpuNow() - c0;
            if (round >= 0) {
                wall[j].push_back(w);
                cpu[j].push_back(c);
            }
        }
    std::vector<Figures> result;
    for (std::size_t j = 0; j < jobs.size(); ++j)
        result.push_back({median(wall[j]), median(cpu[j])});
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // QCoreApplication takes the environment's locale. Resetting LC_NUMERIC keeps a dot as the
    // decimal point in the printf output.
    std::setlocale(LC_NUMERIC, "C");
    // The rounds argument has a floor of 5: a non-number reads as 0 and becomes 5. Without an
    // argument, 51 rounds run.
    const int rounds = argc > 1 ? std::max(5, QString::fromLocal8Bit(argv[1]).toInt()) : 51;

    // QTemporaryDir removes the directory, and the database in it, when main returns.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("bench.gdb"));
    std::printf("making %d tables of %d rows x %d value columns (%d territories) in %s ...\n", int(std::size(Tables)),
                Rows, Values, Territories, qPrintable(path));
    // Forced writes are off so that the 4,000 TBL rows and the rest of makeData go in faster.
    db::createDatabase(path, QString(), /*demo=*/false, /*forcedWrites=*/false);
    db::ConnectionParams cp;
    cp.database = path;
    auto db = db::Database::connect(cp);
    makeData(*db);

    db::SettingsStore settings(*db);
    // LPUyn is set to "1" before the model is built, because the model receives this settings
    // store.
    settings.setNow(db::key::LPUyn, QStringLiteral("1"));
    db::LookupSets lookups;
    lookups.load(*db);
    PeriodTable periods;
    periods.load(*db);
    TableCatalog catalog;
    catalog.load(*db);
    ScriptedPrompter prompter;
    admin::Session session;
    // Logs in with the password-system-off rights.
    session.logIn(admin::Rights::passwordSystemOff());
    TableModel model({*db, settings, lookups, periods, prompter, session});

    const Selection selection{QStringLiteral("I квартал"), 2025, true};
    const TableInfo& first = *catalog.table(Tables[0]);
    const TableInfo& second = *catalog.table(Tables[1]);
    const ThemeInfo& theme = *catalog.themeOf(first);
    model.loadTable(first, theme, selection);
    // A wrong shape exits with code 1 before any measuring, so the ratios always compare the same
    // 200 × 35 table.
    if (model.rowCount() != Rows || model.columnCount() != Values + 5) {
        std::printf("unexpected shape: %d rows, %d columns\n", model.rowCount(), model.columnCount());
        return 1;
    }

    // The bare select: the same statement the model runs, every value read.
    const TableLayout layout = model.layout();
    // The bare job runs the statement that dataSelect builds from the model's layout, filter and
    // value fields, so it covers only the database layer's share.
    const db::Statement sql = dataSelect(layout, model.filter(), layout.valueFields());
    auto bare = [&](const db::Statement& st) {
        db::Query q(*db, st.text());
        q.execute(st.params());
        std::vector<std::vector<db::Value>> rows;
        const int n = q.columnCount();
        while (q.next()) {
            std::vector<db::Value> r;
            r.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                r.push_back(q.value(i));
            rows.push_back(std::move(r));
        }
        // Every bare run must return exactly Rows rows, or the process aborts.
        if (rows.size() != std::size_t(Rows))
            std::abort();
    };
    // Makes the fourth job alternate between second and first on its successive calls.
    bool flip = false;
    const std::vector<Figures> ms = measure(
        rounds,
        {[&] { bare(sql); },
         [&] { model.reload(); },
         [&] { model.loadTable(first, theme, selection); },
         [&] {
             model.loadTable(flip ? first : second, theme, selection);
             flip = !flip;
         },
         [&] {
             // Visits 200 × 35 = 7,000 cells and asks each for its text, shade and flags.
             for (int r = 0; r < model.rowCount(); ++r)
                 for (int c = 0; c < model.columnCount(); ++c) {
                     const QModelIndex i = model.index(r, c);
                     (void)model.data(i, Qt::DisplayRole);
                     (void)model.data(i, TableModel::CellShadeRole);
                     (void)model.flags(i);
                 }
         }});
    // These names are in the same order as the jobs, so names[j] labels ms[j].
    const char* names[] = {"bare select of the rows (database layer)", "model: reload the rows (data query)",
                           "model: load the table (layout + rows)", "model: switch to the other table",
                           "model: every cell's text, shade, flags"};
    std::printf("\nmedian of %d runs                           elapsed ms  ratio   cpu ms  ratio\n", rounds);
    for (std::size_t j = 0; j < ms.size(); ++j)
        std::printf("%-42s %8.2f  %5.2f  %7.2f  %5.2f%s\n", names[j], ms[j].wall, ms[j].wall / ms[0].wall, ms[j].cpu,
                    ms[j].cpu / ms[0].cpu, j == 2 ? "   target <= 2" : "");
    std::printf("(%d rows x %d columns; ratios against the bare select)\n", model.rowCount(), model.columnCount());
    // The verdict uses processor time, not elapsed time. The exit code is 0 when the load is at
    // most twice the bare select, else 2 (1 was the shape check).
    const double select = ms[0].cpu, load = ms[2].cpu;
    return load <= 2 * select ? 0 : 2;
}
