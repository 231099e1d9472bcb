// Speed of the data export of a territory against the bare select of the
// same rows written with the same writer. See README.md.
//
//   cmake --build <build> --target export_bench
//   <build>/bin/export_bench [repeats=3] [keep.gdb]
// With repeats 0 only the institution and the district are measured.

#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "exchange/DataExport.h"
#include "exchange/ExchangeWriter.h"

#include "Region.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <span>

using namespace vexa;

namespace {

// With 40 districts, 2000 institutions give 50 per district.
constexpr int Institutions = 2000;
constexpr int Districts = 40; // 50 institutions each
constexpr int SmallRegionDistricts = 10; // the unit 980000: 500 institutions

// The vector is taken by copy and sorted; for an even size the upper middle is taken, for example
// {1, 2, 3, 4} gives 3. Callers always pass at least one timing.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns milliseconds, derived from the nanosecond count.
double timeIt(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // A negative count is clamped to 0.
    const int repeats = argc > 1 ? std::max(0, std::atoi(argv[1])) : 3;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-export-bench-XXXXXX"));
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("vexa.gdb"));
    // An existing file given as the second argument is opened without generating, and, being
    // outside the temporary folder, it survives the run.
    const bool reuse = QFileInfo::exists(path);
    auto dbp = bench::openDatabase(path, !reuse);
    db::Database& db = *dbp;

    QElapsedTimer gen;
    gen.start();
    if (!reuse) {
        // After the base data, unit 980000 is added with district codes "0100" to "1000" as its
        // members.
        bench::generate(db, Institutions, Districts);
        QStringList districts;
        for (int d = 1; d <= SmallRegionDistricts; ++d)
            districts << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
        bench::addUnit(db, QStringLiteral("980000"), QStringLiteral("9800"), QStringLiteral("Подобласть"), districts);
    }
    std::printf("Database: %lld rows in TBL, %d institutions in %d districts; %s in %.1f s\n",
                static_cast<long long>(db.scalarInt(QStringLiteral("select count(*) from tbl"))), Institutions, Districts,
                reuse ? "reused" : "generated", gen.elapsed() / 1000.0);

    ScriptedPrompter prompter;
    NullProgress progress;
    // Every export uses this fixed clock instead of the system time.
    const FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    const QString out = dir.filePath(QStringLiteral("out.xml"));

    // Theme 010, all its tables, quarter I: 450 rows per institution.
    auto exportOf = [&](const QString& lpu) {
        // Returns the number of records the export reports; std::nullopt for the tables takes the
        // whole theme.
        exchange::ExportRequest r;
        r.lpu = lpu;
        r.periodName = QStringLiteral("I квартал");
        r.year = 2025;
        r.scopes = {{QStringLiteral("010"), {QStringLiteral("I")}, std::nullopt}};
        r.file = out;
        r.confirmReplace = false;
        r.journalFolder = dir.path();
        return exchange::DataExport(db, prompter, progress, clock).run(r).records;
    };
    // What a careful developer writes knowing the region's codes: one
    // prepared select over a range of the LPU index, the same writer.
    auto bare = [&](const QString& from, const QString& to) {
        // The bare path writes its own file header, selects the range of LPU codes in one query
        // and writes the rows with the same writer.
        exchange::ExchangeWriter w(out);
        w.writeHeader({{QStringLiteral("SENDER"), QStringLiteral("bench")}});
        db::Query q(db, QStringLiteral("select * from tbl where lpu between ? and ? and god = ? and period = ? "
                                       "order by lpu, ntbl, god, period, \"ROW\""));
        q.execute({from, to, 2025, QStringLiteral("I")});
        const int n = w.writeRecords(QStringLiteral("TBL"), q);
        w.finish();
        // Commits while keeping the transaction context, once after each bare run.
        db.commitRetaining();
        return n;
    };

    struct Region {
        const char* name;
        QString lpu;
        QString from, to;
    };
    // The 500 region spans "170101" to "171099" (districts 01 to 10), and the 2000 region spans
    // "170101" to "174099".
    const Region regions[] = {
        {"500", QStringLiteral("980000"), bench::institutionLpu(1, 1), bench::institutionLpu(SmallRegionDistricts, 99)},
        {"2000", QStringLiteral("990000"), bench::institutionLpu(1, 1), bench::institutionLpu(Districts, 99)},
    };
    std::printf("\n%-14s %10s %10s %12s %8s\n", "учреждений", "записей", "bare, ms", "выгрузка, ms", "ratio");
    // With repeats at 0 an empty span is used, so the region loop is skipped.
    for (const Region& reg : repeats > 0 ? regions : std::span<const Region>()) {
        // The first untimed run of each kind warms up the database.
        int nb = bare(reg.from, reg.to), ne = exportOf(reg.lpu); // warm-up
        std::vector<double> tb, te;
        for (int i = 0; i < repeats; ++i) {
            tb.push_back(timeIt([&] { nb = bare(reg.from, reg.to); }));
            te.push_back(timeIt([&] { ne = exportOf(reg.lpu); }));
        }
        const double b = median(tb), e = median(te);
        // This ratio is export time over bare time, so values above 1 mean the export is slower.
        std::printf("%-14s %10d %10.0f %12.0f %8.2f%s\n", reg.name, ne, b, e, e / b,
                    nb == ne ? "" : "   (the bare select wrote another number of rows!)");
    }

    // One institution and one district out of the whole database.
    std::printf("\n%-14s %10s %12s\n", "территория", "записей", "выгрузка, ms");
    // The institution is "172007" (district 20, number 7) and the district is "012000".
    const std::pair<const char*, QString> single[] = {
        {"учреждение", bench::institutionLpu(Districts / 2, 7)},
        {"район (50)", QStringLiteral("01") + QStringLiteral("%1").arg(Districts / 2, 2, 10, QLatin1Char('0')) +
                           QStringLiteral("00")},
    };
    for (const auto& [name, lpu] : single) {
        int n = exportOf(lpu);
        std::vector<double> t;
        // There are at least five timed runs even when repeats is lower.
        for (int i = 0; i < std::max(5, repeats); ++i)
            t.push_back(timeIt([&] { n = exportOf(lpu); }));
        std::printf("%-14s %10d %12.1f\n", name, n, median(t));
    }
    return 0;
}
