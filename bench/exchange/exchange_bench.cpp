// Speed and memory of the data exchange, against the bare database layer.
//
//   import   a data file of N TBL records into an empty database, against
//            a bare insert of the same rows in one transaction: one statement
//            prepared through Firebird's own interfaces and executed with a
//            message buffer laid out once, no layer of this program between
//            (target: ratio >= 0.6); the same insert through db::Query is
//            shown too;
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
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <libxml/xmlwriter.h>

using namespace vexa;

namespace {

// Rows cycle through the institutions, so row i belongs to institution i % 50 + 1.
constexpr int Institutions = 50; // A3 of the territory holds 4 characters each (222 at most)

// Set once in main from the fourth argument before any database is made, and read by every
// freshDatabase call.
bool forcedWrites = true;

// Every call creates a new database file and connects to it; main passes a distinct path for each
// run.
std::unique_ptr<db::Database> freshDatabase(const QString& path)
{
    db::createDatabase(path, QString(), false, forcedWrites);
    db::ConnectionParams p;
    p.database = path;
    return db::Database::connect(p);
}

// i = 0 gives "170001", i = 49 gives "170050" and i = 50 wraps back to "170001".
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
    // Ten NUMERIC values at scale 2 hold i*10 + n*25 units; for example i = 3, n = 1 gives 55
    // units, that is 0.55.
    for (int n = 1; n <= 10; ++n)
        p.push_back(db::Decimal(std::int64_t(i) * 10 + n * 25, 2));
    // The text carries quotes, an ampersand and non-ASCII letters, which any XML output of it has
    // to escape and encode.
    p.push_back(QStringLiteral("Иванов И.И. & сын, \"ООО\" № %1").arg(i));
    p.push_back(QStringLiteral("%1").arg(i % 97));
    // d1 cycles through 1500 days starting from the first of January 2020.
    p.push_back(QDate(2020, 1, 1).addDays(i % 1500));
    return p;
}

// There are 19 columns and 19 placeholders, in the order of the values rowOf builds and of the
// indices 0..18 that rawInsert fills.
const QString InsertSql = QStringLiteral(
    "insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, c1, s1, d1) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The rows of rowOf() inserted with nothing but Firebird's OO API: one
// attachment, one transaction, one prepared statement, its input message laid
// out once from the statement's own parameters and refilled for every row.
double rawInsert(const QString& path, int records)
{
    using namespace Firebird;
    // With ThrowStatusWrapper every failing call throws FbException, which is caught at the end
    // and turned into a printed message.
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IUtil* util = master->getUtilInterface();
    double seconds = -1;
    try {
        // The DPB sets user SYSDBA, a UTF8 connection charset and a Providers=Engine12
        // configuration for this attachment.
        IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
        IProvider* prov = master->getDispatcher();
        const QByteArray file = QFile::encodeName(path);
        IAttachment* att = prov->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        // The provider is released as soon as the attachment exists; only the attachment is used
        // afterwards.
        prov->release();
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_nowait, isc_tpb_read_committed,
                                     isc_tpb_rec_version};

        // The timer starts after attaching, so connecting is not counted.
        QElapsedTimer t;
        t.start();
        ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
        const QByteArray sql = InsertSql.toUtf8();
        // The statement is prepared once in dialect 3 and reused for every row.
        IStatement* stmt = att->prepare(&st, tra, 0, sql.constData(), 3, 0);
        IMessageMetadata* meta = stmt->getInputMetadata(&st);
        const unsigned n = meta->getCount(&st);
        // The message buffer is sized and laid out from the statement's own input metadata, and
        // starts zero-filled.
        std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
        std::vector<unsigned> off(n), type(n);
        for (unsigned k = 0; k < n; ++k) {
            off[k] = meta->getOffset(&st, k);
            // The low bit marks a nullable type in Firebird's type codes; clearing it lets putInt
            // compare with SQL_SHORT and SQL_LONG.
            type[k] = meta->getType(&st, k) & ~1u;
            *reinterpret_cast<short*>(&buf[meta->getNullOffset(&st, k)]) = 0;
        }
        // This writes the VARCHAR layout: a 2-byte length, then the bytes right after it.
        auto putText = [&](unsigned k, const char* text, size_t len) {
            const ISC_USHORT l = ISC_USHORT(len);
            std::memcpy(&buf[off[k]], &l, 2);
            std::memcpy(&buf[off[k] + 2], text, len);
        };
        // The width follows the declared type: 2 bytes for SQL_SHORT, 4 for SQL_LONG and otherwise
        // 8, which is what the scaled NUMERIC(18,2) values need.
        auto putInt = [&](unsigned k, ISC_INT64 v) {
            if (type[k] == SQL_SHORT) {
                const short x = short(v);
                std::memcpy(&buf[off[k]], &x, sizeof x);
            } else if (type[k] == SQL_LONG) {
                const ISC_LONG x = ISC_LONG(v);
                std::memcpy(&buf[off[k]], &x, sizeof x);
            } else {
                std::memcpy(&buf[off[k]], &v, sizeof v);
            }
        };
        const QDate epoch(2020, 1, 1);
        // One scratch buffer is shared by all the putText calls; each snprintf overwrites it, and
        // its byte count is passed before the next use.
        char text[128];
        for (int i = 0; i < records; ++i) {
            // The key matches rowOf: i = 49950 gives table 3, institution 170001 and row 001, and
            // within each block of 49950 rows every (institution, row) pair is distinct.
            putInt(0, 2 + i / (Institutions * 999));
            putText(1, text, size_t(std::snprintf(text, sizeof text, "17%04d", i % Institutions + 1)));
            putText(2, "I", 1);
            putInt(3, 2025);
            putText(4, text, size_t(std::snprintf(text, sizeof text, "%03d", i / Institutions % 999 + 1)));
            putInt(5, 0);
            for (unsigned k = 1; k <= 10; ++k) // NUMERIC(18,2): the units of the value
                putInt(5 + k, ISC_INT64(i) * 10 + k * 25);
            // snprintf returns a length in bytes, so the multi-byte letters are counted correctly
            // for the VARCHAR length.
            putText(16, text, size_t(std::snprintf(text, sizeof text, "Иванов И.И. & сын, \"ООО\" № %d", i)));
            putText(17, text, size_t(std::snprintf(text, sizeof text, "%d", i % 97)));
            const QDate d = epoch.addDays(i % 1500);
            const ISC_DATE date = util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(&buf[off[18]], &date, sizeof date);
            // Every row is executed in the same transaction, which is committed once after the
            // loop.
            stmt->execute(&st, tra, meta, buf.data(), nullptr, nullptr);
        }
        meta->release();
        stmt->free(&st);
        tra->commit(&st);
        // The time covers preparing, every insert and the commit, but not the detach.
        seconds = t.elapsed() / 1000.0;
        att->detach(&st);
    } catch (const FbException& e) {
        char msg[512];
        util->formatStatus(msg, sizeof msg, e.getStatus());
        std::printf("bare insert failed: %s\n", msg);
    }
    // The status is disposed of on both the success path and the failure path.
    st.dispose();
    return seconds;
}

// This goes through the program's own layer: one prepared db::Query run with the Params from
// rowOf, so the time also covers building those values.
double bareInsert(db::Database& db, int records)
{
    QElapsedTimer t;
    t.start();
    db::Query q(db, InsertSql);
    for (int i = 0; i < records; ++i)
        q.execute(rowOf(i));
    // Commits the rows while keeping the transaction context for later statements on this
    // connection.
    db.commitRetaining();
    return t.elapsed() / 1000.0;
}

// Registers the 50 institutions in kodif under raion '01', then the unit 179999, whose a3 joins
// their 4-character codes into 200 characters.
void addTerritory(db::Database& db)
{
    QString members;
    for (int i = 0; i < Institutions; ++i) {
        // For example "170007".mid(2) gives "0007".
        const QString c = lpuOf(i).mid(2);
        members += c;
        db.execute(QStringLiteral("insert into kodif (a, c, b, b1, raion) values (?, ?, ?, ?, '01')"),
                   {lpuOf(i), c, QStringLiteral("Учреждение ") + c, QStringLiteral("Учреждение ") + c});
    }
    db.execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values ('179999', '9999', 'Область', 'Область', ?, '99')"),
               {members});
    db.commitRetaining();
}

// Writes every row of tbl as a TBL element with one child per column, named after that column; a
// NULL value gives an empty element.
double bareSelectAndSerialise(db::Database& db, const QString& file)
{
    QElapsedTimer t;
    t.start();
    xmlTextWriterPtr w = xmlNewTextWriterFilename(QFile::encodeName(file).constData(), 0);
    // The document is declared in windows-1251, with EGRUL and DATA as the wrapping elements.
    xmlTextWriterStartDocument(w, "1.0", "windows-1251", nullptr);
    xmlTextWriterStartElement(w, BAD_CAST "EGRUL");
    xmlTextWriterStartElement(w, BAD_CAST "DATA");
    db::Query q(db, QStringLiteral("select * from tbl order by lpu, ntbl, god, period, \"ROW\""));
    q.execute();
    std::vector<QByteArray> names;
    // The column names are converted to UTF-8 once, not once per row.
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
    // The journal goes into the same folder as the exported file.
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
    // The rights are built with the password system off.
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

// Reads VmRSS from Linux's /proc/self/status: "VmRSS:\t  12345 kB" gives 12345 (kB), and -1 comes
// back when the file can't be opened or has no such line.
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
        // Memory is reported at file 1, at every 50th file and at the last one; with 200 files
        // that is 1, 50, 100, 150 and 200.
        if (k == 1 || k % 50 == 0 || k == n)
            std::printf("  file %3d of %d: resident %ld KB\n", k, n, residentKb());
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // atoi gives 0 for text that isn't a number.
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 200;
    const int perFile = argc > 3 ? std::atoi(argv[3]) : 500;
    // "async": forced writes off, so that the disk does not hide the CPU cost.
    forcedWrites = !(argc > 4 && QByteArray(argv[4]) == "async");
    std::printf("forced writes %s\n", forcedWrites ? "on (as installed)" : "off");
    // The temporary folder is created from the template name and removed when main returns.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vexa-exchange-bench-XXXXXX"));

    // Each figure is the best of a few runs: the machine may be busy with
    // other work, and the best run is the one least disturbed by it.
    const int runs = 3;
    // Returns the smallest of three timings; each run gets its index, which callers use to name a
    // fresh database file.
    auto best = [&](const std::function<double(int)>& once) {
        double b = 1e300;
        for (int i = 0; i < runs; ++i)
            b = std::min(b, once(i));
        return b;
    };

    // The source database is filled once, untimed, and is shared by both export measurements.
    auto source = freshDatabase(dir.filePath(QStringLiteral("source.gdb")));
    addTerritory(*source);
    bareInsert(*source, records);
    const double raw = best([&](int i) {
        const QString path = dir.filePath(QStringLiteral("raw%1.gdb").arg(i));
        // The connection is destroyed right after the database is created, and rawInsert then
        // attaches to the file on its own.
        freshDatabase(path).reset();
        return rawInsert(path, records);
    });
    std::printf("bare insert of %d rows (Firebird's own interfaces, one prepared statement, one transaction): %.2f s\n",
                records, raw);
    const double insert = best([&](int i) {
        auto scratch = freshDatabase(dir.filePath(QStringLiteral("insert%1.gdb").arg(i)));
        return bareInsert(*scratch, records);
    });
    // The ratio is bare time over layer time: for example 2.0 s against 4.0 s gives 0.5, and 1.0
    // means no cost from the layer.
    std::printf("the same through db::Query: %.2f s; ratio %.2f\n", insert, raw / insert);

    const QString bareFile = dir.filePath(QStringLiteral("bare.xml"));
    const QString dataFile = dir.filePath(QStringLiteral("data.xml"));
    // Each run overwrites the same output file.
    const double bare = best([&](int) { return bareSelectAndSerialise(*source, bareFile); });
    int exported = 0;
    const double exp = best([&](int) { return exportRows(*source, dataFile, records, &exported); });
    std::printf("bare select + libxml2 writer: %.2f s; export of %d records: %.2f s (%.1f MB); ratio %.2f (target >= 0.5)\n",
                bare, exported, exp, QFileInfo(dataFile).size() / 1e6, bare / exp);

    int added = 0;
    const double imp = best([&](int i) {
        auto target = freshDatabase(dir.filePath(QStringLiteral("target%1.gdb").arg(i)));
        // With ask false the file is read in one pass and records go straight in.
        return importFile(*target, dataFile, false, &added);
    });
    std::printf("import of %d records into an empty database (one pass, as vexa-batch and the mass import): %.2f s; "
                "ratio to the bare insert %.2f (target >= 0.6); resident after it %ld KB\n",
                added, imp, raw / imp, residentKb());
    const double win = best([&](int i) {
        auto target = freshDatabase(dir.filePath(QStringLiteral("window%1.gdb").arg(i)));
        // This run overwrites added from the previous measurement.
        return importFile(*target, dataFile, true, &added);
    });
    std::printf("the same as the import window runs it (file checked first, two passes): %.2f s; ratio %.2f\n", win,
                raw / win);

    // Mass import: files cut from the data set, loaded one after another.
    const QString folder = dir.filePath(QStringLiteral("mass"));
    QDir().mkpath(folder);
    // File f carries institution lpuOf(f), so with 200 files every institution appears in four
    // files with the same keys.
    for (int f = 0; f < files; ++f) {
        exchange::ExchangeWriter w(folder + QStringLiteral("/%1.xml").arg(f, 4, 10, QLatin1Char('0')));
        w.writeHeader({{QStringLiteral("SENDER"), exchange::SenderData}});
        for (int i = 0; i < perFile; ++i) {
            const db::Params p = rowOf(i);
            // The keys here differ from rowOf's: table 2 + i/999 and row i % 999 + 1, so 500
            // records per file all fall in table 2, rows 001..500.
            exchange::NamedValues fields = {{QStringLiteral("NTBL"), QString::number(2 + i / 999)},
                                            {QStringLiteral("LPU"), lpuOf(f)},
                                            {QStringLiteral("PERIOD"), QStringLiteral("I")},
                                            {QStringLiteral("GOD"), QStringLiteral("2025")},
                                            {QStringLiteral("ROW"), QStringLiteral("%1").arg(i % 999 + 1, 3, 10, QLatin1Char('0'))},
                                            {QStringLiteral("TIPSVODA"), QStringLiteral("0")}};
            // N1..N10 are taken from rowOf's values at indices 6..15, and C1 from index 16; S1 and
            // D1 are not written.
            for (int n = 1; n <= 10; ++n)
                fields.push_back({QStringLiteral("N%1").arg(n), exchange::encodeValue(p[size_t(5 + n)])});
            fields.push_back({QStringLiteral("C1"), p[16].toString()});
            w.writeRecord(QStringLiteral("TBL"), fields);
        }
        w.finish();
    }
    // The mass import goes into a separate empty database with no territory added.
    auto massDb = freshDatabase(dir.filePath(QStringLiteral("mass.gdb")));
    NullProgress fp, rp;
    SystemClock clock;
    const admin::Rights rights = admin::Rights::passwordSystemOff();
    exchange::MassImport mass(*massDb, rights, fp, rp, clock, dir.path());
    MemoryWatch watch;
    // The watch lives until main returns, so it outlives run().
    mass.setObserver(&watch);
    QElapsedTimer t;
    t.start();
    const exchange::MassImportResult r = mass.run(folder);
    std::printf("mass import of %d files of %d records: %.2f s, %s\n", int(r.files.size()), perFile,
                t.elapsed() / 1000.0, qPrintable(r.status()));
    return 0;
}
