/*
 * Prepares the shared demo database for the arrays tests and gives them helpers to write and count
 * rows. Before each test it clears the rows of ArrayYear from tbl, svod and temp, all of grarray,
 * and the two kodif codes that tests add. It then commits. addRow writes one table-2 row with N1
 * and an optional N2, and commits it at once, so a build started afterwards sees it. entered
 * writes that row to tbl and stored writes it to svod. Each test also gets array settings with
 * regional mode off, a scripted prompter and a progress that never stops.
 */
#pragma once
// The demo database of the test binary with rows of a year the demo leaves
// empty (2030) in table 2 (multi-row, quarterly), and readers of results.

#include "arrays/ArrayRequest.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace vexa::test {

inline constexpr int ArrayYear = 2030;
inline constexpr int BedsTable = 2; // rows 001..006, columns N1..N7

class ArraysFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only ArrayYear rows leave the three data tables, so the demo's own years stay intact,
        // while grarray is emptied whole.
        for (const char* table : {"tbl", "svod", "temp"})
            db().execute(QStringLiteral("delete from %1 where god = ?").arg(QLatin1String(table)), {ArrayYear});
        db().execute(QStringLiteral("delete from grarray"));
        // 015555 and 170399 are the kodif records that ColumnArrayTest and RowArrayTest insert;
        // removing them lets those inserts run again in the shared database.
        db().execute(QStringLiteral("delete from kodif where a in ('015555', '170399')"));
        db().commitRetaining();
        settings_.regionalMode = false;
    }

    static db::Database& db() { return sharedDemoDatabase(); }

    // One row of table 2 (or of another table) with N1 and N2.
    static void addRow(const QString& table, const QString& lpu, const QString& period, const QString& row, int n1,
                       std::optional<int> n2 = std::nullopt, int ntbl = BedsTable)
    {
        // tipsvoda is fixed at 0 and god at ArrayYear. An absent n2 is passed as a default
        // db::Value instead of a number.
        db().execute(QStringLiteral("insert into ") + table
                         + QStringLiteral(" (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, n2) values (?, ?, ?, ?, ?, 0, "
                                          "?, ?)"),
                     {ntbl, lpu, period, ArrayYear, row, n1, n2 ? db::Value(*n2) : db::Value()});
        db().commitRetaining();
    }
    static void entered(const QString& lpu, const QString& period, const QString& row, int n1,
                        std::optional<int> n2 = std::nullopt)
    {
        addRow(QStringLiteral("tbl"), lpu, period, row, n1, n2);
    }
    static void stored(const QString& lpu, const QString& period, const QString& row, int n1,
                       std::optional<int> n2 = std::nullopt)
    {
        addRow(QStringLiteral("svod"), lpu, period, row, n1, n2);
    }

    static std::int64_t count(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    // The same table, flag and caption that ColumnArrayTest's request sets inline.
    static arrays::ArraySource source() { return {BedsTable, false, QStringLiteral("Коечный фонд")}; }

    arrays::ArraySettings settings_;
    ScriptedPrompter prompter_;
    NullProgress progress_;
};

} // namespace vexa::test
