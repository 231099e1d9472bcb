// Speed of the control procedure KONT against hand-written SQL.
//
// A fresh embedded database (forced writes off) gets one multi-row table of
// 100 rows x 15 value columns for the key (170101, "год", 2025), plus the
// same table for 30 other territories so that the key has to be found by
// the index. Three conditions over every row and every column are timed
// against a query written by hand that checks the same comparison on the
// same rows:
//
//   1  050,5000,*,* >= 0                   every cell not negative
//   2  050,5000,*,* <= 050,5000,001,*      every row at most the total row
//   3  050,5000,001,* = 050,5000,002:100,* total row = sum of rows, per column
//
// The hand-written side is what a careful developer would write: the total
// row is read once (a derived table joined once, or a window over the
// key's rows), never looked up again for every data row. Where there is
// more than one way, each is timed and the fastest is the one compared.
//
// Each statement is prepared once and executed many times with its rows
// fetched, as the control window does; the first KONT call of a condition
// (compilation) is reported separately.
//
// Then the control of the table as the control window runs it, with the
// table's condition range covering 9,999 numbers of which three hold a
// condition, against the same control with the range holding only those
// three: the numbers without a condition should cost next to nothing.
//
// Build and run:
//   cmake --build <build> --target control_bench
//   <build>/bin/control_bench [iterations]        (default 2000)

#include "common/Clock.h"
#include "common/Progress.h"
#include "control/ControlRun.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "workspace/TableCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vexa::db;

namespace {

const int Columns = 15;
const int Rows = 100;

QString columnList(const QString& fmt, const QString& sep)
{
    QStringList parts;
    for (int j = 1; j <= Columns; ++j)
        parts << fmt.arg(j);
    return parts.join(sep);
}

void fill(Database& db)
{
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('050', 'Замеры', 'гд')"));
    db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b) "
                              "values ('050', '0500000', '005000', '050', 'Таблица замеров')"));
    db.execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus) values (gen_id(gen_columns_id, 1), 50, 'row_A', 'стр')"));
    for (int j = 1; j <= Columns; ++j)
        db.execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus) values (gen_id(gen_columns_id, 1), 50, ?, ?)"),
                   {QStringLiteral("N%1").arg(j), QStringLiteral("Графа %1").arg(j)});

    const QString insert = QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, %1) values (50, ?, 'год', 2025, ?, 0, %2)")
                               .arg(columnList(QStringLiteral("n%1"), QStringLiteral(", ")),
                                    QStringList(Columns, QStringLiteral("?")).join(QStringLiteral(", ")));
    Query ins(db, insert);
    for (int t = 0; t <= 30; ++t) {
        const QString lpu = t == 0 ? QStringLiteral("170101") : QStringLiteral("17%1").arg(1000 + t);
        std::vector<double> total(Columns + 1, 0);
        for (int r = 2; r <= Rows; ++r) {
            Params p{lpu, QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'))};
            for (int j = 1; j <= Columns; ++j) {
                double v = double((r * 37 + j * 11 + t) % 500);
                total[j] += v;
                p.push_back(v);
            }
            ins.execute(p);
        }
        Params p{lpu, QStringLiteral("001")};
        for (int j = 1; j <= Columns; ++j)
            p.push_back(total[j]);
        ins.execute(p);
    }
    db.execute(QStringLiteral("insert into pokaz (a1, a2) values ('05000001', '050,5000,*,* >= 0')"));
    db.execute(QStringLiteral("insert into pokaz (a1, a2) values ('05000002', '050,5000,*,* <= 050,5000,001,*')"));
    db.execute(QStringLiteral("insert into pokaz (a1, a2) values ('05000003', '050,5000,001,* = 050,5000,002:100,*')"));
    db.commit();
}

int run(Query& q, const Params& p)
{
    q.execute(p);
    int n = 0;
    while (q.next())
        ++n;
    q.close();
    return n;
}

double timePerCall(Query& q, const Params& p, int iterations)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < iterations; ++i)
        run(q, p);
    return double(t.nsecsElapsed()) / 1000.0 / iterations;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("bench.gdb"));
    createDatabase(path, QString(), false, /*forcedWrites=*/false);
    ConnectionParams cp;
    cp.database = path;
    auto db = Database::connect(cp);
    fill(*db);

    const Params key{QStringLiteral("170101"), QStringLiteral("год"), 2025};
    const QString where = QStringLiteral("ntbl = 50 and lpu = ? and period = ? and god = ?");
    const QString cmp1 = columnList(QStringLiteral("n%1 < 0"), QStringLiteral(" or "));
    const QString cmp2 = columnList(QStringLiteral("a.n%1 > b.n%1"), QStringLiteral(" or "));
    const QString totals = columnList(QStringLiteral("max(iif(\"ROW\" = '001', n%1, null)) over () t%1"),
                                      QStringLiteral(", "));
    const QString cmpWindow = columnList(QStringLiteral("n%1 > t%1"), QStringLiteral(" or "));
    const QString sums = columnList(QStringLiteral("sum(n%1) s%1"), QStringLiteral(", "));
    const QString diffs = columnList(QStringLiteral("abs(t.n%1 - s.s%1) > 0.005"), QStringLiteral(" or "));
    struct Hand {
        const char* how;
        QString sql;
        int keys = 1; // times the key's three parameters are bound
    };
    struct Case {
        const char* name;
        QString number;
        std::vector<Hand> hand;
    } cases[] = {
        {"every cell >= 0", QStringLiteral("05000001"),
         {{"one pass", QStringLiteral("select \"ROW\" from tbl where %1 and (%2)").arg(where, cmp1)}}},
        {"every row <= total row", QStringLiteral("05000002"),
         {{"total row as a derived table joined once",
           QStringLiteral("select a.\"ROW\" from (select %1 from tbl where %2 and \"ROW\" = '001') b "
                          "cross join tbl a where a.ntbl = 50 and a.lpu = ? and a.period = ? and a.god = ? and (%3)")
               .arg(columnList(QStringLiteral("n%1"), QStringLiteral(", ")), where, cmp2),
           2},
          {"total row by a window over the key's rows",
           QStringLiteral("select \"ROW\" from (select \"ROW\", %1, %2 from tbl where %3) where %4")
               .arg(columnList(QStringLiteral("n%1"), QStringLiteral(", ")), totals, where, cmpWindow)}}},
        {"total row = rows 002-100", QStringLiteral("05000003"),
         {{"total row joined with the sums",
           QStringLiteral("select t.\"ROW\" from tbl t join (select %1 from tbl where %2 and \"ROW\" between '002' "
                          "and '100') s on 1 = 1 where t.ntbl = 50 and t.lpu = ? and t.period = ? and t.god = ? "
                          "and t.\"ROW\" = '001' and (%3)")
               .arg(sums, where, diffs),
           2}}},
    };

    std::printf("KONT against hand-written SQL, %d rows x %d columns, %d calls each (µs per call)\n",
                Rows, Columns, iterations);
    std::printf("%-28s %12s %10s %10s %8s\n", "condition", "first KONT", "KONT", "by hand", "ratio");
    Query kont(*db, QStringLiteral("select * from kont(?, ?, ?, ?, ?, ?, ?)"));
    for (const Case& c : cases) {
        Params kp{QStringLiteral("some"), key[0], QStringLiteral("год"), key[2], QString(), QStringLiteral("050"),
                  c.number + QStringLiteral("$-$")};
        QElapsedTimer first;
        first.start();
        int violations = run(kont, kp);
        double firstUs = double(first.nsecsElapsed()) / 1000.0;
        if (violations != 0)
            std::printf("  (unexpected rows: KONT %d)\n", violations);
        timePerCall(kont, kp, iterations / 10 + 1);
        double k = (timePerCall(kont, kp, iterations / 2) + timePerCall(kont, kp, iterations / 2)) / 2;
        double best = 1e300;
        std::vector<std::pair<const char*, double>> ways;
        for (const Hand& h : c.hand) {
            Query hand(*db, h.sql);
            Params hp;
            for (int i = 0; i < h.keys; ++i)
                hp.insert(hp.end(), key.begin(), key.end());
            if (int handRows = run(hand, hp); handRows != 0)
                std::printf("  (unexpected rows by hand, %s: %d)\n", h.how, handRows);
            // warm, then two halves so that drift hits every statement alike
            timePerCall(hand, hp, iterations / 10 + 1);
            const double us = (timePerCall(hand, hp, iterations / 2) + timePerCall(hand, hp, iterations / 2)) / 2;
            ways.emplace_back(h.how, us);
            best = std::min(best, us);
        }
        std::printf("%-28s %12.0f %10.1f %10.1f %8.2f\n", c.name, firstUs, k, best, k / best);
        if (ways.size() > 1)
            for (const auto& [how, us] : ways)
                std::printf("    by hand, %s: %.1f\n", how, us);
    }
    db->commit();

    // The control of the table as a run of the control window makes it.
    vexa::workspace::TableCatalog catalog;
    catalog.load(*db);
    const vexa::workspace::TableInfo* table = catalog.table(50);
    if (!table) {
        std::printf("table 050 is not in the catalog\n");
        return 1;
    }
    vexa::control::RunScope scope;
    scope.lpu = QStringLiteral("170101");
    scope.lpuName = QStringLiteral("Район");
    scope.period = QStringLiteral("год");
    scope.year = 2025;
    scope.theme = QStringLiteral("050");
    vexa::NullProgress progress;
    vexa::SystemClock clock;
    vexa::control::Controller controller(*db, progress, clock, dir.filePath(QStringLiteral("control.log")));
    auto controlRuns = [&](const char* last, int runs) {
        db->execute(QStringLiteral("delete from uslk where forma = '050'"));
        db->execute(QStringLiteral("insert into uslk (autoinc, forma, usl1, usl2) "
                                   "values (gen_id(gen_columns_id, 1), '050', '05000001', ?)"),
                    {QString::fromLatin1(last)});
        db->commit();
        controller.checkTable(*table, scope); // warm
        QElapsedTimer t;
        t.start();
        bool violations = false;
        for (int i = 0; i < runs; ++i)
            violations = controller.checkTable(*table, scope).violations || violations;
        if (violations)
            std::printf("  (unexpected violations with the range up to %s)\n", last);
        return double(t.nsecsElapsed()) / 1e6 / runs;
    };
    const int runs = std::max(3, iterations / 200);
    double narrow = 1e300, wide = 1e300;
    for (int i = 0; i < 3; ++i) {
        narrow = std::min(narrow, controlRuns("05000003", runs));
        wide = std::min(wide, controlRuns("05009999", runs));
    }
    std::printf("\ncontrol of the table, best of 3 x %d runs (ms per run)\n", runs);
    std::printf("  range of the 3 conditions: %.1f; range of 9,999 numbers holding them: %.1f; ratio %.2f "
                "(target <= 1.2)\n",
                narrow, wide, wide / narrow);
    db->rollbackRetaining();
    return 0;
}
