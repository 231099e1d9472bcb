/*
 * Fills the work tables GRF, STR and PKZ from three dBase files of a folder, or runs an outside
 * loader program instead. loadDescriptions works in two passes: first it finds and reads each file
 * (fields A1 and A2) and checks every value against its table's column widths, and only then,
 * inside one BatchScope, it empties and refills each table, logging each with begin, append and
 * ok. The commit comes after all three tables, so an error in any pass throws before the commit.
 * runOutsideLoader runs a QProcess and polls the Progress for a stop request while it waits.
 */
#include "structure/GsoLoader.h"

#include "common/Progress.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "structure/DbfReader.h"
#include "structure/GsoSample.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace vexa::structure {

namespace {

// The file `name` of `folder`, its name compared without regard to case.
QString findFile(const QString& folder, const QString& name)
{
    // Takes the first entry in the listing whose name matches without regard to case, so "grf.dbf"
    // is found for GRF.DBF; if none matches it throws DbfError instead of returning an empty path.
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    throw DbfError(QStringLiteral("В папке %1 нет файла %2!").arg(QDir::toNativeSeparators(folder), name));
}

// One work table: its SQL name, its file name, and the longest A1 and A2 values its columns take.
struct WorkTable {
    const char* table;
    QString file;
    int a1Length, a2Length;
};

} // namespace

GsoLoadCounts loadDescriptions(db::Database& db, const QString& folder, GenerationLog& log)
{
    // The order is used at the count step: index 0 fills counts.columns, 1 counts.rows and 2
    // counts.conditions.
    const WorkTable tables[] = {
        {"GRF", GrfFileName, 11, 69},
        {"STR", StrFileName, 12, 68},
        {"PKZ", PokazFileName, 8, 254},
    };
    // Every file is read and checked before the database is touched.
    std::vector<DbfTable> contents;
    for (const WorkTable& t : tables) {
        const QString path = findFile(folder, t.file);
        DbfTable content = readDbf(path, {QStringLiteral("A1"), QStringLiteral("A2")});
        for (std::size_t r = 0; r < content.records.size(); ++r) {
            const QStringList& rec = content.records[r];
            // rec[0] and rec[1] are A1 and A2, in the order of the field list given to readDbf.
            // For example, a 12-character key in GRF.DBF exceeds 11 and throws "запись N"
            // (1-based) for table "grf" before any table is emptied.
            if (rec[0].size() > t.a1Length || rec[1].size() > t.a2Length)
                throw DbfError(QStringLiteral("Файл %1, запись %2: значение длиннее поля таблицы %3!")
                                   .arg(QFileInfo(path).fileName())
                                   .arg(r + 1)
                                   .arg(QString::fromLatin1(t.table).toLower()));
        }
        contents.push_back(std::move(content));
    }

    GsoLoadCounts counts;
    // Every delete and insert below runs inside this scope, and commit is reached only after all
    // three tables are refilled.
    db::BatchScope scope(db);
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        const QString table = QLatin1String(tables[i].table);
        log.begin(QStringLiteral("%1 -> %2 (%3)...").arg(tables[i].file, table.toLower(), contents[i].codec));
        db.execute(QStringLiteral("delete from ") + table);
        const QString insert = QStringLiteral("insert into %1 (a1, a2) values (?, ?)").arg(table);
        for (const QStringList& rec : contents[i].records)
            db.execute(insert, {rec[0].isEmpty() ? db::Value() : db::Value(rec[0]),
                                rec[1].isEmpty() ? db::Value() : db::Value(rec[1])});
        const int n = int(contents[i].records.size());
        (i == 0 ? counts.columns : i == 1 ? counts.rows : counts.conditions) = n;
        log.append(QStringLiteral(" записей: %1").arg(n));
        log.ok();
    }
    scope.commit();
    return counts;
}

int runOutsideLoader(const QString& program, const QStringList& arguments, Progress& progress)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.start();
    // waitForStarted uses Qt's default timeout of 30 seconds.
    if (!p.waitForStarted())
        throw DbfError(QStringLiteral("Не удалось запустить программу %1!").arg(QDir::toNativeSeparators(program)));
    // Waits in 200 ms slices so that a stop request is seen within about a fifth of a second.
    while (!p.waitForFinished(200)) {
        if (progress.isStopRequested()) {
            // After kill the process is waited for to its end, and -1 is returned as for a crash.
            p.kill();
            p.waitForFinished();
            return -1;
        }
    }
    // A crash gives -1; otherwise the program's own exit code is returned.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace vexa::structure
