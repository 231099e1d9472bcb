#pragma once
// A small region with known sums for the consolidation tests.
//
// Institutions (A = "17" + C): 170101, 170102 (district 01), 170201, 170202
// (district 02), 170301 (district 03).
// Units: 010100 = 0101+0102, 010200 = 0201+0202, 010300 = 0301;
//        990000 = 0100+0200+0300 (the region, not special);
//        170598 = the same three districts (KodZelmObl: special, 28 districts);
//        980000 = 9900 + 0301 (a unit inside a unit, and a repeated member);
//        970000 = 9600, 960000 = 9700 + 0101 (a cycle);
//        019500 = 9500 + 0102 (a unit naming itself; its own rows count).
//
// Tables (year 2025):
//   101  theme 010 "кв"  form 101 table 0100  one-line "свод:_сумма"
//        N1 sum, N2 "end", N3 "avg", N4 "beg", N5 = N1 + N2 (autocalc)
//          170101  I: 10 100 4 7   II: 20 110 6 8   III: 30 120 8 9
//          170102  I:  1  50 2 3   II:  2  55 2 4   III:  3  60 2 5
//          170201  I:  5  10 1 1                    III:  7  12 3 2
//          170202                  II:  4  40 4 6
//          170301  I: 100 1000 10 11
//          019500                  II: 1000 0 0 0
//   102  theme 010  multi-row 001..003 "свод:_сумма", N1 sum, N2 "end"
//          170101  I: 001 5/12, 002 2/5, 003 3/7   II: 001 5/14, 002 4/6, 003 1/8
//          170102  I: 001 10/1, 002 10/1
//   107  theme 010  multi-row like 102:  170101 I: 001 100, 002 100
//   106  group table (TBLNAMES) of 102 and 107
//   103  theme 020 "пг"  list "свод:список", ORDERSP C1: C1, S1, N1 rate, N2 main
//          170101 Iп: Петров 002 0.5 0, Иванов 001 1 1; 170102 Iп: Сидоров 001 0.25 1;
//          170201 Iп: Алексеев 002 1 1
//   104  theme 020  "свод:крДолж" (S1, N1, N2); positions 001, 002, 003
//   105  theme 020  ordinary one-line
//   120  theme 030 "мс"  one-line sum, N1 sum, N2 "end"
//          170101 01: 1 10, 02: 2 20;  170102 01: 5 50
//   260  theme 040 "гд"  multi-row with ROWS of structure years 2023 and 2024
//          (2019 uses no year condition): 170101 год 2019: 001 1, 002 2
//   400  theme 999 "гд"  one-line sum: 170101 год 1, 170201 год 2

#include "db/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

#include <QTemporaryDir>

namespace vexa::test::svod {

struct Fixture {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    std::unique_ptr<db::Database> db;
};

// A fresh database with the structure and the region above (committed).
Fixture makeFixture();

// The value of one cell; null when the row or the cell is empty.
db::Value cell(db::Database& db, const QString& table, int ntbl, const QString& lpu, const QString& period,
               const QString& row, int col, int year = 2025);
// "ROW:N1/N2/..." of the SVOD rows of a key, ordered by row and S1: the
// numbers in `cols`, empty for null.
QStringList svodRows(db::Database& db, int ntbl, const QString& lpu, const QString& period, QList<int> cols,
                     int year = 2025);
int count(db::Database& db, const QString& sql, const db::Params& params = {});

} // namespace vexa::test::svod
