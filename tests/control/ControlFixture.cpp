/*
 * Builds, once per test process, a small committed database region shared by the control and calc
 * tests, and gives helpers that set conditions and formulas, run the KONT and CALC procedures and
 * read one cell back. fixture() creates the database lazily in a function-local static, fills it
 * through table, columns and data, then commits, so each test starts from the same committed state
 * and must roll back whatever it writes. The procedure helpers pad the period to three characters
 * and append "$+$" or "$-$" to the condition number, which selects whether relative indicators are
 * checked. Conditions and formulas are stored with update-or-insert, so setting the same number
 * again replaces its text.
 */
#include "ControlFixture.h"

#include "db/Query.h"
#include "support/TestDatabase.h"

using vexa::db::Database;
using vexa::db::Null;
using vexa::db::Params;
using vexa::db::Query;
using vexa::db::Value;

namespace vexa::test::control {

// Lets gtest print a Line in failure messages as its three text fields instead of as raw bytes.
void PrintTo(const Line& l, std::ostream* os)
{
    *os << "{\"" << l.reform.toStdString() << "\", \"" << l.ext.toStdString() << "\", \"" << l.nums.toStdString()
        << "\"}";
}

namespace {

// Registers one table under a theme, form code and table code; the display name is built from
// ntbl, and vidsvoda stays null unless a value is given.
void table(Database& db, const char* theme, const char* formkod, const char* tblkod, const char* ntbl,
           const char* vidsvoda = nullptr)
{
    db.execute(QStringLiteral("insert into tblname (tblname, formkod, tblkod, ntbl, b, vidsvoda) values (?, ?, ?, ?, ?, ?)"),
               {theme, formkod, tblkod, ntbl, QStringLiteral("Таблица %1").arg(QLatin1String(ntbl)),
                vidsvoda ? Value(vidsvoda) : Value()});
}

// Value columns N<first>..N<last> (printed numbers equal to the index), and
// the row-code column of a multi-row table.
void columns(Database& db, int ntbl, int first, int last, bool multiRow, const Value& god = Value())
{
    const QString sql = QStringLiteral("insert into columns (autoinc, tbl, eng, rus, nstr, god) "
                                       "values (gen_id(gen_columns_id, 1), ?, ?, ?, ?, ?)");
    // A multi-row table gets a row-code column first, with no printed number, before its value
    // columns.
    if (multiRow)
        db.execute(sql, {ntbl, "row_A", "стр", Value(), god});
    for (int j = first; j <= last; ++j)
        db.execute(sql, {ntbl, QStringLiteral("N%1").arg(j), QStringLiteral("Графа %1").arg(j), QString::number(j), god});
}

void data(Database& db, const char* table, int ntbl, const char* period, int god, const char* row,
          const std::vector<Value>& n, int tipsvoda = 0, const char* lpu = "170101")
{
    // Builds the column list and placeholders to match the values given: for {7} the insert gets
    // ", n1" and ", ?", so n1 is set and every later column stays null.
    QString cols;
    QString marks;
    Params p{ntbl, lpu, period, god, row, tipsvoda};
    for (size_t j = 0; j < n.size(); ++j) {
        cols += QStringLiteral(", n%1").arg(j + 1);
        marks += QStringLiteral(", ?");
        p.push_back(n[j]);
    }
    // The table name is spliced into the SQL because it cannot be a bound parameter; the callers
    // pass only the literal names tbl and svod.
    db.execute(QStringLiteral("insert into %1 (ntbl, lpu, period, god, \"ROW\", tipsvoda%2) values (?, ?, ?, ?, ?, ?%3)")
                   .arg(QLatin1String(table), cols, marks),
               p);
}

void fill(Database& db)
{
    // Four themes with their period kinds; tables below hang off these theme codes.
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('999', 'Годовая', 'гд')"));
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('010', 'Квартальная', 'кв')"));
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('020', 'Полугодовая', 'пг')"));
    db.execute(QStringLiteral("insert into grpname (a, b, period) values ('040', 'Годовые отчеты', 'гд')"));

    table(db, "999", "0300000", "001100", "030");
    table(db, "999", "0300000", "003100", "031");
    table(db, "999", "0300100", "001100", "032");
    table(db, "040", "0300000", "001100", "035");
    table(db, "010", "0170000", "001000", "017");
    table(db, "020", "0200000", "001000", "040", "свод:список");
    table(db, "040", "0610000", "001000", "260");
    table(db, "040", "0990000", "009900", "099");

    columns(db, 30, 1, 6, true);
    columns(db, 31, 1, 3, false);
    columns(db, 32, 1, 2, false);
    columns(db, 35, 1, 1, false);
    columns(db, 17, 1, 3, false);
    columns(db, 40, 1, 1, false);
    // Table 260 has two structure years: 2023 with three value columns and 2024 with four, which
    // is why FINDVAR reads column 4 as 0 for 2023 but 7 for 2025.
    columns(db, 260, 1, 3, true, 2023);
    columns(db, 260, 1, 4, true, 2024);
    columns(db, 99, 1, 30, true);
    // Columns of a year that is no structure year of table 031: FINDVAR and
    // SAVEVAR must not take them for the table's own.
    const QString yearCol = QStringLiteral("insert into columns (autoinc, tbl, eng, rus, nstr, god) "
                                           "values (gen_id(gen_columns_id, 1), 31, ?, 'Графа', '1', ?)");
    db.execute(yearCol, {"N2", 2011});
    db.execute(yearCol, {"N3", 2007});

    // 030: the total row breaks column 02 by one; row 003 has N3 < N4; row 004
    // fills N4 but not N5; row 005 has bed-days above 366 a bed.
    data(db, "tbl", 30, "год", 2025, "001", {23, 14, 73, 67.2, 5400, 0});
    data(db, "tbl", 30, "год", 2025, "002", {10, 5, 40, 35, 3000, 0});
    data(db, "tbl", 30, "год", 2025, "003", {10, 5, 30, 31, 2000, 0});
    data(db, "tbl", 30, "год", 2025, "004", {1, 1, 1, 0.2, 0, 0});
    data(db, "tbl", 30, "год", 2025, "005", {2, 2, 2, 1, 400, Value()});
    data(db, "tbl", 30, "год", 2024, "001", {Value(), Value(), 90});
    data(db, "svod", 30, "год", 2025, "002", {Value(), Value(), 1, 2});
    data(db, "svod", 30, "год", 2025, "003", {Value(), Value(), 31, 31});

    data(db, "tbl", 31, "год", 2025, "001", {70, 4, 0});
    data(db, "tbl", 31, "год", 2024, "001", {60});
    data(db, "svod", 31, "год", 2025, "001", {70, 6, 0});
    // A TEMP line for the key of one-line table 031, so tests can check that writes to SVOD also
    // change this line.
    db.execute(QStringLiteral("insert into temp (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, autoinc) "
                              "values (31, '170101', 'год', 2025, '001', 1, 70, 77)"));

    data(db, "tbl", 32, "год", 2025, "001", {7});
    data(db, "tbl", 35, "год", 2025, "001", {9});

    data(db, "tbl", 17, "II", 2025, "001", {100, 50, 20});
    data(db, "tbl", 17, "III", 2025, "001", {150, 40, 30});
    data(db, "tbl", 17, "Iп", 2025, "001", {1});
    data(db, "svod", 17, "Iп", 2025, "001", {500});

    // Three records of list table 040 told apart by tipsvoda; their N1 values sum to 1 + 0.5 + 2 =
    // 3.5, which the calc test doubles to 7.
    data(db, "tbl", 40, "Iп", 2025, "001", {1}, 101);
    data(db, "tbl", 40, "Iп", 2025, "001", {0.5}, 102);
    data(db, "tbl", 40, "Iп", 2025, "001", {2}, 103);

    data(db, "tbl", 260, "год", 2023, "001", {5, 5, 5, 7});
    data(db, "tbl", 260, "год", 2025, "001", {5, 5, 5, 7});
    data(db, "tbl", 260, "год", 2025, "005", {8});

    // 099: thirty columns of ones; row 002 has -5 in the last one
    std::vector<Value> ones(30, Value(1));
    data(db, "tbl", 99, "год", 2025, "001", ones);
    ones[29] = Value(-5);
    data(db, "tbl", 99, "год", 2025, "002", ones);
    // The commit fixes this data as the state every test's rollbackRetaining returns to.
    db.commit();
}

} // namespace

namespace {

TempDatabase& fixture()
{
    // The lambda runs only on the first call, so the database is built and filled at most once
    // however many tests use it.
    static TempDatabase t = [] {
        TempDatabase d = makeDatabase(false);
        fill(*d.db);
        return d;
    }();
    return t;
}

} // namespace

Database& fixtureDatabase()
{
    return *fixture().db;
}

QString fixturePath()
{
    return fixture().path;
}

void setCondition(Database& db, const QString& number, const QString& text)
{
    db.execute(QStringLiteral("update or insert into pokaz (a1, a2) values (?, ?) matching (a1)"), {number, text});
}

void setFormula(Database& db, const QString& number, const QString& text)
{
    db.execute(QStringLiteral("update or insert into pokazc (a1, a2) values (?, ?) matching (a1)"), {number, text});
}

std::vector<Line> kont(Database& db, const QString& number, const Key& key, bool relative)
{
    Query q(db, QStringLiteral("select * from kont(?, ?, ?, ?, ?, ?, ?)"));
    // The period is padded to three characters, so "II" is passed as "II ".
    q.execute({key.onesome, key.lpu, key.period.leftJustified(3, QLatin1Char(' ')), key.god, key.issvod, key.theme,
               number + (relative ? QStringLiteral("$+$") : QStringLiteral("$-$"))});
    std::vector<Line> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

std::vector<Line> check(Database& db, const QString& text, const Key& key, bool relative)
{
    // Every check reuses number 00000012, so it overwrites the previous test's condition before
    // running KONT on it.
    setCondition(db, QStringLiteral("00000012"), text);
    return kont(db, QStringLiteral("00000012"), key, relative);
}

void calc(Database& db, const QString& number, const Key& key)
{
    db.execute(QStringLiteral("execute procedure calc(?, ?, ?, ?, ?, ?, ?)"),
               {key.onesome, key.lpu, key.period.leftJustified(3, QLatin1Char(' ')), key.god, key.issvod, key.theme,
                number + QStringLiteral("$-$")});
}

Value cell(Database& db, const QString& table, int ntbl, const QString& lpu, const QString& period, int god,
           const QString& row, int col)
{
    // Column number and table name are spliced into the text; the key values are bound as
    // parameters.
    return db.scalar(QStringLiteral("select n%1 from %2 where ntbl = ? and lpu = ? and period = ? and god = ? and \"ROW\" = ?")
                         .arg(col)
                         .arg(table),
                     {ntbl, lpu, period, god, row});
}

} // namespace vexa::test::control
