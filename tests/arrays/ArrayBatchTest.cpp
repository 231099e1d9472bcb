// vexa-batch array row|column on the demo database.

#include "ArraysFixture.h"
#include "arrays/ArrayBatch.h"
#include "support/BatchRun.h"

using namespace vexa;
using namespace vexa::test;

namespace {

// Registers the array commands once per fixture, so every run goes through the same registry.
class ArrayBatchTest : public ArraysFixture {
protected:
    ArrayBatchTest() { arrays::addArrayCommands(commands_); }

    // Fills in table 2, territory 010200 and year 2025 over the caller's options. The kind and the
    // database path are the positional arguments.
    BatchOutcome run(const QString& kind, QMap<QString, QString> options)
    {
        options.insert(QStringLiteral("table"), QStringLiteral("2"));
        options.insert(QStringLiteral("lpu"), QStringLiteral("010200"));
        options.insert(QStringLiteral("year"), QStringLiteral("2025"));
        return runBatch(commands_, QStringLiteral("array"), {kind, db().databaseName()}, options);
    }

    batch::Registry commands_;
};

} // namespace

TEST_F(ArrayBatchTest, PrintsTheGridAsTabSeparatedLinesAndLeavesNoRows)
{
    // A row array of row 2 for the first quarter, written to standard output.
    const BatchOutcome row = run(QStringLiteral("row"), {{QStringLiteral("period"), QStringLiteral("I квартал")},
                                                         {QStringLiteral("row"), QStringLiteral("2")}});
    ASSERT_EQ(row.rc, 0) << row.err.toStdString();
    const QStringList rowLines = row.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Header columns are separated by tabs, and a column title ends with its number.
    EXPECT_TRUE(rowLines.value(0).startsWith(QStringLiteral("Учреждение\tПрофиль коек\tстр\tКоек на конец периода 1\t")));
    EXPECT_TRUE(rowLines.value(1).startsWith(QStringLiteral("Березовская ЦРБ\tтерапевтические\t002\t")));
    // The district's own line comes last.
    EXPECT_TRUE(rowLines.last().startsWith(QStringLiteral("Березовский район\t")));

    // A selection code instead of the chooser's text; the column by its number.
    const BatchOutcome column = run(QStringLiteral("column"), {{QStringLiteral("period"), QStringLiteral("год")},
                                                               {QStringLiteral("column"), QStringLiteral("3")}});
    ASSERT_EQ(column.rc, 0) << column.err.toStdString();
    const QStringList columnLines = column.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(columnLines.value(0), QStringLiteral("Строки\tстр\tБерезовская ЦРБ\tСосновская участковая больница\t"
                                                   "Березовская стоматологическая поликлиника\tБерезовский район"));
    // One header line and six rows, from total row 001 to row 006.
    EXPECT_EQ(columnLines.size(), 7);
    EXPECT_TRUE(columnLines.value(1).startsWith(QStringLiteral("Всего коек (сумма строк 2-6)\t001\t")));

    // Neither the temp rows of 2025 nor grarray may be left behind after a run.
    EXPECT_EQ(count(QStringLiteral("select count(*) from temp where god = 2025")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from grarray")), 0);
}

TEST_F(ArrayBatchTest, RefusesAPeriodTheThemeDoesNotHave)
{
    // A month is refused for this quarterly theme with exit code 1.
    const BatchOutcome o = run(QStringLiteral("row"), {{QStringLiteral("period"), QStringLiteral("Март")},
                                                       {QStringLiteral("row"), QStringLiteral("2")}});
    EXPECT_EQ(o.rc, 1);
    EXPECT_TRUE(o.err.startsWith(QStringLiteral("Неверный отчетный период!"))) << o.err.toStdString();
}
