// Sections of a report table: added with the layout of the chosen
// structure year, MOVE links both ways, shown in the grid; removed with
// their data and links; refusals; a failure in the middle leaves the
// database as it was.

#include "StructureFixture.h"
#include "db/StructureYear.h"
#include "structure/Sections.h"

using namespace vexa;
using namespace vexa::test;
using structure::SectionEditor;

namespace {

// Title of table 2 in the demo data. A section's title is this text plus a suffix that carries the
// section number, and the removal question quotes that full title.
const QString BedsTitle = QStringLiteral("Коечный фонд и движение больных круглосуточного стационара");

// Each test builds a new SectionEditor on the fixture's database and prompter. Scripted answers
// and recorded messages therefore carry across the editor calls within one test until
// prompter_.clear().
class SectionTest : public StructureFixture {
protected:
    SectionEditor editor() { return SectionEditor(db(), prompter_); }

    // Reads one field of a table's tblname record. The number is passed through
    // structure::tableKey rather than as a bare int, and the result is trimmed so that padded text
    // compares equal to the expected literal.
    QString tblnameField(int ntbl, const char* field)
    {
        // The field name is spliced into the SQL because a column name cannot be a bound
        // parameter. Only the key is bound.
        return db().scalarText(QStringLiteral("select %1 from tblname where ntbl = ?").arg(QLatin1String(field)),
                               {structure::tableKey(ntbl)}).trimmed();
    }
    // Gives every MOVE link as "a>b" with both ends trimmed, ordered by that text in SQL. A link
    // from 002 to 403 reads "002>403", so whole lists can be compared with EXPECT_EQ.
    QStringList moveLinks()
    {
        QStringList links;
        db::Query q(db(), QStringLiteral("select trim(a) || '>' || trim(b) from move order by 1"));
        q.execute();
        while (q.next())
            links << q.value(0).toString();
        return links;
    }
    // Writes one data row for table ntbl into the named data table (tbl or svod), with a fixed
    // institution, period, year, row and N1. It then commits retaining, so a later digest or
    // removal sees the row.
    void addData(int ntbl, const QString& table)
    {
        db().execute(QStringLiteral("insert into ") + table
                         + QStringLiteral(" (ntbl, lpu, period, god, \"ROW\", n1) values (?, '170101', 'I', 2030, '001', 5)"),
                     {ntbl});
        db().commitRetaining();
    }
};

} // namespace

// Section codes put the two-digit section number in places 4 and 5 of the form code. In the first
// case "0160000" with section 1 becomes "0160100", and section 12 turns "0160300" into "0161200".
TEST(SectionCodes, FormAndRowCodes)
{
    EXPECT_EQ(structure::sectionFormKod(QStringLiteral("0160000"), 1), QStringLiteral("0160100"));
    EXPECT_EQ(structure::sectionFormKod(QStringLiteral("0160300"), 12), QStringLiteral("0161200"));
    // A source that is a section keeps its places 6 and 7 in the row code.
    EXPECT_EQ(structure::sectionRowCode(QStringLiteral("0160000"), QStringLiteral("002000"), 7),
              QStringLiteral("0160700002000"));
    // The row code is the section's form code, then places 6 and 7 of the source's form code, then
    // the tblkod. Here "0160" + "07" + "12" + "002000" gives "0160712002000".
    EXPECT_EQ(structure::sectionRowCode(QStringLiteral("0160012"), QStringLiteral("002000"), 7),
              QStringLiteral("0160712002000"));
    // Only these two cases show isSection. A zero section part ("00") is not a section, and "01"
    // is.
    EXPECT_FALSE(structure::isSection(QStringLiteral("0160000")));
    EXPECT_TRUE(structure::isSection(QStringLiteral("0160100")));
}

TEST_F(SectionTest, AddedWithLayoutAndLinksShownInGridThenRemovedWithData)
{
    // The source's layout and links are counted before the addition so that the copy can be
    // compared with them.
    const auto sourceColumns = countOf(QStringLiteral("select count(*) from columns where tbl = 2"));
    const auto sourceRows = countOf(QStringLiteral("select count(*) from \"ROWS\" where tbl = 2"));
    const QStringList linksBefore = moveLinks();
    // gen_id with increment 0 reads the generator without advancing it. Every key written by the
    // addition must be greater than this value.
    const auto generator = countOf(QStringLiteral("select gen_id(gen_columns_id, 0) from rdb$database"));

    // Adds section 1 of table 2 for 2030. The result is the new table number, or empty when
    // refused.
    const std::optional<int> added = editor().add(2, 1, 2030);
    // On failure the prompter transcript is printed, which holds the refusal or error text.
    ASSERT_TRUE(added) << prompter_.transcript().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(*added, 403); // the greatest number of the demo is 402
    EXPECT_EQ(prompter_.messages().last(), structure::text::SectionAdded);
    EXPECT_EQ(tblnameField(403, "formkod"), QStringLiteral("0160100"));
    EXPECT_EQ(tblnameField(403, "tblkod"), QStringLiteral("002000"));
    EXPECT_EQ(tblnameField(403, "tblname"), QStringLiteral("010"));
    EXPECT_EQ(tblnameField(403, "vidsvoda"), QStringLiteral("свод:_сумма"));
    EXPECT_EQ(tblnameField(403, "b"), BedsTitle + QStringLiteral(", разрез 1"));

    // The records of a year-independent source are written under the
    // structure year the section's own number uses for 2030, so the grid
    // shows the section for that year.
    const int year = *db::structureYear(403, 2030);
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 403 and god = ?"), {year}), sourceColumns);
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from \"ROWS\" where tbl = 403 and god = ?"), {year}), sourceRows);
    // Every copied row must carry the section row code built from formkod 0160100 and tblkod
    // 002000, with no row left under another code.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from \"ROWS\" where tbl = 403 and c <> '0160100002000'")), 0);
    // Keys from the generator, in the source's order.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 403 and (autoinc <> next or autoinc <= ?)"),
                      {generator}),
              0);
    // Exactly two new MOVE records touch 403, one in each direction, and both have generator keys.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from move where (a = '403' or b = '403') and autoinc > ?"),
                      {generator}),
              2);
    // The expected links are the old list plus the two new ones, sorted to match the SQL ordering
    // of moveLinks().
    QStringList links = linksBefore;
    links << QStringLiteral("002>403") << QStringLiteral("403>002");
    links.sort();
    EXPECT_EQ(moveLinks(), links);

    // The grid's layout of the section for 2030 must match the source's layout column by column,
    // and the grid must report no problems.
    const workspace::TableLayout layout = layoutOf(403, 2030);
    const workspace::TableLayout source = layoutOf(2, 2030);
    ASSERT_EQ(layout.columns.size(), source.columns.size());
    for (std::size_t i = 0; i < layout.columns.size(); ++i)
        EXPECT_EQ(layout.columns[i].eng, source.columns[i].eng);
    EXPECT_EQ(layout.rows.size(), source.rows.size());
    EXPECT_TRUE(layout.problems.isEmpty()) << layout.problems.join(QLatin1Char(' ')).toStdString();

    // The same section again is refused and adds nothing.
    prompter_.clear();
    // A second addition of the same section number is refused with only SectionExists. There is
    // still exactly one tblname record with formkod 0160100.
    EXPECT_FALSE(editor().add(2, 1, 2030));
    EXPECT_EQ(prompter_.messages(), QStringList{structure::text::SectionExists});
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from tblname where formkod = '0160100'")), 1);

    // Removal: the question, then the record, the data, the layout and the links.
    addData(403, QStringLiteral("tbl"));
    addData(403, QStringLiteral("svod"));
    // The source's own data is counted so the test can show that removing the section leaves table
    // 2 untouched.
    const auto sourceData = countOf(QStringLiteral("select count(*) from tbl where ntbl = 2"));
    prompter_.clear();
    // The scripted Ok answers the deletion question that remove() asks first.
    prompter_.answer(Answer::Ok);
    EXPECT_TRUE(editor().remove(403));
    ASSERT_FALSE(prompter_.shown().empty());
    // The first prompt is the deletion question. Its default button is Cancel, so an accidental
    // Enter keeps the data.
    EXPECT_EQ(prompter_.shown().front().caption, caption::Deletion);
    EXPECT_EQ(prompter_.shown().front().text,
              QStringLiteral("При удалении разреза (") + BedsTitle
                  + QStringLiteral(", разрез 1) будут удалены все данные по нему за все периоды по всем "
                                   "территориям.Удалить данные?"));
    EXPECT_EQ(prompter_.shown().front().defaultButton, Answer::Cancel);
    EXPECT_EQ(prompter_.messages().last(), structure::text::SectionRemoved);
    // Each of these counts must be zero after removal. tblname is queried with the text '403' and
    // the other tables with the number.
    for (const char* sql : {"select count(*) from tblname where ntbl = '403'", "select count(*) from tbl where ntbl = 403",
                            "select count(*) from svod where ntbl = 403", "select count(*) from columns where tbl = 403",
                            "select count(*) from \"ROWS\" where tbl = 403",
                            "select count(*) from move where a = '403' or b = '403'"})
        EXPECT_EQ(countOf(QString::fromUtf8(sql)), 0) << sql;
    EXPECT_EQ(moveLinks(), linksBefore);
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from tbl where ntbl = 2")), sourceData);
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 2")), sourceColumns);
}

// Year 2023 takes section 1 and 2025 takes section 2, so the second addition is not refused as an
// existing section. Columns and rows of the new table are counted for every year but compared with
// the source's count for the chosen year only, which proves that only one year's layout was
// copied.
TEST_F(SectionTest, CopiesOnlyTheChosenStructureYear)
{
    // Table 260 keeps rows and columns for 2023 and 2024; 2024 added a row and a column.
    for (const int year : {2023, 2025}) {
        const int sourceYear = *db::structureYear(260, year);
        const auto columns = countOf(QStringLiteral("select count(*) from columns where tbl = 260 and god = ?"), {sourceYear});
        const auto rows = countOf(QStringLiteral("select count(*) from \"ROWS\" where tbl = 260 and god = ?"), {sourceYear});
        // This guards against a trivial pass where both counts are zero.
        ASSERT_GT(rows, 0);

        const std::optional<int> added = editor().add(260, year == 2023 ? 1 : 2, year);
        ASSERT_TRUE(added) << prompter_.transcript().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = ?"), {*added}), columns) << year;
        EXPECT_EQ(countOf(QStringLiteral("select count(*) from \"ROWS\" where tbl = ?"), {*added}), rows) << year;
        const workspace::TableLayout layout = layoutOf(*added, year);
        EXPECT_EQ(std::int64_t(layout.columns.size()), columns) << year;
        EXPECT_EQ(std::int64_t(layout.rows.size()), rows) << year;
    }
}

TEST_F(SectionTest, RefusalsAndCancelChangeNothing)
{
    // The digest before any change is kept to prove later that the additions did change it.
    const QByteArray before = digest();

    // A table that is no section: refused before any question.
    EXPECT_FALSE(editor().remove(2));
    EXPECT_EQ(prompter_.transcript(), QStringList{caption::Message + QStringLiteral(": ") + structure::text::NoSections});

    // Cancel to the question.
    ASSERT_TRUE(editor().add(2, 5, 2030));
    const QByteArray added = digest();
    const int section = *structure::findSection(db(), 2, 5);
    prompter_.clear();
    prompter_.answer(Answer::Cancel);
    // With Cancel the removal returns false, shows no message and leaves the digest unchanged.
    EXPECT_FALSE(editor().remove(section));
    EXPECT_TRUE(prompter_.messages().isEmpty());
    EXPECT_EQ(digest(), added);

    // Numbers out of range, unknown tables.
    prompter_.clear();
    // Section numbers 0 and 100 fall outside the accepted 1..99, and table 777 is unknown. Each
    // refusal gives one message, three in all, and writes nothing.
    EXPECT_FALSE(editor().add(2, 0, 2030));
    EXPECT_FALSE(editor().add(2, 100, 2030));
    EXPECT_FALSE(editor().add(777, 1, 2030));
    EXPECT_EQ(prompter_.messages().size(), 3);
    EXPECT_EQ(digest(), added);
    // The digest really differs after an addition, so the equal digests above are not vacuous.
    EXPECT_NE(before, added);
}

TEST_F(SectionTest, AnAdditionThatFailsLeavesTheDatabaseAsItWas)
{
    // Addition: the first MOVE link fails after the record, columns and rows were written.
    failOn(QStringLiteral("move"), QStringLiteral("before insert"));
    const QByteArray before = digest();
    EXPECT_FALSE(editor().add(2, 1, 2030));
    EXPECT_EQ(digest(), before);
    ASSERT_EQ(prompter_.messages().size(), 1);
    // The failure message is SectionAddFailed, a newline, and then the database error text, which
    // includes the trigger exception's message.
    EXPECT_TRUE(prompter_.messages().front().startsWith(structure::text::SectionAddFailed + QLatin1Char('\n')));
    EXPECT_TRUE(prompter_.messages().front().contains(QStringLiteral("forced failure")))
        << prompter_.messages().front().toStdString();
}

TEST_F(SectionTest, ARemovalThatFailsKeepsTheSectionAndItsData)
{
    ASSERT_TRUE(editor().add(2, 1, 2030));
    addData(403, QStringLiteral("tbl"));
    // The rows are deleted after the record, the data and the columns.
    failOn(QStringLiteral("\"ROWS\""), QStringLiteral("before delete"));
    const QByteArray before = digest();
    prompter_.clear();
    prompter_.answer(Answer::Ok);
    EXPECT_FALSE(editor().remove(403));
    EXPECT_EQ(digest(), before);
    EXPECT_TRUE(prompter_.messages().last().startsWith(structure::text::SectionRemoveFailed + QLatin1Char('\n')));
    // The data row written for 403 survives the failed removal.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from tbl where ntbl = 403")), 1);
}
