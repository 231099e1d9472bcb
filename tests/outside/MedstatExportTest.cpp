/*
 * Drives MedstatExport through MedstatFixture: svod inserts rows, run exports one table to
 * MEDCTAT.DBF, and dbfRecords turns the records back into text lines to compare. The tests cover
 * how table 102 rows are written, how table 105 remaps rows and adds per-territory yearly sums
 * plus a second table code, refusals that leave the file untouched, the question asked before a
 * year already in the file is appended again, byte-identical rollback when a value overflows, and
 * keeping the file's own field layout.
 */
#include "MedstatFixture.h"

#include "outside/DbfFile.h"

namespace vexa::test {
namespace {

using outside::MedstatOutcome;

// An empty subclass that only gives these tests their own suite name.
class MedstatExportTest : public MedstatFixture {};

TEST_F(MedstatExportTest, Table102GoesRowByRowWithEmptyFieldsForNulls)
{
    // Traced record: year 2023 becomes "23", lpu 170598 becomes "0598", and N1, N2 and N4 go to
    // A84, A85 and A87 with two decimals; the null N3 leaves A86 empty, so dbfRecords omits it.
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("001"), {{1, 10}, {2, 20}, {3, std::nullopt}, {4, 40.5}});
    svod(102, QStringLiteral("010200"), 2024, QStringLiteral("002"), {{1, 1}, {5, 99}});
    // Neither this quarterly row nor the table 103 row below may appear, which is why only 2
    // records are expected.
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("001"), {{1, 7}}, QStringLiteral("IV")); // not yearly
    svod(103, QStringLiteral("170598"), 2023, QStringLiteral("001"), {{1, 7}});                      // another table

    const MedstatOutcome o = run(102);
    EXPECT_EQ(o.result, MedstatOutcome::Result::Done);
    EXPECT_EQ(o.records, 2);
    EXPECT_EQ(dbfRecords(file_), (QStringList{
                                     "23 0598 0300000 003600 001 A84=10.00 A85=20.00 A87=40.50",
                                     "24 0200 0300000 003600 002 A84=1.00",
                                 }));
    EXPECT_EQ(progress_.position(), 100);
}

// For table 105, row 096 is written as 081 and row 101 as 001, row 015 is dropped, and a row whose
// only value is null (002) still yields a record.
TEST_F(MedstatExportTest, Table105RemapsRowsAddsYearlySumsAndTheExtraTable)
{
    const QString region = QStringLiteral("170598"), district = QStringLiteral("010200");
    svod(105, region, 2023, QStringLiteral("101"), {{1, 1}, {19, 19}});
    svod(105, region, 2023, QStringLiteral("096"), {{3, 3}});
    svod(105, region, 2023, QStringLiteral("002"), {{1, std::nullopt}});
    svod(105, region, 2023, QStringLiteral("015"), {{1, 5}}); // not a Medstat row
    svod(105, region, 2023, QStringLiteral("092"), {{1, 2}, {3, std::nullopt}});
    svod(105, region, 2023, QStringLiteral("093"), {{1, 3}});
    svod(105, region, 2023, QStringLiteral("001"), {{15, 150}});
    svod(105, region, 2024, QStringLiteral("291"), {{5, 4}});
    svod(105, district, 2024, QStringLiteral("017"), {{7, 6}});
    svod(105, district, 2024, QStringLiteral("171"), {{7, 1}, {8, 2}});

    // The district comes first in the territory list; a territory without
    // rows gets no sums.
    const MedstatOutcome o = run(105, {district, QStringLiteral("010300"), region});
    // The sums follow the territory order. District 2024: row 017 N7=6 plus row 171 N7=1 gives 017
    // A86=7.00. Region 2023: 092 N1=2 plus 093 N1=3 gives 080 A83=5.00, with the null N3 adding
    // nothing. Row 001's N15 appears only under code 003101, as A81.
    EXPECT_EQ(o.result, MedstatOutcome::Result::Done);
    EXPECT_EQ(dbfRecords(file_), (QStringList{
                                     "23 0598 0300000 003100 002",
                                     "23 0598 0300000 003100 081 A84=3.00",
                                     "23 0598 0300000 003100 001 A83=1.00 A813=19.00",
                                     "24 0200 0300000 003100 017 A86=7.00 A87=2.00",
                                     "23 0598 0300000 003100 080 A83=5.00",
                                     "24 0598 0300000 003100 029 A85=4.00",
                                     "23 0598 0300000 003101 001 A81=150.00",
                                 }));
}

// Each refusal is checked against the bytes taken before, so a refusal that still wrote something
// would fail here.
TEST_F(MedstatExportTest, RefusalsLeaveTheFileAsItWas)
{
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("001"), {{1, 10}});
    const QByteArray before = fileBytes(file_);

    EXPECT_EQ(run(400).result, MedstatOutcome::Result::NotMapped);
    EXPECT_EQ(prompter_.messages(), QStringList{outside::MedstatNotExported});
    EXPECT_EQ(fileBytes(file_), before);

    // A mapped table without yearly consolidated rows appends nothing.
    const MedstatOutcome none = run(104);
    EXPECT_EQ(none.result, MedstatOutcome::Result::Done);
    EXPECT_EQ(none.records, 0);
    EXPECT_EQ(fileBytes(file_), before);

    // The prompter is cleared before each run, so the size of 1 counts only that run's message.
    // The renamed file gives a message naming the file; the removed folder gives one naming the
    // folder.
    prompter_.clear();
    QFile::rename(file_, file_ + QStringLiteral(".away"));
    EXPECT_EQ(run(102).result, MedstatOutcome::Result::NoFile);
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages().first().contains(file_)) << prompter_.messages().first().toStdString();

    prompter_.clear();
    const QString folder = QFileInfo(file_).absolutePath();
    QDir(folder).removeRecursively();
    EXPECT_EQ(run(102).result, MedstatOutcome::Result::NoFile);
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages().first().contains(folder)) << prompter_.messages().first().toStdString();
}

// The first run writes one record for 2023. Answering No to the question about 2023 leaves the
// file as it was and yields Declined.
TEST_F(MedstatExportTest, AYearTheFileHoldsIsAppendedAgainOnlyWhenConfirmed)
{
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("001"), {{1, 10}});
    ASSERT_EQ(run(102).result, MedstatOutcome::Result::Done);
    const QByteArray once = fileBytes(file_);

    prompter_.answer(Answer::No);
    EXPECT_EQ(run(102).result, MedstatOutcome::Result::Declined);
    EXPECT_EQ(fileBytes(file_), once);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_TRUE(prompter_.shown().back().text.contains(QStringLiteral("2023")));

    // Another year of the same table goes without a question.
    svod(102, QStringLiteral("170598"), 2024, QStringLiteral("001"), {{1, 11}});
    // 2023 is still in the file, so a question is asked again and uses up the queued Yes (pending
    // 0). The rows for both years are appended: 1 + 2 = 3 records.
    prompter_.answer(Answer::Yes);
    EXPECT_EQ(run(102).result, MedstatOutcome::Result::Done);
    EXPECT_EQ(dbfRecords(file_).size(), 3);
    EXPECT_EQ(prompter_.pending(), 0u);
}

TEST_F(MedstatExportTest, AFailureInTheMiddleLeavesTheFileByteIdentical)
{
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("001"), {{1, 10}});
    // 9e13 printed with two decimals is 17 characters, more than the 15 the field allows, so the
    // second row makes the write throw after the first row has been formatted.
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("002"), {{1, 9e13}}); // wider than N(15,2)
    const QByteArray before = fileBytes(file_);

    EXPECT_THROW(run(102), outside::DbfError);
    EXPECT_EQ(fileBytes(file_), before);
    // The folder must hold only MEDCTAT.DBF afterwards, so no other file is left behind in it.
    EXPECT_EQ(QDir(QFileInfo(file_).absolutePath()).entryList(QDir::Files), QStringList{"MEDCTAT.DBF"});
}

// Replaces the standard file with one where A6, A84, A86 and A87 are N with 0 decimals and A85 is
// character, to check that the export formats values by the file's fields.
TEST_F(MedstatExportTest, TheFilesOwnFieldTypesAndWidthsAreKept)
{
    // A file whose row code is numeric and whose values are whole numbers.
    QFile::remove(file_);
    using outside::DbfField;
    outside::DbfFile::create(file_, {DbfField{"A1", 'C', 2, 0}, DbfField{"A2", 'C', 4, 0}, DbfField{"A4", 'C', 7, 0},
                                     DbfField{"A5", 'C', 6, 0}, DbfField{"A6", 'N', 3, 0}, DbfField{"A84", 'N', 8, 0},
                                     DbfField{"A85", 'C', 10, 0}, DbfField{"A86", 'N', 8, 0}, DbfField{"A87", 'N', 8, 0}});
    svod(102, QStringLiteral("170598"), 2023, QStringLiteral("007"), {{1, 12}, {2, 3.5}});
    // The comparison starts at byte 32 because the first 32 bytes of a dBase header hold the
    // record count, which the append changes; the 9 field descriptors of 32 bytes each follow it.
    const QByteArray header = fileBytes(file_).left(32 + 9 * 32);

    ASSERT_EQ(run(102).result, MedstatOutcome::Result::Done);
    // Row code 007 goes to the numeric A6 as 7, and 12 and 3.5 are written without the two fixed
    // decimals of the standard file.
    EXPECT_EQ(dbfRecords(file_), QStringList{"23 0598 0300000 003600 7 A84=12 A85=3.5"});
    const QByteArray after = fileBytes(file_);
    EXPECT_EQ(after.mid(32, 9 * 32), header.mid(32)); // the field descriptors
}

} // namespace
} // namespace vexa::test
