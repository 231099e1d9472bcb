// vexa-batch precision, section add|remove and new-table on the demo
// database, and their refusals.

#include "StructureFixture.h"
#include "structure/StructureBatch.h"
#include "support/BatchRun.h"

using namespace vexa;
using namespace vexa::test;

namespace {

// The fixture registers the structure commands in its own registry, and each run goes through
// runBatch with that registry.
class SectionBatchTest : public StructureFixture {
protected:
    SectionBatchTest() { structure::addStructureCommands(commands_); }

    BatchOutcome run(const QString& command, const QStringList& positional, const QMap<QString, QString>& options,
                     const QStringList& flags = {})
    {
        BatchOutcome o = runBatch(commands_, command, positional, options, flags);
        db().commitRetaining(); // see the other connection's work
        return o;
    }

    batch::Registry commands_;
};

} // namespace

TEST_F(SectionBatchTest, PrecisionSectionAndNewTable)
{
    // The database path is positional, while table and digits are options. Success means rc 0 and
    // "ok" on output.
    BatchOutcome o = run(QStringLiteral("precision"), {t_.path}, {{"table", "3"}, {"digits", "4"}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_EQ(o.out.trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 3 and decimal_fm <> '4'")), 0);

    // Adding section 2 of table 3 for 2030 creates table 403 with formkod '0160200'.
    o = run(QStringLiteral("section"), {QStringLiteral("add"), t_.path},
            {{"table", "3"}, {"number", "2"}, {"year", "2030"}});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Номер таблицы разреза: 403"))) << o.out.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from tblname where ntbl = '403' and formkod = '0160200'")), 1);

    // Removal only when confirmed.
    o = run(QStringLiteral("section"), {QStringLiteral("remove"), t_.path}, {{"table", "3"}, {"number", "2"}});
    // Without the yes flag, the removal returns rc 1 and table 403 stays.
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from tblname where ntbl = '403'")), 1);
    o = run(QStringLiteral("section"), {QStringLiteral("remove"), t_.path}, {{"table", "3"}, {"number", "2"}},
            {QStringLiteral("yes")});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("Разрез удален."))) << o.out.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from tblname where ntbl = '403'")), 0);
    // Removing the section also clears the columns of table 403.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 403")), 0);

    // A new multi-row table 160 with 3 columns gives 8 rows in columns.
    o = run(QStringLiteral("new-table"), {t_.path}, {{"table", "160"}, {"columns", "3"}, {"digits", "1"}},
            {QStringLiteral("multi-row")});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 160")), 8);
    // Again: refused without --replace, replaced with it.
    o = run(QStringLiteral("new-table"), {t_.path}, {{"table", "160"}, {"columns", "2"}});
    // Table 160 already exists, so without replace the command returns rc 1 and the 8 column rows
    // stay.
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 160")), 8);
    o = run(QStringLiteral("new-table"), {t_.path}, {{"table", "160"}, {"columns", "2"}}, {QStringLiteral("replace")});
    ASSERT_EQ(o.rc, 0) << o.err.toStdString();
    // With replace, the two-column version gives 5 rows in columns.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from columns where tbl = 160")), 5);
}

// Each bad input must return rc 2 with error text and change nothing. The cases are digits 10,
// missing digits, section number 100, the unknown action move, and a column count that is not a
// number.
TEST_F(SectionBatchTest, RefusesBadNumbers)
{
    const struct {
        const char* command;
        QStringList positional;
        QMap<QString, QString> options;
    } cases[] = {
        {"precision", {}, {{"table", "3"}, {"digits", "10"}}},
        {"precision", {}, {{"table", "3"}}},
        {"section", {"add"}, {{"table", "3"}, {"number", "100"}}},
        {"section", {"move"}, {{"table", "3"}, {"number", "1"}}},
        {"new-table", {}, {{"table", "160"}, {"columns", "x"}}},
    };
    const QByteArray before = digest();
    for (const auto& c : cases) {
        // The database path is appended after any action word, so it is always the last positional
        // argument.
        QStringList positional = c.positional;
        positional << t_.path;
        const BatchOutcome o = run(QString::fromUtf8(c.command), positional, c.options);
        // Rc 2 marks bad arguments, apart from the rc 1 refusals in the test above.
        EXPECT_EQ(o.rc, 2) << c.command;
        EXPECT_FALSE(o.err.isEmpty()) << c.command;
    }
    EXPECT_EQ(digest(), before);
}
