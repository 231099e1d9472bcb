// Speed of the consolidation build against the bare statement.
//
// A generator (bench/support/Region.h) makes a synthetic region in a fresh
// embedded database:
// `institutions` institutions in `districts` districts (one unit per
// district, one region unit made of the districts), a quarterly theme with
//  - table 201: multi-row, 50 rows x 30 value columns, four quarters of
//    2025, columns N2 "end", N3 "avg", N4 "beg", the others summed;
//  - a form of 40 more multi-row tables (10 rows x 30 columns, quarter I)
//    for the all-tables run.
//
// Measured, each as the median of several runs:
//  1. the region's consolidation of table 201 for quarter I (a full build:
//     work key, composition, the insert, commit) against the bare
//     "insert into svod ... select ... sum(...) ... group by" of the same
//     rows (and its commit);
//  2. the same for "Весь год" (four quarters, count rules applied), against
//     two bare statements over the four quarters: the plain sums, and the
//     sums with the count rules written by hand ("end" the rows of IV,
//     "beg" those of I, "avg" the sum divided by four) — the same result
//     the build writes, so the fair measure of the build; the target is
//     judged against this one, the plain-sum ratio is printed beside it;
//  3. "По всем таблицам формы" over 10, 20 and 40 tables of the form: the
//     time per table should stay the same.
//
// Build and run:
//   cmake --build <build> --target consolidation_bench
//   <build>/bin/consolidation_bench [institutions] [districts] [repeats] [keep.gdb]   (500 25 5)
// With a fourth argument the generated database is written there and kept.

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "consolidation/Consolidator.h"
#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "db/Settings.h"
#include "workspace/TableCatalog.h"

#include "Region.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

using namespace vexa;
using namespace vexa::consolidation;
using namespace vexa::bench;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int institutions = argc > 1 ? std::atoi(argv[1]) : 500;
    const int districts = argc > 2 ? std::atoi(argv[2]) : 25;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-svod-bench-XXXXXX"));
    const QString path = argc > 4 ? QString::fromLocal8Bit(argv[4]) : dir.filePath(QStringLiteral("vexa.gdb"));
    auto dbp = bench::openDatabase(path, true);
    db::Database& db = *dbp;

    QElapsedTimer gen;
    gen.start();
    generate(db, institutions, districts);
    std::printf("Region: %d institutions in %d districts; table 201: %d rows x 30 columns x 4 quarters "
                "(%lld rows in TBL), generated in %.1f s\n",
                institutions, districts, BigRows,
                static_cast<long long>(db.scalarInt(QStringLiteral("select count(*) from tbl"))), gen.elapsed() / 1000.0);

    if (repeats <= 0)
        return 0;
    db::SettingsStore settings(db);
    db::LookupSets lookups;
    lookups.load(db);
    workspace::TableCatalog catalog;
    catalog.load(db);
    ScriptedPrompter prompter;
    NullProgress progress;
    Consolidator svod({db, settings, lookups, prompter, progress});
    const workspace::ThemeInfo theme = *catalog.theme(QStringLiteral("010"));
    Options rebuild;
    rebuild.showExisting = false;
    rebuild.ask = false;

    auto period = [&](const char* code) {
        return *periodByCode(theme.periodClass(), QString::fromUtf8(code), workspace::quarterNames(false));
    };
    auto timeIt = [&](const std::function<void()>& f) {
        QElapsedTimer t;
        t.start();
        f();
        return t.nsecsElapsed() / 1e6;
    };
    auto bare = [&](const QString& periodCond) {
        db.execute(QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", c1, ") + nList(QStringLiteral("n%1"))
                   + QStringLiteral(") select t.tipsvoda, 'BARE', 201, 2025, 'X', t.\"ROW\", max(t.c1), ")
                   + nList(QStringLiteral("sum(t.n%1)"))
                   + QStringLiteral(" from tbl t where t.ntbl = 201 and t.god = 2025 and ") + periodCond
                   + QStringLiteral(" group by t.\"ROW\", t.tipsvoda"));
        db.commitRetaining();
    };
    // The whole year with the count rules of table 201 by hand: N2 "end",
    // N3 "avg", N4 "beg"; every quarter has data.
    auto bareRules = [&](const QString& periodCond) {
        QStringList sums;
        for (int k = 1; k <= 30; ++k)
            sums << (k == 2   ? QStringLiteral("sum(iif(t.period = 'IV', t.n2, null))")
                     : k == 3 ? QStringLiteral("sum(t.n3) / 4e0")
                     : k == 4 ? QStringLiteral("sum(iif(t.period = 'I', t.n4, null))")
                              : QStringLiteral("sum(t.n%1)").arg(k));
        db.execute(QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", c1, ") + nList(QStringLiteral("n%1"))
                   + QStringLiteral(") select t.tipsvoda, 'BARE', 201, 2025, 'X', t.\"ROW\", max(t.c1), ")
                   + sums.join(QStringLiteral(", "))
                   + QStringLiteral(" from tbl t where t.ntbl = 201 and t.god = 2025 and ") + periodCond
                   + QStringLiteral(" group by t.\"ROW\", t.tipsvoda"));
        db.commitRetaining();
    };
    auto clearBare = [&] { db.execute(QStringLiteral("delete from svod where lpu = 'BARE'"), {}, true); };

    struct Pair {
        const char* name;
        const char* code;
        QString cond;
        bool rules; // a composite period: the count rules apply
    };
    const Pair pairs[] = {
        {"квартал I", "I", QStringLiteral("t.period = 'I'"), false},
        {"Весь год", "год", QStringLiteral("t.period in ('I', 'II', 'III', 'IV')"), true},
    };
    std::printf("\n%-12s %10s %12s %10s %8s %13s\n", "период", "bare, ms", "bare+rules", "свод, ms", "ratio",
                "ratio (rules)");
    for (const Pair& p : pairs) {
        Target target{*catalog.table(201), theme, QStringLiteral("990000"), period(p.code), 2025};
        RunState run;
        svod.build(target, run, rebuild); // warm-up
        bare(p.cond);
        clearBare();
        std::vector<double> tb, tr, ts;
        // a hard commit between the runs lets the server collect the old
        // versions, as the program's idle commit does
        for (int i = 0; i < repeats; ++i) {
            db.commit();
            tb.push_back(timeIt([&] { bare(p.cond); }));
            clearBare();
            if (p.rules) {
                db.commit();
                tr.push_back(timeIt([&] { bareRules(p.cond); }));
                clearBare();
            }
            db.commit();
            RunState fresh;
            ts.push_back(timeIt([&] { svod.build(target, fresh, rebuild); }));
        }
        // a simple period has no rules: its plain statement is the same result
        const double b = median(tb), r = p.rules ? median(tr) : b, s = median(ts);
        std::printf("%-12s %10.1f %12.1f %10.1f %8.2f %13.2f\n", p.name, b, r, s, s / b, s / r);
        std::printf("             rows written: %d\n", int(db.scalarInt(QStringLiteral("select count(*) from svod where lpu = '990000' and ntbl = 201 and period = ?"),
                                                                     {workspace::padded(QString::fromUtf8(p.code))})));
    }

    // all tables of the form
    std::printf("\n%-12s %12s %14s\n", "таблиц", "всего, ms", "на таблицу, ms");
    std::vector<workspace::TableInfo> form;
    for (const workspace::TableInfo& t : catalog.tables())
        if (t.formKod == QStringLiteral("3000000"))
            form.push_back(t);
    double perTable10 = 0;
    for (int n : {10, 20, 40}) {
        Consolidator::RunRequest req;
        req.tables.assign(form.begin(), form.begin() + n);
        req.allTables = true;
        req.theme = theme;
        req.territory = QStringLiteral("990000");
        req.period = period("I");
        req.year = 2025;
        req.options = rebuild;
        db.commit();
        svod.run(req); // warm-up
        std::vector<double> t;
        for (int i = 0; i < std::max(1, repeats / 2); ++i) {
            db.commit();
            t.push_back(timeIt([&] { svod.run(req); }));
        }
        const double total = median(t);
        if (n == 10)
            perTable10 = total / n;
        std::printf("%-12d %12.1f %14.2f   (x%.2f of the 10-table run per table)\n", n, total, total / n,
                    (total / n) / perTable10);
    }
    return 0;
}
