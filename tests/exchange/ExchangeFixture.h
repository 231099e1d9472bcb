/*
 * Shared setup for the exchange tests. Each test gets a new database with demo content unless the
 * derived fixture passes false, a temporary folder that receives import journals by default, a
 * ScriptedPrompter, a NullProgress, a FixedClock and rights with the password system off. The free
 * helpers build windows-1251 exchange files and compare databases. tableRows turns a table into
 * sorted text lines, rowDifference summarises two such lists, and fingerprint hashes each user
 * table so changedTables can name those that differ. import() builds a new DataImport from these
 * members on each call.
 */
#pragma once
// A fresh database (demo content unless told otherwise), a program folder
// for the journals and the scripted seams the exchange services talk to.

#include "ExchangeTestSupport.h"
#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "exchange/DataExport.h"
#include "exchange/DataImport.h"
#include "exchange/ExchangeFormat.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vexa::test {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// An exchange file as another installation writes it (windows-1251).
inline QByteArray exchangeFile(const QString& header, const QString& data)
{
    return QByteArray(exchange::Declaration) + "\r\n" +
           exchange::toCp1251(QStringLiteral("<EGRUL><HEADER>") + header + QStringLiteral("</HEADER><DATA>") + data +
                              QStringLiteral("</DATA></EGRUL>"));
}

// Every row of a table as text lines, sorted: compares table contents.
// Codes compare without trailing blanks, as the database compares them.
inline QStringList tableRows(db::Database& db, const QString& table, const QStringList& skipColumns = {})
{
    // Trailing blanks are trimmed in these columns, so 'A ' and 'A' give the same line.
    static const QStringList codes = {QStringLiteral("LPU"), QStringLiteral("PERIOD"), QStringLiteral("ROW")};
    db::Query q(db, QStringLiteral("select * from ") + table);
    q.execute();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i)
            if (!skipColumns.contains(q.columnName(i)))
            {
                // A null is written as <null> so it stays distinct from an empty string.
                QString v = q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString();
                if (codes.contains(q.columnName(i)))
                    while (v.endsWith(QLatin1Char(' ')))
                        v.chop(1);
                cells << q.columnName(i) + QLatin1Char('=') + v;
            }
        rows << cells.join(QLatin1Char('|'));
    }
    // Sorting makes the result independent of the order the select returns rows in.
    rows.sort();
    return rows;
}

// Rows only one side has (at most a few of each), for a readable failure.
inline QString rowDifference(const QStringList& actual, const QStringList& expected)
{
    QStringList out;
    int n = 0;
    for (const QString& r : actual)
        if (!expected.contains(r) && n++ < 3)
            out << QStringLiteral("extra: ") + r;
    n = 0;
    for (const QString& r : expected)
        if (!actual.contains(r) && n++ < 3)
            out << QStringLiteral("missing: ") + r;
    return QStringLiteral("%1 rows vs %2 expected\n").arg(actual.size()).arg(expected.size()) + out.join(QLatin1Char('\n'));
}

// A digest of every user table: what "nothing else changed" compares.
inline QMap<QString, QByteArray> fingerprint(db::Database& db)
{
    QStringList tables;
    {
        // Only user tables: relations without the system flag that are not views. trim removes the
        // padding of the stored names.
        db::Query q(db, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                       "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
        q.execute();
        while (q.next())
            tables << q.value(0).toString();
    }
    QMap<QString, QByteArray> digest;
    for (const QString& t : tables)
        digest.insert(t, QCryptographicHash::hash(tableRows(db, QLatin1Char('"') + t + QLatin1Char('"')).join(QLatin1Char('\n')).toUtf8(),
                                                  QCryptographicHash::Sha1));
    return digest;
}

// The tables whose content differs between two fingerprints.
inline QStringList changedTables(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    // Only tables in after are scanned, so a table missing from after is not listed. A table new
    // in after is listed, because before.value() gives an empty array.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed << it.key();
    return changed;
}

class ExchangeFixture : public ::testing::Test {
protected:
    explicit ExchangeFixture(bool demo = true)
        : t_(makeDatabase(demo))
        , clock_(QDateTime(QDate(2026, 3, 5), QTime(10, 15, 30)))
        , rights_(admin::Rights::passwordSystemOff())
    {
    }

    db::Database& db() { return *t_.db; }
    QString folder() const { return dir_.path(); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    exchange::ImportResult import(const QString& file, exchange::ImportSettings s = {})
    {
        // Journals land in the fixture folder unless the test chose another.
        if (s.journalFolder.isEmpty())
            s.journalFolder = folder();
        exchange::DataImport imp(db(), rights_, prompter_, progress_, clock_);
        return imp.run(file, s);
    }

    // Turns off askExisting and sets keep to Yes, so the import runs without asking the prompter
    // about existing data.
    exchange::ImportSettings keepWithoutQuestions(exchange::ImportMode mode = exchange::ImportMode::Data)
    {
        exchange::ImportSettings s;
        s.mode = mode;
        s.askExisting = false;
        s.keep = exchange::KeepRule::Yes;
        return s;
    }

    std::int64_t count(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    // Declared first, so the database is built before the other members and destroyed after them.
    TempDatabase t_;
    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    NullProgress progress_;
    FixedClock clock_;
    admin::Rights rights_;
};

} // namespace vexa::test
