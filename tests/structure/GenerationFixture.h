#pragma once
// The demo database, the shipped descriptions (templates/Gso), the scripted
// seams and readers of what the generation writes.

#include "common/Progress.h"
#include "common/ScriptedPrompter.h"
#include "db/Database.h"
#include "db/Query.h"
#include "structure/GenerationLog.h"
#include "structure/GenerationStages.h"
#include "structure/GsoLoader.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace vexa::test {

// A report year whose structure the demo does not have (structure year 2022).
inline constexpr int GenYear = 2022;
inline const QString ShippedGso = QStringLiteral(VEXA_GSO_DIR);

class GenerationFixture : public ::testing::Test {
protected:
    GenerationFixture() : t_(makeDatabase(true)) {}

    db::Database& db() { return *t_.db; }
    structure::ThemeGenerator generator(int year = GenYear, Progress* progress = nullptr)
    {
        return structure::ThemeGenerator(db(), prompter_, progress ? *progress : progress_, log_, year);
    }

    // Stage I from the shipped files, then II.
    void loadAndSplit()
    {
        structure::loadDescriptions(db(), ShippedGso, log_);
        ASSERT_EQ(generator().splitKeys(), structure::StageResult::Done);
    }
    // III answering the questions about the tables described on one side.
    void generate(int year = GenYear)
    {
        prompter_.answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok).answer(Answer::Ok);
        ASSERT_EQ(generator(year).generate(), structure::StageResult::Done) << log_.text().toStdString();
    }

    // Rows of a query as "a|b|c" strings.
    QStringList rows(const QString& sql, const db::Params& params = {})
    {
        db::Query q(db(), sql);
        q.execute(params);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.columnCount(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    std::int64_t count(const QString& sql, const db::Params& p = {}) { return db().scalarInt(sql, p); }

    // A digest of the structure tables and the data: "nothing changed".
    QByteArray digest()
    {
        QByteArray all;
        for (const char* sql :
             {"select tblname, formkod, tblkod, ntbl, b, kolrow, aligngr, aligngr_800 from tblname order by ntbl",
              "select a, b, period from grpname order by a",
              "select autoinc, tbl, god, eng, rus, nstr, next from columns order by autoinc",
              "select tbl, god, a, b, c, next, item from \"ROWS\" order by tbl, god, a",
              "select a1, a1tmp, a2 from grf order by a1", "select a1, a1tmp, a2 from str order by a1",
              "select a1, a2 from pkz order by a1, a2", "select a1, a2 from pokaz order by a1",
              "select forma, usl1, usl2 from uslk order by autoinc",
              "select ntbl, lpu, period, god, \"ROW\", n1 from tbl order by 1, 2, 3, 4, 5"})
            all += rows(QString::fromLatin1(sql)).join(QLatin1Char('\n')).toUtf8() + '#';
        return QCryptographicHash::hash(all, QCryptographicHash::Sha1);
    }

    TempDatabase t_;
    ScriptedPrompter prompter_;
    NullProgress progress_;
    structure::GenerationLog log_;
};

} // namespace vexa::test
