// vexa-batch array ... --format --out: the array written as a document.

#include "ArraysFixture.h"
#include "arrays/ArrayBatch.h"
#include "documents/Spreadsheet.h"
#include "support/BatchRun.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vexa;
using namespace vexa::test;

namespace {

class ArrayDocumentBatch : public ArraysFixture {
protected:
    ArrayDocumentBatch() { arrays::addArrayCommands(commands_); }

    // Every run shares the table, territory "lpu", year and period. QMap::insert replaces a
    // caller's value for any of these four keys. The kind becomes the first positional argument
    // and the database file name the second.
    BatchOutcome run(const QString& kind, QMap<QString, QString> options)
    {
        options.insert(QStringLiteral("table"), QStringLiteral("2"));
        options.insert(QStringLiteral("lpu"), QStringLiteral("010200"));
        options.insert(QStringLiteral("year"), QStringLiteral("2025"));
        options.insert(QStringLiteral("period"), QStringLiteral("I квартал"));
        return runBatch(commands_, QStringLiteral("array"), {kind, db().databaseName()}, options);
    }

    // Outputs go into this folder, which lives as long as the fixture, so each test starts with no
    // files from an earlier one.
    QTemporaryDir dir_;
    batch::Registry commands_;
};

} // namespace

TEST_F(ArrayDocumentBatch, WritesTheArrayInTheFormatAsked)
{
    // No format option is given here. The file is read back as a spreadsheet by its .ods name, and
    // the heading's four lines push the caption down to row 4 and the titles to row 6.
    const QString sheet = dir_.filePath(QStringLiteral("column.ods"));
    const BatchOutcome column = run(QStringLiteral("column"),
                                    {{QStringLiteral("column"), QStringLiteral("3")}, {QStringLiteral("out"), sheet}});
    ASSERT_EQ(column.rc, 0) << column.err.toStdString();
    auto s = documents::openSpreadsheet(sheet);
    EXPECT_EQ(s->text(4, 1), QStringLiteral("Графа: Поступило больных 3")) << "the caption's levels on one line";
    EXPECT_EQ(s->text(6, 1), QStringLiteral("Строки"));
    EXPECT_EQ(s->text(6, 3), QStringLiteral("Березовская ЦРБ")) << "members across: never swapped in a batch";

    // The name ends in .txt but the format asks for html. The contents are searched for the HTML
    // heading line, so the explicit format is what decides the contents.
    const QString page = dir_.filePath(QStringLiteral("row.txt"));
    const BatchOutcome row = run(QStringLiteral("row"), {{QStringLiteral("row"), QStringLiteral("2")},
                                                         {QStringLiteral("format"), QStringLiteral("html")},
                                                         {QStringLiteral("out"), page}});
    ASSERT_EQ(row.rc, 0) << row.err.toStdString();
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Территория: Березовский район (010200);    Отчетный период: I квартал, "
                                             "2025 год;    Строка: терапевтические (002)")))
        << html.left(600).toStdString();

    struct Case {
        QMap<QString, QString> options;
        int rc;
    };
    // Each refusal sets its expected exit code. Format rtf is refused with 2, xlsx with no out is
    // refused with 2, and an out that names the database file itself is refused with 1.
    const Case refused[] = {
        {{{QStringLiteral("format"), QStringLiteral("rtf")}, {QStringLiteral("out"), dir_.filePath("a.rtf")}}, 2},
        {{{QStringLiteral("format"), QStringLiteral("xlsx")}}, 2},
        {{{QStringLiteral("out"), db().databaseName()}, {QStringLiteral("format"), QStringLiteral("xlsx")}}, 1},
    };
    for (const Case& c : refused) {
        QMap<QString, QString> options = c.options;
        // Every refusal is otherwise the row-2 run that succeeded above, so only the listed
        // options differ.
        options.insert(QStringLiteral("row"), QStringLiteral("2"));
        const BatchOutcome o = run(QStringLiteral("row"), options);
        EXPECT_EQ(o.rc, c.rc) << o.err.toStdString();
        EXPECT_FALSE(o.err.isEmpty());
    }
    // The refused rtf run must leave no file behind.
    EXPECT_FALSE(QFile::exists(dir_.filePath("a.rtf")));
}
