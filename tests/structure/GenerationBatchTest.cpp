// vexa-batch generate-theme on the demo database: the stages a batch can
// run, the windows' stages passed by, the refusals.

#include "GenerationFixture.h"
#include "structure/GenerationBatch.h"
#include "support/BatchRun.h"

using namespace vexa;
using namespace vexa::test;

class GenerationBatchTest : public GenerationFixture {
protected:
    // Registered in the constructor so every run finds the generate-theme command.
    GenerationBatchTest() { structure::addGenerationCommands(commands_); }
    // The temporary database path is the command's only positional argument; options are passed as
    // given.
    BatchOutcome run(const QMap<QString, QString>& options)
    {
        return runBatch(commands_, QStringLiteral("generate-theme"), {t_.path}, options);
    }
    batch::Registry commands_;
};

TEST_F(GenerationBatchTest, GeneratesTheThemeStageByStage)
{
    BatchOutcome o = run({{QStringLiteral("from"), ShippedGso}, {QStringLiteral("stages"), QStringLiteral("I-VI")},
                          {QStringLiteral("year"), QString::number(GenYear)}});
    // Exit code 0 means every requested stage ran; on failure both outputs are printed.
    ASSERT_EQ(o.rc, 0) << o.err.toStdString() << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Удалить лишние? - да")));
    // Stage V belongs to the window, so the batch reports it as skipped instead of failing.
    EXPECT_TRUE(o.out.contains(QStringLiteral("V этап выполняется в окне программы: пропущен.")));
    EXPECT_TRUE(o.out.contains(QStringLiteral("Автозаполнение Rows.Item... ok.")));

    // the shipped conditions hold one the check refuses
    o = run({{QStringLiteral("stages"), QStringLiteral("VIII")}, {QStringLiteral("year"), QString::number(GenYear)}});
    // No folder is needed for VIII alone: the descriptions loaded by the first run are still in
    // the database. Exit code 1 marks a failed stage, unlike 2 for refused arguments.
    EXPECT_EQ(o.rc, 1);
    EXPECT_TRUE(o.out.contains(QStringLiteral("=><; 41000002"))) << o.out.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("VIII этап не выполнен.")));

    db().commitRetaining(); // see the other connection's work
    // Four generated tables carry the theme marker '999'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tblname where tblname = '999'")), 4);
    // Row 004 is absent, so the reading order continues from 003 to 005 and 005 gets item 4.
    EXPECT_EQ(rows(QStringLiteral("select a, item from \"ROWS\" where tbl = 400 and god = 2022 order by item")),
              (QStringList{QStringLiteral("001|1"), QStringLiteral("002|2"), QStringLiteral("003|3"),
                           QStringLiteral("005|4"), QStringLiteral("006|5")}));
}

TEST_F(GenerationBatchTest, RefusesBadArguments)
{
    struct Case {
        QMap<QString, QString> options;
        const char* error;
    } cases[] = {
        {{{QStringLiteral("stages"), QStringLiteral("II-XI")}}, "Неверное значение ключа --stages"},
        {{{QStringLiteral("stages"), QStringLiteral("I")}}, "Не указана папка описаний"},
        {{{QStringLiteral("stages"), QStringLiteral("II")}, {QStringLiteral("year"), QStringLiteral("20x")}},
         "Неверное значение ключа --year"},
    };
    for (const Case& c : cases) {
        const BatchOutcome o = run(c.options);
        EXPECT_EQ(o.rc, 2);
        EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.error))) << o.err.toStdString();
    }
}
