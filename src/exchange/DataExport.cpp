/*
 * Builds exchange XML files from database queries. DataExport::run checks the request, refuses
 * held or declined targets, and resolves the territory and its member codes. Then one
 * ExchangeWriter writes a header, the consolidated SVOD rows when asked, and the entered TBL rows;
 * the file is finished, the transaction committed and the file recorded in the journal.
 * ReferenceExport builds a list of Parts and hands it to writeParts, which follows the same order.
 */
#include "exchange/DataExport.h"

#include "admin/Rights.h"
#include "common/Clock.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/MemberSet.h"
#include "db/OutputTarget.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "exchange/DataImport.h"
#include "exchange/ExchangeWriter.h"
#include "exchange/RecordLoader.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace vexa::exchange {

namespace {

// This is the sort order shared by the row queries, so rows reach the file grouped by institution,
// table, year, period and row.
const QString OrderClause = QStringLiteral(" order by lpu, ntbl, god, period, \"ROW\"");

QString marks(qsizetype n)
{
    // Builds the placeholder list for n bound values: 3 gives "?, ?, ?" and 0 gives an empty
    // string.
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// " and ((ntbl ... and period in (...)) or (...))" for the scopes; with
// `periods` false the period part is left out.
QString scopeCondition(const std::vector<ExportScope>& scopes, bool periods, db::Params& params)
{
    // Each kept scope appends its values to `params` in the order of its placeholders, after what
    // the caller already bound, so the caller's own ? marks must come before this text.
    QStringList parts;
    for (const ExportScope& s : scopes) {
        // Scopes without period codes drop out when periods count, and scopes with an explicit
        // empty table list always drop out. If none is left, the result is empty and the query is
        // not narrowed by table.
        if (periods && s.periodCodes.isEmpty())
            continue;
        QString part;
        if (s.tables) {
            if (s.tables->empty())
                continue;
            part = QStringLiteral("ntbl in (") + marks(qsizetype(s.tables->size())) + QStringLiteral(")");
            for (int t : *s.tables)
                params.emplace_back(t);
        } else {
            part = QStringLiteral("ntbl in (select cast(ntbl as integer) from tblname where tblname = ?)");
            params.emplace_back(s.themeCode);
        }
        if (periods) {
            part += QStringLiteral(" and period in (") + marks(s.periodCodes.size()) + QStringLiteral(")");
            for (const QString& p : s.periodCodes)
                params.emplace_back(p);
        }
        parts << QLatin1Char('(') + part + QLatin1Char(')');
    }
    if (parts.isEmpty())
        return QString();
    // Example: tables {1, 2} with period "A" and periods true give " and ((ntbl in (?, ?) and
    // period in (?)))", binding 1, 2 and "A".
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// "(r.ntbl + 0 = ? or r.ntbl + 0 between ? and ? ...)": the table numbers
// as runs, so that a theme of consecutive tables costs a comparison or two
// per row, not one per table. "+ 0" keeps the index that starts with NTBL
// out of the plan: the members' rows are read through the index on LPU.
void tableCondition(db::Statement& st, std::vector<int> tables)
{
    // The vector is taken by value, so sorting and deduplicating leave the caller's list alone.
    std::sort(tables.begin(), tables.end());
    tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
    st << QStringLiteral("(");
    for (size_t i = 0; i < tables.size();) {
        size_t j = i;
        // j runs to the end of a run of consecutive numbers. Example: {9, 3, 4, 5, 4} becomes 3,
        // 4, 5, 9 and yields "(r.ntbl + 0 between ? and ? or r.ntbl + 0 = ?)", bound to 3, 5 and
        // 9.
        while (j + 1 < tables.size() && tables[j + 1] == tables[j] + 1)
            ++j;
        if (i > 0)
            st << QStringLiteral(" or ");
        if (j == i) {
            st << QStringLiteral("r.ntbl + 0 = ");
            st.bind(tables[i]);
        } else {
            st << QStringLiteral("r.ntbl + 0 between ");
            st.bind(tables[i]);
            st << QStringLiteral(" and ");
            st.bind(tables[j]);
        }
        i = j + 1;
    }
    st << QStringLiteral(")");
}

// The rows of `table` (TBL or SVOD) of the members' institutions or units
// for the year and the scopes, in the file's order. A code named twice
// gives its rows once.
int writeMemberRows(ExchangeWriter& w, db::Database& db, const QString& table, const QStringList& codes, int year,
                    const std::vector<ExportScope>& scopes, Progress& progress)
{
    struct Part {
        std::vector<int> tables;
        QStringList periods;
    };
    std::vector<Part> parts;
    for (const ExportScope& s : scopes) {
        Part p{s.tables ? *s.tables : themeTables(db, s.themeCode), s.periodCodes};
        // A scope with no tables or no period codes cannot yield rows and is dropped; with none
        // left, nothing is written and no query runs.
        if (!p.tables.empty() && !p.periods.isEmpty())
            parts.push_back(std::move(p));
    }
    if (parts.empty())
        return 0;

    // Every period of the scopes, for the index on LPU, GOD, PERIOD; the
    // periods of each scope's tables below.
    QStringList periods;
    // The union of all periods holds each code once, in first-seen order.
    for (const Part& p : parts)
        for (const QString& c : p.periods)
            if (!periods.contains(c))
                periods << c;
    // `on` gathers text and bound values in step, so values are bound in the order of the ? marks:
    // the year, then the union of periods, then each part's tables and periods.
    db::Statement on(QStringLiteral("r.god = "));
    auto periodList = [&on](const QStringList& codes) {
        on << QStringLiteral("r.period in (");
        for (qsizetype k = 0; k < codes.size(); ++k) {
            if (k > 0)
                on << QStringLiteral(", ");
            on.bind(codes[k]);
        }
        on << QStringLiteral(")");
    };
    on.bind(year);
    on << QStringLiteral(" and ");
    periodList(periods);
    on << QStringLiteral(" and (");
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            on << QStringLiteral(" or ");
        on << QStringLiteral("(");
        tableCondition(on, parts[i].tables);
        // With one part, its periods equal the union already listed. Only with several parts does
        // each part repeat its own periods, which keeps one scope's tables from matching another
        // scope's periods.
        if (parts.size() > 1) {
            on << QStringLiteral(" and ");
            periodList(parts[i].periods);
        }
        on << QStringLiteral(")");
    }
    on << QStringLiteral(")");

    // The member codes, the alias r and the condition `on` go to MemberSet::rowsOf; the order
    // clause is OrderClause with the alias.
    const db::MemberSet members(db, codes);
    db::Statement st(QStringLiteral("select r.* from "));
    members.rowsOf(st, table, QStringLiteral("r"), on);
    st << QStringLiteral(" order by r.lpu, r.ntbl, r.god, r.period, r.\"ROW\"");
    db::Query q(db, st.text());
    q.execute(st.params());
    return w.writeRecords(table, q, &progress);
}

// Neither the database nor a file the program holds open is ever written over.
void refuseHeldTarget(const QString& file)
{
    // An empty text from db::outputRefusal lets the write go ahead; any other text becomes the
    // refusal message.
    if (const QString why = db::outputRefusal(file); !why.isEmpty())
        throw ExportRefused(why);
}

bool confirmReplace(Prompter& prompter, const QString& file, bool ask)
{
    // No question is asked when asking is off or the file is absent. Otherwise only an Ok answer,
    // which is also the default button, lets the export go on.
    if (!ask || !QFileInfo::exists(file))
        return true;
    return prompter.question(text::ConfirmCaption, replaceQuestion(file), Buttons::OkCancel, Answer::Ok,
                             MessageIcon::Question) == Answer::Ok;
}

// Commit-retaining after the export; a failing commit is rolled back first.
void commitAfterExport(db::Database& db)
{
    try {
        db.commitRetaining();
    } catch (const db::DbError&) {
        try {
            // A failing rollback is swallowed, so the commit's own DbError is the one rethrown.
            db.rollbackRetaining();
        } catch (const db::DbError&) {
        }
        throw;
    }
}

int writeQuery(ExchangeWriter& w, db::Database& db, const QString& element, const QString& sql,
               const db::Params& params, Progress& progress)
{
    db::Query q(db, sql);
    q.execute(params);
    return w.writeRecords(element, q, &progress);
}

} // namespace

ExportRefused::ExportRefused(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

QString dataFileName(const QString& folder, const QString& prefix, int year, const QString& territoryName)
{
    QString f = folder;
    // An empty folder gives a bare file name, and a folder without a trailing '/' gets one added.
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + fileNamePart(prefix) + QString::number(year) + QLatin1Char('_') + fileNamePart(territoryName) +
           QStringLiteral(".xml");
}

bool consolidatedOffered(const QString& themeCode, int periodCodeCount, bool consolidatedTerritory)
{
    // Example: theme "999" with one period code is offered only for a consolidated territory, and
    // no other theme is ever offered.
    return themeCode == QLatin1String("999") && (periodCodeCount >= 2 || consolidatedTerritory);
}

DataExport::DataExport(db::Database& db, Prompter& prompter, Progress& progress, const Clock& clock)
    : db_(db)
    , prompter_(prompter)
    , progress_(progress)
    , clock_(clock)
{
}

ExportResult DataExport::run(const ExportRequest& r)
{
    ExportResult result;
    result.file = r.file;
    // A scope without an explicit list counts as having tables. The request is refused only when
    // every scope has an explicit empty list, when there are no scopes, or when no scope has a
    // period code.
    bool anyTables = false, anyPeriods = false;
    for (const ExportScope& s : r.scopes) {
        anyTables |= !s.tables || !s.tables->empty();
        anyPeriods |= !s.periodCodes.isEmpty();
    }
    if (!anyTables)
        throw ExportRefused(text::ChooseTable);
    if (!anyPeriods)
        throw ExportRefused(NoPeriodCodesText);
    if (r.file.trimmed().isEmpty())
        throw ExportRefused(QStringLiteral("Укажите имя файла для выгрузки!"));
    // The refusals and the replace question all come before ExchangeWriter is created. A refused
    // export therefore leaves an existing file untouched, and a declined one returns with written
    // false.
    refuseHeldTarget(r.file);
    if (!confirmReplace(prompter_, r.file, r.confirmReplace))
        return result;

    TerritoryList territories;
    territories.load(db_);
    const Territory* t = territories.byCode(r.lpu);
    if (!t)
        throw ExportRefused(QStringLiteral("Территория с кодом ") + r.lpu + QStringLiteral(" не найдена!"));
    // The direct member codes serve the consolidated rows; the codes from expandedCodes serve the
    // entered TBL rows.
    const QStringList direct = TerritoryList::memberCodes(*t);
    const QStringList expanded = territories.expandedCodes(*t);
    // The lambda is called at once, so the period table is always loaded; a prefix that
    // periodPrefix cannot give becomes empty.
    const QString prefix = periodPrefix(r.periodName, [&] {
        workspace::PeriodTable p;
        p.load(db_);
        return p.currentQuarterNames();
    }()).value_or(QString());
    const QString name = t->name(r.longNames);

    progress_.setText(QStringLiteral("Ждите..."));
    ExchangeWriter w(r.file);
    w.writeHeader({{element::Sender, SenderData},
                   {element::Year, QString::number(r.year)},
                   {element::Period, r.periodName},
                   {element::Lpu, name + QStringLiteral(" (") + t->a + QStringLiteral(")")},
                   {element::Tables, r.tableList}});
    int count = 0;
    if (r.svod) {
        // The territory's own consolidated rows of the chosen period...
        const QString ownPeriod = prefix.endsWith(QLatin1Char('_')) ? prefix.chopped(1) : prefix;
        if (!ownPeriod.isEmpty()) {
            // p fills the three ? marks in order. scopeCondition then appends only table values,
            // since the period is fixed here.
            db::Params p{t->a, ownPeriod, r.year};
            const QString scopes = scopeCondition(r.scopes, false, p);
            count += writeQuery(w, db_, QStringLiteral("SVOD"),
                                QStringLiteral("select * from svod where lpu = ? and period = ? and god = ?") + scopes +
                                    OrderClause,
                                p, progress_);
        }
        // ...and those of its direct members.
        if (!direct.isEmpty())
            count += writeMemberRows(w, db_, QStringLiteral("SVOD"), direct, r.year, r.scopes, progress_);
    }
    // Consolidated rows are written first, so the file holds SVOD records before TBL records.
    if (!expanded.isEmpty())
        count += writeMemberRows(w, db_, QStringLiteral("TBL"), expanded, r.year, r.scopes, progress_);
    w.finish();
    progress_.setText(QString());
    commitAfterExport(db_);

    result.records = count;
    // A zero-size file is reported as an error. The result keeps the record count, but written
    // stays false and nothing goes to the journal.
    if (QFileInfo(r.file).size() <= 0) {
        prompter_.message(caption::Message, ZeroSizeText, MessageIcon::Error);
        return result;
    }
    result.written = true;
    // An empty table list is recorded in the journal as "все".
    appendJournal(QDir(r.journalFolder).filePath(ExportJournalName),
                  {JournalSeparator, QStringLiteral("Дата выгрузки: ") + journalTime(clock_.now()),
                   QStringLiteral("Файл: ") + r.file, text::ExportedRecords + QString::number(count),
                   QStringLiteral("Год: ") + QString::number(r.year), QStringLiteral("Период: ") + r.periodName,
                   QStringLiteral("Территория: ") + name + QStringLiteral(" (") + t->a + QStringLiteral(")"),
                   QStringLiteral("Таблицы: ") + (r.tableList.isEmpty() ? QStringLiteral("все") : r.tableList)});
    prompter_.message(caption::Message, text::ExportedRecords + QString::number(count), MessageIcon::Information);
    return result;
}

// ---- reference and structure -------------------------------------------------

ReferenceExport::ReferenceExport(db::Database& db, Prompter& prompter, Progress& progress, const Clock& clock,
                                 QDate opened)
    : db_(db)
    , prompter_(prompter)
    , progress_(progress)
    , clock_(clock)
    , opened_(opened)
{
}

namespace {

// Describes one element of a reference or structure file: the element name, its query and the
// query's bound values.
struct Part {
    QString element;
    QString sql;
    db::Params params;
};

ExportResult writeParts(db::Database& db, Prompter& prompter, Progress& progress, const Clock& clock,
                        const QString& file, const QString& sender, QDate opened, const std::vector<Part>& parts,
                        const QString& journalFolder, bool ask)
{
    ExportResult result;
    result.file = file;
    // Unlike DataExport::run, there are no scope checks here; only an empty file name is refused
    // before the held-target check and the replace question.
    if (file.trimmed().isEmpty())
        throw ExportRefused(QStringLiteral("Укажите имя файла для выгрузки!"));
    refuseHeldTarget(file);
    if (!confirmReplace(prompter, file, ask))
        return result;
    ExchangeWriter w(file);
    w.writeHeader({{element::Sender, sender}, {element::Version, formatDate(opened)}});
    int count = 0;
    for (const Part& p : parts)
        count += writeQuery(w, db, p.element, p.sql, p.params, progress);
    w.finish();
    commitAfterExport(db);
    result.written = true;
    result.records = count;
    appendJournal(QDir(journalFolder).filePath(ExportJournalName),
                  {JournalSeparator, QStringLiteral("Дата выгрузки: ") + journalTime(clock.now()),
                   QStringLiteral("Файл: ") + file, text::ExportedRecords + QString::number(count)});
    prompter.message(caption::Message, text::ExportedRecords + QString::number(count), MessageIcon::Information);
    return result;
}

} // namespace

ExportResult ReferenceExport::exportReference(const QString& file, const QString& journalFolder, bool ask)
{
    Catalogue catalogue(db_);
    std::vector<Part> parts;
    for (const QString& t : referenceTables())
        if (catalogue.table(t)) // a database without the table leaves it out
            parts.push_back({t, db::Statement(QStringLiteral("select * from ")).table(t).text(), {}});
    return writeParts(db_, prompter_, progress_, clock_, file, SenderReference, opened_, parts, journalFolder, ask);
}

ExportResult ReferenceExport::exportStructure(const QString& file, const QStringList& tables,
                                              const QString& journalFolder, bool ask)
{
    db::Params texts, numbers;
    for (const QString& t : tables) {
        bool ok = false;
        // Entries that are not integers after trimming, such as "" or "5a", are skipped; the
        // refusal below comes only when none is left.
        const int n = t.trimmed().toInt(&ok);
        if (!ok)
            continue;
        texts.emplace_back(admin::tableKey(n));
        numbers.emplace_back(n);
    }
    if (numbers.empty())
        throw ExportRefused(text::ChooseTable);
    // Both lists hold one value per kept table, so one placeholder string fits all three filtered
    // queries.
    const QString in = QStringLiteral(" in (") + marks(qsizetype(numbers.size())) + QStringLiteral(")");
    // TBLNAME is filtered on ntbl with the admin::tableKey text of each number, COLUMNS and ROWS
    // on tbl with the numbers themselves, and GRPNAME is exported whole.
    std::vector<Part> parts = {
        {QStringLiteral("GRPNAME"), QStringLiteral("select * from grpname"), {}},
        {QStringLiteral("TBLNAME"), QStringLiteral("select * from tblname where ntbl") + in, texts},
        {QStringLiteral("COLUMNS"), QStringLiteral("select * from columns where tbl") + in, numbers},
        {QStringLiteral("ROWS"), QStringLiteral("select * from \"ROWS\" where tbl") + in, numbers},
    };
    return writeParts(db_, prompter_, progress_, clock_, file, SenderStructure, opened_, parts, journalFolder, ask);
}

} // namespace vexa::exchange
