/*
 * Builds a throwaway database seeded with a small region and gives the consolidation tests helpers
 * to read results back from it. makeFixture creates a temporary directory, creates a database file
 * inside it, connects, runs the seed script and commits; the returned Fixture owns both the
 * directory and the connection, so the data lives as long as the test keeps it. cell, svodRows and
 * count then query that connection. cell and svodRows pass the period through workspace::padded,
 * so callers can write short texts such as "II". Each call to makeFixture yields an independent
 * database.
 */
#include "SvodFixture.h"

#include "db/Query.h"
#include "db/ScriptRunner.h"
#include "workspace/Periods.h"

#include <QDir>
#include <QTemporaryDir>

namespace vexa::test::svod {

namespace {

// Seed script. GRPNAME holds themes with their period kind and TBLNAME holds tables. TBLNAMES
// holds group table 106, whose FROMTBL lists 102 and 107. KODIF holds institutions and units; a
// unit's A3 concatenates its members' four-character codes, so '01010102' for 010100 means 0101
// and 0102. TBL holds the values, with TIPSVODA 0 on ordinary rows. The rows and columns of 107
// and 106 are copied from 102 by INSERT ... SELECT, so they must come after 102's own inserts.
// Example: unit 010100, table 101, period II, N1 = 20 + 2 = 22, the figure the window test
// expects.
const char* const RegionScript = R"SQL(
INSERT INTO GRPNAME (A, B, PERIOD) VALUES ('010', 'Квартальная', 'кв');
INSERT INTO GRPNAME (A, B, PERIOD) VALUES ('020', 'Полугодовая', 'пг');
INSERT INTO GRPNAME (A, B, PERIOD) VALUES ('030', 'Месячная', 'мс');
INSERT INTO GRPNAME (A, B, PERIOD) VALUES ('040', 'Годовая', 'гд');
INSERT INTO GRPNAME (A, B, PERIOD) VALUES ('999', 'Медстат', 'гд');

INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('010', '1010000', '000100', '101', 'Посещения', 'свод:_сумма');
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('010', '1010000', '000200', '102', 'Койки', 'свод:_сумма');
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('010', '1010000', '000700', '107', 'Места', NULL);
INSERT INTO TBLNAMES (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA, FROMTBL) VALUES ('010', '1010000', '000600', '106', 'Койки и места', 'свод:_сумма', '102;;107;');
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA, ORDERSP) VALUES ('020', '1030000', '000100', '103', 'Список', 'свод:список', 'C1');
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('020', '1030000', '000200', '104', 'По должностям', 'свод:крДолж');
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('020', '1030000', '000300', '105', 'Сведения', NULL);
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('030', '1200000', '000100', '120', 'Прививки', 'свод:_сумма');
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('040', '2600000', '000100', '260', 'Исследования', NULL);
INSERT INTO TBLNAME (TBLNAME, FORMKOD, TBLKOD, NTBL, B, VIDSVODA) VALUES ('999', '0300000', '001100', '400', 'Койки', 'свод:_сумма');

INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'period_', 'Период', NULL, NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'lpu_', 'Учреждение', NULL, NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'N1', 'Сумма|1', '1', NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'N2', 'На конец|2', '2', 'end');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'N3', 'Среднее|3', '3', 'avg');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'N4', 'На начало|4', '4', 'beg');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (101, 'N5', 'Итог|5', '5', NULL);

INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('001', 'Всего', '1010000000200', 1, 102);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('002', 'Первая', '1010000000200', 2, 102);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) VALUES ('003', 'Вторая', '1010000000200', 3, 102);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (102, 'lpu_', 'Учреждение', NULL, NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS, SPR) VALUES (102, 'row_B', 'Строка', NULL, NULL, 'rows');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS, SPR) VALUES (102, 'row_A', 'стр', NULL, NULL, 'rows');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (102, 'N1', 'Поступило|1', '1', NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (102, 'N2', 'Коек на конец|2', '2', 'end');

INSERT INTO "ROWS" (A, B, C, ITEM, TBL) SELECT A, B, '1010000000700', ITEM, 107 FROM "ROWS" WHERE TBL = 102;
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS, SPR) SELECT 107, ENG, RUS, NSTR, COUNTAS, SPR FROM COLUMNS WHERE TBL = 102;
INSERT INTO "ROWS" (A, B, C, ITEM, TBL) SELECT A, B, '1010000000600', ITEM, 106 FROM "ROWS" WHERE TBL = 102;
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS, SPR) SELECT 106, ENG, RUS, NSTR, COUNTAS, SPR FROM COLUMNS WHERE TBL = 102;

INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (103, 'lpu_', 'Учреждение', NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (103, 'C1', 'ФИО', NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, SPR) VALUES (103, 's1_', 'Должность', NULL, 'DOLGN');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (103, 'N1', 'Ставка|1', '1');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (103, 'N2', 'Основной|2', '2');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, SPR) VALUES (104, 's1_', 'Должность', NULL, 'DOLGN');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (104, 'N1', 'Ставок|1', '1');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (104, 'N2', 'Физических лиц|2', '2');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (105, 'C1', 'Руководитель', NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (105, 'N1', 'Зданий|1', '1');

INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (120, 'lpu_', 'Учреждение', NULL, NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (120, 'N1', 'Привито|1', '1', NULL);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, COUNTAS) VALUES (120, 'N2', 'Остаток|2', '2', 'end');

INSERT INTO "ROWS" (A, B, C, ITEM, TBL, GOD) VALUES ('001', 'Всего', '2600000000100', 1, 260, 2023);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL, GOD) VALUES ('002', 'Первая', '2600000000100', 2, 260, 2023);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL, GOD) VALUES ('001', 'Всего', '2600000000100', 1, 260, 2024);
INSERT INTO "ROWS" (A, B, C, ITEM, TBL, GOD) VALUES ('002', 'Первая', '2600000000100', 2, 260, 2024);
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, SPR) VALUES (260, 'row_A', 'стр', NULL, 'rows');
INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR) VALUES (260, 'N1', 'Выполнено|1', '1');

INSERT INTO COLUMNS (TBL, ENG, RUS, NSTR, GOD) VALUES (400, 'N1', 'Коек|1', '1', 2024);

INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('170101', '0101', 'Больница 1', 'Больница 1 (полное)', NULL, '01');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('170102', '0102', 'Больница 2', 'Больница 2 (полное)', NULL, '01');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('170201', '0201', 'ЦРБ 2', 'ЦРБ 2 (полное)', NULL, '02');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('170202', '0202', 'Амбулатория 2', 'Амбулатория 2 (полное)', '', '02');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('170301', '0301', 'ЦРБ 3', 'ЦРБ 3 (полное)', NULL, '03');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('010100', '0100', 'Район 1', 'Район 1', '01010102', '01');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('010200', '0200', 'Район 2', 'Район 2', '02010202', '02');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('010300', '0300', 'Район 3', 'Район 3', '0301', '03');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('990000', '9900', 'Область', 'Область', '010002000300', '99');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('170598', '0598', 'Особая область', 'Особая область', '010002000300', '05');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('980000', '9800', 'Надсвод', 'Надсвод', '99000301', '98');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('970000', '9700', 'Цикл А', 'Цикл А', '9600', '97');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('960000', '9600', 'Цикл Б', 'Цикл Б', '97000101', '96');
INSERT INTO KODIF (A, C, B, B1, A3, RAION) VALUES ('019500', '9500', 'Сам в себе', 'Сам в себе', '95000102', '95');

INSERT INTO DOLGN (A, B) VALUES ('001', 'Врач');
INSERT INTO DOLGN (A, B) VALUES ('002', 'Сестра');
INSERT INTO DOLGN (A, B) VALUES ('003', 'Санитар');

INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170101', 'I', 2025, '001', 0, 10, 100, 4, 7);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170101', 'II', 2025, '001', 0, 20, 110, 6, 8);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170101', 'III', 2025, '001', 0, 30, 120, 8, 9);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170102', 'I', 2025, '001', 0, 1, 50, 2, 3);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170102', 'II', 2025, '001', 0, 2, 55, 2, 4);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170102', 'III', 2025, '001', 0, 3, 60, 2, 5);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170201', 'I', 2025, '001', 0, 5, 10, 1, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170201', 'III', 2025, '001', 0, 7, 12, 3, 2);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170202', 'II', 2025, '001', 0, 4, 40, 4, 6);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '170301', 'I', 2025, '001', 0, 100, 1000, 10, 11);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2, N3, N4) VALUES (101, '019500', 'II', 2025, '001', 0, 1000, 0, 0, 0);

INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170101', 'I', 2025, '001', 0, 5, 12);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170101', 'I', 2025, '002', 0, 2, 5);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170101', 'I', 2025, '003', 0, 3, 7);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170101', 'II', 2025, '001', 0, 5, 14);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170101', 'II', 2025, '002', 0, 4, 6);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170101', 'II', 2025, '003', 0, 1, 8);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170102', 'I', 2025, '001', 0, 10, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (102, '170102', 'I', 2025, '002', 0, 10, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (107, '170101', 'I', 2025, '001', 0, 100, 0);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (107, '170101', 'I', 2025, '002', 0, 100, 0);

INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, S1, N1, N2) VALUES (103, '170101', 'Iп', 2025, '001', 9001, 'Петров', '002', 0.5, 0);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, S1, N1, N2) VALUES (103, '170101', 'Iп', 2025, '001', 9002, 'Иванов', '001', 1, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, S1, N1, N2) VALUES (103, '170102', 'Iп', 2025, '001', 9003, 'Сидоров', '001', 0.25, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, S1, N1, N2) VALUES (103, '170201', 'Iп', 2025, '001', 9004, 'Алексеев', '002', 1, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, C1, N1) VALUES (105, '170101', 'Iп', 2025, '001', 0, 'Руководитель', 3);

INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (120, '170101', '01', 2025, '001', 0, 1, 10);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (120, '170101', '02', 2025, '001', 0, 2, 20);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1, N2) VALUES (120, '170102', '01', 2025, '001', 0, 5, 50);

INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1) VALUES (260, '170101', 'год', 2019, '001', 0, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1) VALUES (260, '170101', 'год', 2019, '002', 0, 2);

INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1) VALUES (400, '170101', 'год', 2025, '001', 0, 1);
INSERT INTO TBL (NTBL, LPU, PERIOD, GOD, "ROW", TIPSVODA, N1) VALUES (400, '170201', 'год', 2025, '001', 0, 2);

INSERT INTO POKAZC (A1, A2) VALUES ('00000001', '101,0100,001,05=101,0100,001,01+101,0100,001,02');
INSERT INTO USLC (FORMA, USL1, USL2) VALUES ('101', '00000001', '00000001');

COMMIT;
)SQL";

} // namespace

// The steps depend on each other: the directory must exist before the file path is taken, the
// database must be created before connecting, and the script needs the connection. Fixture
// declares db after dir, so when a Fixture is destroyed the connection closes before the temporary
// directory is removed.
Fixture makeFixture()
{
    Fixture f;
    // QTemporaryDir replaces the trailing XXXXXX with a unique suffix and removes the directory
    // when it is destroyed, so parallel tests never share a file.
    f.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vexa-svod-XXXXXX"));
    f.path = f.dir->filePath(QStringLiteral("vexa.gdb"));
    // Creates the empty database at the path; the seed script assumes its tables already exist
    // after this call.
    db::createDatabase(f.path, QString(), false, false);
    db::ConnectionParams p;
    p.database = f.path;
    f.db = db::Database::connect(p);
    // The literal is UTF-8 source text, so fromUtf8 keeps the Cyrillic names and captions intact
    // before the script runs on the connection.
    db::runScript(*f.db, QString::fromUtf8(RegionScript));
    // Commits so the fixture is handed back with everything committed, as the header promises.
    f.db->commit();
    return f;
}

// Reads column n<col> of one key from svod, temp or tbl. Only the table name and column number are
// spliced into the SQL; the key values are bound in placeholder order: ntbl, lpu, padded period,
// year, row. When several rows share the key, "first 1 ... order by tipsvoda desc" picks the
// highest TIPSVODA. Example: table 103, 170101, Iп, row 001 has rows with 9001 and 9002, so the
// 9002 row wins.
db::Value cell(db::Database& db, const QString& table, int ntbl, const QString& lpu, const QString& period,
               const QString& row, int col, int year)
{
    // The table name is compared case-insensitively. Anything other than svod or temp falls back
    // to tbl, so only these three names ever reach the query text.
    const QString t = table.toLower() == QStringLiteral("svod") ? QStringLiteral("svod")
        : table.toLower() == QStringLiteral("temp")             ? QStringLiteral("temp")
                                                                : QStringLiteral("tbl");
    // arg(col) fills %1 and arg(t) fills %2, so col is the column number and t the table.
    return db.scalar(QStringLiteral("select first 1 n%1 from %2 where ntbl = ? and lpu = ? and period = ? and god = ? "
                                    "and \"ROW\" = ? order by tipsvoda desc")
                         .arg(col)
                         .arg(t),
                     {ntbl, lpu, workspace::padded(period), year, row});
}

// Lists the SVOD rows of one key as "ROW[/S1]:v1/v2/...", with values in the order of cols and an
// empty text for null. The rows are ordered by ROW, then S1, so the output compares directly with
// a fixed list. Example: cols {1, 2}, ROW 001, blank S1, N1 30, N2 165 gives "001:30/165".
QStringList svodRows(db::Database& db, int ntbl, const QString& lpu, const QString& period, QList<int> cols, int year)
{
    QStringList names;
    for (int c : cols)
        names << QStringLiteral("n%1").arg(c);
    db::Query q(db, QStringLiteral("select \"ROW\", s1, ") + names.join(QStringLiteral(", "))
                        + QStringLiteral(" from svod where ntbl = ? and lpu = ? and period = ? and god = ? "
                                         "order by \"ROW\", s1"));
    q.execute({ntbl, lpu, workspace::padded(period), year});
    QStringList out;
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < cols.size(); ++i) {
            // Offset 2 skips the ROW and S1 columns that open the select list.
            const db::Value x = q.value(2 + i);
            // Numbers are rendered through the decimal's plain text form, so the expected lists in
            // the tests are written as plain decimal strings.
            v << (x.isNull() ? QString() : QString::fromStdString(x.toDecimal().toPlainString()));
        }
        QString key = q.value(0).toString();
        // S1 is trimmed, so a blank or space-only S1 leaves the key as the row code alone; only a
        // real S1 adds "/S1".
        if (!q.value(1).toString().trimmed().isEmpty())
            key += QLatin1Char('/') + q.value(1).toString().trimmed();
        out << key + QLatin1Char(':') + v.join(QLatin1Char('/'));
    }
    return out;
}

// Runs a one-value integer query and narrows the result to int; params defaults to none for
// queries without placeholders.
int count(db::Database& db, const QString& sql, const db::Params& params)
{
    return int(db.scalarInt(sql, params));
}

} // namespace vexa::test::svod
