// Keys brought by reference files against the generator GEN_COLUMNS_ID that
// consolidations draw their work keys and list record numbers from.

#include "SvodFixture.h"

#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "consolidation/ConsolidationBatch.h"
#include "db/DbError.h"
#include "exchange/DataImport.h"
#include "exchange/ExchangeFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::test::svod;

namespace {

// Reads GEN_COLUMNS_ID with an increment of 0, which returns the current value without advancing
// it, so the checks before and after each load compare like with like.
std::int64_t generator(db::Database& db)
{
    return db.scalarInt(QStringLiteral("select gen_id(GEN_COLUMNS_ID, 0) from rdb$database"));
}

} // namespace

TEST(LoadedKey, KeyThatLeavesTheGeneratorNoRoomIsRefused)
{
    Fixture f = makeFixture();
    db::Database& db = *f.db;
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    NullProgress progress;
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    const admin::Rights rights = admin::Rights::passwordSystemOff();

    // Writes a reference file holding one COLUMNS record whose AUTOINC is the given key, then
    // imports it in Reference mode with keep set; the result carries the error count, whether the
    // load was kept, and the report lines.
    auto load = [&](std::int64_t key) {
        const QString file = dir.filePath(QStringLiteral("sprav%1.xml").arg(key));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        // The declaration and CR LF come first, then the body encoded as windows-1251.
        out.write(QByteArray(exchange::Declaration) + "\r\n" +
                  exchange::toCp1251(QStringLiteral(
                      "<EGRUL><HEADER><SENDER>x</SENDER><VERSION_SPR>01.02.2026</VERSION_SPR></HEADER><DATA>"
                      "<COLUMNS><ENG>N9</ENG><AUTOINC>%1</AUTOINC><TBL>105</TBL><RUS>Графа=60</RUS>"
                      "<NEXT>1</NEXT><GOD/></COLUMNS></DATA></EGRUL>").arg(key)));
        out.close();
        exchange::ImportSettings s;
        s.mode = exchange::ImportMode::Reference;
        s.keep = exchange::KeepRule::Yes;
        s.journalFolder = dir.path();
        return exchange::DataImport(db, rights, prompter, progress, clock).run(file, s);
    };

    const std::int64_t before = generator(db);
    // 2147483647 is the largest signed 32-bit value and LargestLoadedKey + 1 is one past the
    // allowed bound; each must give exactly one error, keep nothing, leave the generator as it was
    // and add no COLUMNS row.
    for (const std::int64_t key : {std::int64_t(2147483647), exchange::LargestLoadedKey + 1}) {
        const exchange::ImportResult r = load(key);
        EXPECT_EQ(r.counters.errors, 1) << key;
        EXPECT_FALSE(r.kept) << key;
        EXPECT_TRUE(r.report.join(QLatin1Char('\n'))
                        .contains(QStringLiteral("Ключ AUTOINC = %1 в таблице \"COLUMNS\" больше допустимого").arg(key)))
            << r.report.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(generator(db), before) << key;
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from columns where autoinc = ?"), {key}), 0);
    }

    // The largest key allowed loads and moves the generator past it, with
    // room left for the keys drawn afterwards.
    const exchange::ImportResult r = load(exchange::LargestLoadedKey);
    EXPECT_EQ(r.counters.errors, 0) << r.report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.kept);
    // The load moves the generator exactly onto the loaded key, not past it.
    EXPECT_EQ(generator(db), exchange::LargestLoadedKey);

    // Runs a consolidation through the batch "consolidate" command on the same database file; it
    // draws fresh work keys after the loaded one, and exit code 0 with the row "001:22/165" shows
    // those keys were usable.
    batch::Registry registry;
    consolidation::addConsolidationCommands(registry);
    batch::Args args;
    args.positional = {f.path};
    args.options = {{"table", "101"}, {"lpu", "010100"}, {"period", "II"}, {"year", "2025"}};
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const int rc = registry.at(QStringLiteral("consolidate")).handler(args, out, err);
    out.flush();
    err.flush();
    EXPECT_EQ(rc, 0) << errText.toStdString();
    EXPECT_EQ(svodRows(db, 101, "010100", "II", {1, 2}), QStringList{"001:22/165"});
    EXPECT_GT(db.nextId(), exchange::LargestLoadedKey);
}

// A generator already past the integer range (an older database) stops the
// next key with a message instead of handing out a negative one.
TEST(LoadedKey, GeneratorPastTheIntegerRangeGivesNoKey)
{
    Fixture f = makeFixture();
    // With the generator at 2147483647 the next increment yields 2147483648, so nextId must throw
    // a DbError naming the counter and that value rather than return an id.
    f.db->execute(QStringLiteral("set generator GEN_COLUMNS_ID to 2147483647"));
    try {
        const int id = f.db->nextId();
        FAIL() << "key " << id;
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Счетчик GEN_COLUMNS_ID (2147483648)"))) << e.what();
    }
}
