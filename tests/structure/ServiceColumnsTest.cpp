// The columns of a new table: the service columns and N1.. in NEXT order,
// under the structure year the rule gives; shown by the grid; a re-run asks
// and replaces only that structure year; a failure changes nothing.

#include "StructureFixture.h"
#include "db/StructureYear.h"
#include "structure/ServiceColumns.h"

using namespace vexa;
using namespace vexa::test;
using structure::NewTableColumns;

namespace {

class ServiceColumnsTest : public StructureFixture {
protected:
    // Thin wrapper around writeServiceColumns. NewTableColumns takes the table, digits, value
    // columns, multi-row flag and year in that order, and digits default to 2.
    bool write(int table, int columns, bool multiRow, int year, int digits = 2)
    {
        return structure::writeServiceColumns(db(), prompter_, NewTableColumns{table, digits, columns, multiRow, year});
    }
    // Lists "eng@next" in NEXT order for one structure year. god is spliced as SQL text so that
    // "null" can select records with no year; "is not distinct from" matches null, where "=" would
    // match nothing.
    QStringList engs(int table, const QString& god)
    {
        db::Query q(db(), QStringLiteral("select eng, next from columns where tbl = ? and god is not distinct from ")
                              + god + QStringLiteral(" order by next"));
        q.execute({table});
        QStringList out;
        while (q.next())
            out << q.value(0).toString().trimmed() + QLatin1Char('@') + q.value(1).toString();
        return out;
    }
};

} // namespace

TEST_F(ServiceColumnsTest, OneLineAndMultiRowTablesShownInTheGrid)
{
    // A one-line table gets period_, god and lpu_, then N1..N4. A multi-row table also gets row_B
    // and row_A before the value columns, which shifts every N column's next by 2.
    const struct {
        int table;
        bool multiRow;
        QStringList engs;
    } cases[] = {
        {150, false, {"period_@1", "god@2", "lpu_@3", "N1@4", "N2@5", "N3@6", "N4@7"}},
        {151, true, {"period_@1", "god@2", "lpu_@3", "row_B@4", "row_A@5", "N1@6", "N2@7", "N3@8", "N4@9"}},
    };
    for (const auto& c : cases) {
        // Four value columns for 2030 with the default of 2 digits.
        ASSERT_TRUE(write(c.table, 4, c.multiRow, 2030)) << prompter_.transcript().join(QLatin1Char('\n')).toStdString();
        // Tables up to 249 use no structure year in 2030: the records carry none.
        EXPECT_EQ(engs(c.table, QStringLiteral("null")), c.engs) << c.table;
        // Every record, the service columns included, takes decimal_fm '2' from the digits
        // argument.
        EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = ? and decimal_fm = '2'"), {c.table}),
                  c.engs.size());

        const workspace::TableLayout layout = layoutOf(c.table, 2030);
        EXPECT_EQ(layout.multiRow, c.multiRow);
        EXPECT_TRUE(layout.problems.isEmpty()) << layout.problems.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(layout.columns.size(), std::size_t(c.engs.size()));
        for (int i = 1; i <= 4; ++i) {
            // This picks the last four layout columns. With 7 columns, i = 1..4 gives indices
            // 3..6, which are N1..N4.
            const workspace::ColumnInfo& col = layout.columns[layout.columns.size() - 5 + std::size_t(i)];
            EXPECT_EQ(col.kind, workspace::ColumnKind::Number) << c.table << " N" << i;
            EXPECT_EQ(col.field, QStringLiteral("N%1").arg(i));
            // A value column's caption repeats its number on both sides of '|', for example "1|1".
            EXPECT_EQ(col.caption, QStringLiteral("%1|%1").arg(i));
            EXPECT_EQ(col.decimals, 2);
            EXPECT_FALSE(col.readOnly);
        }
    }
    // Each successful write ends with one "Ok!" message.
    EXPECT_EQ(prompter_.messages(), (QStringList{QStringLiteral("Ok!"), QStringLiteral("Ok!")}));
}

TEST_F(ServiceColumnsTest, ARerunAsksAndReplacesOnlyTheChosenStructureYear)
{
    // Table 500 uses 2023 in 2023 and 2024 from 2024 on.
    ASSERT_TRUE(write(500, 2, false, 2023));
    ASSERT_TRUE(write(500, 3, false, 2025));
    EXPECT_EQ(engs(500, QStringLiteral("2023")).size(), 5);
    EXPECT_EQ(engs(500, QStringLiteral("2024")).size(), 6);
    // The grid for 2026 reads the 2024 set.
    EXPECT_EQ(layoutOf(500, 2026).columns.size(), 6u);

    // Cancel changes nothing.
    prompter_.clear();
    prompter_.answer(Answer::Cancel);
    const QByteArray before = digest();
    // Writing 2024 again finds existing columns and asks ServiceColumnsExist with Cancel as
    // default. Cancel returns false and writes nothing.
    EXPECT_FALSE(write(500, 1, true, 2024));
    EXPECT_EQ(digest(), before);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown().front().text, structure::text::ServiceColumnsExist);
    EXPECT_EQ(prompter_.shown().front().defaultButton, Answer::Cancel);

    // OK replaces the 2024 set; the 2023 set stays.
    prompter_.clear();
    prompter_.answer(Answer::Ok);
    // After Ok, the 2024 set becomes multi-row with one value: 5 service columns plus N1. The 2023
    // set keeps its 5 records.
    EXPECT_TRUE(write(500, 1, true, 2024));
    EXPECT_EQ(engs(500, QStringLiteral("2024")),
              (QStringList{"period_@1", "god@2", "lpu_@3", "row_B@4", "row_A@5", "N1@6"}));
    EXPECT_EQ(engs(500, QStringLiteral("2023")).size(), 5);
}

TEST_F(ServiceColumnsTest, AFailureInTheMiddleKeepsTheOldColumns)
{
    ASSERT_TRUE(write(150, 4, false, 2030));
    // Only the insert of N3 fails. The rerun's six value columns reach N3 partway through, so an
    // unchanged digest means the old set is back and nothing of the new one remains.
    failOn(QStringLiteral("columns"), QStringLiteral("before insert"), QStringLiteral("new.eng = 'N3'"));
    const QByteArray before = digest();
    prompter_.clear();
    prompter_.answer(Answer::Ok);
    EXPECT_FALSE(write(150, 6, true, 2030));
    EXPECT_EQ(digest(), before);
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages().front().startsWith(structure::text::ServiceColumnsFailed + QLatin1Char('\n')));
    EXPECT_TRUE(prompter_.messages().front().contains(QStringLiteral("forced failure")));
}

TEST_F(ServiceColumnsTest, NumbersOutOfRangeAreRefused)
{
    const QByteArray before = digest();
    // Table 0, 31 value columns and 10 digits are each refused with their own message, in call
    // order, and nothing is written.
    EXPECT_FALSE(write(0, 1, false, 2030));
    EXPECT_FALSE(write(150, 31, false, 2030));
    EXPECT_FALSE(write(150, 1, false, 2030, 10));
    EXPECT_EQ(prompter_.messages(), (QStringList{structure::text::BadTableNumber, structure::text::BadValueColumns,
                                                 QStringLiteral("Количество знаков после запятой должно быть целым "
                                                                "числом от 0 до 9.")}));
    EXPECT_EQ(digest(), before);
    // With no value columns, only the service columns.
    EXPECT_TRUE(write(150, 0, false, 2030));
    EXPECT_EQ(engs(150, QStringLiteral("null")), (QStringList{"period_@1", "god@2", "lpu_@3"}));
}
