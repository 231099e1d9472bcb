#pragma once
// A synthetic region for the benchmarks, generated into a database made
// from sql/ (no demo content):
//  - `institutions` institutions in `districts` districts: institution i of
//    district d has C = dd ii and A = "17" dd ii (at most 99 per district);
//    each district is a unit (A = "01" dd "00", C = dd "00", its
//    institutions as A3), the region unit 990000 (C 9900) holds the
//    districts;
//  - a quarterly theme "010" with
//     - table 201: multi-row, BigRows rows x 30 value columns, four
//       quarters of 2025, columns N2 "end", N3 "avg", N4 "beg", the others
//       summed;
//     - a form of FormTables more multi-row tables (FormRows rows x 30
//       columns, quarter I), tables 301...
// Every institution has BigRows * 4 + FormTables * FormRows TBL rows (600):
// 500 institutions make 300,000 rows, 2,000 make 1.2 million.

#include <QString>
#include <QStringList>
#include <memory>

namespace vexa::db {
class Database;
}

namespace vexa::bench {

inline constexpr int BigRows = 50;
inline constexpr int FormTables = 40;
inline constexpr int FormRows = 10;

// An embedded connection to `path`; with `create` the file is made first
// from sql/ with forced writes off.
std::unique_ptr<db::Database> openDatabase(const QString& path, bool create);

// "n1, n2, ... n30" with each number put into `fmt` ("n%1", "sum(t.n%1)").
QString nList(const QString& fmt);

// Writes the region and commits.
void generate(db::Database& db, int institutions, int districts);

// The TBL LPU of institution i (1-based) of district d (1-based).
QString institutionLpu(int district, int institution);

// Stored consolidations of table 201 for quarter I made by plain
// "insert ... select": every district's (the sums of its institutions),
// and one institution's in five (its entered rows doubled, so that a
// stored row and the entered ones differ).
void addStoredConsolidations(db::Database& db);

// Adds a consolidation unit (KODIF A, C, the member C codes as A3: 55 at
// most) and commits.
void addUnit(db::Database& db, const QString& a, const QString& c, const QString& name, const QStringList& members);

} // namespace vexa::bench
