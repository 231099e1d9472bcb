// The grid model on the demo: what it shows, and the rules of typing into it.

#include "WorkspaceFixture.h"

#include "admin/Rights.h"
#include "db/KeyLock.h"

using namespace vexa;
using namespace vexa::workspace;
using vexa::test::WorkspaceFixture;

namespace {

// As the count queries below show, Q1 is stored as period 'I', Half1 as 'Iп' and Year as 'год'.
const QString Q1 = QStringLiteral("I квартал");
const QString Year = QStringLiteral("Весь год");
const QString Half1 = QStringLiteral("I полугодие");

// Key of table 002 for the default territory in the first quarter of 2025.
const QString Beds2025 = QStringLiteral("ntbl = 2 and lpu = '170201' and period = 'I' and god = 2025");

// Builds on WorkspaceFixture for load, model, cell, shown, rowOf, count, stored, prompter_ and
// settings_; every question and message the model raises goes through prompter_.
class TableModelTest : public WorkspaceFixture {};

TEST_F(TableModelTest, MultiRowTableShowsItsRowsWithLookupsAndFormats)
{
    load(2, Q1, 2025);
    ASSERT_TRUE(model().mayView());
    EXPECT_TRUE(model().layout().multiRow);
    // The table 2 key for 170201, Q1 2025 has rows 001 to 006 in the demo, so there are six grid
    // rows.
    EXPECT_EQ(model().rowCount(), 6);
    EXPECT_EQ(model().recordCountText(), QStringLiteral("Количество записей: 6"));
    // rows in ITEM order, captions from the table's row set
    EXPECT_EQ(shown(0, "row_A"), QStringLiteral("001"));
    EXPECT_EQ(shown(1, "row_B"), QStringLiteral("терапевтические"));
    EXPECT_EQ(shown(5, "row_A"), QStringLiteral("006"));
    EXPECT_EQ(shown(0, "lpu_"), QStringLiteral("Березовская ЦРБ"));
    EXPECT_EQ(shown(0, "period_"), QStringLiteral("I квартал"));
    EXPECT_EQ(shown(0, "GOD"), QStringLiteral("2025"));
    // N1 whole numbers, N2 one decimal (DECIMAL_FM), alignment of numbers
    EXPECT_EQ(shown(1, "N1"), QStringLiteral("60"));
    // The expected N2 is read from the stored n2 and formatted with one decimal, so no demo figure
    // is written into the check.
    EXPECT_EQ(model().data(cell(1, "N2")).toString(), QString::number(db().scalarNumber(
        QStringLiteral("select n2 from tbl where ") + Beds2025 + QStringLiteral(" and \"ROW\" = '002'")).toDouble(), 'f', 1));
    // Numeric cells are aligned right and centred vertically.
    EXPECT_EQ(model().data(cell(1, "N1"), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // the shared "rows" lookup set now holds this table's rows
    EXPECT_EQ(lookups_.nameOf(QStringLiteral("rows"), QStringLiteral("003")), QStringLiteral("хирургические"));
}

TEST_F(TableModelTest, FilterFollowsPeriodBoxAndTerritorySetting)
{
    // one-line table, period box cleared, LPUyn "0": every period, year and territory
    settings_.setNow(db::key::LPUyn, QStringLiteral("0"));
    // With the period box cleared and LPUyn "0", the one-line table shows every record of table 1,
    // whatever its period, year or territory.
    load(1, Q1, 2025, /*periodOnly=*/false);
    EXPECT_EQ(model().rowCount(), count(QStringLiteral("ntbl = 1")));
    // LPUyn "1": only the default territory
    settings_.setNow(db::key::LPUyn, QStringLiteral("1"));
    // reload picks up the changed LPUyn. With "1", only records of the default territory 170201
    // are left.
    model().reload();
    EXPECT_EQ(model().rowCount(), count(QStringLiteral("ntbl = 1 and lpu = '170201'")));
    // period box checked again
    model().setSelection({Q1, 2025, true});
    // Checking the period box again narrows the grid to the one Q1 2025 record of that territory.
    EXPECT_EQ(model().rowCount(), 1);
    // a multi-row table always shows one period, year and territory, whatever the boxes say
    settings_.setNow(db::key::LPUyn, QStringLiteral("0"));
    // Table 2 still shows the six rows of one key, although both the period box and LPUyn are
    // cleared.
    load(2, Q1, 2025, /*periodOnly=*/false);
    EXPECT_EQ(model().rowCount(), 6);
}

TEST_F(TableModelTest, ListTableIsOrderedByItsOrderColumnAndShowsLookups)
{
    // List table 10 is ordered by C1. The loop checks that each name compares no greater than the
    // next.
    load(10, Half1, 2025);
    ASSERT_GT(model().rowCount(), 1);
    for (int r = 1; r < model().rowCount(); ++r)
        EXPECT_LE(QString::compare(shown(r - 1, "C1"), shown(r, "C1")), 0) << r;
    // Finds the row of one known person; the result is -1 if she is missing, and the ASSERT below
    // stops the test in that case.
    const int r = [&] {
        for (int i = 0; i < model().rowCount(); ++i)
            if (shown(i, "C1") == QStringLiteral("Жукова Надежда Ивановна"))
                return i;
        return -1;
    }();
    ASSERT_GE(r, 0);
    EXPECT_EQ(shown(r, "s1_"), QStringLiteral("Врач-терапевт участковый")); // DOLGN
    EXPECT_EQ(shown(r, "s6_"), QStringLiteral("Врачи"));                    // group personal
    EXPECT_EQ(shown(r, "s7_"), QStringLiteral("Первая"));                   // group kateg
    EXPECT_EQ(shown(r, "c2_"), QStringLiteral("Терапия"));                  // the C text itself
    EXPECT_EQ(shown(r, "D1"), QStringLiteral("09.12.1978"));
    EXPECT_EQ(shown(r, "N1"), QStringLiteral("1.50"));
    // LookupCodeRole gives the stored code, while the display role gives the name from the lookup
    // set.
    EXPECT_EQ(model().data(cell(r, "s1_"), TableModel::LookupCodeRole).toString(), QStringLiteral("004"));
    ASSERT_NE(model().lookupItems(column("s1_")), nullptr);
    // The model hands out the same lookup set that lookups_ holds for DOLGN, not a copy.
    EXPECT_EQ(model().lookupItems(column("s1_")), lookups_.find(QStringLiteral("DOLGN")));

    // choosing another position stores its code; a name typed instead is taken too
    EXPECT_TRUE(model().setData(cell(r, "s1_"), QStringLiteral("003")));
    EXPECT_EQ(shown(r, "s1_"), QStringLiteral("Врач-терапевт"));
    // A name typed instead of a code is stored as the code of that entry, here "1".
    EXPECT_TRUE(model().setData(cell(r, "s7_"), QStringLiteral("высшая")));
    EXPECT_EQ(model().data(cell(r, "s7_"), TableModel::LookupCodeRole).toString(), QStringLiteral("1"));
    // submit writes the pending row. The count then checks the stored codes s1 '003' and s7 '1'
    // under period 'Iп'.
    EXPECT_TRUE(model().submit());
    EXPECT_EQ(count(QStringLiteral("ntbl = 10 and lpu = '170201' and c1 = 'Жукова Надежда Ивановна' and period = 'Iп' "
                                   "and god = 2025 and s1 = '003' and s7 = '1'")),
              1);
    // a code that is not in the set is refused with a message
    prompter_.clear();
    // Code "999" is not in DOLGN: setData refuses it and exactly one message is shown.
    EXPECT_FALSE(model().setData(cell(r, "s1_"), QStringLiteral("999")));
    EXPECT_EQ(prompter_.messages().size(), 1);
}

TEST_F(TableModelTest, FillOfOneLineTableFillsTheKeyAndSavesWithRow001)
{
    // Clears 2027 so that table 1 starts with no record for that year.
    db().execute(QStringLiteral("delete from tbl where ntbl = 1 and god = 2027"));
    load(1, QStringLiteral("III квартал"), 2027);
    ASSERT_EQ(model().rowCount(), 0);
    // fill appends a new row in Insert state, with period, year and territory taken from the
    // selection and the settings. On an empty grid it returns index 0.
    const int r = model().fill(CommandSource::Grid);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(model().rowState(r), TableModel::RowState::Insert);
    EXPECT_EQ(shown(r, "lpu_"), QStringLiteral("Березовская ЦРБ"));
    EXPECT_EQ(shown(r, "period_"), QStringLiteral("III квартал"));
    EXPECT_EQ(shown(r, "GOD"), QStringLiteral("2027"));
    // The decimal comma in "12,5" is accepted and stored as 12.5.
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("12,5")));
    ASSERT_TRUE(model().submit());
    EXPECT_EQ(model().rowState(r), TableModel::RowState::Browse);
    EXPECT_EQ(count(QStringLiteral("ntbl = 1 and god = 2027 and period = 'III' and lpu = '170201' and \"ROW\" = '001' "
                                   "and tipsvoda = 0 and n2 = 12.5")),
              1);
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(TableModelTest, ServerErrorWhileSavingKeepsTheRowUnsaved)
{
    // The handler rethrows each reported exception and keeps the DbError codes, so a failing
    // submit is checked through codes instead of an exception escaping it.
    std::vector<long> codes;
    model().setErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const db::DbError& d) {
            codes.push_back(d.code());
        }
    });
    // an entry that gives no period code: the new record has no PERIOD
    load(1, QStringLiteral("1-3 кварталы"), 2025);
    // The row count is taken before the failed save, to show that nothing was written.
    const std::int64_t before = count(QStringLiteral("ntbl = 1"));
    const int r = model().fill(CommandSource::Grid);
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("5")));
    // The server refuses the record without a period. The handler gets one error, the row stays in
    // Insert state and the table keeps its old count.
    EXPECT_FALSE(model().submit());
    EXPECT_EQ(codes.size(), 1u);
    EXPECT_EQ(model().rowState(r), TableModel::RowState::Insert);
    EXPECT_EQ(count(QStringLiteral("ntbl = 1")), before);
    // revert throws away the unsaved new row, so the grid is empty again.
    model().revert();
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(TableModelTest, ListTableGivesEveryNewRecordItsOwnTipsvoda)
{
    // Table 10 is a list table, and 2027 starts with none of its records.
    load(10, Half1, 2027);
    ASSERT_EQ(model().rowCount(), 0);
    for (const char* name : {"Первый", "Второй"}) {
        const int r = model().fill(CommandSource::Grid);
        ASSERT_GE(r, 0);
        ASSERT_TRUE(model().setData(cell(r, "C1"), QString::fromUtf8(name)));
        ASSERT_TRUE(model().submit());
    }
    // Both records are stored with ROW '001' under the same key.
    EXPECT_EQ(count(QStringLiteral("ntbl = 10 and god = 2027 and \"ROW\" = '001'")), 2);
    // Two distinct tipsvoda values above zero: each new list record gets its own number, unlike
    // the 0 of a one-line record.
    EXPECT_EQ(db().scalarInt(QStringLiteral("select count(distinct tipsvoda) from tbl where ntbl = 10 and god = 2027 "
                                            "and tipsvoda > 0")),
              2);
}

TEST_F(TableModelTest, PeriodThatDoesNotFitTheThemeIsRefusedAndTheRowStaysEdited)
{
    // a yearly record in the quarterly theme, as an import may leave it
    db().execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                                "values (1, '170201', 'год', 2024, '001', 0, 7)"));
    // periodOnly is false so that the yearly record is listed among the first-quarter ones.
    load(1, Q1, 2024, /*periodOnly=*/false);
    int r = -1;
    // The loop keeps the last matching row. Only one record has the yearly period.
    for (int i = 0; i < model().rowCount(); ++i)
        if (shown(i, "period_") == QStringLiteral("Весь год"))
            r = i;
    ASSERT_GE(r, 0);
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("8")));
    // The save is refused with an error box. The row stays in Edit state with the typed 8 shown,
    // and the stored n2 is still 7.
    EXPECT_FALSE(model().submit());
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("Неверный отчетный период!"));
    EXPECT_EQ(model().rowState(r), TableModel::RowState::Edit);
    EXPECT_EQ(shown(r, "N2"), QStringLiteral("8"));
    EXPECT_EQ(stored(QStringLiteral("n2"), QStringLiteral("ntbl = 1 and period = 'год' and god = 2024")).toInt(), 7);

    // a month fits a quarterly theme: months are on no refused list there
    db().execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                                "values (1, '170201', '05', 2024, '001', 0, 1)"));
    // revert drops the refused edit before reload, so the reload starts from a clean grid that
    // includes the new month record '05'.
    model().revert();
    model().reload();
    for (int i = 0; i < model().rowCount(); ++i)
        if (shown(i, "period_") == QStringLiteral("Май"))
            r = i;
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("2")));
    // A month record saves in the quarterly theme.
    EXPECT_TRUE(model().submit());
}

TEST_F(TableModelTest, LeavingTheTableAsksAboutPendingEdits)
{
    // Row 002 of the table 2 key.
    const QString key = Beds2025 + QStringLiteral(" and \"ROW\" = '002'");
    // Each pass resets n1 to 60 and commits it, so the OK pass and the Cancel pass start from the
    // same stored value.
    for (Answer a : {Answer::Ok, Answer::Cancel}) {
        SCOPED_TRACE(a == Answer::Ok ? "OK saves" : "Cancel abandons");
        db().execute(QStringLiteral("update tbl set n1 = 60 where ") + key);
        db().commitRetaining();
        load(2, Q1, 2025);
        prompter_.clear();
        // Leaves an edit pending on N1.
        ASSERT_TRUE(model().setData(cell(rowOf(QStringLiteral("002")), "N1"), QStringLiteral("61")));
        // Queues the answer that the next question will get.
        prompter_.answer(a);
        // Switching tables asks one question. OK saves 61, Cancel leaves 60, and with either
        // answer no edit is left pending.
        load(1, Q1, 2025);
        ASSERT_EQ(prompter_.shown().size(), 1u);
        EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("Запрос"));
        EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("Данные были изменены.\rХотите сохранить введенные данные?"));
        EXPECT_EQ(stored(QStringLiteral("n1"), key).toInt(), a == Answer::Ok ? 61 : 60);
        EXPECT_FALSE(model().isEditing());
    }

    // a pending edit whose period the theme refuses is abandoned without a question
    db().execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                                "values (1, '170201', 'год', 2024, '001', 0, 7)"));
    // The yearly record is shown among all periods of the Q1 selection.
    load(1, Q1, 2024, /*periodOnly=*/false);
    int r = -1;
    for (int i = 0; i < model().rowCount(); ++i)
        if (shown(i, "period_") == Year)
            r = i;
    ASSERT_GE(r, 0);
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("8")));
    prompter_.clear();
    // Switching tables drops the refused edit without a question, and the stored n2 stays 7.
    load(2, Q1, 2025);
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(stored(QStringLiteral("n2"), QStringLiteral("ntbl = 1 and period = 'год' and god = 2024")).toInt(), 7);
}

TEST_F(TableModelTest, FormulaColumnsAreComputedExactly)
{
    // On each pass N7's formula is rewritten in the columns table, N4 and N5 are stored, and the
    // grid is loaded again before typing.
    struct Case {
        const char* name;
        const char* formula; // for N7 of table 002; nullptr: the demo's [N4]+[N5]
        const char* n4;
        const char* n5;
        const char* typed; // typed into N5
        const char* n7;
    };
    // Traced: 10 with 2 typed gives 10+2=12.00; 2.5 with an empty N5 gives 2.50; 3*3-1=8.00; the
    // constant gives 49.00; 10-(-3)=13.00; 9999999999.99+0 keeps all eleven digits; 10/3*3 gives
    // 10.00 because no rounding happens before the end; 10/0 gives 0.00.
    const Case cases[] = {
        {"demo formula", nullptr, "10", "1", "2", "12.00"},
        {"an empty operand counts as 0", "[N4]+[N5]", "2.5", nullptr, "", "2.50"},
        {"one name twice", "[N4]*[N4]-[N5]", "3", "0", "1", "8.00"},
        {"no name at all", "49", "1", "1", "2", "49.00"},
        {"a negative operand is one operand", "[N4]-[N5]", "10", "0", "-3", "13.00"},
        {"an 11-digit operand survives", "[N4]+[N5]", "9999999999.99", "5", "0", "9999999999.99"},
        {"division rounds once, at the end", "[N4]/[N5]*[N5]", "10", "1", "3", "10.00"},
        {"division by zero gives 0", "[N4]/[N5]", "10", "1", "0", "0.00"},
    };
    const QString key = Beds2025 + QStringLiteral(" and \"ROW\" = '003'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The NULL formula case is passed as the demo formula written out again, so the rewrite
        // never stores NULL.
        db().execute(QStringLiteral("update columns set formula = ? where tbl = 2 and eng = 'N7'"),
                     {c.formula ? QString::fromLatin1(c.formula) : QStringLiteral("[N4]+[N5]")});
        db().execute(QStringLiteral("update tbl set n4 = ?, n5 = ? where ") + key,
                     {*db::Decimal::parse(c.n4), c.n5 ? db::Value(*db::Decimal::parse(c.n5)) : db::Value()});
        // Commits so that the load below reads the new formula and operands.
        db().commitRetaining();
        load(2, Q1, 2025);
        const int r = rowOf(QStringLiteral("003"));
        // Whatever the formula, N7 is never editable.
        EXPECT_FALSE(model().flags(cell(r, "N7")) & Qt::ItemIsEditable);
        // typing an empty cell into an empty one changes nothing; then the save is asked for
        model().setData(cell(r, "N5"), QString::fromLatin1(c.typed));
        // Only the empty-operand case gets here; the edit on N6 makes the row pending so that the
        // submit below still saves and recomputes.
        if (!model().isEditing()) {
            // nothing changed: start the edit through another column
            ASSERT_TRUE(model().setData(cell(r, "N6"), QStringLiteral("1")));
        }
        ASSERT_TRUE(model().submit());
        // N7 is recomputed when the row is saved, and compared as a decimal with two places.
        EXPECT_EQ(stored(QStringLiteral("n7"), key).toDecimal(2), *db::Decimal::parse(c.n7));
        EXPECT_TRUE(prompter_.shown().empty());
    }
}

TEST_F(TableModelTest, FormulaOfADisplayFieldIsNeverStored)
{
    // the Medstat theme gives its period column the formula "49"
    load(401, Year, 2025);
    ASSERT_GT(model().rowCount(), 0);
    // The period column of table 401 carries a formula.
    EXPECT_TRUE(model().layout().columns[std::size_t(column("period_"))].hasFormula());
    ASSERT_TRUE(model().setData(cell(0, "N1"), QStringLiteral("77")));
    // Saving a value row leaves the period as it was: still shown as "Весь год" and stored as
    // 'год', not replaced by the formula's result.
    ASSERT_TRUE(model().submit());
    EXPECT_EQ(shown(0, "period_"), QStringLiteral("Весь год"));
    EXPECT_EQ(stored(QStringLiteral("period"), QStringLiteral("ntbl = 401 and lpu = '170201' and god = 2025")).toString(),
              QStringLiteral("год"));
}

TEST_F(TableModelTest, ReadOnlyAndGrayCellsRefuseTypingSilently)
{
    load(2, Q1, 2025);
    // Row 001 is the gray total row; row 002 is an ordinary row.
    const int total = rowOf(QStringLiteral("001")), therapy = rowOf(QStringLiteral("002"));
    struct Case {
        int row;
        const char* eng;
        bool editable;
    };
    const Case cases[] = {
        {total, "N1", false},   // gray cell of the total row
        {total, "N6", false},   // gray as well
        {total, "N7", false},   // formula column
        {therapy, "N1", true},  // an ordinary cell
        {therapy, "N7", false}, // formula column in any row
        {therapy, "row_B", false},
        {therapy, "period_", false}, // the first three columns
        {therapy, "lpu_", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eng);
        EXPECT_EQ(bool(model().flags(cell(c.row, c.eng)) & Qt::ItemIsEditable), c.editable);
        if (!c.editable) {
            EXPECT_FALSE(model().setData(cell(c.row, c.eng), QStringLiteral("5")));
        }
    }
    EXPECT_FALSE(model().isEditing());
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(TableModelTest, TypedValuesThatCannotBeStoredAreRefusedWithAMessage)
{
    // Table 12 has exactly one record for Half1 2025, at row 0.
    load(12, Half1, 2025);
    ASSERT_EQ(model().rowCount(), 1);
    struct Case {
        const char* eng;
        const char* text;
    };
    // Each entry is refused with one message: letters; exponent notation; eleven integer digits,
    // one more than the largest entry below; a day that February lacks; and a character that
    // cannot be stored as text.
    const Case cases[] = {
        {"N1", "abc"},         {"N1", "1e3"},         {"N1", "10000000000"}, {"D1", "31.02.2025"},
        {"C2", "☎ 12-34-56"}, // a character Windows-1251 lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompter_.clear();
        EXPECT_FALSE(model().setData(cell(0, c.eng), QString::fromUtf8(c.text)));
        EXPECT_EQ(prompter_.messages().size(), 1);
    }
    // Refused values leave no pending edit.
    EXPECT_FALSE(model().isEditing());
    // the largest entry, a date and a text are taken
    EXPECT_TRUE(model().setData(cell(0, "N1"), QStringLiteral("-9999999999")));
    EXPECT_TRUE(model().setData(cell(0, "D1"), QStringLiteral("01.03.2025")));
    EXPECT_TRUE(model().setData(cell(0, "C2"), QStringLiteral("Тел. 12-34-56")));
    EXPECT_TRUE(model().submit());
    // The date is stored as 2025-03-01, and the text is kept exactly as typed.
    EXPECT_EQ(count(QStringLiteral("ntbl = 12 and lpu = '170201' and period = 'Iп' and god = 2025 and "
                                   "n1 = -9999999999 and d1 = '2025-03-01' and c2 = 'Тел. 12-34-56'")),
              1);
}

TEST_F(TableModelTest, AddNumberCommand)
{
    // N3 of row 004 is reset to 100 before each case.
    const QString key = Beds2025 + QStringLiteral(" and \"ROW\" = '004'");
    struct Case {
        const char* name;
        std::optional<const char*> answer; // none: the box is cancelled
        QStringList messages;
        const char* expected; // N3 afterwards; it starts at 100
    };
    // 100+5=105 and 100+0.5=100.5 are saved. A non-number shows "Неверное число!" in a box
    // captioned "Внимание". Zero and a cancelled box leave 100.
    const Case cases[] = {
        {"adds and saves", "5", {}, "105"},
        {"a decimal comma, stored exactly", "0,5", {}, "100.5"},
        {"not a number", "abc", {QStringLiteral("Неверное число!")}, "100"},
        {"zero changes nothing", "0", {}, "100"},
        {"cancel", std::nullopt, {}, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("update tbl set n3 = 100 where ") + key);
        db().commitRetaining();
        load(2, Q1, 2025);
        prompter_.clear();
        // The entry or the cancel is queued before the command asks for it.
        if (c.answer)
            prompter_.enter(QString::fromUtf8(*c.answer));
        else
            prompter_.cancelInput();
        model().addNumber(cell(rowOf(QStringLiteral("004")), "N3"));
        ASSERT_FALSE(prompter_.shown().empty());
        EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("Сложение"));
        EXPECT_EQ(prompter_.shown()[0].text,
                  QStringLiteral("Введите число, которое необходимо сложить с текущим значением:"));
        EXPECT_EQ(prompter_.messages(), c.messages);
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(prompter_.shown().back().caption, QStringLiteral("Внимание"));
        }
        EXPECT_EQ(stored(QStringLiteral("n3"), key).toDecimal(2), *db::Decimal::parse(c.expected));
        EXPECT_FALSE(model().isEditing());
    }
    // a gray cell and a table without rows: nothing is asked
    load(2, Q1, 2025);
    prompter_.clear();
    // A gray cell does not ask.
    model().addNumber(cell(rowOf(QStringLiteral("001")), "N3"));
    load(2, Q1, 2030);
    ASSERT_EQ(model().rowCount(), 0);
    // On a grid without rows, index(0, ...) names a row that does not exist, and addNumber asks
    // nothing.
    model().addNumber(model().index(0, column("N3")));
    EXPECT_TRUE(prompter_.shown().empty());
}

TEST_F(TableModelTest, DeleteKeyOnOneLineTableAsksForTheCurrentRecord)
{
    load(12, Half1, 2025);
    ASSERT_EQ(model().rowCount(), 1);
    // The delete question defaults to Cancel, and a Cancel answer keeps the record.
    prompter_.answer(Answer::Cancel);
    model().deleteKey(0);
    EXPECT_EQ(model().rowCount(), 1);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("Удалить текущую запись?"));
    EXPECT_EQ(prompter_.shown()[0].defaultButton, Answer::Cancel);
    prompter_.answer(Answer::Ok);
    // OK removes the record both from the grid and from the database.
    model().deleteKey(0);
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("ntbl = 12 and lpu = '170201' and period = 'Iп' and god = 2025")), 0);
    // an unsaved new record goes without a trace
    const int r = model().fill(CommandSource::Grid);
    prompter_.answer(Answer::Ok);
    model().deleteKey(r);
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_FALSE(model().isEditing());
}

TEST_F(TableModelTest, StructureYearChangeRebuildsTheColumns)
{
    // The 2023 structure has no N4 and the demo has no 2023 data.
    load(260, Year, 2023);
    EXPECT_EQ(column("N4"), -1);
    EXPECT_EQ(model().rowCount(), 0); // no data in 2023
    // Moving to 2025 switches the structure year to 2024. The columns are rebuilt with N4, and the
    // grid reads eight rows.
    model().setSelection({Year, 2025, true});
    EXPECT_GE(column("N4"), 0); // structure year 2024
    EXPECT_EQ(model().rowCount(), 8);
    EXPECT_EQ(shown(7, "row_B"), QStringLiteral("молекулярно-генетические"));
}

// Another workstation: a second connection to the same file.
class ConflictTest : public TableModelTest {
protected:
    // Opens a second connection to the fixture's database file, so its changes and locks come from
    // outside the model's own connection.
    std::unique_ptr<db::Database> other()
    {
        db::ConnectionParams p;
        p.database = t_.path;
        return db::Database::connect(p);
    }
};

TEST_F(ConflictTest, LockedRecordTellsWhatWasNotSavedAndReloads)
{
    // conflict test: the model's grid is read before the second connection changes anything.
    load(2, Q1, 2025);
    const int r = rowOf(QStringLiteral("005"));
    auto second = other();
    // The update is not committed, so the second connection keeps row 005 locked.
    second->execute(QStringLiteral("update tbl set n3 = 777 where ") + Beds2025 + QStringLiteral(" and \"ROW\" = '005'"));
    ASSERT_TRUE(model().setData(cell(r, "N3"), QStringLiteral("555")));
    // The save fails on the lock. The message starts with ConflictSaveText and lists the lost
    // value under its column caption. Afterwards the grid is reloaded with its six rows and no
    // edit pending.
    EXPECT_FALSE(model().submit());
    ASSERT_EQ(prompter_.messages().size(), 1);
    const QString text = prompter_.messages()[0];
    EXPECT_TRUE(text.startsWith(ConflictSaveText)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Поступило больных: 555"))) << text.toStdString();
    EXPECT_FALSE(model().isEditing());
    EXPECT_EQ(model().rowCount(), 6);
    // Rolling back releases the lock for the tests that follow.
    second->rollbackRetaining();
}

TEST_F(ConflictTest, NewLineOfAOneLineTableIsNeverDoubled)
{
    db().execute(QStringLiteral("delete from tbl where ntbl = 1 and god = 2027"));
    load(1, QStringLiteral("III квартал"), 2027);
    auto second = other();

    // an import on the other workstation holds the key: refused, nothing stored
    db::lockReportKey(*second, db::KeyRows::Tbl, 1, QStringLiteral("170201"), QStringLiteral("III"), 2027);
    // While the other connection holds the report key, the new line is refused and nothing is
    // stored.
    int r = model().fill(CommandSource::Grid);
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("12,5")));
    EXPECT_FALSE(model().submit());
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages()[0].startsWith(ConflictSaveText)) << prompter_.messages()[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("ntbl = 1 and god = 2027")), 0);
    // Releases the key lock before the second attempt.
    second->rollbackRetaining();

    // the other workstation stored the line since the grid was read: told, not doubled
    prompter_.clear();
    r = model().fill(CommandSource::Grid);
    ASSERT_TRUE(model().setData(cell(r, "N2"), QStringLiteral("12,5")));
    // Committed between fill and submit, the other line makes the save fail. Only that one line is
    // stored, and the grid reloads to show it.
    second->execute(QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, n2) "
                                   "values (1, '170201', 'III', 2027, '001', 0, 7)"),
                    {}, /*commit=*/true);
    EXPECT_FALSE(model().submit());
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages()[0].startsWith(ConflictSaveText));
    EXPECT_EQ(count(QStringLiteral("ntbl = 1 and god = 2027")), 1);
    EXPECT_EQ(model().rowCount(), 1); // reloaded: the other workstation's line
}

TEST_F(ConflictTest, RecordChangedMeanwhileIsNotOverwritten)
{
    load(2, Q1, 2025);
    const int r = rowOf(QStringLiteral("005"));
    auto second = other();
    // The committed change to N3 makes the save of N4 fail, because the record as a whole changed
    // after the grid read it.
    second->execute(QStringLiteral("update tbl set n3 = 777 where ") + Beds2025 + QStringLiteral(" and \"ROW\" = '005'"),
                    {}, /*commit=*/true);
    ASSERT_TRUE(model().setData(cell(r, "N4"), QStringLiteral("1")));
    EXPECT_FALSE(model().submit());
    EXPECT_EQ(prompter_.messages().size(), 1);
    // the other workstation's figure stays, and the grid shows it now
    EXPECT_EQ(stored(QStringLiteral("n3"), Beds2025 + QStringLiteral(" and \"ROW\" = '005'")).toInt(), 777);
    EXPECT_EQ(shown(rowOf(QStringLiteral("005")), "N3"), QStringLiteral("777"));

    // the same for a delete
    load(12, Half1, 2025);
    // A committed change to the record shown at row 0 makes the delete fail with
    // ConflictDeleteText, and the record stays.
    second->execute(QStringLiteral("update tbl set n2 = 99 where ntbl = 12 and lpu = '170201' and period = 'Iп' and god = 2025"),
                    {}, true);
    prompter_.clear();
    prompter_.answer(Answer::Ok);
    model().deleteKey(0);
    ASSERT_EQ(prompter_.messages().size(), 1);
    EXPECT_TRUE(prompter_.messages()[0].startsWith(ConflictDeleteText));
    EXPECT_EQ(count(QStringLiteral("ntbl = 12 and lpu = '170201' and period = 'Iп' and god = 2025")), 1);
}

TEST_F(TableModelTest, RightsDecideWhatTheGridShowsAndAllows)
{
    // no view right: no rows are read, the window shows the caption instead
    restrictRights(false, QStringLiteral("001;"), true, QString());
    // With these rights table 2 cannot be viewed: no rows are read, and fill from the menu throws
    // RightsError.
    load(2, Q1, 2025);
    EXPECT_FALSE(model().mayView());
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_THROW(model().fill(CommandSource::Menu), admin::RightsError);
    // moving to a permitted table brings the rows back
    load(1, Q1, 2025);
    EXPECT_TRUE(model().mayView());
    EXPECT_EQ(model().rowCount(), 1);

    // view without edit: read-only grid, fill and F3 refused with the edit message
    restrictRights(true, QString(), false, QStringLiteral("001;"));
    // These rights allow viewing table 2 but not editing it.
    load(2, Q1, 2025);
    ASSERT_TRUE(model().mayView());
    EXPECT_FALSE(model().mayEdit());
    const QModelIndex n3 = cell(rowOf(QStringLiteral("003")), "N3");
    // Without the edit right no cell is editable, and setData returns false.
    EXPECT_FALSE(model().flags(n3) & Qt::ItemIsEditable);
    EXPECT_FALSE(model().setData(n3, QStringLiteral("1")));
    // addNumber checks the edit right before it asks anything, and throws with NoEditRightText.
    try {
        model().addNumber(n3);
        ADD_FAILURE() << "F3 without the edit right";
    } catch (const admin::RightsError& e) {
        EXPECT_EQ(e.text(), admin::NoEditRightText);
    }
    EXPECT_THROW(model().fill(CommandSource::Grid), admin::RightsError);
    EXPECT_THROW(model().clearData(0), admin::RightsError);
    EXPECT_THROW(model().deleteKey(0), admin::RightsError);
    EXPECT_TRUE(prompter_.shown().empty());
}

} // namespace
