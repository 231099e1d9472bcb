/*
 * Builds a territory's consolidations into SVOD rows and TEMP work rows, and records which member
 * territories sent data. build() reads the territory, the layout and the counting rules, asks all
 * its questions before writing, draws a fresh work key, then in one batch scope locks and clears
 * (or copies) the report key, fills rows by the table's kind and optionally runs the autocalc; a
 * stop request rolls the scope back. run() calls build() for each requested table with one shared
 * RunState, then writes the missing-territories log. purgeWork and release drop this object's TEMP
 * rows; storeTerritoryLine writes an edited work line back into SVOD row "001".
 */
#include "consolidation/Consolidator.h"

#include "common/LogFile.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "consolidation/ConsolidationSql.h"
#include "db/BatchScope.h"
#include "db/KeyLock.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "db/StructureYear.h"
#include "workspace/DataQuery.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace vexa::consolidation {

using db::Statement;

namespace {

// A stop between two steps: the scope is rolled back by the caller.
struct StopRequested {};

// A table that is not a group consolidates only itself. A group table names its sources in
// fromTbl, separated by ';'. Blank items are skipped, duplicates are dropped keeping first-seen
// order, and any other bad item throws with the item quoted: " 12;5; 12;" gives {12, 5}, while
// "12;x" throws on "x". A list with no items at all throws with "" quoted.
std::vector<int> sourceTables(const workspace::TableInfo& table)
{
    if (!table.group)
        return {table.ntbl};
    std::vector<int> tables;
    for (const QString& raw : table.fromTbl.split(QLatin1Char(';'))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        bool ok = false;
        const int n = item.toInt(&ok);
        // This loop rejects items such as "+5", which toInt accepts, and digits outside ASCII,
        // which isDigit alone accepts.
        bool digits = !item.isEmpty();
        for (QChar ch : item)
            digits = digits && ch.isDigit() && ch.unicode() < 128;
        // Accepted numbers lie in 1..999, so "0" and "1000" both throw.
        if (!ok || !digits || n < 1 || n > 999)
            throw std::runtime_error((BadSourceListText + QLatin1Char('"') + item + QLatin1Char('"')).toStdString());
        if (std::find(tables.begin(), tables.end(), n) == tables.end())
            tables.push_back(n);
    }
    if (tables.empty())
        throw std::runtime_error((BadSourceListText + QStringLiteral("\"\"")).toStdString());
    return tables;
}

// Every slot starts as Sum. Only Number columns change a slot, and only when the text after the
// field's first letter parses to 1..30: field "N07" sets slot 7 from its countAs. A field such as
// "NX" parses to 0 and is ignored.
sql::Rules rulesOf(const workspace::TableLayout& layout)
{
    sql::Rules rules;
    rules.fill(sql::Rule::Sum);
    for (const workspace::ColumnInfo& c : layout.columns) {
        if (c.kind != workspace::ColumnKind::Number)
            continue;
        const int k = c.field.mid(1).toInt();
        if (k >= 1 && k <= 30)
            rules[k] = sql::ruleOf(c.countAs);
    }
    return rules;
}

// The god filter is added only when structureYear gives a year for this table. Otherwise the
// condition is empty and rows of every structure year match.
QString yearCondition(const QString& alias, int table, int year)
{
    const std::optional<int> sy = db::structureYear(table, year);
    return sy ? QStringLiteral(" and %1.god = %2").arg(alias).arg(*sy) : QString();
}

// The key condition k of a territory, table, period and year on alias a.
void keyCondition(Statement& st, const QString& a, int ntbl, const QString& period, int year, const QString& lpu)
{
    // ntbl and year go into the text as numbers; period (padded) and lpu are bound. The parameters
    // are appended in text order, so the caller's later binds must follow this condition.
    st << a << QStringLiteral(".ntbl = ") << QString::number(ntbl) << QStringLiteral(" and ") << a
       << QStringLiteral(".period = ");
    st.bind(workspace::padded(period));
    st << QStringLiteral(" and ") << a << QStringLiteral(".god = ") << QString::number(year) << QStringLiteral(" and ")
       << a << QStringLiteral(".lpu = ");
    st.bind(lpu);
}

// Returns the number of affected rows; storeTerritoryLine uses it to decide between update and
// insert.
int exec(db::Database& db, const Statement& st)
{
    db::Query q(db, st.text());
    q.execute(st.params());
    return int(q.affectedRows());
}

// ", a."N1", a."C2"...": the data columns after the report key.
void addFields(Statement& st, const QString& a, const QStringList& fields)
{
    for (const QString& f : fields) {
        st << QStringLiteral(", ");
        st.column(f, a);
    }
}

} // namespace

// Restarting drops every earlier mark, so codes found before the restart no longer count as
// present.
void MissingTerritories::start(const QStringList& codes)
{
    codes_ = codes;
    present_.clear();
}

// Keeps the order passed to start and lists each code that was never marked.
QStringList MissingTerritories::missing() const
{
    QStringList m;
    for (const QString& c : codes_)
        if (!present_.contains(c))
            m << c;
    return m;
}

// Writes one header line, then a line with the kodif name of each missing code: column b, or b1
// when fullNames is set, taken from the first row by a. Codes with no kodif row are left out. Any
// earlier file is removed first. The result says whether any name was listed, not whether the file
// was written.
bool writeMissingLog(db::Database& db, const QString& folder, const MissingLogHeader& header,
                     const MissingTerritories& marks, bool fullNames)
{
    QString text = QLatin1Char('[') + header.at.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
        + QStringLiteral("] Год: ") + QString::number(header.year) + QStringLiteral(", Территория: ")
        + header.territoryName + QStringLiteral(", Форма: ") + header.form;
    if (!header.table.isEmpty())
        text += QStringLiteral(", Таблица: ") + header.table;
    text += QStringLiteral("\nСписок отсутствующих территорий:\n");
    bool listed = false;
    db::Query q(db, QStringLiteral("select first 1 b, b1 from kodif where c = ? order by a"));
    for (const QString& code : marks.missing()) {
        q.execute({code});
        if (q.next()) {
            text += QStringLiteral(" - ") + q.value(fullNames ? 1 : 0).toString() + QLatin1Char('\n');
            listed = true;
        }
        // The one prepared query is closed before it runs again for the next code.
        q.close();
    }
    const QString path = QDir(folder).filePath(MissingLogName);
    QFile::remove(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(journalBytes(text));
    return listed;
}

// ---------------------------------------------------------------- build

struct Consolidator::Build {
    // Holds references only, so the consolidator, the target and the run state must outlive the
    // Build.
    Build(Consolidator& consolidator, const Target& target, RunState& state)
        : c(consolidator), db(consolidator.s_.db), t(target), run(state)
    {
    }

    Consolidator& c;
    db::Database& db;
    const Target& t;
    RunState& run;

    Territory territory;
    workspace::TableLayout layout;
    int layoutTable = 0; // the table whose ROWS the multi-row build joins
    Kind kind = Kind::Ordinary;
    bool multiRow = false;
    std::vector<int> sources;
    sql::Rules rules{};
    QStringList periods; // the periods read from TBL
    // The TEMP work key (autoinc) of this build's lines; it stays 0 until build draws one.
    int key = 0;

    // StopRequested is caught by build and autocalc, which roll back their scope. It is checked
    // between build steps and before each CALC call.
    void stopPoint()
    {
        if (c.s_.progress.isStopRequested())
            throw StopRequested{};
    }

    QString lpu() const { return territory.a; }
    // A value column k counts as used when the layout has a column "N<k>".
    bool usesColumn(int k) const { return layout.columnOf(QStringLiteral("N%1").arg(k)) >= 0; }
    // Passed to CALC as its first argument: "some" for multi-row tables, "one" otherwise.
    QString onesome() const { return multiRow ? QStringLiteral("some") : QStringLiteral("one"); }

    // "tbl a join <members> where <tables, year, periods>": the members'
    // source rows in TBL; callers may append further " and ..." conditions.
    void tblSource(Statement& st, const QString& a, const QStringList& pers)
    {
        st << QStringLiteral("tbl ") << a;
        sql::memberJoin(st, a, lpu());
        st << QStringLiteral(" where ");
        sourceConditions(st, a, pers);
    }
    // Tables, year and periods of the source rows aliased `a`.
    void sourceConditions(Statement& st, const QString& a, const QStringList& pers)
    {
        // periodCondition goes last because it binds parameters after those already in the
        // statement.
        st << sql::tablesCondition(a, sources) << QStringLiteral(" and ") << a << QStringLiteral(".god = ")
           << QString::number(t.year) << QStringLiteral(" and ");
        sql::periodCondition(st, a, pers);
    }

    // Counts the SVOD rows already stored under the report key. build uses this to ask about an
    // existing consolidation, the autocalc skips when it is 0, and the final svodRows is this
    // count.
    int countKey()
    {
        Statement st;
        st << QStringLiteral("select count(*) from svod s where ");
        keyCondition(st, QStringLiteral("s"), t.table.ntbl, t.period.code, t.year, lpu());
        return int(db.scalarInt(st.text(), st.params()));
    }

    // Which member periods have row "001" among the members' rows: one
    // look per period, each stopping at the first row found, all in one
    // statement.
    sql::Bounds territoryBounds()
    {
        // Returns empty bounds when the period is not composite or hasRules is false. Otherwise
        // one select from rdb$database returns one 0/1 column per member. With members
        // {"01","02","03"} and row "001" present only in "02" and "03", this gives first "02",
        // last "03" and count 2.
        sql::Bounds b;
        if (!t.period.isComposite() || !sql::hasRules(rules))
            return b;
        const QStringList& members = t.period.members;
        Statement st;
        st << QStringLiteral("select ");
        for (int i = 0; i < members.size(); ++i) {
            st << (i ? QStringLiteral(", iif(exists (select 1 from ") : QStringLiteral("iif(exists (select 1 from "));
            tblSource(st, QStringLiteral("t"), {members[i]});
            st << QStringLiteral(" and t.\"ROW\" = '001'), 1, 0)");
        }
        st << QStringLiteral(" from rdb$database");
        db::Query q(db, st.text());
        q.execute(st.params());
        if (!q.next())
            return b;
        for (int i = 0; i < members.size(); ++i) {
            if (q.value(i).toInt() == 0)
                continue;
            if (!b.first)
                b.first = members[i];
            b.last = members[i];
            ++b.count;
        }
        return b;
    }

    // build calls this only after lockReportKey, inside the same batch scope.
    void deleteKey()
    {
        Statement st;
        st << QStringLiteral("delete from svod s where ");
        keyCondition(st, QStringLiteral("s"), t.table.ntbl, t.period.code, t.year, lpu());
        exec(db, st);
    }

    // To show a stored consolidation, its SVOD rows are copied into TEMP under the new work key,
    // so the grid and later commands use that key as they would after a rebuild.
    void copyExisting()
    {
        Statement st;
        st << QStringLiteral("insert into temp (tipsvoda, lpu, ntbl, god, period, \"ROW\", autoinc, ")
           << sql::valueList() << QStringLiteral(") select s.tipsvoda, s.lpu, s.ntbl, s.god, s.period, s.\"ROW\", ")
           << QString::number(key) << QStringLiteral(", ") << sql::valueList(QStringLiteral("s."))
           << QStringLiteral(" from svod s where ");
        keyCondition(st, QStringLiteral("s"), t.table.ntbl, t.period.code, t.year, lpu());
        exec(db, st);
    }

    // Head of an insert of a summed row: its key columns in the select list.
    void svodInsertHead(Statement& st)
    {
        // The caller appends the select list in the same column order: type, lpu, table, year,
        // period, row, c1, then the number columns.
        st << QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", c1, ") << sql::numberList()
           << QStringLiteral(") select ");
    }

    // The rows are summed first and then kept when the table's ROWS (of the
    // structure year) list them: one lookup per summed row, none per data row.
    // With count rules over a composite period the rows are summed per member
    // period first; which member periods have row "001" among the members'
    // rows follows from those sums in the same statement, so TBL is read once.
    void buildMultiRow()
    {
        // With count rules over a composite period, the statement nests three levels. The inner
        // level sums TBL per row, type and member period. The middle level adds, over the whole
        // set, the first and last rank and the count of member periods that have row "001". The
        // outer level aggregates over the members using those bounds. Without such rules, one
        // level sums per row and type.
        const bool byPeriod = t.period.isComposite() && sql::hasRules(rules);
        Statement st;
        svodInsertHead(st);
        st << QStringLiteral("g.tipsvoda, ");
        // A parameter in a select list has no column to take its type from, so lpu and period are
        // bound with an explicit varchar type.
        st.bind(lpu(), "varchar(8)");
        st << QStringLiteral(", ") << QString::number(t.table.ntbl) << QStringLiteral(", ") << QString::number(t.year)
           << QStringLiteral(", ");
        st.bind(t.period.code, "varchar(5)");
        if (byPeriod) {
            const QStringList& members = t.period.members;
            st << QStringLiteral(", g.r, max(g.c1), ");
            sql::aggregates(st, rules, QStringLiteral("g"), members, nullptr, true, false, QStringLiteral("g"));
            st << QStringLiteral(" from (select x.r, x.tipsvoda, x.period, x.c1, ") << sql::numberList(QStringLiteral("x."))
               << QStringLiteral(", min(iif(x.r = '001', ");
            sql::rankOf(st, QStringLiteral("x"), members);
            st << QStringLiteral(", null)) over () f, max(iif(x.r = '001', ");
            sql::rankOf(st, QStringLiteral("x"), members);
            st << QStringLiteral(", null)) over () l, count(distinct iif(x.r = '001', x.period, null)) over () c"
                                 " from (select t.\"ROW\" r, t.tipsvoda, t.period, max(t.c1) c1, ");
            sql::aggregates(st, rules, QStringLiteral("t"), {}, nullptr, false, true);
            st << QStringLiteral(" from ");
            tblSource(st, QStringLiteral("t"), periods);
            st << QStringLiteral(" group by t.\"ROW\", t.tipsvoda, t.period) x) g");
        } else {
            st << QStringLiteral(", g.r, g.c1, ") << sql::numberList(QStringLiteral("g."))
               << QStringLiteral(" from (select t.\"ROW\" r, t.tipsvoda, max(t.c1) c1, ");
            sql::aggregates(st, rules, QStringLiteral("t"), {}, nullptr, false, true);
            st << QStringLiteral(" from ");
            tblSource(st, QStringLiteral("t"), periods);
            st << QStringLiteral(" group by t.\"ROW\", t.tipsvoda) g");
        }
        // Summed rows are kept only when they exist in ROWS of layoutTable, which for a group
        // table without its own columns is its first source table. The filter uses that table's
        // structure year.
        st << QStringLiteral(" where exists (select 1 from \"ROWS\" r where r.tbl = ") << QString::number(layoutTable)
           << QStringLiteral(" and r.a = g.r") << yearCondition(QStringLiteral("r"), layoutTable, t.year)
           << QStringLiteral(")");
        // f, l and c are the same on every row of the set, so grouping by them keeps one output
        // row per row and type.
        if (byPeriod)
            st << QStringLiteral(" group by g.r, g.tipsvoda, g.f, g.l, g.c");
        exec(db, st);
    }

    void tempInsertHead(Statement& st)
    {
        // autoinc carries the work key, which separates this build's lines from other keys' lines
        // in TEMP.
        st << QStringLiteral("insert into temp (tipsvoda, lpu, ntbl, god, period, \"ROW\", autoinc, c1, ")
           << sql::numberList() << QStringLiteral(") select ");
    }

    // The common key part of a work line: table, year, period, "001", key.
    void lineKey(Statement& st)
    {
        // Every work line is row "001" of the consolidated table under this build's key; the
        // period is bound as typed varchar.
        st << QString::number(t.table.ntbl) << QStringLiteral(", ") << QString::number(t.year) << QStringLiteral(", ");
        st.bind(t.period.code, "varchar(5)");
        st << QStringLiteral(", '001', ") << QString::number(key) << QStringLiteral(", ");
    }

    // Adds one TEMP line per institution and type. For a territory that is not single with a
    // composite period, it sums the members' own stored SVOD consolidations of that composite
    // period code. Otherwise it aggregates the members' TBL rows directly.
    void institutionLines()
    {
        Statement st;
        tempInsertHead(st);
        if (!territory.isSingle() && t.period.isComposite()) {
            // the members' own consolidations of the composite period
            st << QStringLiteral("s.tipsvoda, s.lpu, ");
            lineKey(st);
            st << QStringLiteral("max(s.c1), ") << sql::sumList(QStringLiteral("s"))
               << QStringLiteral(" from svod s where ") << sql::tablesCondition(QStringLiteral("s"), sources)
               << QStringLiteral(" and s.god = ") << QString::number(t.year) << QStringLiteral(" and s.period = ");
            st.bind(workspace::padded(t.period.code));
            st << QStringLiteral(" and ");
            sql::memberCondition(st, QStringLiteral("s.lpu"), lpu());
            st << QStringLiteral(" group by s.lpu, s.tipsvoda");
            exec(db, st);
            return;
        }
        // With count rules over a composite period, each institution's first and last member
        // period with row "001", and their count, are joined in as b. They are grouped by, so each
        // institution uses its own bounds.
        const bool perGroup = t.period.isComposite() && sql::hasRules(rules);
        st << QStringLiteral("t.tipsvoda, t.lpu, ");
        lineKey(st);
        st << QStringLiteral("max(t.c1), ");
        sql::aggregates(st, rules, QStringLiteral("t"), t.period.members, nullptr, perGroup);
        st << QStringLiteral(" from tbl t");
        sql::memberJoin(st, QStringLiteral("t"), lpu());
        if (perGroup) {
            // each institution's first and last member period with data
            st << QStringLiteral(" left join (select x.lpu, min(");
            sql::rankOf(st, QStringLiteral("x"), t.period.members);
            st << QStringLiteral(") f, max(");
            sql::rankOf(st, QStringLiteral("x"), t.period.members);
            st << QStringLiteral(") l, count(distinct x.period) c from ");
            tblSource(st, QStringLiteral("x"), periods);
            st << QStringLiteral(" and x.\"ROW\" = '001' group by x.lpu) b on b.lpu = t.lpu");
        }
        st << QStringLiteral(" where ");
        sourceConditions(st, QStringLiteral("t"), periods);
        st << QStringLiteral(" group by t.lpu, t.tipsvoda");
        if (perGroup)
            st << QStringLiteral(", b.f, b.l, b.c");
        exec(db, st);
    }

    // First finds which two-digit district codes (characters 3–4 of a six-character lpu) have
    // source rows, keeping only 01..districts: with districts 3 and data only under "02", only
    // "02" is kept. Then it copies those districts' stored SVOD consolidations (lpu ending "00")
    // as lines with the first two characters replaced by "01": "450200" becomes "010200".
    void districtLines(int districts)
    {
        Statement count;
        count << QStringLiteral("select distinct substring(t.lpu from 3 for 2) from tbl t where ")
              << sql::tablesCondition(QStringLiteral("t"), sources) << QStringLiteral(" and t.god = ")
              << QString::number(t.year) << QStringLiteral(" and ");
        sql::periodCondition(count, QStringLiteral("t"), periods);
        count << QStringLiteral(" and char_length(t.lpu) = 6");
        QStringList withData;
        {
            db::Query q(db, count.text());
            q.execute(count.params());
            QSet<QString> have;
            while (q.next())
                have.insert(q.value(0).toString());
            for (int nn = 1; nn <= districts; ++nn) {
                // Zero-padded to two digits, so district 7 is looked up as "07".
                const QString d = QStringLiteral("%1").arg(nn, 2, 10, QLatin1Char('0'));
                if (have.contains(d))
                    withData << d;
            }
        }
        // Nothing is inserted when no district has data, which also avoids an empty "in ()" list.
        if (withData.isEmpty())
            return;
        Statement st;
        st << QStringLiteral("insert into temp (tipsvoda, lpu, ntbl, god, period, \"ROW\", autoinc, ")
           << sql::numberList() << QStringLiteral(") select s.tipsvoda, '01' || substring(s.lpu from 3 for 2) || '00', ");
        lineKey(st);
        st << sql::numberList(QStringLiteral("s.")) << QStringLiteral(" from svod s where ")
           << sql::tablesCondition(QStringLiteral("s"), sources) << QStringLiteral(" and s.god = ")
           << QString::number(t.year) << QStringLiteral(" and s.period = ");
        st.bind(workspace::padded(t.period.code));
        st << QStringLiteral(" and char_length(s.lpu) = 6 and substring(s.lpu from 5 for 2) = '00'"
                             " and substring(s.lpu from 3 for 2) in (");
        for (int i = 0; i < withData.size(); ++i) {
            if (i)
                st << QStringLiteral(", ");
            st.bind(withData[i]);
        }
        st << QStringLiteral(")");
        exec(db, st);
    }

    // Adds the territory's own line with type 1, aggregated over all members' source rows with the
    // bounds of territoryBounds. An aggregate without group by always yields one row, so "having
    // count(*) > 0" keeps an all-null line out when there are no source rows.
    void totalLine()
    {
        const sql::Bounds b = territoryBounds();
        Statement st;
        tempInsertHead(st);
        st << QStringLiteral("1, ");
        st.bind(lpu(), "varchar(8)");
        st << QStringLiteral(", ");
        lineKey(st);
        st << QStringLiteral("max(t.c1), ");
        sql::aggregates(st, rules, QStringLiteral("t"), t.period.members, &b, false);
        st << QStringLiteral(" from ");
        tblSource(st, QStringLiteral("t"), periods);
        st << QStringLiteral(" having count(*) > 0");
        exec(db, st);
    }

    // The territory's work line (the total line before an institution line
    // of the same code) into its SVOD row "001".
    void storeTotal()
    {
        // Among work lines with the territory's own lpu, the one with the largest tipsvoda comes
        // first and is stored as type 0. If no such line exists, nothing is inserted.
        Statement st;
        st << QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", ") << sql::numberList()
           << QStringLiteral(") select first 1 0, w.lpu, w.ntbl, w.god, w.period, '001', ")
           << sql::numberList(QStringLiteral("w.")) << QStringLiteral(" from temp w where w.autoinc = ")
           << QString::number(key) << QStringLiteral(" and ");
        keyCondition(st, QStringLiteral("w"), t.table.ntbl, t.period.code, t.year, lpu());
        st << QStringLiteral(" order by w.tipsvoda desc");
        exec(db, st);
    }

    // The SVOD row "001" (after the autocalc) back into the territory's work line.
    void copyTotalBack()
    {
        // Overwrites n1..n30 of the territory's work line with the largest tipsvoda using SVOD row
        // "001" values, so the grid's total shows the autocalc results. A column with no stored
        // row becomes null.
        Statement st;
        st << QStringLiteral("update temp w set ");
        for (int k = 1; k <= 30; ++k) {
            if (k > 1)
                st << QStringLiteral(", ");
            st << QStringLiteral("n%1 = (select first 1 s.n%1 from svod s where s.ntbl = w.ntbl and s.period = w.period "
                                 "and s.god = w.god and s.lpu = w.lpu and s.\"ROW\" = '001')")
                      .arg(k);
        }
        st << QStringLiteral(" where w.autoinc = ") << QString::number(key) << QStringLiteral(" and ");
        keyCondition(st, QStringLiteral("w"), t.table.ntbl, t.period.code, t.year, lpu());
        st << QStringLiteral(" and w.tipsvoda = (select max(v.tipsvoda) from temp v where v.autoinc = w.autoinc "
                             "and v.ntbl = w.ntbl and v.period = w.period and v.god = w.god and v.lpu = w.lpu)");
        exec(db, st);
    }

    // List tables keep the members' source rows unchanged in TEMP under the work key. display
    // reads them there, and ByPosition builds later sum them.
    void buildList()
    {
        Statement st;
        st << QStringLiteral("insert into temp (tipsvoda, lpu, ntbl, god, period, \"ROW\", autoinc, ") << sql::valueList()
           << QStringLiteral(") select t.tipsvoda, t.lpu, t.ntbl, t.god, t.period, t.\"ROW\", ") << QString::number(key)
           << QStringLiteral(", ") << sql::valueList(QStringLiteral("t.")) << QStringLiteral(" from ");
        tblSource(st, QStringLiteral("t"), periods);
        exec(db, st);
    }

    // Writes one SVOD row per dolgn entry, with its code in s1. It sums the loaded list's TEMP
    // rows (listKey is that earlier List build's key, not this build's) over member institutions
    // whose kodif a3 is blank. Used columns of a position with no rows get 0, and unused columns
    // stay null.
    void buildByPosition(int listKey)
    {
        Statement st;
        st << QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", s1, ") << sql::numberList()
           << QStringLiteral(") select 0, ");
        st.bind(lpu(), "varchar(8)");
        st << QStringLiteral(", ") << QString::number(t.table.ntbl) << QStringLiteral(", ") << QString::number(t.year)
           << QStringLiteral(", ");
        st.bind(t.period.code, "varchar(5)");
        st << QStringLiteral(", '001', d.a");
        // the table's own value columns get the sums (0 for a position
        // nobody holds); the columns it does not use stay empty
        for (int k = 1; k <= 30; ++k)
            st << (usesColumn(k) ? QStringLiteral(", coalesce(x.n%1, 0)").arg(k) : QStringLiteral(", null"));
        st << QStringLiteral(" from dolgn d left join (select w.s1");
        for (int k = 1; k <= 30; ++k)
            st << QStringLiteral(", sum(w.n%1) n%1").arg(k);
        st << QStringLiteral(" from temp w where w.autoinc = ") << QString::number(listKey)
           << QStringLiteral(" and w.lpu in (select k.a from kodif k where trim(coalesce(k.a3, '')) = '' and ");
        sql::memberCondition(st, QStringLiteral("k.a"), lpu());
        st << QStringLiteral(") group by w.s1) x on x.s1 = d.a");
        exec(db, st);
    }

    // The autocalc of the consolidated table (USLC ranges, CALC on SVOD).
    void autocalc()
    {
        // USLC is read by the three-digit form code (ntbl 7 gives "007"). Ranges that fail to
        // parse, are negative or run backwards are skipped. Nothing runs without a range or
        // without stored SVOD rows. Each k of each range is one CALC call with k zero-padded to
        // eight digits plus "$-$": k 12 gives "00000012$-$". So a range 1..5 means five calls.
        const QString forma = QStringLiteral("%1").arg(t.table.ntbl, 3, 10, QLatin1Char('0'));
        std::vector<std::pair<long long, long long>> ranges;
        {
            db::Query q(db, QStringLiteral("select usl1, usl2 from uslc where forma = ? order by autoinc"));
            q.execute({forma});
            while (q.next()) {
                bool ok1 = false, ok2 = false;
                const long long a = q.value(0).toString().trimmed().toLongLong(&ok1);
                const long long b = q.value(1).toString().trimmed().toLongLong(&ok2);
                if (ok1 && ok2 && a >= 0 && b >= a)
                    ranges.emplace_back(a, b);
            }
        }
        if (ranges.empty() || countKey() == 0)
            return;
        db::Query calc(db, QStringLiteral("execute procedure calc(?, ?, ?, ?, ?, ?, ?)"));
        for (const auto& [a, b] : ranges) {
            for (long long k = a; k <= b; ++k) {
                stopPoint();
                calc.execute({onesome(), lpu(), workspace::padded(t.period.code), t.year, QStringLiteral("+"),
                              t.theme.code, QStringLiteral("%1$-$").arg(k, 8, 10, QLatin1Char('0'))});
            }
        }
    }

    // Marks codes of run.missing that are still unmarked. Codes are characters 3 onward of
    // six-character lpus found in the sources' TBL rows or in this table's SVOD rows for the year
    // and periods: lpu "450213" gives "0213". Once all codes are marked, later tables of the run
    // query nothing.
    void presenceMarks()
    {
        QStringList unmarked;
        for (const QString& code : run.missing.codes())
            if (!run.missing.isPresent(code))
                unmarked << code;
        if (unmarked.isEmpty())
            return;
        auto collect = [&](const QString& table, const QString& tables) {
            Statement st;
            st << QStringLiteral("select distinct substring(x.lpu from 3) from ");
            st.table(table);
            st << QStringLiteral(" x where ") << tables << QStringLiteral(" and x.god = ") << QString::number(t.year)
               << QStringLiteral(" and ");
            sql::periodCondition(st, QStringLiteral("x"), periods);
            st << QStringLiteral(" and char_length(x.lpu) = 6");
            db::Query q(db, st.text());
            q.execute(st.params());
            while (q.next()) {
                const QString code = q.value(0).toString().trimmed();
                if (unmarked.contains(code))
                    run.missing.mark(code);
            }
        };
        collect(QStringLiteral("tbl"), sql::tablesCondition(QStringLiteral("x"), sources));
        collect(QStringLiteral("svod"), sql::tablesCondition(QStringLiteral("x"), {t.table.ntbl}));
    }
};

// Services are stored as given; nothing is read or written until a call.
Consolidator::Consolidator(Services services)
    : s_(services)
{
}

Consolidator::~Consolidator()
{
    try {
        release();
    } catch (...) {
        // The connection reports its own failure at the next statement.
    }
}

// build and purgeWork rely on this to tell whether other users are attached.
int Consolidator::userCount()
{
    return s_.db.userAttachmentCount();
}

// The loaded list's key (spare) survives, since ByPosition builds read its rows. drawn is read
// before the user count, so keys drawn later are never touched. When alone, every TEMP row with a
// key up to drawn is deleted except spare, including leftovers of earlier sessions. Otherwise only
// this object's own keys are deleted. Afterwards ownKeys_ holds only spare, if there is one.
void Consolidator::purgeWork()
{
    const int spare = list_ ? list_->workKey : 0;
    // Keys drawn after this value belong to sessions that may connect after
    // the count below: they are never touched.
    const std::int64_t drawn = s_.db.scalarInt(QStringLiteral("select gen_id(gen_columns_id, 0) from rdb$database"));
    const bool alone = userCount() < 2;
    db::BatchScope scope(s_.db);
    if (alone) {
        s_.db.execute(QStringLiteral("delete from temp where autoinc <= ? and autoinc <> ?"), {drawn, spare});
    } else {
        for (int k : std::as_const(ownKeys_))
            if (k != spare)
                s_.db.execute(QStringLiteral("delete from temp where autoinc = ?"), {k});
    }
    scope.commit();
    ownKeys_.clear();
    if (spare)
        ownKeys_.insert(spare);
}

// The list is dropped first, so spare is 0 and purgeWork deletes the list's rows as well.
void Consolidator::release()
{
    list_.reset();
    purgeWork();
    workKey_ = 0;
}

// Builds the grid's select. Single-row Sum and List tables read TEMP by the bound work key: Sum
// ordered by kodif c, lpu and tipsvoda; List by lpu and then the layout's list-order column. Every
// other case reads SVOD by the report key: multi-row tables in ROWS item order, the rest by row,
// s1 and tipsvoda.
Display Consolidator::display(const Target& target, const workspace::TableLayout& layout, int workKey) const
{
    Display d;
    const Kind kind = kindOf(target.table.kind);
    QStringList fields = layout.valueFields();
    // A ByPosition grid always gets S1 first, so each row shows its position code.
    if (kind == Kind::ByPosition && !fields.contains(QStringLiteral("S1")))
        fields.prepend(QStringLiteral("S1"));
    const QString keyCols = QStringLiteral("x.ntbl, x.lpu, x.period, x.god, x.\"ROW\", x.tipsvoda");
    if (!layout.multiRow && (kind == Kind::Sum || kind == Kind::List)) {
        d.source = DisplaySource::Temp;
        Statement st;
        st << QStringLiteral("select ") << keyCols << QStringLiteral(", x.autoinc");
        addFields(st, QStringLiteral("x"), fields);
        if (kind == Kind::Sum) {
            st << QStringLiteral(" from temp x left join kodif k on k.a = x.lpu where x.autoinc = ");
            st.bind(workKey);
            st << QStringLiteral(" order by k.c, x.lpu, x.tipsvoda");
        } else {
            st << QStringLiteral(" from temp x where x.autoinc = ");
            st.bind(workKey);
            st << QStringLiteral(" order by x.lpu");
            if (const std::optional<QString> order = workspace::listOrder(layout)) {
                st << QStringLiteral(", ");
                st.column(*order, QStringLiteral("x"));
            }
        }
        d.sql = st.text();
        d.params = st.params();
        return d;
    }
    d.source = DisplaySource::Svod;
    Statement st;
    st << QStringLiteral("select ") << keyCols;
    addFields(st, QStringLiteral("x"), fields);
    st << QStringLiteral(" from svod x where ");
    keyCondition(st, QStringLiteral("x"), target.table.ntbl, target.period.code, target.year, target.territory);
    if (layout.multiRow) {
        const int rowsTable = layout.table.ntbl;
        st << QStringLiteral(" order by (select min(r.item) from \"ROWS\" r where r.tbl = ") << QString::number(rowsTable)
           << QStringLiteral(" and r.a = x.\"ROW\"") << yearCondition(QStringLiteral("r"), rowsTable, target.year)
           << QStringLiteral("), x.\"ROW\", x.tipsvoda");
    } else {
        st << QStringLiteral(" order by x.\"ROW\", x.s1, x.tipsvoda");
    }
    d.sql = st.text();
    d.params = st.params();
    return d;
}

BuildResult Consolidator::build(const Target& target, RunState& run, const Options& options)
{
    BuildResult result;
    Progress& progress = s_.progress;
    Prompter& prompter = s_.prompter;
    // Progress runs from 0 to 100 and is set to 25, 75 and 100 as the steps finish; it is reset to
    // 0 on a stop or failure.
    progress.setMaximum(100);
    progress.setPosition(0);
    progress.setText(WaitText);

    Build b(*this, target, run);
    // An unknown territory throws before anything is asked or written.
    const std::optional<Territory> territory = readTerritory(s_.db, target.territory);
    if (!territory)
        throw std::runtime_error((UnknownTerritoryText + target.territory).toStdString());
    b.territory = *territory;
    b.kind = kindOf(target.table.kind);
    b.sources = sourceTables(target.table);
    b.periods = target.period.sourcePeriods();

    // The table's own layout; a group table without columns of its own
    // takes the layout of its first source table.
    const workspace::ViewSettings view = workspace::ViewSettings::from(s_.settings.startup());
    b.layout = workspace::loadLayout(s_.db, target.table, target.year, view, s_.lookups);
    if (b.layout.columns.empty() && target.table.group) {
        workspace::TableInfo first = target.table;
        first.group = false;
        first.ntbl = b.sources.front();
        b.layout = workspace::loadLayout(s_.db, first, target.year, view, s_.lookups);
        // The layout keeps the group table as its table, so autocalc() finds the cached layout_
        // under the group's ntbl.
        b.layout.table = target.table;
        b.layoutTable = first.ntbl;
    } else {
        b.layoutTable = target.table.ntbl;
    }
    b.multiRow = b.layout.multiRow;
    b.rules = rulesOf(b.layout);
    // Cached for autocalc(), which reuses it when the table number matches.
    layout_ = b.layout;
    result.multiRow = b.multiRow;

    // A territory that is not a unit is consolidated only over a composite period; otherwise the
    // build ends with NotConsolidated.
    if (!b.territory.isUnit() && !target.period.isComposite()) {
        prompter.error(NotConsolidatedText);
        result.outcome = Outcome::NotConsolidated;
        return result;
    }
    // A single-row Ordinary table has no consolidation of its own. The message is suppressed in
    // automatic runs and while stepping.
    if (!b.multiRow && b.kind == Kind::Ordinary) {
        if (!run.automatic && !options.stepping)
            prompter.information(NoOwnConsolidationText);
        result.outcome = Outcome::NoConsolidation;
        return result;
    }

    // Questions first: nothing is written while a box is open.
    bool rebuild = true;
    // When stored rows exist: stepping shows them; an explicit showExisting option decides; a
    // manual build, or the first question of an automatic run, asks and records the answer in run;
    // later tables of an automatic run reuse that answer. Cancel stops the whole run before
    // anything is written.
    if (b.countKey() > 0) {
        if (options.stepping) {
            rebuild = false;
        } else if (options.showExisting) {
            rebuild = !*options.showExisting;
        } else if (!run.automatic || !run.asked) {
            run.asked = true;
            const Answer a = prompter.question(caption::Request, ExistingQuestion, Buttons::YesNoCancel, Answer::Yes);
            if (a == Answer::Cancel) {
                run.stop = true;
                result.outcome = Outcome::Cancelled;
                return result;
            }
            run.showExisting = a == Answer::Yes;
            rebuild = !run.showExisting;
        } else {
            rebuild = !run.showExisting;
        }
    }
    if (rebuild && options.beforeRebuild)
        options.beforeRebuild(target);

    bool lines = false;
    int districts = 0;
    // A single territory always gets institution lines; otherwise the user is asked, or the option
    // decides when no question may be asked.
    if (!b.multiRow && b.kind == Kind::Sum) {
        const bool ask = options.ask && !run.automatic && !options.stepping;
        if (b.territory.isSingle())
            lines = true;
        else if (ask)
            lines = prompter.question(caption::Request, InstitutionLinesQuestion, Buttons::YesNo, Answer::Yes)
                == Answer::Yes;
        else
            lines = options.institutionLines;
        const db::StartupSettings st = s_.settings.startup();
        // District lines are offered only with medVersion, and only when specialDistrictCount
        // reports districts for the territory.
        const int count = st.medVersion ? specialDistrictCount(b.territory.a, st.kodZelmObl) : 0;
        if (count > 0) {
            const bool want = ask ? prompter.question(caption::Request, DistrictLinesQuestion, Buttons::YesNo,
                                                      Answer::Yes) == Answer::Yes
                                  : options.districtLines;
            districts = want ? count : 0;
        }
    }

    std::optional<LoadedList> list;
    // A ByPosition rebuild needs a List built earlier in this session for the same territory,
    // period and year. Without it, the build warns and writes nothing.
    if (b.kind == Kind::ByPosition && !b.multiRow && rebuild) {
        if (list_ && list_->territory == b.territory.a && list_->period == target.period.code
            && list_->year == target.year)
            list = list_;
        if (!list) {
            prompter.warning(NoListLoadedText);
            result.outcome = Outcome::NoListLoaded;
            return result;
        }
    }

    // Purging before drawing the key keeps the loaded list's rows. The new key is recorded in
    // ownKeys_ at once, so a later purge removes its rows even after a failed build.
    purgeWork();
    b.key = s_.db.nextId();
    workKey_ = b.key;
    ownKeys_.insert(b.key);
    result.workKey = b.key;

    try {
        db::BatchScope scope(s_.db);
        try {
            // cons_fill_members runs once per territory within a run. membersOf is cleared on a
            // rollback because the filled rows are rolled back too.
            if (run.membersOf != b.territory.a) {
                s_.db.execute(QStringLiteral("execute procedure cons_fill_members(?)"), {b.territory.a});
                run.membersOf = b.territory.a;
            }
            // Presence is tracked only for a medstat theme and a unit territory; the code list
            // starts with the run's first such build.
            if (target.theme.isMedstat() && b.territory.isUnit()) {
                if (run.missing.isEmpty())
                    run.missing.start(b.territory.ownList());
                b.presenceMarks();
            }
            b.stopPoint();
            if (rebuild) {
                // Held until the build is committed or rolled back: another
                // build or import of the key meanwhile fails at once instead
                // of adding its rows next to these.
                db::lockReportKey(s_.db, db::KeyRows::Svod, target.table.ntbl, b.lpu(), target.period.code,
                                  target.year);
                b.deleteKey();
            } else {
                // Showing existing rows writes nothing to SVOD; only the copy into TEMP happens.
                b.copyExisting();
            }
            progress.setPosition(25);
            b.stopPoint();

            // Without a rebuild, only a Sum table's institution and district lines are still
            // computed, as they go to TEMP only; every SVOD step needs rebuild.
            if (b.multiRow) {
                if (rebuild)
                    b.buildMultiRow();
            } else if (b.kind == Kind::Sum) {
                if (lines)
                    b.institutionLines();
                if (districts > 0)
                    b.districtLines(districts);
                if (rebuild && !b.territory.isSingle())
                    b.totalLine();
                if (rebuild)
                    b.storeTotal();
            } else if (b.kind == Kind::List) {
                if (rebuild)
                    b.buildList();
            } else if (b.kind == Kind::ByPosition) {
                if (rebuild)
                    b.buildByPosition(list->workKey);
            }
            progress.setPosition(75);
            b.stopPoint();

            // The autocalc runs only after a rebuild, when requested, and never for group tables.
            // For single-row Sum tables the results are copied back into the work line.
            if (rebuild && options.autocalc && !target.table.group) {
                b.autocalc();
                if (!b.multiRow && b.kind == Kind::Sum)
                    b.copyTotalBack();
            }
            b.stopPoint();
            scope.commit();
        } catch (const StopRequested&) {
            // A stop discards everything of this build, including the lock and the cleared key.
            // run.stop makes run() skip the remaining tables.
            scope.rollback();
            run.membersOf.clear(); // the members were rolled back with the rest
            run.stop = true;
            progress.setPosition(0);
            prompter.message(caption::Message, StoppedText);
            result.outcome = Outcome::Stopped;
            return result;
        }
    } catch (...) {
        // On any other failure the message is shown and the exception passes to the caller.
        run.membersOf.clear();
        progress.setPosition(0);
        prompter.error(BuildFailedText);
        throw;
    }

    // After a List rebuild this build becomes the loaded list, and the previous list's TEMP rows
    // are deleted.
    if (b.kind == Kind::List && !b.multiRow && rebuild) {
        // the previous list's rows are no longer needed
        if (list_ && list_->workKey != b.key) {
            s_.db.execute(QStringLiteral("delete from temp where autoinc = ?"), {list_->workKey}, true);
            ownKeys_.remove(list_->workKey);
        }
        list_ = LoadedList{b.key, b.territory.a, target.period.code, target.year};
    }

    progress.setPosition(100);
    result.outcome = rebuild ? Outcome::Built : Outcome::ShownExisting;
    // The counts are read after the commit: SVOD rows under the report key and TEMP rows under the
    // work key.
    result.display = display(target, b.layout, b.key);
    result.svodRows = b.countKey();
    result.tempRows = int(s_.db.scalarInt(QStringLiteral("select count(*) from temp where autoinc = ?"), {b.key}));
    return result;
}

// One RunState spans all tables, so the existing-rows question is asked at most once, members are
// filled once per territory, and presence marks accumulate. allTables makes the run automatic. The
// loop stops after a build sets run.stop (cancel or stop). The missing log is written only for a
// medstat theme, when not stopped, with a log folder and at least one table; its table name is
// given only for a one-table run.
Consolidator::RunReport Consolidator::run(const RunRequest& request)
{
    RunReport report;
    RunState state;
    state.automatic = request.allTables;
    state.missing.clear();
    for (const workspace::TableInfo& table : request.tables) {
        if (state.stop)
            break;
        if (request.beforeTable)
            request.beforeTable(table);
        Target t{table, request.theme, request.territory, request.period, request.year};
        BuildResult r = build(t, state, request.options);
        report.builds.emplace_back(table, std::move(r));
    }
    report.stopped = state.stop;
    if (request.theme.isMedstat() && !state.stop && !request.logFolder.isEmpty() && !request.tables.empty()) {
        const db::StartupSettings st = s_.settings.startup();
        const std::optional<Territory> territory = readTerritory(s_.db, request.territory);
        MissingLogHeader h;
        h.at = request.now;
        h.year = request.year;
        h.territoryName = territory ? territory->displayName(st.newLpuB) : request.territory;
        // The form in the log header is the first three characters of the first table's formKod.
        h.form = request.tables.front().formKod.left(3);
        if (!request.allTables)
            h.table = request.tables.front().tableText();
        report.missingLogWritten = writeMissingLog(s_.db, request.logFolder, h, state.missing, st.newLpuB);
    }
    return report;
}

// Runs the autocalc on the consolidation last built. It reuses the cached layout when the table
// number matches and uses workKey_ for the copy back, which is skipped while workKey_ is 0. A stop
// rolls back and returns false; any other exception propagates without a commit.
bool Consolidator::autocalc(const Target& target)
{
    RunState run;
    Build b(*this, target, run);
    const std::optional<Territory> territory = readTerritory(s_.db, target.territory);
    if (!territory)
        throw std::runtime_error((UnknownTerritoryText + target.territory).toStdString());
    b.territory = *territory;
    b.kind = kindOf(target.table.kind);
    b.layout = layout_.table.ntbl == target.table.ntbl
        ? layout_
        : workspace::loadLayout(s_.db, target.table, target.year,
                                workspace::ViewSettings::from(s_.settings.startup()), s_.lookups);
    b.multiRow = b.layout.multiRow;
    b.key = workKey_;
    db::BatchScope scope(s_.db);
    try {
        b.autocalc();
        if (!b.multiRow && b.kind == Kind::Sum && workKey_)
            b.copyTotalBack();
    } catch (const StopRequested&) {
        scope.rollback();
        s_.prompter.message(caption::Message, StoppedText);
        return false;
    }
    scope.commit();
    return true;
}

// Under the report-key lock, updates n1..n30 of SVOD row "001" from the work line of workKey_ with
// the largest tipsvoda. When no row "001" exists, it inserts one with type 0 instead. Both steps
// commit together.
void Consolidator::storeTerritoryLine(const Target& target)
{
    db::BatchScope scope(s_.db);
    db::lockReportKey(s_.db, db::KeyRows::Svod, target.table.ntbl, target.territory, target.period.code, target.year);
    Statement upd;
    upd << QStringLiteral("update svod s set ");
    for (int k = 1; k <= 30; ++k) {
        if (k > 1)
            upd << QStringLiteral(", ");
        upd << QStringLiteral("n%1 = (select first 1 w.n%1 from temp w where w.autoinc = %2 and w.ntbl = s.ntbl "
                              "and w.period = s.period and w.god = s.god and w.lpu = s.lpu order by w.tipsvoda desc)")
                   .arg(k)
                   .arg(workKey_);
    }
    upd << QStringLiteral(" where s.\"ROW\" = '001' and ");
    keyCondition(upd, QStringLiteral("s"), target.table.ntbl, target.period.code, target.year, target.territory);
    if (exec(s_.db, upd) == 0) {
        Statement ins;
        ins << QStringLiteral("insert into svod (tipsvoda, lpu, ntbl, god, period, \"ROW\", ") << sql::numberList()
            << QStringLiteral(") select first 1 0, w.lpu, w.ntbl, w.god, w.period, '001', ")
            << sql::numberList(QStringLiteral("w.")) << QStringLiteral(" from temp w where w.autoinc = ")
            << QString::number(workKey_) << QStringLiteral(" and ");
        keyCondition(ins, QStringLiteral("w"), target.table.ntbl, target.period.code, target.year, target.territory);
        ins << QStringLiteral(" order by w.tipsvoda desc");
        exec(s_.db, ins);
    }
    scope.commit();
}

} // namespace vexa::consolidation
