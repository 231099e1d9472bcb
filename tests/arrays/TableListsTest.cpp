// The row and column lists of a table, read for the structure year of the
// chosen year.

#include "ArraysFixture.h"
#include "arrays/TableLists.h"

using namespace vexa;
using namespace vexa::arrays;
using namespace vexa::test;

namespace {

constexpr int Table = 900; // keeps year versions: 2030 reads the 2024 structure

class TableListsTest : public ArraysFixture {
protected:
    // Tests call this again inside their case loops, so each case starts with table 900 empty of
    // rows and columns.
    void SetUp() override
    {
        ArraysFixture::SetUp();
        db().execute(QStringLiteral("delete from \"ROWS\" where tbl = ?"), {Table});
        db().execute(QStringLiteral("delete from columns where tbl = ?"), {Table});
        db().commitRetaining();
    }

    // Rows "code:next" in ITEM order.
    static void rows(const QStringList& list, int god = 2024)
    {
        int item = 0;
        for (const QString& r : list) {
            // An empty part after the colon writes no NEXT value, and ITEM numbers count from 1 in
            // list order.
            const QString code = r.section(QLatin1Char(':'), 0, 0), next = r.section(QLatin1Char(':'), 1, 1);
            db().execute(QStringLiteral("insert into \"ROWS\" (a, b, c, next, item, tbl, god) values (?, ?, ?, ?, ?, ?, ?)"),
                         {code, QStringLiteral("Строка ") + code, QStringLiteral("0000000000000"),
                          next.isEmpty() ? db::Value() : db::Value(next), ++item, Table, god});
        }
        db().commitRetaining();
    }

    static void column(const QString& eng, const QString& rus, int next, int god = 2024)
    {
        db().execute(QStringLiteral("insert into columns (autoinc, tbl, eng, rus, next, god) values "
                                    "(gen_id(gen_columns_id, 1), ?, ?, ?, ?, ?)"),
                     {Table, eng, rus, next, god});
        db().commitRetaining();
    }

    QString walk(int year = ArrayYear)
    {
        QStringList codes;
        for (const RowEntry& r : rowList(db(), Table, year, prompter_))
            codes << r.code;
        return codes.join(QLatin1Char(' '));
    }
};

} // namespace

TEST_F(TableListsTest, RowListFollowsNextOrTheFollowingNumber)
{
    struct Case {
        const char* name;
        QStringList rows;
        const char* expected;
        bool warned;
    } cases[] = {
        {"numbers until one is missing", {"001:", "002:", "003:", "005:"}, "001 002 003", false},
        {"NEXT jumps, then numbers again", {"001:3", "002:", "003:", "004:"}, "001 003 004", false},
        {"NEXT names a missing row", {"001:", "002:7", "003:"}, "001 002", true},
        {"a NEXT loop ends at the table's size", {"001:2", "002:1"}, "001 002", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again per case so that rows from the previous case cannot join the chain.
        SetUp();
        prompter_.clear();
        rows(c.rows);
        // The walk stops quietly where the following number is absent. It warns only when NEXT
        // names a row that does not exist.
        EXPECT_EQ(walk(), QString::fromUtf8(c.expected));
        if (c.warned)
            EXPECT_EQ(prompter_.transcript(), QStringList{QStringLiteral("Ошибка: ") + BrokenRowChainText});
        else
            EXPECT_TRUE(prompter_.shown().empty());
    }
}

TEST_F(TableListsTest, ListsComeFromTheStructureOfTheChosenYear)
{
    rows({"001:", "002:", "003:"}, 2024);
    rows({"001:", "002:"}, 2022);
    column(QStringLiteral("row_B"), QStringLiteral("Наименование|1=200"), 1);
    column(QStringLiteral("N1"), QStringLiteral("Всего|2=70"), 2);
    column(QStringLiteral("N2"), QStringLiteral("Без номера"), 3);
    column(QStringLiteral("N3"), QStringLiteral("Умерло|в т.ч. дети|4"), 4);
    column(QStringLiteral("N4"), QStringLiteral("Умерло|в т.ч. дети|5=60"), 5);
    column(QStringLiteral("N1"), QStringLiteral("Всего в 2022 году|2=70"), 1, 2022);

    EXPECT_EQ(walk(2030), QStringLiteral("001 002 003"));
    // 2022 keeps its own structure, two rows, while 2030 falls back to 2024's three.
    EXPECT_EQ(walk(2022), QStringLiteral("001 002"));

    const auto describe = [](const std::vector<ColumnEntry>& list) {
        QStringList out;
        for (const ColumnEntry& c : list)
            out << QStringLiteral("%1 %2 %3").arg(c.number).arg(c.field, c.caption);
        return out;
    };
    // Only N1 and N4 come back, numbered by the figure after the last pipe and with the part from
    // "=" cut off. row_B, N2 without a number and N3 without "=" are not listed.
    EXPECT_EQ(describe(columnList(db(), Table, 2030)),
              (QStringList{QStringLiteral("2 N1 Всего|2"), QStringLiteral("5 N4 Умерло|в т.ч. дети|5")}));
    EXPECT_EQ(describe(columnList(db(), Table, 2022)), QStringList{QStringLiteral("2 N1 Всего в 2022 году|2")});
    // A row entry's caption is its name followed by its code in parentheses.
    EXPECT_EQ(RowEntry({QStringLiteral("002"), QStringLiteral("Строка")}).caption(), QStringLiteral("Строка (002)"));
}
