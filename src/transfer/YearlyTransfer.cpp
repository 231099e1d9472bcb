/*
 * Copies or moves one year's rows of period YearPeriodCode for whole tables from one KODIF
 * territory to another. run first checks that the territories differ, that at least one table is
 * given, the rights for each table and that both codes exist. It then picks SVOD or TBL for each
 * side from KODIF.a3 and locks the keys inside one batch. It checks that the source has rows, asks
 * before replacing target rows and deletes them, inserts copies under the target code, deletes the
 * source rows for a move and commits. writeRows builds the shared where clause used by count,
 * delete and insert-select.
 */
#include "transfer/YearlyTransfer.h"

#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/KeyLock.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "workspace/AccessRights.h"

#include <set>

namespace vexa::transfer {

namespace {

// "svod" or "tbl" rows of a territory for the chosen tables and year.
void writeRows(db::Statement& s, const QString& table, const std::vector<int>& tables, const QString& lpu, int year)
{
    // Table numbers and the year are written inline, and lpu and the period are bound. For
    // example, tables {3,7}, lpu "01" and year 2020 give "... where ntbl in (3, 7) and lpu = ? and
    // god = 2020 and period = ?". An empty list would give "in ()", which run prevents.
    s.table(table) << QStringLiteral(" where ntbl in (");
    for (std::size_t i = 0; i < tables.size(); ++i)
        s << (i ? QStringLiteral(", ") : QString()) << QString::number(tables[i]);
    s << QStringLiteral(") and lpu = ");
    s.bind(lpu);
    s << QStringLiteral(" and god = ") << QString::number(year) << QStringLiteral(" and period = ");
    s.bind(YearPeriodCode);
}

std::int64_t countRows(db::Database& db, const QString& table, const std::vector<int>& tables, const QString& lpu,
                       int year)
{
    db::Statement s(QStringLiteral("select count(*) from "));
    writeRows(s, table, tables, lpu, year);
    return db.scalarInt(s.text(), s.params());
}

void deleteRows(db::Database& db, const QString& table, const std::vector<int>& tables, const QString& lpu, int year)
{
    db::Statement s(QStringLiteral("delete from "));
    writeRows(s, table, tables, lpu, year);
    db.execute(s.text(), s.params());
}

} // namespace

bool isConsolidatedTerritory(db::Database& db, const QString& lpu)
{
    // A territory is consolidated when its a3 is not blank after trimming; it then uses SVOD
    // instead of TBL.
    return !db.scalarText(QStringLiteral("select a3 from kodif where a = ?"), {lpu}).trimmed().isEmpty();
}

YearlyTransfer::YearlyTransfer(db::Database& db, const workspace::AccessRights& rights, Prompter& prompter)
    : db_(db)
    , rights_(rights)
    , prompter_(prompter)
{
}

TransferOutcome YearlyTransfer::run(const YearlyRequest& r)
{
    using Result = TransferOutcome::Result;
    const bool move = r.mode == TransferMode::Move;
    TransferOutcome out;
    const QString sourceLpu = r.sourceLpu.trimmed();
    const QString targetLpu = r.targetLpu.trimmed();

    // The codes are compared after trimming, so "01 " and "01" count as the same territory.
    if (sourceLpu == targetLpu) {
        prompter_.message(caption::Message, text::YearlySameTerritory, MessageIcon::Warning);
        return out;
    }
    // std::set removes duplicates and sorts the tables, so {7,3,7} becomes {3,7}.
    const std::set<int> unique(r.tables.begin(), r.tables.end());
    const std::vector<int> tables(unique.begin(), unique.end());
    if (tables.empty()) {
        prompter_.message(caption::Message, text::ChooseTable, MessageIcon::Error);
        return out;
    }
    for (int n : tables) {
        rights_.requireView(n);
        rights_.requireEdit(n);
    }
    // Each code must exist in KODIF; this is checked before any batch or lock is opened.
    for (const QString& lpu : {sourceLpu, targetLpu})
        if (db_.scalarInt(QStringLiteral("select count(*) from kodif where a = ?"), {lpu}) == 0) {
            prompter_.message(caption::Error, text::UnknownTerritory.arg(lpu), MessageIcon::Error);
            return out;
        }
    // Each side is chosen on its own, so rows can pass from TBL to SVOD or the other way.
    const QString from = isConsolidatedTerritory(db_, sourceLpu) ? QStringLiteral("SVOD") : QStringLiteral("TBL");
    const QString to = isConsolidatedTerritory(db_, targetLpu) ? QStringLiteral("SVOD") : QStringLiteral("TBL");

    // Every write below runs inside this scope, and commit is reached only at the end of the full
    // path.
    db::BatchScope work(db_);
    // Every target key (and, for a move, every source key) is held until
    // the work commits: another workstation writing one of them meanwhile
    // is refused, and this one is refused while another holds them.
    const db::KeyRows toRows = to == QLatin1String("SVOD") ? db::KeyRows::Svod : db::KeyRows::Tbl;
    const db::KeyRows fromRows = from == QLatin1String("SVOD") ? db::KeyRows::Svod : db::KeyRows::Tbl;
    for (int n : tables) {
        db::lockReportKey(db_, toRows, n, targetLpu, YearPeriodCode, r.year);
        if (move)
            db::lockReportKey(db_, fromRows, n, sourceLpu, YearPeriodCode, r.year);
    }

    if (countRows(db_, from, tables, sourceLpu, r.year) == 0) {
        prompter_.message(caption::Message, text::NoSourceData, MessageIcon::Error);
        out.result = Result::NoData;
        return out;
    }

    if (countRows(db_, to, tables, targetLpu, r.year) > 0) {
        const QString verb = move ? QStringLiteral("перенести") : QStringLiteral("скопировать");
        const QString noun = move ? QStringLiteral("переноса") : QStringLiteral("копирования");
        const QString Verb = move ? QStringLiteral("Перенести") : QStringLiteral("Скопировать");
        const QString question = QStringLiteral("Выходные данные уже присутствуют в базе.\rЕсть возможность ") + verb
                                 + QStringLiteral(" информацию поверх существующих данных") + QStringLiteral("\r")
                                 + QStringLiteral("либо прервать процесс ") + noun + QStringLiteral(". ") + Verb
                                 + QStringLiteral(" данные поверх существующих?");
        // Cancel is the default answer. Anything other than Ok ends the run as Cancelled before
        // any row is deleted.
        if (prompter_.question(caption::Message, question, Buttons::OkCancel, Answer::Cancel, MessageIcon::Question)
            != Answer::Ok) {
            out.result = Result::Cancelled;
            return out;
        }
        deleteRows(db_, to, tables, targetLpu, r.year);
        // The target is counted again after the delete; if any rows remain, the run ends without
        // inserting and keeps the default result.
        if (countRows(db_, to, tables, targetLpu, r.year) > 0) {
            prompter_.message(caption::Error, text::DeleteFailed, MessageIcon::Warning);
            return out;
        }
    }

    // Every column of the rows, under the target's code.
    db::Statement s(QStringLiteral("insert into "));
    // The insert and select column lists come from the same valueColumns in the same order, so
    // their positions match. Only lpu is replaced, by the target code bound as varchar(8).
    s.table(to) << QStringLiteral(" (tipsvoda, lpu, ntbl, god, period, \"ROW\"");
    for (const QString& c : valueColumns()) {
        s << QStringLiteral(", ");
        s.column(c);
    }
    s << QStringLiteral(") select tipsvoda, ");
    s.bind(targetLpu, "varchar(8)");
    s << QStringLiteral(", ntbl, god, period, \"ROW\"");
    for (const QString& c : valueColumns()) {
        s << QStringLiteral(", ");
        s.column(c);
    }
    s << QStringLiteral(" from ");
    writeRows(s, from, tables, sourceLpu, r.year);
    {
        db::Query q(db_, s.text());
        q.execute(s.params());
        // The number of rows the insert-select affected is reported as the count of rows.
        out.rows = int(q.affectedRows());
    }
    // For a move, the source rows are deleted only after the insert has run, within the same
    // batch.
    if (move)
        deleteRows(db_, from, tables, sourceLpu, r.year);
    work.commit();
    out.result = Result::Done;
    // The completion message is shown only after the commit.
    prompter_.message(caption::Message, text::YearlyDone, MessageIcon::Information);
    return out;
}

} // namespace vexa::transfer
