// Stages II to X on the shipped descriptions: the tables, columns and rows
// of the theme, the reading order of the rows, the conditions; the stable
// numbers of a regeneration; a failure or stop undoing the whole stage.

#include "GenerationFixture.h"
#include "structure/GenerationConditions.h"

using namespace vexa;
using namespace vexa::test;
using namespace vexa::structure;

using GenerationStagesTest = GenerationFixture;

namespace {
// Columns of one table and year in the reading order given by next; the parameters are tbl and
// god.
const QString Columns400 =
    QStringLiteral("select eng, rus, nstr, spr, noemp, formula from columns where tbl = ? and god = ? order by next");
// Rows of one table and year ordered by code, with their next link and item.
const QString Rows = QStringLiteral("select a, b, c, next, item from \"ROWS\" where tbl = ? and god = ? order by a");
} // namespace

TEST_F(GenerationStagesTest, SplitKeysRefusesShortKeys)
{
    structure::loadDescriptions(db(), ShippedGso, log_);
    // Stage II fills a1tmp with the first nine characters of a1: '03000110001' gives '030001100',
    // '012001000003' gives '012001000'.
    ASSERT_EQ(generator().splitKeys(), StageResult::Done);
    EXPECT_EQ(db().scalarText(QStringLiteral("select a1tmp from grf where a1 = '03000110001'")),
              QStringLiteral("030001100"));
    EXPECT_EQ(db().scalarText(QStringLiteral("select a1tmp from str where a1 = '012001000003'")),
              QStringLiteral("012001000"));
    // Exactly one grf key is too short to split; it keeps a null a1tmp and is logged instead of
    // stopping the stage.
    EXPECT_EQ(count(QStringLiteral("select count(*) from grf where a1tmp is null")), 1);
    EXPECT_TRUE(log_.text().contains(QStringLiteral("Короткий ключ в grf пропущен: \"0120010\""))) << log_.text().toStdString();
    // The stage's completion line for grf is third from the end, so more lines follow it.
    EXPECT_TRUE(log_.lines()[log_.lines().size() - 3].endsWith(QStringLiteral("grf: a1 -> a1tmp... ok.")));
}

TEST_F(GenerationStagesTest, GenerationBuildsTheThemeKeepingNumbersAndOtherYears)
{
    // Columns of other years are captured first, to prove generation leaves them alone.
    const auto other = rows(QStringLiteral("select tbl, god, eng, rus from columns where god <> ? order by autoinc"),
                            {GenYear});
    // Table 402 has no description, so its row must come out exactly as it was.
    const auto table402 = rows(QStringLiteral("select * from tblname where ntbl = '402'"));
    loadAndSplit();
    generate();

    // лишние: a table with columns only and one with rows only, both asked about and deleted
    const QStringList asked = prompter_.transcript();
    // The two questions are asked twice, once for the table with columns only and once for the one
    // with rows only, matching the four queued answers.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Запрос: Продолжать?"), QStringLiteral("Запрос: Удалить лишние?"),
                                  QStringLiteral("Запрос: Продолжать?"), QStringLiteral("Запрос: Удалить лишние?")}));
    // Answering yes removed both extras' keys from the descriptions.
    EXPECT_EQ(count(QStringLiteral("select count(*) from grf where a1tmp = '012009999'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from str where a1tmp = '012008888'")), 0);

    // known keys keep their numbers (and titles); a new key gets the first free number
    EXPECT_EQ(rows(QStringLiteral("select ntbl, formkod, tblkod, b, vidsvoda, kolrow, aligngr, aligngr_800 "
                                  "from tblname where tblname = '999' order by ntbl")),
              (QStringList{QStringLiteral("400|0300000|001100|Т.1100. Коечный фонд и его использование|свод:_сумма|5|+|5"),
                           QStringLiteral("401|0300000|003100|Т.3100. Изменение коечного фонда и выбывшие пациенты|"
                                          "свод:_сумма|1|+|+"),
                           table402.first().section(QLatin1Char('|'), 3, 3) + QStringLiteral("|0470000|000100|")
                               + table402.first().section(QLatin1Char('|'), 4, 4) + QStringLiteral("|свод:_сумма|1|+|+"),
                           QStringLiteral("403|0120000|001000|012 форма, 1000 таблица|свод:_сумма|3|+|+")}));
    // A table missing from the descriptions is logged, not deleted or rewritten.
    EXPECT_EQ(rows(QStringLiteral("select * from tblname where ntbl = '402'")), table402);
    EXPECT_TRUE(log_.text().contains(QStringLiteral("Таблица 402 (047000100) в описаниях отсутствует")));
    EXPECT_TRUE(log_.text().contains(QStringLiteral("Пополнение списка таблиц... всего добавлено таблиц: 1 ok.")));

    // columns and rows carry the structure year; other years' structures are as they were
    EXPECT_EQ(rows(Columns400, {400, GenYear}),
              (QStringList{QStringLiteral("period_|Период=60|-|-|+|49"), QStringLiteral("god|Год=40|-|-|-|-"),
                           QStringLiteral("lpu_|Учреждение=150|-|-|+|-"), QStringLiteral("row_B|Строки=200|-|rows|+|-"),
                           QStringLiteral("row_A|стр=25|-|rows|+|-"),
                           QStringLiteral("N1|Число коек на начало года|1=80|1|-|-|-"),
                           QStringLiteral("N2|Число коек на конец года|2=80|2|-|-|-"),
                           QStringLiteral("N3|Поступило пациентов|3=80|3|-|-|-"),
                           QStringLiteral("N4|Выписано пациентов|4=80|4|-|-|-")}));
    // Table 401 gets six columns and no row column, which is why it opens single-row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from columns where tbl = 401 and god = ?"), {GenYear}), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from columns where tbl = 401 and god = ? and eng like 'row%'"),
                    {GenYear}), 0);
    EXPECT_EQ(rows(QStringLiteral("select tbl, god, eng, rus from columns where god <> ? order by autoinc"), {GenYear}),
              other);
    // Row code c joins the table's formkod and tblkod: '0300000' followed by '001100' gives
    // '0300000001100'. Row 004 is not described, leaving a gap after 003.
    EXPECT_EQ(rows(Rows, {400, GenYear}),
              (QStringList{QStringLiteral("001|Всего коек|0300000001100|-|-"),
                           QStringLiteral("002|терапевтические|0300000001100|-|-"),
                           QStringLiteral("003|хирургические|0300000001100|-|-"),
                           QStringLiteral("005|педиатрические|0300000001100|-|-"),
                           QStringLiteral("006|прочих профилей|0300000001100|-|-")}));
    // every AUTOINC drawn from the generator
    EXPECT_LT(db().scalarInt(QStringLiteral("select max(autoinc) from columns")),
              db().scalarInt(QStringLiteral("select gen_id(gen_columns_id, 0) from rdb$database")) + 1);

    // IV and VI: the gap after row 003 is a NEXT link, and ITEM follows it
    ASSERT_EQ(generator().fillNext(), StageResult::Done);
    ASSERT_EQ(generator().fillItems(), StageResult::Done);
    EXPECT_EQ(rows(QStringLiteral("select a, next, item from \"ROWS\" where tbl = 400 and god = ? order by a"), {GenYear}),
              (QStringList{QStringLiteral("001|-|1"), QStringLiteral("002|-|2"), QStringLiteral("003|005|3"),
                           QStringLiteral("005|-|4"), QStringLiteral("006|-|5")}));
    // Table 403 has no gap, so its items follow the codes directly.
    EXPECT_EQ(rows(QStringLiteral("select a, item from \"ROWS\" where tbl = 403 and god = ? order by a"), {GenYear}),
              (QStringList{QStringLiteral("001|1"), QStringLiteral("002|2"), QStringLiteral("003|3")}));
}

TEST_F(GenerationStagesTest, RegenerationAsksAndReplacesOnlyTheThemeOfThatYear)
{
    // a section table above 399 that belongs to no theme description
    db().execute(QStringLiteral("insert into tblname (tblname, ntbl, b) values ('010', '450', 'Раздел')"));
    // The key is drawn from the generator so it cannot collide with keys the generation draws
    // later.
    db().execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus) values (gen_id(gen_columns_id, 1), 450, "
                                "'N1', 'Графа=80')"));
    db().execute(QStringLiteral("insert into \"ROWS\" (a, c, tbl) values ('001', '0100000001000', 450)"));
    loadAndSplit();
    generate();
    const auto first = rows(QStringLiteral("select tbl, eng, rus from columns where god = ? order by tbl, next"), {GenYear});
    // The first generation's columns and row count are kept to show that replacing creates no
    // duplicates.
    const std::int64_t rowsBefore = count(QStringLiteral("select count(*) from \"ROWS\""));

    // Cancel leaves everything
    prompter_.clear();
    const QByteArray before = digest();
    prompter_.answer(Answer::Cancel);
    // Cancel on the "already generated" question stops the stage before anything is written.
    EXPECT_EQ(generator().generate(), StageResult::Stopped);
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(prompter_.transcript().last().contains(QStringLiteral("Таблицы ГСО уже сформированы для 2022 года")))
        << prompter_.transcript().join(QLatin1Char('\n')).toStdString();

    // OK replaces: the same numbers, no duplicates, the section untouched
    prompter_.answer(Answer::Ok);
    EXPECT_EQ(generator().generate(), StageResult::Done);
    EXPECT_EQ(rows(QStringLiteral("select tbl, eng, rus from columns where god = ? order by tbl, next"), {GenYear}), first);
    // The same row count shows the theme's old rows for that year were removed before the new ones
    // went in.
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"ROWS\"")), rowsBefore);
    EXPECT_EQ(count(QStringLiteral("select count(*) from columns where tbl = 450")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from \"ROWS\" where tbl = 450")), 1);
    EXPECT_EQ(db().scalarText(QStringLiteral("select b from tblname where ntbl = '450'")), QStringLiteral("Раздел"));

    // a number used by a section is passed over for a new table
    db().execute(QStringLiteral("delete from tblname where ntbl = '403'"));
    db().execute(QStringLiteral("delete from columns where tbl = 403"));
    db().execute(QStringLiteral("delete from \"ROWS\" where tbl = 403"));
    db().execute(QStringLiteral("insert into tblname (tblname, ntbl, b) values ('010', '403', 'Раздел')"));
    prompter_.answer(Answer::Ok);
    EXPECT_EQ(generator().generate(), StageResult::Done);
    // The first free number skips the section's 403 and lands on 404.
    EXPECT_EQ(db().scalarText(QStringLiteral("select ntbl from tblname where tblname = '999' and tblkod = '001000'")),
              QStringLiteral("404"));
}

TEST_F(GenerationStagesTest, FailureOrStopInTheMiddleLeavesTheDatabaseUnchanged)
{
    loadAndSplit();
    // Digest of the structure tables after stage II, the state the interrupted stage must return
    // to.
    const QByteArray before = digest();

    // stopped at the first table
    ScriptedProgress stop(0);
    prompter_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    // Stopped by the progress object, the stage undoes what it had written.
    EXPECT_EQ(generator(GenYear, &stop).generate(), StageResult::Stopped);
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(log_.text().contains(QStringLiteral("Прервано.")));

    // a row refused by the server after the tables and columns went in
    db().execute(QStringLiteral("create exception gen_test_refused 'строка 005 не принята'"), {}, true);
    db().execute(QStringLiteral("create trigger gen_test_rows for \"ROWS\" before insert as begin "
                                "if (new.a = '005') then exception gen_test_refused; end"),
                 {}, true);
    // The baseline is taken again after the exception and trigger are created, so the comparison
    // covers only the failing run.
    const QByteArray armed = digest();
    prompter_.clear();
    prompter_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
    // The trigger refuses row 005 after the tables and columns went in; the unchanged digest shows
    // those were undone too.
    EXPECT_EQ(generator().generate(), StageResult::Failed);
    EXPECT_EQ(digest(), armed);
    ASSERT_FALSE(prompter_.messages().isEmpty());
    // The server's message is passed on to the user.
    EXPECT_TRUE(prompter_.messages().last().contains(QStringLiteral("строка 005 не принята")))
        << prompter_.messages().last().toStdString();
    EXPECT_TRUE(log_.text().contains(QStringLiteral("Пополнение таблицы строк... ОШИБКА.")));
}

TEST_F(GenerationStagesTest, GenerationWithoutDescriptionsIsRefused)
{
    const QByteArray before = digest();
    // With no descriptions the stage fails before writing anything and gives one message naming
    // the stages to run first.
    EXPECT_EQ(generator().generate(), StageResult::Failed);
    EXPECT_EQ(digest(), before);
    EXPECT_EQ(prompter_.messages(), QStringList{QStringLiteral("Нет описаний таблиц в grf: выполните I и II этапы.")});
}

TEST_F(GenerationStagesTest, ReadingOrderStopsOnACycleOrAMissingRow)
{
    loadAndSplit();
    generate();
    ASSERT_EQ(generator().fillNext(), StageResult::Done);
    ASSERT_EQ(generator().fillItems(), StageResult::Done);
    // Pointing 005 back to 001 closes the chain into a loop; fillItems must detect it instead of
    // numbering forever.
    db().execute(QStringLiteral("update \"ROWS\" set next = '001' where tbl = 400 and god = ? and a = '005'"), {GenYear});
    const QByteArray cycled = digest();
    prompter_.clear();
    EXPECT_EQ(generator().fillItems(), StageResult::Failed);
    // A failed fillItems leaves the items as they were.
    EXPECT_EQ(digest(), cycled);
    EXPECT_EQ(prompter_.messages(),
              QStringList{QStringLiteral("Ссылки Rows.Next таблицы 400 замкнуты в цикл (строка 001)!")});

    // A link to a row that does not exist is a different case: the user is asked whether to
    // continue.
    db().execute(QStringLiteral("update \"ROWS\" set next = '9' where tbl = 400 and god = ? and a = '005'"), {GenYear});
    const QByteArray broken = digest();
    prompter_.answer(Answer::Cancel);
    EXPECT_EQ(generator().fillItems(), StageResult::Stopped);
    EXPECT_EQ(digest(), broken);
    // The link '9' is shown as 009 beside the table's row code, and Cancel stops the stage with
    // nothing changed.
    EXPECT_EQ(prompter_.transcript().last(),
              QStringLiteral("Запрос: Не найдена следующая строка таблицы (0300000001100, 009)! Продолжать?"));
}

TEST_F(GenerationStagesTest, ConditionsAreCheckedRenumberedAndLoadedAgainWithoutDuplicates)
{
    loadAndSplit();
    generate();
    // The corrections object stands in for the edits of stage IX and the ranges of stage X.
    GenerationCorrections work(db(), GenYear);

    // VIII: the bad condition is logged with every fault it has; nothing renumbered
    const QByteArray before = digest();
    // Stage VIII fails on condition 41000002 and renumbers nothing.
    EXPECT_EQ(generator().checkConditions(), StageResult::Failed);
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(log_.lines().contains(QStringLiteral("*    41000002 012,1000,001,01 + 012,1000,002,01")));
    // The same condition is logged once for each fault, each line starting with its own marker.
    EXPECT_TRUE(log_.lines().contains(QStringLiteral("=><; 41000002 012,1000,001,01 + 012,1000,002,01")));

    // corrected (stage IX), it passes and the numbers take their POKAZ form
    work.updateCondition({QStringLiteral("41000002"), QStringLiteral("012,1000,001,01 + 012,1000,002,01")},
                         {QStringLiteral("41000002"), QStringLiteral("012,1000,001,* >= 012,1000,003,*")});
    // After the correction the check passes and renumbers the conditions into pkz.
    EXPECT_EQ(generator().checkConditions(), StageResult::Done);
    EXPECT_EQ(rows(QStringLiteral("select a1 from pkz order by a1")),
              (QStringList{QStringLiteral("00040001"), QStringLiteral("00040002"), QStringLiteral("00040003"),
                           QStringLiteral("00041001"), QStringLiteral("00041002")}));

    // X: a reversed range is logged and nothing loaded
    work.addRange(400, QStringLiteral("00040001"), QStringLiteral("00040002"));
    // For table 403 the range runs from the higher number to the lower one.
    work.addRange(403, QStringLiteral("00041002"), QStringLiteral("00041001"));
    const QByteArray bound = digest();
    EXPECT_EQ(generator().loadConditions(), StageResult::Failed);
    // A bad range makes the whole load fail: the digest taken after adding the ranges is
    // unchanged.
    EXPECT_EQ(digest(), bound);
    EXPECT_TRUE(log_.lines().contains(QStringLiteral(">: 00041002 - 00041001")));

    // The reversed range is removed from uslk before the corrected one is added.
    db().execute(QStringLiteral("delete from uslk where forma = '403'"));
    work.addRange(403, QStringLiteral("00041001"), QStringLiteral("00041002"));
    EXPECT_EQ(generator().loadConditions(), StageResult::Done);
    // The pokaz count after the first load; a second load must not add to it.
    const std::int64_t pokaz = count(QStringLiteral("select count(*) from pokaz"));
    EXPECT_EQ(db().scalarText(QStringLiteral("select a2 from pokaz where a1 = '00041002'")),
              QStringLiteral("012,1000,001,* >= 012,1000,003,*"));
    // a second load replaces the theme's conditions instead of colliding with them
    db().execute(QStringLiteral("update pkz set a2 = '012,1000,001,* >= 0' where a1 = '00041002'"));
    EXPECT_EQ(generator().loadConditions(), StageResult::Done);
    // Same count, new text: the theme's old conditions are replaced, not duplicated.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pokaz")), pokaz);
    EXPECT_EQ(db().scalarText(QStringLiteral("select a2 from pokaz where a1 = '00041002'")),
              QStringLiteral("012,1000,001,* >= 0"));
}

TEST(GenerationStages, StageRanges)
{
    struct Case {
        const char* text;
        std::vector<int> stages;
    } cases[] = {
        {"II-IV", {2, 3, 4}}, {"III", {3}}, {"i-x", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"X-I", {}}, {"XI", {}},
        {"II-", {}}, {"I-II-III", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStages(QString::fromLatin1(c.text)), c.stages) << c.text;
}
