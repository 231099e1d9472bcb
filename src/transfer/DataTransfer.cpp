/*
 * Copies or moves one table's entered data, meaning the TBL rows with one table, territory, year
 * and period, to another such key, and backs the column-choice window. run checks rights, checks
 * that the tables and the territory exist, refuses an identical target, requires MOVE to declare
 * another table's layout equal, and checks the target period and columns. Then, inside one
 * BatchScope, it locks the keys, clears or keeps the target, and either re-keys the source rows
 * (move) or stages them in TEMP and inserts or merges them (copy). ColumnChoice lists a table's
 * value columns, restores the checks from a stored setting and saves them on close. valueColumns
 * is the list of column names both accept.
 */
#include "transfer/DataTransfer.h"

#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/KeyLock.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "db/StructureYear.h"
#include "workspace/AccessRights.h"
#include "workspace/Periods.h"
#include "workspace/TableCatalog.h"

#include <QSet>
#include <stdexcept>

namespace vexa::transfer {

namespace {

QString tableKey(int ntbl)
{
    // Pads the number to three digits, e.g. 7 gives "007" and 123 stays "123"; TBLNAME and MOVE
    // are looked up by this text.
    return QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0'));
}

struct TableFacts {
    QString title;
    bool list = false;
};

// Gives nullopt when TBLNAME has no row for the table; list is true when the trimmed VIDSVODA
// equals workspace::KindList.
std::optional<TableFacts> tableFacts(db::Database& db, int ntbl)
{
    db::Query q(db, QStringLiteral("select b, vidsvoda from tblname where ntbl = ?"));
    q.execute({tableKey(ntbl)});
    if (!q.next())
        return std::nullopt;
    return TableFacts{q.value(0).toString(), q.value(1).toString().trimmed() == workspace::KindList};
}

// The key of one table's data, written as a condition on TBL (or on the alias).
void writeKey(db::Statement& s, int ntbl, const QString& lpu, const QString& period, int year,
              const QString& alias = QString())
{
    // With an alias "t" each column is written as "t.ntbl" and so on; with no alias the bare names
    // are used.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    s << a << QStringLiteral("ntbl = ") << QString::number(ntbl) << QStringLiteral(" and ") << a
      << QStringLiteral("lpu = ");
    // The territory and the period are bound as given, untrimmed; the table and the year go into
    // the text as numbers.
    s.bind(lpu);
    s << QStringLiteral(" and ") << a << QStringLiteral("god = ") << QString::number(year) << QStringLiteral(" and ")
      << a << QStringLiteral("period = ");
    s.bind(period);
}

std::int64_t countRows(db::Database& db, int ntbl, const QString& lpu, const QString& period, int year)
{
    db::Statement s(QStringLiteral("select count(*) from tbl where "));
    writeKey(s, ntbl, lpu, period, year);
    return db.scalarInt(s.text(), s.params());
}

// "a.N1, a.C2" or "N1, C2".
void writeColumns(db::Statement& s, const QStringList& columns, const QString& alias = QString())
{
    // Each column after the first is preceded by a separator, so an empty list writes nothing.
    bool first = true;
    for (const QString& c : columns) {
        if (!first)
            s << QStringLiteral(", ");
        first = false;
        s.column(c, alias);
    }
}

} // namespace

const QStringList& valueColumns()
{
    // Built once on the first call as a function-local static: N1..N30, C1..C12, S1..S22 and
    // D1..D12, 76 upper-case names. Callers upper-case their names before comparing.
    static const QStringList list = [] {
        QStringList l;
        const std::pair<QChar, int> groups[] = {{QLatin1Char('N'), 30}, {QLatin1Char('C'), 12},
                                                {QLatin1Char('S'), 22}, {QLatin1Char('D'), 12}};
        for (const auto& [letter, count] : groups)
            for (int i = 1; i <= count; ++i)
                l << QString(letter) + QString::number(i);
        return l;
    }();
    return list;
}

std::optional<QString> successorOf(db::Database& db, const QString& lpu)
{
    // The successor is KODIF.A2 of the territory; an empty A2, or an A2 that is not itself a code
    // in KODIF, gives nullopt.
    const QString a2 = db.scalarText(QStringLiteral("select a2 from kodif where a = ?"), {lpu}).trimmed();
    if (a2.isEmpty())
        return std::nullopt;
    if (db.scalarInt(QStringLiteral("select count(*) from kodif where a = ?"), {a2}) == 0)
        return std::nullopt;
    return a2;
}

DataTransfer::DataTransfer(db::Database& db, const workspace::AccessRights& rights, Prompter& prompter,
                           Progress& progress)
    : db_(db)
    , rights_(rights)
    , prompter_(prompter)
    , progress_(progress)
{
}

bool DataTransfer::refuse(const QString& text, bool error)
{
    // Only the caption depends on error; the icon is always Error, and the false result lets
    // callers return it directly.
    prompter_.message(error ? caption::Error : caption::Message, text, MessageIcon::Error);
    return false;
}

TransferOutcome DataTransfer::run(const TransferRequest& r)
{
    using Result = TransferOutcome::Result;
    const bool move = r.mode == TransferMode::Move;
    TransferOutcome out;

    // The rights on both tables: the source is read (and, by a move,
    // emptied), the target written.
    rights_.requireView(r.sourceTable);
    rights_.requireEdit(r.sourceTable);
    rights_.requireView(r.targetTable);
    rights_.requireEdit(r.targetTable);

    const std::optional<TableFacts> source = tableFacts(db_, r.sourceTable);
    if (!source) {
        refuse(text::UnknownTable.arg(r.sourceTable));
        return out;
    }
    const std::optional<TableFacts> target = tableFacts(db_, r.targetTable);
    if (!target) {
        refuse(text::UnknownTable.arg(r.targetTable));
        return out;
    }
    // The name is fetched before the existence check and is used only in the overwrite question.
    const QString targetName = db_.scalarText(QStringLiteral("select b from kodif where a = ?"), {r.targetLpu});
    if (db_.scalarInt(QStringLiteral("select count(*) from kodif where a = ?"), {r.targetLpu}) == 0) {
        refuse(text::UnknownTerritory.arg(r.targetLpu));
        return out;
    }

    // 1. Somewhere else.
    const QString sourcePeriod = r.sourcePeriod.trimmed();
    // This test applies only when a target period is given; a missing period passes here and is
    // refused at step 3.
    if (r.targetTable == r.sourceTable && r.targetLpu.trimmed() == r.sourceLpu.trimmed()
        && r.targetYear == r.sourceYear && r.targetPeriod && r.targetPeriod->trimmed() == sourcePeriod) {
        prompter_.message(caption::Message, move ? text::SameConditionsMove : text::SameConditionsCopy,
                          MessageIcon::Information);
        return out;
    }
    // 2. Another table only when MOVE declares its layout equal.
    if (r.targetTable != r.sourceTable) {
        bool declared = false;
        db::Query q(db_, QStringLiteral("select b from move where a = ?"));
        q.execute({tableKey(r.sourceTable)});
        // MOVE.B holds ';'-separated table numbers, e.g. "12; 15" for the source allows targets 12
        // and 15; the source may have several MOVE rows, and reading stops after the row where a
        // match is found.
        while (q.next() && !declared)
            for (const QString& item : q.value(0).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                bool ok = false;
                // Text that is not a number parses as 0 with ok false, so it never matches.
                if (item.trimmed().toInt(&ok) == r.targetTable && ok)
                    declared = true;
            }
        if (!declared) {
            refuse(move ? text::OtherLayoutMove : text::OtherLayoutCopy);
            return out;
        }
    }
    // 3. The rows are written and looked for under one stored code of
    // entered data.
    const QString period = r.targetPeriod.value_or(QString()).trimmed();
    // The period must be non-empty, not consolidation-only, and present in PERIOD.
    if (period.isEmpty() || workspace::isConsolidationOnly(period)
        || db_.scalarInt(QStringLiteral("select count(*) from period where a = ?"), {period}) == 0) {
        refuse(move ? text::PeriodNotForDataMove : text::PeriodNotForDataCopy);
        return out;
    }
    // The columns of a copy.
    QStringList columns = valueColumns();
    // A move always takes every value column; a column list is used only by a copy.
    const bool subset = !move && r.columns.has_value();
    if (subset) {
        columns.clear();
        for (const QString& c : *r.columns) {
            // Names are upper-cased and duplicates dropped, e.g. "n1", " N1" and "C2" give N1, C2;
            // a name that is not a value column throws instead of showing a message.
            const QString u = c.trimmed().toUpper();
            if (!valueColumns().contains(u))
                throw std::invalid_argument("not a value column: " + c.toStdString());
            if (!columns.contains(u))
                columns << u;
        }
        // An explicitly empty list of columns is refused.
        if (columns.isEmpty()) {
            refuse(text::ChooseColumn);
            return out;
        }
    }
    // Nothing to do: said before anything is touched.
    const std::int64_t sourceRows = countRows(db_, r.sourceTable, r.sourceLpu, sourcePeriod, r.sourceYear);
    if (sourceRows == 0) {
        prompter_.message(caption::Message, move ? text::NoDataMove : text::NoDataCopy, MessageIcon::Error);
        out.result = Result::NoData;
        return out;
    }
    const std::optional<QString> successor = successorOf(db_, r.sourceLpu);
    // True only when the source's successor equals the trimmed target territory; it skips the
    // overwrite question and the copy-done message.
    out.successor = successor && *successor == r.targetLpu.trimmed();

    // Everything from here runs in one batch; each return before work.commit() below leaves it
    // uncommitted.
    db::BatchScope work(db_);
    // Both keys are held until the copy or move commits: another
    // workstation writing either of them meanwhile is refused.
    db::lockReportKey(db_, db::KeyRows::Tbl, r.targetTable, r.targetLpu, period, r.targetYear);
    if (move)
        db::lockReportKey(db_, db::KeyRows::Tbl, r.sourceTable, r.sourceLpu, sourcePeriod, r.sourceYear);
    // Progress runs 0..100: 50 after the copy's staging and 100 after writing.
    progress_.setMaximum(100);
    progress_.setPosition(0);

    // The target's rows: replaced after a question (a successor's without
    // one); a list table's rows are never replaced, the new ones join them.
    bool updateExisting = false;
    // A list target skips this block entirely, so its existing rows are neither questioned nor
    // deleted.
    if (!target->list && countRows(db_, r.targetTable, r.targetLpu, period, r.targetYear) > 0) {
        if (!out.successor) {
            const QString verb = move ? QStringLiteral("перенести") : QStringLiteral("скопировать");
            const QString noun = move ? QStringLiteral("переноса") : QStringLiteral("копирования");
            const QString Verb = move ? QStringLiteral("Перенести") : QStringLiteral("Скопировать");
            const QString periodName = db_.scalarText(QStringLiteral("select b from period where a = ?"), {period});
            const QString question = QStringLiteral("Сведения таблицы '") + source->title + QStringLiteral("' за ")
                                     + periodName + QLatin1Char(' ') + QString::number(r.targetYear)
                                     + QStringLiteral(" года по территории ") + targetName
                                     + QStringLiteral(" уже присутствуют в базе.") + QStringLiteral("\r")
                                     + QStringLiteral("Есть возможность ") + verb
                                     + QStringLiteral(" информацию поверх существующих данных") + QStringLiteral("\r")
                                     + QStringLiteral("либо прервать процесс ") + noun + QStringLiteral(". ") + Verb
                                     + QStringLiteral(" данные поверх существующих?");
            // Any answer but Ok cancels, and Cancel is the default.
            if (prompter_.question(caption::Message, question, Buttons::OkCancel, Answer::Cancel)
                != Answer::Ok) {
                out.result = Result::Cancelled;
                return out;
            }
        }
        if (subset) {
            // Only the chosen columns of the matching rows change.
            updateExisting = true;
        } else {
            db::Statement del(QStringLiteral("delete from tbl where "));
            writeKey(del, r.targetTable, r.targetLpu, period, r.targetYear);
            db_.execute(del.text(), del.params());
            // Recounting after the delete catches rows that survived it; the transfer is then
            // refused before anything is written.
            if (countRows(db_, r.targetTable, r.targetLpu, period, r.targetYear) > 0) {
                refuse(text::DeleteFailed);
                return out;
            }
        }
    }
    // A stop here returns after the target was cleared but before the commit.
    if (progress_.isStopRequested()) {
        out.result = Result::Stopped;
        return out;
    }

    if (move) {
        // A move re-keys the source rows in place, so the source key is left empty; out.rows is
        // the number of rows updated.
        db::Statement s(QStringLiteral("update tbl set ntbl = ") + QString::number(r.targetTable)
                        + QStringLiteral(", lpu = "));
        s.bind(r.targetLpu.trimmed());
        s << QStringLiteral(", god = ") << QString::number(r.targetYear) << QStringLiteral(", period = ");
        s.bind(period);
        s << QStringLiteral(" where ");
        writeKey(s, r.sourceTable, r.sourceLpu, sourcePeriod, r.sourceYear);
        db::Query q(db_, s.text());
        q.execute(s.params());
        out.rows = int(q.affectedRows());
    } else {
        // Staged in TEMP under the copy's own work key.
        const int workKey = db_.nextId();
        {
            db::Statement s(QStringLiteral("insert into temp (autoinc, ntbl, lpu, period, god, \"ROW\", tipsvoda, "));
            writeColumns(s, columns);
            s << QStringLiteral(") select ") << QString::number(workKey)
              << QStringLiteral(", t.ntbl, t.lpu, t.period, t.god, t.\"ROW\", t.tipsvoda, ");
            writeColumns(s, columns, QStringLiteral("t"));
            s << QStringLiteral(" from tbl t where ");
            writeKey(s, r.sourceTable, r.sourceLpu, sourcePeriod, r.sourceYear, QStringLiteral("t"));
            db::Query q(db_, s.text());
            q.execute(s.params());
            // For a copy, out.rows counts the staged source rows.
            out.rows = int(q.affectedRows());
        }
        progress_.setPosition(50);
        if (progress_.isStopRequested()) {
            out.result = Result::Stopped;
            return out;
        }
        // A list target gives every inserted row its own number from the generator GEN_COLUMNS_ID;
        // any other target stores 0.
        const QString tipsvoda =
            target->list ? QStringLiteral("gen_id(GEN_COLUMNS_ID, 1)") : QStringLiteral("0");
        db::Statement s;
        if (updateExisting) {
            // Rows of the same row code (and list number) take the chosen
            // columns; the others are added.
            s << QStringLiteral("merge into tbl d using (select * from temp where autoinc = ")
              << QString::number(workKey) << QStringLiteral(") w on ");
            writeKey(s, r.targetTable, r.targetLpu.trimmed(), period, r.targetYear, QStringLiteral("d"));
            s << QStringLiteral(" and d.\"ROW\" = w.\"ROW\" and coalesce(d.tipsvoda, 0) = 0"
                                " when matched then update set ");
            bool first = true;
            for (const QString& c : columns) {
                if (!first)
                    s << QStringLiteral(", ");
                first = false;
                s.column(c) << QStringLiteral(" = ");
                s.column(c, QStringLiteral("w"));
            }
            s << QStringLiteral(" when not matched then insert (ntbl, lpu, period, god, \"ROW\", tipsvoda, ");
            writeColumns(s, columns);
            s << QStringLiteral(") values (") << QString::number(r.targetTable) << QStringLiteral(", ");
            s.bind(r.targetLpu.trimmed());
            s << QStringLiteral(", ");
            s.bind(period);
            s << QStringLiteral(", ") << QString::number(r.targetYear) << QStringLiteral(", w.\"ROW\", 0, ");
            writeColumns(s, columns, QStringLiteral("w"));
            s << QStringLiteral(")");
        } else {
            s << QStringLiteral("insert into tbl (ntbl, lpu, period, god, \"ROW\", tipsvoda, ");
            writeColumns(s, columns);
            s << QStringLiteral(") select ") << QString::number(r.targetTable) << QStringLiteral(", ");
            // The select list takes the bound territory and period with explicit types, varchar(8)
            // and varchar(5).
            s.bind(r.targetLpu.trimmed(), "varchar(8)");
            s << QStringLiteral(", ");
            s.bind(period, "varchar(5)");
            s << QStringLiteral(", ") << QString::number(r.targetYear) << QStringLiteral(", w.\"ROW\", ") << tipsvoda
              << QStringLiteral(", ");
            writeColumns(s, columns, QStringLiteral("w"));
            s << QStringLiteral(" from temp w where w.autoinc = ") << QString::number(workKey);
        }
        db_.execute(s.text(), s.params());
        // The staged rows are removed in the same batch, so they go only if the batch commits.
        db_.execute(QStringLiteral("delete from temp where autoinc = ?"), {workKey});
    }
    progress_.setPosition(100);
    // A stop after writing still returns before the commit.
    if (progress_.isStopRequested()) {
        out.result = Result::Stopped;
        return out;
    }
    work.commit();
    out.result = Result::Done;
    // Messages come only after the commit; a copy to the successor finishes silently.
    if (move)
        prompter_.message(caption::Message, text::MoveDone, MessageIcon::Information);
    else if (!out.successor)
        prompter_.message(caption::Message, text::CopyDone, MessageIcon::Information);
    return out;
}

ColumnChoice::ColumnChoice(db::Database& db, db::SettingsStore& settings, int table, int year)
    : settings_(settings)
{
    // Columns of the table for its structure year, in NEXT order; the stored positions refer to
    // this order.
    db::Query q(db, QStringLiteral("select eng, rus from columns where tbl = ") + QString::number(table)
                        + db::columnsYearCondition(table, year) + QStringLiteral(" order by next"));
    q.execute();
    while (q.next()) {
        const QString eng = q.value(0).toString().trimmed().toUpper();
        // NTBL and any column outside valueColumns are skipped, so positions count only the value
        // columns listed.
        if (eng == QStringLiteral("NTBL") || !valueColumns().contains(eng))
            continue;
        QString caption = q.value(1).toString();
        // The caption is cut at its first '=', e.g. "Total=sum" becomes "Total".
        const int eq = caption.indexOf(QLatin1Char('='));
        if (eq >= 0)
            caption = caption.left(eq);
        items_.push_back({eng, caption, false});
    }
    QSet<int> remembered;
    // The setting holds ';'-separated positions, e.g. "0;2;5" checks the first, third and sixth
    // items; numbers outside the list check nothing. The same key is read for every table, so
    // checks carry over by position.
    for (const QString& p : settings_.value(db::key::ChoiceGrf, QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int i = p.trimmed().toInt(&ok);
        if (ok)
            remembered.insert(i);
    }
    for (int i = 0; i < int(items_.size()); ++i)
        items_[std::size_t(i)].checked = remembered.contains(i);
}

void ColumnChoice::setChecked(int index, bool checked)
{
    // An index outside the list is ignored.
    if (index >= 0 && index < int(items_.size()))
        items_[std::size_t(index)].checked = checked;
}

void ColumnChoice::setAll(bool checked)
{
    for (ChoiceColumn& c : items_)
        c.checked = checked;
}

// E.g. with items 0 and 2 checked this gives "0;2".
QString ColumnChoice::positions() const
{
    QStringList p;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].checked)
            p << QString::number(i);
    return p.join(QLatin1Char(';'));
}

ColumnChoice::Result ColumnChoice::close()
{
    Result r;
    for (const ChoiceColumn& c : items_)
        if (c.checked)
            r.fields << c.field;
    // With nothing checked, the default result is returned and the stored positions are left
    // unchanged.
    if (r.fields.isEmpty())
        return r;
    settings_.setNow(db::key::ChoiceGrf, positions());
    // All when every listed column is checked, otherwise Some.
    r.outcome = r.fields.size() == int(items_.size()) ? Outcome::All : Outcome::Some;
    return r;
}

} // namespace vexa::transfer
