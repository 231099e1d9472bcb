/*
 * Support for the Medstat export tests. MedstatFixture gives each test a database without demo
 * content, a medstat folder and a fresh MEDCTAT.DBF. Its svod inserts consolidated rows, and its
 * run drives one MedstatExport with the fixture's scripted prompter and progress. dbfRecords reads
 * the file back through shapelib as one text line per record, and fileBytes supports byte-for-byte
 * comparisons. PrintTo makes gtest show QString values as text in failure output.
 */
#pragma once
// A database without demo content, a MEDCTAT.DBF in a medstat folder, and
// readers of what the export wrote.

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "outside/MedstatExport.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <shapefil.h>

#include <ostream>

// Declared in the global namespace, where QString is, so gtest can find this overload when it
// prints a failing comparison.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vexa::test {

// Every record of a dBase file as "A1 A2 A4 A5 A6 A8k=value...", the
// numeric fields only when filled, values as stored (trimmed).
inline QStringList dbfRecords(const QString& path)
{
    QStringList out;
    // When the file cannot be opened, the list holds one "<cannot open>" line, so a comparison
    // fails visibly rather than matching an empty list.
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h)
        return {QStringLiteral("<cannot open>")};
    const int fields = DBFGetFieldCount(h);
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        QStringList parts;
        for (int f = 0; f < fields; ++f) {
            // The name buffer is zero-filled and one byte longer than the read length, so it stays
            // terminated whatever DBFGetFieldInfo writes.
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(h, f, name, nullptr, nullptr);
            const QString value = QString::fromLatin1(DBFReadStringAttribute(h, r, f)).trimmed();
            // Fields named A8… are printed only when filled, as name=value (for example
            // A84=10.00). Every other field is always printed, even when empty, so the leading
            // positions line up across records.
            if (QByteArray(name).startsWith("A8")) {
                if (!value.isEmpty())
                    parts << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
            } else {
                parts << value;
            }
        }
        out << parts.join(QLatin1Char(' '));
    }
    DBFClose(h);
    return out;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a vanished file never equals the
    // bytes saved before.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MedstatFixture : public ::testing::Test {
protected:
    // makeDatabase(false) gives a database without demo rows, so each test's svod inserts are the
    // only data the export sees.
    MedstatFixture() : t_(makeDatabase(false))
    {
        QDir(t_.dir->path()).mkpath(QStringLiteral("medstat"));
        file_ = outside::medstatFilePath(t_.path);
        outside::createMedstatFile(file_);
    }

    db::Database& db() { return *t_.db; }

    // A yearly consolidated row with N-columns given as {index, value}.
    void svod(int ntbl, const QString& lpu, int year, const QString& row,
              std::initializer_list<std::pair<int, std::optional<double>>> values,
              const QString& period = QStringLiteral("год"))
    {
        QString cols = QStringLiteral("ntbl, lpu, period, god, \"ROW\"");
        QString marks = QStringLiteral("?, ?, ?, ?, ?");
        db::Params p{ntbl, lpu, period, year, row};
        for (const auto& [n, v] : values) {
            cols += QStringLiteral(", n%1").arg(n);
            marks += QStringLiteral(", ?");
            // std::nullopt binds an empty db::Value, so the column is stored as null, which is the
            // case the empty-field checks rely on.
            p.push_back(v ? db::Value(*v) : db::Value());
        }
        db().execute(QStringLiteral("insert into svod (%1) values (%2)").arg(cols, marks), p);
        // Each insert is committed at once, so the export run that follows can read it.
        db().commitRetaining();
    }

    // Builds a new MedstatExport on each call, while prompter_ and progress_ are kept, so queued
    // answers and shown messages carry over between runs in one test.
    outside::MedstatOutcome run(int ntbl, const QStringList& territories = {})
    {
        outside::MedstatExport e(db(), prompter_, progress_);
        return e.run({ntbl, file_, territories});
    }

    TempDatabase t_;
    QString file_;
    ScriptedPrompter prompter_;
    ScriptedProgress progress_;
};

} // namespace vexa::test
