// A generated table opens in the main window's grid model with the
// columns and rows of its structure year.

#include "WorkspaceFixture.h"
#include "common/Progress.h"
#include "structure/GenerationStages.h"
#include "structure/GsoLoader.h"

using namespace vexa;
using namespace vexa::test;
using namespace vexa::structure;

class GeneratedTableModelTest : public WorkspaceFixture {
protected:
    // Runs stage I (loading the shipped descriptions), II, III, IV and VI in that order, each
    // stage needing the previous one's output.
    void generateTheme(int year)
    {
        GenerationLog log;
        NullProgress progress;
        loadDescriptions(db(), QStringLiteral(VEXA_GSO_DIR), log);
        ThemeGenerator g(db(), prompter_, progress, log, year);
        ASSERT_EQ(g.splitKeys(), StageResult::Done);
        // Four answers, one for each question stage III asks about tables described on one side
        // only.
        prompter_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
        ASSERT_EQ(g.generate(), StageResult::Done);
        ASSERT_EQ(g.fillNext(), StageResult::Done);
        ASSERT_EQ(g.fillItems(), StageResult::Done);
        // The catalog is read again, otherwise the model would not know the newly generated
        // tables.
        catalog_.load(db());
    }
};

TEST_F(GeneratedTableModelTest, GeneratedTablesShowTheirColumnsAndRows)
{
    generateTheme(2022);

    // Table 403 of the generated theme shows its fixed columns, both row columns and N1, N2.
    load(403, QStringLiteral("Весь год"), 2022);
    ASSERT_TRUE(model().mayView());
    EXPECT_TRUE(model().layout().multiRow);
    for (const char* eng : {"period_", "god", "lpu_", "row_A", "row_B", "N1", "N2"})
        EXPECT_GE(column(eng), 0) << eng;
    // The descriptions give table 403 only two numbered columns.
    EXPECT_LT(column("N3"), 0);
    // The header is the column's title, a line break, then its number.
    EXPECT_EQ(model().headerData(column("N1"), Qt::Horizontal).toString().toStdString(),
              QStringLiteral("Зарегистрировано заболеваний, всего\n1").toStdString());
    EXPECT_EQ(lookups_.nameOf(QStringLiteral("rows"), QStringLiteral("002")),
              QStringLiteral("из них: болезни системы кровообращения"));

    // the same table number shown for a year of another structure keeps that structure
    load(400, QStringLiteral("Весь год"), 2025);
    // For 2025 the same table number uses a structure that has N9.
    EXPECT_GE(column("N9"), 0);
    load(400, QStringLiteral("Весь год"), 2022);
    EXPECT_GE(column("N4"), 0);
    // Back in 2022 table 400 has the four numbered columns of the generated structure, N1 to N4,
    // so N5 is absent.
    EXPECT_LT(column("N5"), 0);

    load(401, QStringLiteral("Весь год"), 2022);
    // Table 401 is generated without row columns, so its layout is single-row.
    EXPECT_FALSE(model().layout().multiRow);
    EXPECT_GE(column("N3"), 0);
}
