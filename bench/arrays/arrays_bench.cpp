// Speed of the row array and the column array against the bare statement
// reading the same rows (see README.md).
//
//   arrays_bench [institutions] [districts] [repeats] [keep.gdb]   (500 25 5)

#include "arrays/ColumnArray.h"
#include "arrays/RowArray.h"
#include "arrays/TableLists.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"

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
using namespace vexa::arrays;
using namespace vexa::bench;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// Reads every row of a statement (the bare side).
void readAll(db::Database& db, const QString& sql)
{
    db::Query q(db, sql);
    q.execute();
    while (q.next())
        (void)q.value(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The C numeric locale makes printf write a '.' as the decimal separator whatever the system
    // locale is.
    std::setlocale(LC_NUMERIC, "C");
    const int institutions = argc > 1 ? std::atoi(argv[1]) : 500;
    const int districts = argc > 2 ? std::atoi(argv[2]) : 25;
    // repeats is clamped to at least 1, so tb and ts always get an element and median() never
    // indexes an empty vector. Institutions and districts are taken as given.
    const int repeats = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    // This is integer division: 500 / 25 gives 20, and 510 / 25 also gives 20.
    const int perDistrict = institutions / districts;

    // The temporary directory is removed when dir goes out of scope. A fourth argument puts the
    // database outside it, so that file is kept.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-arrays-bench-XXXXXX"));
    const QString path = argc > 4 ? QString::fromLocal8Bit(argv[4]) : dir.filePath(QStringLiteral("vexa.gdb"));
    auto dbp = bench::openDatabase(path, true);
    db::Database& db = *dbp;

    QElapsedTimer gen;
    gen.start();
    generate(db, institutions, districts);
    addStoredConsolidations(db);
    std::printf("Region: %d institutions in %d districts; table 201: %d rows x 30 columns x 4 quarters "
                "(%lld rows in TBL, %lld stored consolidation rows), generated in %.1f s\n",
                institutions, districts, BigRows,
                static_cast<long long>(db.scalarInt(QStringLiteral("select count(*) from tbl"))),
                static_cast<long long>(db.scalarInt(QStringLiteral("select count(*) from svod"))), gen.elapsed() / 1000.0);

    ArraySettings settings;
    ScriptedPrompter prompter;
    NullProgress progress;
    const QString district = QStringLiteral("010100");
    // On the bare side the district is the string range from institution 1 to institution
    // perDistrict of district 1. It is the counterpart of territory "010100" on the build side.
    const QString firstLpu = institutionLpu(1, 1), lastLpu = institutionLpu(1, perDistrict);
    const QString districtRange =
        QStringLiteral(" and t.lpu between '%1' and '%2'").arg(firstLpu, lastLpu);

    // bare only reads rows. build returns the count of rows it wrote, which goes in the last
    // column of the table.
    struct Case {
        const char* name;
        std::function<void()> bare;
        std::function<int()> build; // the rows written
    };
    std::vector<Case> cases;

    // The inner closure copies periods and range because the outer lambda's parameters end with
    // its call. It holds db by reference. It sums all value columns of row 001 per lpu.
    const auto rowBare = [&](const QString& periods, const QString& range) {
        return [&db, periods, range] {
            readAll(db, QStringLiteral("select t.lpu, ") + nList(QStringLiteral("sum(t.n%1)"))
                            + QStringLiteral(" from tbl t where t.ntbl = 201 and t.god = 2025 and t.period in (")
                            + periods + QStringLiteral(") and t.\"ROW\" = '001'") + range
                            + QStringLiteral(" group by t.lpu"));
        };
    };
    // Each call makes a fresh RowArray for row 001 and columns 1 to 30, then releases it and
    // commits. So every timed build includes its commit. settings is copied into the closure;
    // prompter and progress are shared.
    const auto rowBuild = [&](const QString& territory, const QString& periodText) {
        return [&db, &prompter, &progress, settings, territory, periodText] {
            RowArray array(db, prompter, settings);
            RowArrayRequest r;
            r.source.table = 201;
            r.territory = territory;
            r.periodText = periodText;
            r.year = 2025;
            r.row = QStringLiteral("001");
            for (int k = 1; k <= 30; ++k)
                r.columns.push_back(k);
            const BuildOutcome out = array.build(r, progress);
            array.release();
            db.commit();
            return out.rows;
        };
    };
    // The year build ("Весь год") is matched by a bare statement over all four quarters.
    const QString quarterI = QStringLiteral("'I'"), year = QStringLiteral("'I', 'II', 'III', 'IV'");
    cases.push_back({"строчный: район, I кв.", rowBare(quarterI, districtRange), rowBuild(district, QStringLiteral("I квартал"))});
    cases.push_back({"строчный: район, год", rowBare(year, districtRange), rowBuild(district, QStringLiteral("Весь год"))});
    // Territory "990000" with an empty range clause reads the whole region on both sides.
    cases.push_back({"строчный: область, I кв.", rowBare(quarterI, QString()), rowBuild(QStringLiteral("990000"), QStringLiteral("I квартал"))});
    cases.push_back({"строчный: область, год", rowBare(year, QString()), rowBuild(QStringLiteral("990000"), QStringLiteral("Весь год"))});

    // There are BigRows row entries, each code zero-padded to three digits: row 7 becomes "007"
    // with the caption "Строка 7". Each columnBuild closure holds its own copy.
    std::vector<RowEntry> rows;
    for (int r = 1; r <= BigRows; ++r)
        rows.push_back({QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')), QStringLiteral("Строка %1").arg(r)});
    const auto columnBare = [&](const QString& range, bool stored) {
        return [&db, range, stored] {
            readAll(db, QStringLiteral("select t.lpu, t.\"ROW\", sum(t.n1) from tbl t where t.ntbl = 201 and t.god = 2025 "
                                       "and t.period = 'I'")
                            + range + QStringLiteral(" group by t.lpu, t.\"ROW\""));
            if (stored)
                readAll(db, QStringLiteral("select t.lpu, t.\"ROW\", t.n1 from svod t where t.ntbl = 201 and t.god = 2025 "
                                           "and t.period = 'I' and t.lpu starting with '01'"));
        };
    };
    // ColumnArray is built without a prompter and uses its own NullProgress.
    const auto columnBuild = [&](const QString& territory) {
        return [&db, settings, rows, territory] {
            ColumnArray array(db, settings);
            ColumnArrayRequest r;
            r.source.table = 201;
            r.territory = territory;
            r.periodText = QStringLiteral("I квартал");
            r.year = 2025;
            r.field = QStringLiteral("N1");
            r.rows = rows;
            NullProgress none;
            const BuildOutcome out = array.build(r, none);
            array.release();
            db.commit();
            return out.rows;
        };
    };
    cases.push_back({"графный: район", columnBare(districtRange, false), columnBuild(district)});
    cases.push_back({"графный: область", columnBare(QString(), true), columnBuild(QStringLiteral("990000"))});

    std::printf("\n%-28s %10s %10s %8s %6s\n", "случай", "bare, ms", "build, ms", "ratio", "rows");
    for (const Case& c : cases) {
        // One untimed bare read and one untimed build come first. The build's row count is the one
        // printed; the counts from the timed builds are dropped.
        c.bare(); // warm-up
        const int written = c.build();
        std::vector<double> tb, ts;
        for (int i = 0; i < repeats; ++i) {
            // A commit comes before each timed side, so neither side runs inside the transaction
            // the other left open.
            db.commit();
            tb.push_back(timeIt(c.bare));
            db.commit();
            ts.push_back(timeIt([&] { c.build(); }));
        }
        // The ratio is build time over bare time: a 12.0 ms bare read and an 18.0 ms build print
        // 1.50.
        const double b = median(tb), s = median(ts);
        std::printf("%-28s %10.1f %10.1f %8.2f %6d\n", c.name, b, s, s / b, written);
    }
    return 0;
}
