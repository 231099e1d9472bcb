// The control runs over the demo region: the log written byte for byte,
// the planted violations found, the form run with a shared condition and a
// stop, the inter-form range, and where the data of a period are read.

#include "common/Clock.h"
#include "common/Progress.h"
#include "control/ControlRun.h"
#include "support/TestDatabase.h"
#include "workspace/TableCatalog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexa;
using namespace vexa::control;
using workspace::PeriodClass;

namespace {

// Each test builds its own Demo over the shared demo database. The catalog is loaded at
// construction, the log goes to a fresh temporary folder, and the fixed clock keeps the timestamp
// of every log header the same on each run.
struct Demo {
    db::Database& db = test::sharedDemoDatabase();
    workspace::TableCatalog catalog;
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))};
    Demo() { catalog.load(db); }
    // Rolls back what the test changed, so the next test on the shared database starts from the
    // loaded content.
    ~Demo() { db.rollbackRetaining(); }
    QString logPath() const { return dir.filePath(LogFileName); }
    // ntbl must be a table of the loaded catalog, because the returned pointer is dereferenced
    // directly.
    const workspace::TableInfo& table(int ntbl) const { return *catalog.table(ntbl); }
    // The year defaults to 2026, the year of the demo figures; 2030 gives a key with no data.
    RunScope scope(int ntbl, const QString& lpu, const QString& period, int year = 2026)
    {
        return scopeFor(db, catalog, table(ntbl), lpu, period, year);
    }
    QByteArray logBytes() const
    {
        // A log that cannot be opened reads as an empty array, so a missing file fails as a byte
        // mismatch rather than here.
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Builds the bytes the log file must hold: each line in windows-1251 followed by CRLF, the last
// line included.
QByteArray cp1251(const QStringList& lines)
{
    QStringEncoder enc("windows-1251");
    QByteArray out;
    for (const QString& l : lines)
        out += QByteArray(enc.encode(l)) + "\r\n";
    return out;
}

const QString Header020 = QStringLiteral("[05.03.2026 14:07:09] Год: 2026, Территория: Березовская ЦРБ, Форма: 0510000, Таблица: 001000");

} // namespace

TEST(ControlRun, LogOfOneTableByteForByte)
{
    Demo d;
    NullProgress progress;
    Controller c(d.db, progress, d.clock, d.logPath());
    // Territory 170201, period 03 holds the planted total: row 001 is 1260 while rows 002 to 004
    // sum to 1248.
    const ControlOutcome r = c.checkTable(d.table(20), d.scope(20, "170201", "03"));
    // After the header comes one entry: separator, numbered condition, the condition for column
    // 01, its sides as figures, and both sides with their difference (1260 minus 1248 gives 12).
    // The underscore line closes the log.
    const QStringList expected{
        Header020,
        "-------------------------",
        "001:  051,1000,001,* = 051,1000,002:004,*",
        "051,1000,001,01 = 051,1000,002:004,01",
        "1260 = 1248",
        "слева 1260, справа 1248, разница (12)",
        "_________________________",
    };
    EXPECT_EQ(r.log, expected);
    EXPECT_EQ(d.logBytes(), cp1251(expected));
    EXPECT_TRUE(r.violations);
    // info stays empty here; the later cases show it carrying NoData or NoConditions when nothing
    // is checked.
    EXPECT_TRUE(r.info.isEmpty());
}

// Conditions an older database may hold: a text the procedures now refuse,
// and a compiled form kept from before that the database cannot run. Each
// is an error entry naming it; the conditions after them are still checked.
TEST(ControlRun, ConditionsTheDatabaseCannotEvaluateAreErrorEntries)
{
    Demo d;
    const RunScope scope = d.scope(20, "170201", "03");
    // A 25-digit literal exceeds the 18 significant digits allowed, so condition 02000002 is
    // refused with a message naming the position.
    d.db.execute("update pokaz set a2 = '051,1000,001,01 >= 1234567890123456789012345' where a1 = '02000002'");
    // Condition 02000003 gets a text that would run. The cache row below holds the same source
    // text together with SQL the database rejects, and that SQL is what gets executed, as the
    // Token unknown check shows.
    d.db.execute("update pokaz set a2 = '051,1000,001,01 > 1' where a1 = '02000003'");
    // 1260 breaks condition 02000004, showing the check goes on past both errors.
    d.db.execute("update pokaz set a2 = '051,1000,001,01 < 0' where a1 = '02000004'");
    d.db.execute(
        "update or insert into ctl_cache (kind, a1, theme, issvod, god, stamp, src_text, relative, rowstar, noinst, nref, "
        "atoms, reform, extt, detail_sql) values ('K', '02000003', ?, '', 2026, gen_id(ctl_meta_stamp, 0), "
        "'051,1000,001,01 > 1', 0, 0, 0, 0, 'C', '1 > 2', '1 > 2', "
        "'select 0, cast('''' as varchar(5)), ''1;2;-1'' from ' || ctl_keysql() || "
        "' where 1 < (12345678901234567890123e0)') "
        "matching (kind, a1, theme, issvod, god)",
        {scope.theme});
    NullProgress progress;
    Controller c(d.db, progress, d.clock, d.logPath());
    const ControlOutcome r = c.checkTable(d.table(20), scope);
    const QString all = r.log.join('\n');
    // Header, four entries of five lines and the closing line: 1 + 20 + 1 = 22, with entries
    // beginning at indexes 1, 6, 11 and 16.
    ASSERT_EQ(r.log.size(), 1 + 4 * 5 + 1) << all.toStdString();
    EXPECT_EQ(r.log.mid(2, 1), QStringList{"001:  051,1000,001,* = 051,1000,002:004,*"});
    // An error entry keeps the five-line shape, with the message and two empty lines in place of
    // the figures.
    EXPECT_EQ(r.log.mid(6, 5),
              (QStringList{"-------------------------", "002:  051,1000,001,01 >= 1234567890123456789012345",
                           "Ошибка в условии 02000002: слишком длинное число (позиция 20): допустимо не более 18 "
                           "значащих цифр",
                           "", ""}));
    EXPECT_EQ(r.log[12], "003:  051,1000,001,01 > 1");
    // The database's own message sits inside the parentheses, so only parts of it are compared.
    EXPECT_TRUE(r.log[13].startsWith("Ошибка в условии 02000003: условие не удалось вычислить (")) << all.toStdString();
    EXPECT_TRUE(r.log[13].contains("Token unknown")) << r.log[13].toStdString();
    EXPECT_EQ(r.log.mid(16, 5), (QStringList{"-------------------------", "004:  051,1000,001,01 < 0",
                                             "051,1000,001,01 < 0", "1260 < 0", "слева 1260, справа 0, разница (1260)"}));
    EXPECT_TRUE(r.violations);
    EXPECT_EQ(d.logBytes(), cp1251(r.log));
}

// The conditions of a table are found however its ranges are cut: a wide
// range, ranges with gaps and numbers without a condition log exactly what
// the range of the conditions logs, a failing condition included.
TEST(ControlRun, RangesWithGapsAndWideRangesFindTheSameConditions)
{
    Demo d;
    const RunScope scope = d.scope(20, "170201", "03");
    d.db.execute("update pokaz set a2 = '051,1000,001,01 >= 1234567890123456789012345' where a1 = '02000002'");
    NullProgress progress;
    Controller c(d.db, progress, d.clock, d.logPath());
    const ControlOutcome expected = c.checkTable(d.table(20), scope);
    ASSERT_GT(expected.log.size(), 8) << expected.log.join('\n').toStdString();

    // Four cuts of form 020's ranges: one wide range, one narrower range, three adjacent ranges,
    // and a set with a range starting below the table's numbers, a reversed range and one out of
    // order.
    const std::vector<std::vector<std::pair<const char*, const char*>>> cuts = {
        {{"01990000", "02099999"}},
        {{"02000000", "02009999"}},
        {{"02000001", "02000001"}, {"02000002", "02000003"}, {"02000004", "02000050"}},
        {{"01999990", "02000002"}, {"02000007", "02000005"}, {"02000003", "02000004"}},
    };
    for (const auto& ranges : cuts) {
        SCOPED_TRACE(std::string(ranges.front().first) + "-" + ranges.back().second);
        // Only the cut's ranges remain for form 020; the Demo destructor rolls this back.
        d.db.execute("delete from uslk where forma = '020'");
        for (const auto& [first, last] : ranges)
            d.db.execute("insert into uslk (autoinc, forma, usl1, usl2) values (gen_id(gen_columns_id, 1), '020', ?, ?)",
                         {QString::fromLatin1(first), QString::fromLatin1(last)});
        const ControlOutcome r = c.checkTable(d.table(20), scope);
        // An identical log, line for line, means no condition is lost, repeated or reordered by
        // the cut.
        EXPECT_EQ(r.log, expected.log);
        EXPECT_EQ(r.violations, expected.violations);
    }
}

TEST(ControlRun, RelativeIndicatorsAndEmptyCases)
{
    Demo d;
    NullProgress progress;
    Controller c(d.db, progress, d.clock, d.logPath());
    // the bed-days condition is relative: checked only when asked for, on theme 999
    ControlOutcome r = c.checkTable(d.table(400), d.scope(400, "170401", "год"), true);
    ASSERT_EQ(r.log.size(), 7) << r.log.join('\n').toStdString();
    EXPECT_TRUE(r.log[2].startsWith("005:  %030,1100,*002:007,05")) << r.log[2].toStdString();
    // 7410 against 366 times 19.50, which is 7137, leaves 273.
    EXPECT_EQ(r.log[5], "слева 7410, справа 7137, разница (273)");
    r = c.checkTable(d.table(400), d.scope(400, "170401", "год"), false);
    EXPECT_EQ(r.log.mid(1), (QStringList{"Ошибок нет.", "_________________________"}));
    // the box counts only on theme 999: table 020 of theme 030 is no different with it
    r = c.checkTable(d.table(20), d.scope(20, "170201", "03"), true);
    EXPECT_EQ(r.log.size(), 7);

    // no data for the key: the log says so and ends there
    r = c.checkTable(d.table(20), d.scope(20, "170201", "03", 2030));
    EXPECT_EQ(r.log.mid(1), QStringList{logtext::NoData});
    EXPECT_EQ(r.info, logtext::NoData);
    EXPECT_FALSE(r.checked);

    // data but no condition ranges: only the header is written
    d.db.execute("delete from uslk where forma = '020'");
    r = c.checkTable(d.table(20), d.scope(20, "170201", "03"));
    EXPECT_EQ(r.log, QStringList{Header020});
    EXPECT_EQ(r.info, logtext::NoConditions);
    // a reversed range is walked as nothing
    d.db.execute("insert into uslk (autoinc, forma, usl1, usl2) values (gen_id(gen_columns_id, 1), '020', '02000004', '02000001')");
    r = c.checkTable(d.table(20), d.scope(20, "170201", "03"));
    EXPECT_EQ(r.log, QStringList{Header020});
    // A reversed range yields no number, so info reads NoData although a range exists.
    EXPECT_EQ(r.info, logtext::NoData);
}

// Tables 400 and 401 are the form 0300000 of theme 999; 401 gets a second
// range that shares 00030005..00030006 with 400.
TEST(ControlRun, FormRunEvaluatesASharedConditionOnceAndAStopEndsTheRun)
{
    Demo d;
    d.db.execute("insert into uslk (autoinc, forma, usl1, usl2) values (gen_id(gen_columns_id, 1), '401', '00030005', '00030006')");
    const auto list = d.catalog.tablesOfTheme("999");
    const RunScope scope = d.scope(400, "170401", "год");
    {
        NullProgress progress;
        Controller c(d.db, progress, d.clock, d.logPath());
        // checkForm gets every table of theme 999, with table 400 current; the assertions show
        // that only the tables of form 0300000 are checked.
        const ControlOutcome r = c.checkForm(list, d.table(400), scope, true);
        const QString all = r.log.join('\n');
        EXPECT_EQ(all.count("Форма: 0300000"), 2) << all.toStdString();
        EXPECT_FALSE(all.contains("Форма: 0470000"));
        EXPECT_EQ(all.count("005:  "), 1); // evaluated for 400 only
        // The header of table 401 is found by its table code. The shared conditions after it are
        // only reported as repeated.
        const qsizetype second = r.log.indexOf(QRegularExpression(".*Таблица: 003100$"));
        ASSERT_GT(second, 0);
        EXPECT_EQ(r.log.mid(second + 1),
                  (QStringList{logtext::NoErrors, logtext::Repeated, logtext::Closing}));
        EXPECT_EQ(d.logBytes(), cp1251(r.log));
    }
    {
        // one poll per table and per number: the 4th poll is number 3 of table 400
        ScriptedProgress progress(3);
        Controller c(d.db, progress, d.clock, d.logPath());
        const ControlOutcome r = c.checkForm(list, d.table(400), scope, true);
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(r.log.mid(1), (QStringList{logtext::NoErrors, logtext::Interrupted, logtext::Closing}))
            << r.log.join('\n').toStdString();
    }
}

TEST(ControlRun, InterFormRange)
{
    Demo d;
    NullProgress progress;
    Controller c(d.db, progress, d.clock, d.logPath());
    const RunScope scope = d.scope(400, "170401", "год");
    // Conditions 00047010 to 00047012 hold on the demo figures. The log is therefore the title,
    // the header naming the range, NoErrors and the closing line.
    ControlOutcome r = c.checkRange("00047010-00047012", scope, false);
    EXPECT_EQ(r.log, (QStringList{logtext::InterForm,
                                  "[05.03.2026 14:07:09] Год: 2026, Территория: Краснопольская ЦРБ, Диапазон условий: 00047010-00047012",
                                  logtext::NoErrors, logtext::Closing}));
    r = c.checkRange("00000001-00000003", scope, false);
    EXPECT_EQ(r.log.mid(2), (QStringList{logtext::NoData, logtext::Closing}));

    // a reversed range is refused before the log is touched
    const QByteArray before = d.logBytes();
    try {
        c.checkRange("00000012-00000010", scope, false);
        ADD_FAILURE() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.message(), WrongRangeText);
    }
    EXPECT_EQ(d.logBytes(), before);
}

TEST(ControlRun, InterYearSelection)
{
    // Without a section the form is padded to three digits, so 7 gives 007. With a section the
    // form stays as typed and the section is padded to two digits, so 1 gives 01. An empty form
    // means every form.
    const struct {
        QString form, section, label;
    } cases[] = {
        {"", "", "(по всем формам)"},
        {"7", "", "(по форме 007)"},
        {"30", "1", "(по форме 30, разрез 01)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yearsLabel(c.form, c.section), c.label) << c.form.toStdString();

    Demo d;
    NullProgress progress;
    Controller c(d.db, progress, d.clock, d.logPath());
    const RunScope scope = d.scope(400, "170401", "год");
    ControlOutcome r = c.checkYears("30", "", scope, true);
    EXPECT_EQ(r.log[1], "[05.03.2026 14:07:09] Год: 2026, Территория: Краснопольская ЦРБ, (по форме 030)");
    EXPECT_TRUE(r.checked);
    r = c.checkYears("5", "", scope, true);
    // Form 5 has no inter-year conditions, so NoData precedes the closing line.
    EXPECT_EQ(r.log.mid(2), (QStringList{logtext::NoData, logtext::Closing}));
}

TEST(ControlRun, SourceOfAPeriod)
{
    // The source of a period's figures depends on class, position and consolidation: quarter
    // position 3 reads Tbl, quarter position 7 reads Svod, and a consolidation institution at
    // position 0 reads Svod.
    const struct {
        PeriodClass cls;
        int position;
        bool consolidation;
        Source expected;
    } cases[] = {
        {PeriodClass::Quarter, 3, false, Source::Tbl},   // IV квартал
        {PeriodClass::Quarter, 7, false, Source::Svod},  // Весь год
        {PeriodClass::Quarter, 0, true, Source::Svod},   // a consolidation institution
        {PeriodClass::HalfYear, 4, false, Source::Tbl},
        {PeriodClass::HalfYear, 5, false, Source::Svod}, // 1-3 кварталы
        {PeriodClass::HalfYear, 6, false, Source::Tbl},
        {PeriodClass::Month, 8, false, Source::Tbl},
        {PeriodClass::Month, 19, false, Source::Tbl},
        {PeriodClass::Month, 20, false, Source::Svod},   // Январь - Февраль
        {PeriodClass::Year, 7, false, Source::Tbl},
        {PeriodClass::Year, 6, false, Source::Svod},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseSource(c.cls, c.position, c.consolidation), c.expected) << c.position;
    // The number is padded to eight digits and followed by $-$ when relative indicators are off,
    // the same suffix the KONT and CALC calls receive.
    EXPECT_EQ(nformula(123, false), "00000123$-$");
}
