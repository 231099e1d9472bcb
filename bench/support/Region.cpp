/*
 * Builds and fills a synthetic database for the benchmarks: a quarterly theme "010" with table 201
 * and a run of form tables, a territory tree of institutions grouped into districts under region
 * 990000, and 30 figures per row. openDatabase creates or opens the file, and generate must run on
 * an empty database before addUnit or addStoredConsolidations, which read the codes and TBL rows
 * that generate wrote. institutionLpu is the one source of the code layout "17" + district +
 * number, which callers also use to form LPU ranges.
 */
#include "Region.h"

#include "db/Database.h"
#include "db/Decimal.h"
#include "db/Query.h"
#include "db/ScriptRunner.h"

namespace vexa::bench {

// Expands the pattern for k = 1..30, so "n%1" gives "n1, n2, ..., n30".
QString nList(const QString& fmt)
{
    QStringList l;
    for (int k = 1; k <= 30; ++k)
        l << fmt.arg(k);
    return l.join(QStringLiteral(", "));
}

// institutionLpu(3, 7) gives "170307"; each part is zero-padded to two digits, and numbers above
// 99 make the code longer.
QString institutionLpu(int district, int institution)
{
    return QStringLiteral("17%1%2").arg(district, 2, 10, QLatin1Char('0')).arg(institution, 2, 10, QLatin1Char('0'));
}

// The members' codes are joined with no separator into a3, raion is the first two characters of c,
// and the row is committed at once.
void addUnit(db::Database& db, const QString& a, const QString& c, const QString& name, const QStringList& members)
{
    db.execute(QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values (?, ?, ?, ?, ?, ?)"),
               {a, c, name, name, members.join(QString()), c.left(2)});
    db.commit();
}

void generate(db::Database& db, int institutions, int districts)
{
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('010', 'Квартальная', 'кв')"));
    // table 201 and the form 301..340
    auto addTable = [&](int ntbl, const QString& form, const QString& tbl, int rows, bool rules) {
        db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda) "
                                  "values ('010', ?, ?, ?, ?, 'свод:_сумма')"),
                   {form, tbl, QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0')), QStringLiteral("Таблица %1").arg(ntbl)});
        db.execute(QStringLiteral("insert into columns (tbl, eng, rus, spr) values (?, 'row_A', 'стр', 'rows')"), {ntbl});
        for (int k = 1; k <= 30; ++k) {
            QString rule;
            if (rules && k == 2)
                rule = QStringLiteral("end");
            else if (rules && k == 3)
                rule = QStringLiteral("avg");
            else if (rules && k == 4)
                rule = QStringLiteral("beg");
            db.execute(QStringLiteral("insert into columns (tbl, eng, rus, countas) values (?, ?, ?, ?)"),
                       {ntbl, QStringLiteral("N%1").arg(k), QStringLiteral("Графа %1").arg(k),
                        rule.isEmpty() ? db::Value() : db::Value(rule)});
        }
        for (int r = 1; r <= rows; ++r)
            db.execute(QStringLiteral("insert into \"ROWS\" (a, b, c, item, tbl) values (?, ?, ?, ?, ?)"),
                       {QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')), QStringLiteral("Строка %1").arg(r),
                        form + tbl, r, ntbl});
    };
    addTable(201, QStringLiteral("2010000"), QStringLiteral("000100"), BigRows, true);
    for (int t = 0; t < FormTables; ++t)
        addTable(301 + t, QStringLiteral("3000000"), QStringLiteral("00%1").arg(1000 + t * 10, 4, 10, QLatin1Char('0')), FormRows, false);

    // the territories
    const int perDistrict = institutions / districts;
    QString regionA3;
    db::Query kodif(db, QStringLiteral("insert into kodif (a, c, b, b1, a3, raion) values (?, ?, ?, ?, ?, ?)"));
    for (int d = 1; d <= districts; ++d) {
        const QString dd = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
        QString a3;
        for (int i = 1; i <= perDistrict; ++i) {
            const QString c = institutionLpu(d, i).mid(2);
            a3 += c;
            // Institution rows have a NULL a3; each district row "01" + dd + "00" lists its
            // members' codes, and region 990000 lists the district codes.
            kodif.execute({QStringLiteral("17") + c, c, QStringLiteral("Учреждение ") + c, QStringLiteral("Учреждение ") + c,
                           db::Value(), dd});
        }
        kodif.execute({QStringLiteral("01") + dd + QStringLiteral("00"), dd + QStringLiteral("00"),
                       QStringLiteral("Район ") + dd, QStringLiteral("Район ") + dd, a3, dd});
        regionA3 += dd + QStringLiteral("00");
    }
    kodif.execute({QStringLiteral("990000"), QStringLiteral("9900"), QStringLiteral("Область"), QStringLiteral("Область"),
                   regionA3, QStringLiteral("99")});

    // the figures: every institution, every row, 30 columns
    const QString insert = QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, ")
        + nList(QStringLiteral("n%1")) + QStringLiteral(") values (?, ?, ?, 2025, ?, 0")
        + QStringLiteral(", ?").repeated(30) + QStringLiteral(")");
    db::Query q(db, insert);
    auto fill = [&](int ntbl, const QString& period, int rows, int seed) {
        for (int d = 1; d <= districts; ++d)
            for (int i = 1; i <= perDistrict; ++i) {
                const QString lpu = institutionLpu(d, i);
                for (int r = 1; r <= rows; ++r) {
                    db::Params p{ntbl, lpu, period, QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'))};
                    for (int k = 1; k <= 30; ++k)
                        p.push_back(db::Decimal(((d * 31 + i * 17 + r * 7 + k * 3 + seed) % 1000) * 25, 2));
                    q.execute(p);
                }
            }
    };
    const QStringList quarters{QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")};
    for (int s = 0; s < 4; ++s)
        fill(201, quarters[s], BigRows, s);
    for (int t = 0; t < FormTables; ++t)
        fill(301 + t, QStringLiteral("I"), FormRows, t);
    // All generated rows are committed in one commit at the end.
    db.commit();
}

void addStoredConsolidations(db::Database& db)
{
    const QString head = QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", ")
                         + nList(QStringLiteral("n%1")) + QStringLiteral(") select 0, ");
    db.execute(head + QStringLiteral("'01' || substring(t.lpu from 3 for 2) || '00', 201, 2025, 'I', t.\"ROW\", ")
               + nList(QStringLiteral("sum(t.n%1)"))
               + QStringLiteral(" from tbl t where t.ntbl = 201 and t.god = 2025 and t.period = 'I' "
                                "group by substring(t.lpu from 3 for 2), t.\"ROW\""));
    db.execute(head + QStringLiteral("t.lpu, 201, 2025, 'I', t.\"ROW\", ") + nList(QStringLiteral("t.n%1 * 2"))
               + QStringLiteral(" from tbl t where t.ntbl = 201 and t.god = 2025 and t.period = 'I' "
                                "and mod(cast(substring(t.lpu from 5 for 2) as integer), 5) = 1"));
    db.commit();
}

// When create is set, a new file is created with forced writes off before connecting.
std::unique_ptr<db::Database> openDatabase(const QString& path, bool create)
{
    if (create)
        db::createDatabase(path, QString(), false, /*forcedWrites=*/false);
    db::ConnectionParams cp;
    cp.database = path;
    return db::Database::connect(cp);
}

} // namespace vexa::bench
