// Speed and memory of the data exchange, against the bare database layer.
//
//   import   a data file of N TBL records into an empty database, against
//            inserting the same rows with one prepared statement in one
//            transaction (target: ratio >= 0.5);
//   export   the same rows, against a bare "select *" whose values are
//            written with libxml2's text writer (target: ratio >= 0.5);
//   mass     mass import of M files: resident memory after every 50 files
//            stays flat.
//
// Run by hand:
//   cmake --build <build> --target exchange_bench
//   <build>/bin/exchange_bench [records=100000] [files=200] [records-per-file=500] [async]
// It works in a temporary folder and prints the figures.

#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "exchange/DataExport.h"
#include "exchange/DataImport.h"
#include "exchange/ExchangeWriter.h"
#include "exchange/MassImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <functional>
#include <cstdio>
#include <libxml/xmlwriter.h>

using namespace vexa;

namespace {

constexpr int Institutions = 50; // A3 of the territory holds 4 characters each (222 at most)

bool forcedWrites = true;

std::unique_ptr<db::Database> freshDatabase(const QString& path)
{
    db::createDatabase(path, QString(), false, forcedWrites);
    db::ConnectionParams p;
    p.database = path;
    return db::Database::connect(p);
}

QString lpuOf(int i)
{
    return QStringLiteral("17%1").arg(i % Institutions + 1, 4, 10, QLatin1Char('0'));
}

// The row i of the data set: 13 values besides the key, the rest NULL.
db::Params rowOf(int i)
{
    // Rows 001..999 of tables 2, 3, 4... for each institution.
    db::Params p{2 + i / (Institutions * 999), lpuOf(i), QStringLiteral("I"), 2025,
                 QStringLiteral("%1").arg(i / Institutions % 999 + 1, 3, 10, QLatin1Char('0')), 0};
    for (int n = 1; n <= 10; ++n)
        p.push_back(db::Decimal(std::int64_t(i) * 10 + n * 25, 2));
    p.push_back(QStringLiteral("Иванов И.И. & сын, \"ООО\" № %1").arg(i));
    p.push_back(QStringLiteral("%1").arg(i % 97));
    p.push_back(QDate(2020, 1, 1).addDays(i % 1500));
    return p;
}

const QString InsertSql = QStringLiteral(
    "insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, c1, s1, d1) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

double bareInsert(db::Database& db, int records)
{
    QElapsedTimer t;
    t.start();
    db::Query q(db, InsertSql);
    for (int i = 0; i < records; ++i)
        q.execute(rowOf(i));
    db.commitRetaining();
    return t.elapsed() / 1000.0;
}

void addTerritory(db::Database& db)
{
    QString members;
    for (int i = 0; i < Institutions; ++i) {
        const QString c = lpuOf(i).mid(2);
        members += c;
        db.execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values (?, ?, ?, ?, '01')"),
                   {lpuOf(i), c, QStringLiteral("Учреждение ") + c, QStringLiteral("Учреждение ") + c});
    }
    db.execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values ('179999', '9999', 'Область', 'Область', ?, '99')"),
               {members});
    db.commitRetaining();
}

double bareSelectAndSerialise(db::Database& db, const QString& file)
{
    QElapsedTimer t;
    t.start();
    xmlTextWriterPtr w = xmlNewTextWriterFilename(QFile::encodeName(file).constData(), 0);
    xmlTextWriterStartDocument(w, "1.0", "windows-1251", nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "EGRUL");
    xmlTextWriterStartElement(w, BAD_CAST "DATA");
    db::Query q(db, QStringLiteral("select * from tbl order by lpu, ntbl, god, period, \"ROW\""));
    q.execute();
    std::vector<QByteArray> names;
    for (int i = 0; i < q.columnCount(); ++i)
        names.push_back(q.columnName(i).toUtf8());
    while (q.next()) {
        xmlTextWriterStartElement(w, BAD_CAST "TBL");
        for (int i = 0; i < int(names.size()); ++i) {
            const db::Value v = q.value(i);
            xmlTextWriterStartElement(w, BAD_CAST names[size_t(i)].constData());
            if (!v.isNull())
                xmlTextWriterWriteString(w, BAD_CAST v.toString().toUtf8().constData());
            xmlTextWriterEndElement(w);
        }
        xmlTextWriterEndElement(w);
    }
    xmlTextWriterEndDocument(w);
    xmlFreeTextWriter(w);
    return t.elapsed() / 1000.0;
}

double exportRows(db::Database& db, const QString& file, int records, int* written)
{
    ScriptedPrompter prompter;
    NullProgress progress;
    SystemClock clock;
    exchange::ExportRequest r;
    r.lpu = QStringLiteral("179999");
    r.periodName = QStringLiteral("I квартал");
    r.year = 2025;
    std::vector<int> tables;
    for (int n = 2; n <= 2 + records / (Institutions * 999); ++n)
        tables.push_back(n);
    r.scopes = {{QStringLiteral("010"), {QStringLiteral("I")}, tables}};
    r.file = file;
    r.confirmReplace = false;
    r.journalFolder = QFileInfo(file).absolutePath();
    QElapsedTimer t;
    t.start();
    *written = exchange::DataExport(db, prompter, progress, clock).run(r).records;
    return t.elapsed() / 1000.0;
}

// With `ask`, as the import window runs it: the question about stored
// figures may come up, so the whole file is checked before the first record.
double importFile(db::Database& db, const QString& file, bool ask, int* added)
{
    ScriptedPrompter prompter;
    NullProgress progress;
    SystemClock clock;
    const admin::Rights rights = admin::Rights::passwordSystemOff();
    exchange::ImportSettings s;
    s.askExisting = ask;
    s.keep = exchange::KeepRule::Yes;
    s.journalFolder = QFileInfo(file).absolutePath();
    QElapsedTimer t;
    t.start();
    *added = exchange::DataImport(db, rights, prompter, progress, clock).run(file, s).counters.added;
    return t.elapsed() / 1000.0;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

class MemoryWatch final : public exchange::MassObserver {
public:
    void fileStarted(int k, int n, const QString&) override
    {
        if (k == 1 || k % 50 == 0 || k == n)
            std::printf("  file %3d of %d: resident %ld KB\n", k, n, residentKb());
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 200;
    const int perFile = argc > 3 ? std::atoi(argv[3]) : 500;
    // "async": forced writes off, so that the disk does not hide the CPU cost.
    forcedWrites = !(argc > 4 && QByteArray(argv[4]) == "async");
    std::printf("forced writes %s\n", forcedWrites ? "on (as installed)" : "off");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-exchange-bench-XXXXXX"));

    // Each figure is the best of a few runs: the machine may be busy with
    // other work, and the best run is the one least disturbed by it.
    const int runs = 3;
    auto best = [&](const std::function<double(int)>& once) {
        double b = 1e300;
        for (int i = 0; i < runs; ++i)
            b = std::min(b, once(i));
        return b;
    };

    auto source = freshDatabase(dir.filePath(QStringLiteral("source.gdb")));
    addTerritory(*source);
    const double insert = best([&](int i) {
        if (i == 0)
            return bareInsert(*source, records);
        auto scratch = freshDatabase(dir.filePath(QStringLiteral("insert%1.gdb").arg(i)));
        return bareInsert(*scratch, records);
    });
    std::printf("bare insert of %d rows (one prepared statement, one transaction): %.2f s\n", records, insert);

    const QString bareFile = dir.filePath(QStringLiteral("bare.xml"));
    const QString dataFile = dir.filePath(QStringLiteral("data.xml"));
    const double bare = best([&](int) { return bareSelectAndSerialise(*source, bareFile); });
    int exported = 0;
    const double exp = best([&](int) { return exportRows(*source, dataFile, records, &exported); });
    std::printf("bare select + libxml2 writer: %.2f s; export of %d records: %.2f s (%.1f MB); ratio %.2f (target >= 0.5)\n",
                bare, exported, exp, QFileInfo(dataFile).size() / 1e6, bare / exp);

    int added = 0;
    const double imp = best([&](int i) {
        auto target = freshDatabase(dir.filePath(QStringLiteral("target%1.gdb").arg(i)));
        return importFile(*target, dataFile, false, &added);
    });
    std::printf("import of %d records into an empty database (one pass, as vexa-batch and the mass import): %.2f s; "
                "ratio %.2f (target >= 0.5); resident after it %ld KB\n",
                added, imp, insert / imp, residentKb());
    const double win = best([&](int i) {
        auto target = freshDatabase(dir.filePath(QStringLiteral("window%1.gdb").arg(i)));
        return importFile(*target, dataFile, true, &added);
    });
    std::printf("the same as the import window runs it (file checked first, two passes): %.2f s; ratio %.2f\n", win,
                insert / win);

    // Mass import: files cut from the data set, loaded one after another.
    const QString folder = dir.filePath(QStringLiteral("mass"));
    QDir().mkpath(folder);
    for (int f = 0; f < files; ++f) {
        exchange::ExchangeWriter w(folder + QStringLiteral("/%1.xml").arg(f, 4, 10, QLatin1Char('0')));
        w.writeHeader({{QStringLiteral("SENDER"), exchange::SenderData}});
        for (int i = 0; i < perFile; ++i) {
            const db::Params p = rowOf(i);
            exchange::NamedValues fields = {{QStringLiteral("NTBL"), QString::number(2 + i / 999)},
                                            {QStringLiteral("LPU"), lpuOf(f)},
                                            {QStringLiteral("PERIOD"), QStringLiteral("I")},
                                            {QStringLiteral("GOD"), QStringLiteral("2025")},
                                            {QStringLiteral("ROW"), QStringLiteral("%1").arg(i % 999 + 1, 3, 10, QLatin1Char('0'))},
                                            {QStringLiteral("TIPSVODA"), QStringLiteral("0")}};
            for (int n = 1; n <= 10; ++n)
                fields.push_back({QStringLiteral("N%1").arg(n), exchange::encodeValue(p[size_t(5 + n)])});
            fields.push_back({QStringLiteral("C1"), p[16].toString()});
            w.writeRecord(QStringLiteral("TBL"), fields);
        }
        w.finish();
    }
    auto massDb = freshDatabase(dir.filePath(QStringLiteral("mass.gdb")));
    NullProgress fp, rp;
    SystemClock clock;
    const admin::Rights rights = admin::Rights::passwordSystemOff();
    exchange::MassImport mass(*massDb, rights, fp, rp, clock, dir.path());
    MemoryWatch watch;
    mass.setObserver(&watch);
    QElapsedTimer t;
    t.start();
    const exchange::MassImportResult r = mass.run(folder);
    std::printf("mass import of %d files of %d records: %.2f s, %s\n", int(r.files.size()), perFile,
                t.elapsed() / 1000.0, qPrintable(r.status()));
    return 0;
}
