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
// Each statement is prepared once and executed many times with its rows
// fetched, as the control window does; the first KONT call of a condition
// (compilation) is reported separately.
//
// Build and run:
//   cmake --build <build> --target control_bench
//   <build>/bin/control_bench [iterations]        (default 2000)

#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <functional>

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
    const QString cmp1 = columnList(QStringLiteral("n%1 < 0"), QStringLiteral(" or "));
    const QString cmp2 = columnList(QStringLiteral("a.n%1 > b.n%1"), QStringLiteral(" or "));
    const QString sums = columnList(QStringLiteral("sum(n%1) s%1"), QStringLiteral(", "));
    const QString diffs = columnList(QStringLiteral("abs(t.n%1 - s.s%1) > 0.005"), QStringLiteral(" or "));
    struct Case {
        const char* name;
        QString number;
        QString hand;
        bool keyTwice = false;
    } cases[] = {
        {"every cell >= 0", QStringLiteral("05000001"),
         QStringLiteral("select \"ROW\" from tbl where ntbl = 50 and lpu = ? and period = ? and god = ? and (%1)").arg(cmp1)},
        {"every row <= total row", QStringLiteral("05000002"),
         QStringLiteral("select a.\"ROW\" from tbl a join tbl b on b.ntbl = 50 and b.lpu = a.lpu and b.period = a.period "
                        "and b.god = a.god and b.\"ROW\" = '001' where a.ntbl = 50 and a.lpu = ? and a.period = ? "
                        "and a.god = ? and (%1)").arg(cmp2)},
        {"total row = rows 002-100", QStringLiteral("05000003"),
         QStringLiteral("select t.\"ROW\" from tbl t join (select %1 from tbl where ntbl = 50 and lpu = ? and period = ? "
                        "and god = ? and \"ROW\" between '002' and '100') s on 1 = 1 where t.ntbl = 50 and t.lpu = ? "
                        "and t.period = ? and t.god = ? and t.\"ROW\" = '001' and (%2)").arg(sums, diffs), true},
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
        Query hand(*db, c.hand);
        Params hp = key;
        if (c.keyTwice)
            hp.insert(hp.end(), key.begin(), key.end());
        int handRows = run(hand, hp);
        if (violations != 0 || handRows != 0)
            std::printf("  (unexpected rows: KONT %d, by hand %d)\n", violations, handRows);
        // warm both, then alternate halves so that drift hits both alike
        timePerCall(kont, kp, iterations / 10 + 1);
        timePerCall(hand, hp, iterations / 10 + 1);
        double k = (timePerCall(kont, kp, iterations / 2) + timePerCall(kont, kp, iterations / 2)) / 2;
        double h = (timePerCall(hand, hp, iterations / 2) + timePerCall(hand, hp, iterations / 2)) / 2;
        std::printf("%-28s %12.0f %10.1f %10.1f %8.2f\n", c.name, firstUs, k, h, k / h);
    }
    db->rollbackRetaining();
    return 0;
}
