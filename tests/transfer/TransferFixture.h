#pragma once
// The demo database with a few rows of a year the demo leaves empty (2030),
// the scripted seams, and readers of the rows a test compares.

#include "admin/Rights.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace vexa::test {

inline constexpr int Year = 2030;

class TransferFixture : public ::testing::Test {
protected:
    TransferFixture()
        : t_(makeDatabase(true))
    {
        session_.logIn(admin::Rights::passwordSystemOff());
    }

    db::Database& db() { return *t_.db; }

    // One TBL (or SVOD) row: the row code, N1, N2 and the text C1.
    void addRow(int ntbl, const QString& lpu, const QString& period, int year, const QString& row, int n1,
                std::optional<int> n2 = std::nullopt, const QString& c1 = QString(), int tipsvoda = 0,
                const QString& table = QStringLiteral("tbl"))
    {
        db().execute(QStringLiteral("insert into ") + table
                         + QStringLiteral(" (ntbl, lpu, period, god, \"ROW\", tipsvoda, n1, n2, c1, d1) "
                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {ntbl, lpu, period, year, row, tipsvoda, n1, n2 ? db::Value(*n2) : db::Value(),
                      c1.isEmpty() ? db::Value() : db::Value(c1),
                      c1.isEmpty() ? db::Value() : db::Value(QDate(year, 3, 1))});
        db().commitRetaining();
    }

    // The rows of a key as "ROW N1 N2 C1 D1", sorted.
    QStringList rows(int ntbl, const QString& lpu, const QString& period, int year,
                     const QString& table = QStringLiteral("tbl"))
    {
        db::Query q(db(), QStringLiteral("select \"ROW\", n1, n2, c1, d1 from ") + table
                              + QStringLiteral(" where ntbl = ? and lpu = ? and period = ? and god = ?"));
        q.execute({ntbl, lpu, period, year});
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 5; ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
            out << cells.join(QLatin1Char(' '));
        }
        out.sort();
        return out;
    }

    // A digest of the data tables: "nothing changed" compares two of them.
    QByteArray dataDigest()
    {
        QByteArray all;
        for (const char* table : {"TBL", "SVOD", "TEMP"}) {
            db::Query q(db(), QStringLiteral("select * from %1 order by 1, 2, 3, 4, 5, 6").arg(QLatin1String(table)));
            q.execute();
            while (q.next())
                for (int i = 0; i < q.columnCount(); ++i)
                    all += q.value(i).toString().toUtf8() + '|';
        }
        return QCryptographicHash::hash(all, QCryptographicHash::Sha1);
    }

    std::int64_t count(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    TempDatabase t_;
    ScriptedPrompter prompter_;
    NullProgress progress_;
    admin::Session session_;
};

} // namespace vexa::test
