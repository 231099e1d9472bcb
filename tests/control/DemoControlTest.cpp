// The demo region: every condition and formula of its content evaluates,
// and its figures break exactly the two conditions planted for the log.

#include "db/DbError.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

using vexa::db::Database;
using vexa::db::DbError;
using vexa::db::Query;

namespace {

// One key with figures. onesome is some for a table with columns whose eng starts with row_, and
// one otherwise; theme is read from the tblname column of the table's name row.
struct DataKey {
    int ntbl;
    QString lpu;
    QString period;
    int god;
    QString theme;
    QString onesome;
};

// Every table, territory, period and year with entered figures.
std::vector<DataKey> dataKeys(Database& db)
{
    // Tables join their name rows by the table number padded to three digits, so 20 becomes 020.
    // Keys are distinct and ordered by table, territory, period and year.
    Query q(db, QStringLiteral(
                    "select distinct t.ntbl, t.lpu, t.period, t.god, n.tblname, "
                    "  iif(exists (select 1 from columns c where c.tbl = t.ntbl and c.eng starting with 'row_'), 'some', 'one') "
                    "from tbl t join tblname n on n.ntbl = lpad(t.ntbl, 3, '0') order by 1, 2, 3, 4"));
    q.execute();
    std::vector<DataKey> keys;
    while (q.next())
        keys.push_back({int(q.value(0).toInt()), q.value(1).toString(), q.value(2).toString(), int(q.value(3).toInt()),
                        q.value(4).toString(), q.value(5).toString()});
    return keys;
}

// The numbers of the ranges of table `ntbl` in USLK or USLC that hold a text.
QStringList numbers(Database& db, const QString& ranges, const QString& texts, int ntbl)
{
    Query q(db, QStringLiteral("select usl1, usl2 from %1 where forma = ? order by autoinc").arg(ranges));
    q.execute({QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0'))});
    QStringList out;
    while (q.next()) {
        for (int k = q.value(0).toString().toInt(); k <= q.value(1).toString().toInt(); ++k) {
            const QString a1 = QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0'));
            if (db.scalarInt(QStringLiteral("select count(*) from %1 where a1 = ?").arg(texts), {a1}) > 0)
                out << a1;
        }
    }
    return out;
}

// KONT rows of one call, each as "where | reform | ext | nums".
QStringList kont(Database& db, const DataKey& k, const QString& theme, const QString& number, bool relative)
{
    Query q(db, QStringLiteral("select * from kont(?, ?, ?, ?, '', ?, ?)"));
    // The period is padded to three characters, so 03 gains a trailing space. The number gets $+$
    // or $-$ for relative indicators on or off.
    q.execute({k.onesome, k.lpu, k.period.leftJustified(3, QLatin1Char(' ')), k.god, theme,
               number + (relative ? QStringLiteral("$+$") : QStringLiteral("$-$"))});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 %5 | %6 | %7 | %8")
                   .arg(k.ntbl)
                   .arg(k.lpu, k.period.trimmed())
                   .arg(k.god)
                   .arg(number, q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return out;
}

QStringList allNumbers(Database& db, const QString& texts)
{
    Query q(db, QStringLiteral("select a1 from %1 order by a1").arg(texts));
    q.execute();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Runs every condition on every key it applies to; `evaluated` gets the
// numbers that ran.
QStringList controlEverything(Database& db, bool relative, QSet<QString>* evaluated)
{
    QStringList found;
    for (const DataKey& k : dataKeys(db)) {
        for (const QString& n : numbers(db, QStringLiteral("uslk"), QStringLiteral("pokaz"), k.ntbl)) {
            found << kont(db, k, k.theme, n, relative);
            evaluated->insert(n);
        }
    }
    // inter-form and inter-year conditions of theme 999, on its territories and years
    Query extra(db, QStringLiteral("select a1 from pokaz where a1 in ('00047011', '00047012') or mg is not null order by a1"));
    extra.execute();
    QStringList others;
    while (extra.next())
        others << extra.value(0).toString();
    QSet<QString> seen;
    for (const DataKey& k : dataKeys(db)) {
        // The pair is keyed by territory and year joined together, so 170401 and 2026 give
        // 1704012026.
        if (k.theme != QStringLiteral("999") || seen.contains(k.lpu + QString::number(k.god)))
            continue;
        seen.insert(k.lpu + QString::number(k.god));
        for (const QString& n : others) {
            found << kont(db, k, QStringLiteral("999"), n, relative);
            evaluated->insert(n);
        }
    }
    return found;
}

const QString plantedTotal = QStringLiteral(
    "20 170201 03 2026 02000001 | 051,1000,001,01 = 051,1000,002:004,01 | 1260 = 1248 | слева 1260, справа 1248, разница (12)");
// 366 times 19.50 is 7137, and 7410 exceeds it by 273.
const QString plantedBedDays = QStringLiteral(
    "400 170401 год 2026 00030005 | 030,1100,004,05 <= 366 * 030,1100,004,04 | 7410 <= 366 * 19.50 | "
    "слева 7410, справа 7137, разница (273)");

} // namespace

TEST(DemoControl, EveryConditionRunsAndOnlyThePlantedOnesBreak)
{
    auto& db = vexa::test::sharedDemoDatabase();
    QSet<QString> evaluated;
    // Only the two planted rows come back, and every condition in POKAZ ran at least once.
    EXPECT_EQ(controlEverything(db, true, &evaluated), (QStringList{plantedTotal, plantedBedDays}));
    const QStringList all = allNumbers(db, QStringLiteral("pokaz"));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), evaluated);
    // without the relative indicators the bed-days condition is not checked
    EXPECT_EQ(controlEverything(db, false, &evaluated), QStringList{plantedTotal});
    db.rollbackRetaining();
}

// The autocalc over every key of the demo reproduces the demo's own figures
// (they were made as the formulas compute them), except the planted total.
TEST(DemoControl, EveryFormulaRunsAndReproducesTheFigures)
{
    auto& db = vexa::test::sharedDemoDatabase();
    // Each value cell is named by table, territory, trimmed period, year, row, tipsvoda and
    // column, for example a name ending in 001 0 N1.
    const QString cellsSql = QStringLiteral(
        "select ntbl || ' ' || lpu || ' ' || trim(period) || ' ' || god || ' ' || \"ROW\" || ' ' || tipsvoda, "
        "n1, n2, n3, n4, n5, n6, n7, n8, n9 from tbl order by 1");
    auto snapshot = [&] {
        QMap<QString, double> cells;
        Query q(db, cellsSql);
        q.execute();
        while (q.next())
            for (int j = 1; j <= 9; ++j)
                cells[q.value(0).toString() + QStringLiteral(" N%1").arg(j)] = q.value(j).toDouble();
        return cells;
    };
    const auto before = snapshot();

    QSet<QString> evaluated;
    for (const DataKey& k : dataKeys(db)) {
        for (const QString& n : numbers(db, QStringLiteral("uslc"), QStringLiteral("pokazc"), k.ntbl)) {
            evaluated.insert(n);
            // A failing formula is recorded and the loop goes on, so one run reports all of them.
            try {
                db.execute(QStringLiteral("execute procedure calc(?, ?, ?, ?, '', ?, ?)"),
                           {k.onesome, k.lpu, k.period.leftJustified(3, QLatin1Char(' ')), k.god, k.theme,
                            n + QStringLiteral("$-$")});
            } catch (const DbError& e) {
                ADD_FAILURE() << n.toStdString() << " on " << k.ntbl << " " << k.lpu.toStdString() << ": "
                              << e.message().toStdString();
            }
        }
    }
    const QStringList all = allNumbers(db, QStringLiteral("pokazc"));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), evaluated);

    const auto after = snapshot();
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (std::abs(after.value(it.key()) - it.value()) > 0.011)
            changed << QStringLiteral("%1: %2 -> %3").arg(it.key()).arg(it.value()).arg(after.value(it.key()));
    // The formula recomputes the planted total from rows 002 to 004, turning 1260 into 1248; every
    // other figure already matches.
    EXPECT_EQ(changed, QStringList{QStringLiteral("20 170201 03 2026 001 0 N1: 1260 -> 1248")});
    db.rollbackRetaining();
}
