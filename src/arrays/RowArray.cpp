/*
 * Builds the row array. RowArray::build checks the territory and the period, draws a new work key
 * and lets a RowBuild write the result rows into TEMP inside one batch. It then reads those rows
 * back in write order to make the grid cells. RowBuild first loads into stored_ the SVOD
 * consolidations it may use. It then takes one of three ways: the general way over the members'
 * source rows, the regional way over the codes listed in strarray.txt, or the district way for
 * territories that districtCount knows. Every way emits through writeRow, which numbers the rows
 * by written and resets the running sums_; values travel as integer hundredths.
 */
#include "arrays/RowArray.h"

#include "arrays/ArrayPeriods.h"
#include "arrays/Composition.h"
#include "arrays/TableLists.h"
#include "arrays/WorkKey.h"
#include "common/ProgramFolder.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/BatchScope.h"
#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/MemberSet.h"
#include "db/Query.h"
#include "db/StructureYear.h"
#include "workspace/TableLayout.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <array>
#include <memory>

namespace vexa::arrays {

namespace {

// Each TEMP, TBL and SVOD row carries this many value columns, N1 to N30.
constexpr int ValueCount = 30;
// N1..N30 as units of numeric(18,2); none: the value is empty.
using Values = std::array<std::optional<std::int64_t>, ValueCount>;

const QString RegionalListFile = QStringLiteral("strarray.txt");
// The region's own code besides the codes of KodZelmObl.
const QString RegionCode = QStringLiteral("011168");

// Builds the comma-separated value column names with an optional alias: valueNames("r.") gives
// "r.n1, r.n2, ..., r.n30".
QString valueNames(const QString& prefix = QString())
{
    QStringList names;
    for (int i = 1; i <= ValueCount; ++i)
        names << prefix + QStringLiteral("n%1").arg(i);
    return names.join(QStringLiteral(", "));
}

// Every slot is set to 0, unlike Values{}, whose slots are empty; add() needs every slot of sums_
// to be set.
Values zeros()
{
    Values v;
    v.fill(std::int64_t(0));
    return v;
}

// Characters 3..6 of a six-character code: its KODIF.C.
QString shortOf(const QString& code)
{
    // For "001234" this gives "1234"; surrounding spaces are trimmed first.
    return code.trimmed().mid(2, 4);
}

// The codes "strarray.txt" lists for the region section `section`, in file order.
QStringList regionalList(const QString& section)
{
    // A missing or unreadable file gives an empty list, so the regional way then writes no rows.
    QFile f(programFile(RegionalListFile));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList codes;
    bool inSection = false;
    const QString head = QLatin1Char('[') + section + QLatin1Char(']');
    // A section runs from its "[name]" line up to the next header or the first blank line; with
    // section "1234", the lines after "[1234]" are taken until either one.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inSection)
                break;
            inSection = line == head;
            continue;
        }
        if (!inSection)
            continue;
        if (line.isEmpty())
            break;
        codes << line;
    }
    return codes;
}

struct SourceRow {
    QString lpu;
    Values values;
};

// One build's work.
class RowBuild {
public:
    RowBuild(db::Database& db, const ArraySettings& settings, const RowArrayRequest& request,
             Progress& progress, int key, const SelectionPeriod& period)
        : db_(db)
        , settings_(settings)
        , request_(request)
        , progress_(progress)
        , key_(key)
        , period_(period)
        , row_(request.row.trimmed().rightJustified(3, QLatin1Char('0')))
        , insert_(db, QStringLiteral("insert into temp (autoinc, tipsvoda, ntbl, lpu, period, god, \"ROW\", ")
                          + valueNames() + QStringLiteral(") values (?, ?, ?, ?, ?, ?, ?")
                          + QStringLiteral(", ?").repeated(ValueCount) + QStringLiteral(")"))
    {
        // sums_ starts all zero, so add() can accumulate from the first row.
        sums_ = zeros();
    }

    // Set when the user stops the progress; the build then ends without a total row.
    bool stopped = false;
    // Counts the rows written so far; it is also the TIPSVODA of the next row, which fixes the
    // read-back order.
    int written = 0;
    // Whether the last row written is the consolidation's own total.
    bool totalRow = false;

    void run(const Territory& territory, bool detail, bool grouping, const QStringList& direct,
             const QStringList& expanded)
    {
        // Regional only for the region's own code or for one of the codes in the '|'-separated
        // regionCodes setting.
        const bool regional = settings_.regionalMode
                              && (settings_.regionCodes.split(QLatin1Char('|')).contains(territory.code)
                                  || territory.code == RegionCode);
        // The stored consolidations the build may take, read at once: of
        // the members and the territory itself, or of every code where the
        // rows come from everybody.
        if (regional || grouping)
            readStored(nullptr);
        else
            readStored(&territory, expanded);
        // When both apply, the regional way is taken instead of the district way.
        if (regional)
            regionalWay(territory);
        else if (grouping)
            districtWay(territory, detail, direct, expanded);
        else
            generalWay(expanded);
        // No total row after a stop, in the regional way, or when the first expanded code equals
        // the territory's own short code.
        if (stopped || regional || expanded.value(0) == shortOf(territory.code))
            return;
        // The total takes the stored consolidation, else an all-empty row; the running sums are
        // not used here.
        const std::optional<Values> own = storedConsolidation(territory.code);
        writeRow(territory.code, own ? *own : Values{});
        totalRow = true;
    }

private:
    // Group tables read consolidated rows from SVOD, other tables read entered rows from TBL.
    QString sourceTable() const { return request_.source.group ? QStringLiteral("SVOD") : QStringLiteral("TBL"); }

    // The source rows of the chosen row over the selection's periods: of the
    // members only, or of everybody (members empty), ordered by LPU.
    std::vector<SourceRow> sourceRows(const QStringList* members, const QString& lpu = QString())
    {
        // Join condition: table, year, padded row and every period the selection covers, plus one
        // LPU when one is given.
        db::Statement on;
        on << QStringLiteral("r.NTBL = ");
        on.bind(request_.source.table);
        on << QStringLiteral(" and r.GOD = ");
        on.bind(request_.year);
        on << QStringLiteral(" and r.\"ROW\" = ");
        on.bind(row_);
        appendPeriodCondition(on, QStringLiteral("r"), period_);
        if (!lpu.isEmpty()) {
            on << QStringLiteral(" and r.LPU = ");
            on.bind(lpu);
        }
        db::Statement st(QStringLiteral("select r.lpu, ") + valueNames(QStringLiteral("r.")) + QStringLiteral(" from "));
        std::unique_ptr<db::MemberSet> set;
        // MemberSet restricts the rows to the listed members; without it, the rows of every LPU
        // come.
        if (members) {
            set = std::make_unique<db::MemberSet>(db_, *members);
            set->rowsOf(st, sourceTable(), QStringLiteral("r"), on);
        } else {
            st.table(sourceTable());
            st << QStringLiteral(" r where ") << on;
        }
        // Ordering by LPU keeps each member's rows together, which generalWay and districtWay rely
        // on to group them.
        st << QStringLiteral(" order by r.lpu");
        std::vector<SourceRow> rows;
        db::Query q(db_, st.text());
        q.execute(st.params());
        while (q.next()) {
            SourceRow r{q.value(0).toString().trimmed(), {}};
            // A NULL column stays empty; other values become hundredths, so 12.34 becomes 1234.
            for (int i = 0; i < ValueCount; ++i)
                if (!q.value(i + 1).isNull())
                    r.values[std::size_t(i)] = q.value(i + 1).toDecimal(2).units();
            rows.push_back(std::move(r));
        }
        return rows;
    }

    void add(const Values& v)
    {
        // Empty slots of v add nothing, so a member whose values are all NULL still shows zeros
        // rather than empty cells.
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i])
                *sums_[i] += *v[i];
    }

    // The stored consolidations of the selection period by LPU: the members'
    // (the codes of `expanded` and the territory's own) or everybody's. An
    // LPU with several SVOD rows gets their sums.
    void readStored(const Territory* territory, const QStringList& expanded = {})
    {
        db::Statement on;
        on << QStringLiteral("s.NTBL = ");
        on.bind(request_.source.table);
        on << QStringLiteral(" and s.GOD = ");
        on.bind(request_.year);
        on << QStringLiteral(" and s.PERIOD = ");
        on.bind(period_.code);
        on << QStringLiteral(" and s.\"ROW\" = ");
        on.bind(row_);
        db::Statement st(QStringLiteral("select s.lpu, ") + valueNames(QStringLiteral("s."))
                         + (territory ? QStringLiteral(", s_k.C") : QStringLiteral(", ''")) + QStringLiteral(" from "));
        std::unique_ptr<db::MemberSet> set;
        if (territory) {
            // The territory's own short code joins the expanded members, so its stored row is read
            // too.
            QStringList codes = expanded;
            codes << territory->shortCode;
            set = std::make_unique<db::MemberSet>(db_, codes);
            set->rowsOf(st, QStringLiteral("SVOD"), QStringLiteral("s"), on);
        } else {
            st << QStringLiteral("SVOD s where ") << on;
        }
        db::Query q(db_, st.text());
        q.execute(st.params());
        // An LPU whose KODIF records carry several of the codes comes once
        // per code: its rows count through the first code only.
        QHash<QString, QString> through;
        while (q.next()) {
            const QString lpu = q.value(0).toString().trimmed();
            const QString code = q.value(ValueCount + 1).toString();
            // The first code seen for an LPU is remembered: later rows with another code are
            // skipped, and rows with the same code are summed.
            const auto first = through.constFind(lpu);
            if (first == through.constEnd())
                through.insert(lpu, code);
            else if (*first != code)
                continue;
            Values& v = stored_[lpu];
            for (int i = 0; i < ValueCount; ++i)
                if (!q.value(i + 1).isNull()) {
                    auto& cell = v[std::size_t(i)];
                    // Rows are summed: two SVOD rows with 1.00 and 2.50 in N1 give 350 hundredths.
                    cell = cell.value_or(0) + q.value(i + 1).toDecimal(2).units();
                }
        }
    }

    // The stored consolidation of a code for the selection period; none when
    // SVOD has no such row.
    std::optional<Values> storedConsolidation(const QString& lpu) const
    {
        // Keys are trimmed LPU codes, as readStored stored them.
        const auto it = stored_.find(lpu.trimmed());
        if (it == stored_.end())
            return std::nullopt;
        return *it;
    }

    // A member's row: its stored consolidation, else the running sums.
    void writeMember(const QString& lpu)
    {
        const std::optional<Values> own = storedConsolidation(lpu);
        // A stored consolidation replaces the summed source rows entirely.
        writeRow(lpu, own ? *own : sums_);
    }

    void writeRow(const QString& lpu, const Values& values)
    {
        // AUTOINC takes the build's key and TIPSVODA takes written, so the rows read back in write
        // order.
        db::Params p{key_, written, request_.source.table, lpu, period_.code, request_.year, row_};
        for (const auto& v : values)
            p.push_back(v ? db::Value(db::Decimal(*v, 2)) : db::Value());
        insert_.execute(p);
        ++written;
        // Every write restarts the sums for the next member.
        sums_ = zeros();
    }

    void generalWay(const QStringList& expanded)
    {
        const std::vector<SourceRow> rows = sourceRows(&expanded);
        progress_.setMaximum(int(rows.size()));
        QString current;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Checked before each row; a stop leaves the current member unwritten.
            if (progress_.isStopRequested()) {
                stopped = true;
                return;
            }
            // The rows come sorted by LPU, so a change of LPU closes the previous member. Rows A,
            // A, B write A, its two rows summed unless a stored row exists, when B arrives, and
            // write B after the loop.
            if (rows[i].lpu != current && !current.isEmpty())
                writeMember(current);
            current = rows[i].lpu;
            add(rows[i].values);
            progress_.setPosition(int(i + 1));
        }
        if (!current.isEmpty())
            writeMember(current);
    }

    void regionalWay(const Territory& territory)
    {
        // The section named by the territory's short code lists the codes to emit, in file order.
        const QStringList codes = regionalList(shortOf(territory.code));
        progress_.setMaximum(int(codes.size()));
        for (int i = 0; i < codes.size(); ++i) {
            if (progress_.isStopRequested()) {
                stopped = true;
                return;
            }
            const QString& code = codes[i];
            const std::optional<Territory> t = findTerritory(db_, code, false);
            // A code unknown to KODIF still gets a row, with empty values.
            if (!t) {
                writeRow(code, Values{});
            } else if (const std::optional<Values> own = storedConsolidation(t->code)) {
                writeRow(t->code, *own);
            } else {
                sums_ = zeros();
                // A consolidated territory without a stored SVOD row gets an all-zero row instead
                // of summed source rows.
                if (!t->isConsolidated())
                    for (const SourceRow& r : sourceRows(nullptr, t->code))
                        add(r.values);
                writeRow(t->code, sums_);
            }
            progress_.setPosition(i + 1);
        }
    }

    void districtWay(const Territory& territory, bool detail, const QStringList& direct, const QStringList& expanded)
    {
        QHash<QString, QString> districtOf; // KODIF.A -> RAION
        QHash<QString, QString> codeOfShort; // KODIF.C -> A
        {
            db::Query q(db_, QStringLiteral("select a, c, raion from kodif"));
            q.execute();
            while (q.next()) {
                districtOf.insert(q.value(0).toString().trimmed(), q.value(2).toString().trimmed());
                codeOfShort.insert(q.value(1).toString().trimmed(), q.value(0).toString().trimmed());
            }
        }
        // Takes the rows of every LPU; the district filter and the member lists below choose which
        // ones are used.
        const std::vector<SourceRow> rows = sourceRows(nullptr);
        const int districts = RowArray::districtCount(territory.code);
        // With detail, every expanded member gets a row; otherwise only the direct members do.
        const QStringList& shown = detail ? expanded : direct;
        // Each district scans all the rows, so the progress runs to rows times districts.
        progress_.setMaximum(int(rows.size()) * districts);
        int done = 0;
        for (int k = 1; k <= districts; ++k) {
            // The district number as two digits: k = 3 gives "03".
            const QString district = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
            bool met = false;
            QString current;
            // Closes a member: writes it only if it is shown, and always clears the sums, so the
            // values of an unshown member do not carry over.
            const auto finish = [&] {
                if (!current.isEmpty() && shown.contains(shortOf(current)))
                    writeMember(current);
                sums_ = zeros();
            };
            for (const SourceRow& r : rows) {
                if (progress_.isStopRequested()) {
                    stopped = true;
                    return;
                }
                progress_.setPosition(++done);
                // Codes ending in "00" are skipped, and so is any LPU whose KODIF district differs
                // from this one.
                if (r.lpu.endsWith(QLatin1String("00")) || districtOf.value(r.lpu) != district)
                    continue;
                met = true;
                if (r.lpu != current) {
                    finish();
                    current = r.lpu;
                }
                // Only expanded members add to the sums; a shown member that is not expanded gets
                // its stored row or zeros.
                if (expanded.contains(shortOf(r.lpu)))
                    add(r.values);
            }
            finish();
            // The districts in this list get no district row.
            static const QList<int> withoutRow = {4, 7, 9, 20, 21, 23, 24};
            if (met && !withoutRow.contains(k)) {
                // The district row belongs to the KODIF code whose C is the district plus "00",
                // such as "0300" for district 3; nothing is written when KODIF has no such code.
                const QString districtCode = codeOfShort.value(district + QStringLiteral("00"));
                if (!districtCode.isEmpty()) {
                    const std::optional<Values> own = storedConsolidation(districtCode);
                    writeRow(districtCode, own ? *own : Values{});
                }
            }
        }
    }

    db::Database& db_;
    const ArraySettings& settings_;
    const RowArrayRequest& request_;
    Progress& progress_;
    int key_;
    SelectionPeriod period_;
    QString row_;
    QHash<QString, Values> stored_;
    db::Query insert_;
    Values sums_;
};

// The cell of a column for one result row.
QString cellText(const workspace::ColumnInfo& c, const QString& lpu, const Values& values,
                 const RowArrayRequest& request, const QString& periodCode, const QString& row,
                 const QString& rowName, const QHash<QString, QString>& names)
{
    using workspace::ColumnKind;
    switch (c.kind) {
    case ColumnKind::Number: {
        // Number fields are named like "N7": the digits after the first character give the slot,
        // here index 6.
        const int n = c.field.mid(1).toInt();
        const auto& v = values[std::size_t(n - 1)];
        return v ? workspace::formatNumber(db::Decimal(*v, 2), c.decimals) : QString();
    }
    case ColumnKind::LpuName:
        // The name is KODIF's short or full name, as build() chose.
        return names.value(lpu);
    case ColumnKind::RowCode:
        return row;
    case ColumnKind::RowCaption:
        return rowName;
    case ColumnKind::Year:
        return QString::number(request.year);
    case ColumnKind::Key:
        if (c.field == QLatin1String("LPU"))
            return lpu;
        if (c.field == QLatin1String("ROW"))
            return row;
        if (c.field == QLatin1String("PERIOD"))
            return periodCode;
        if (c.field == QLatin1String("NTBL"))
            return QString::number(request.source.table);
        // Any other key field stays empty.
        return QString();
    default:
        return QString();
    }
}

} // namespace

RowArray::RowArray(db::Database& db, Prompter& prompter, const ArraySettings& settings)
    : db_(db)
    , prompter_(prompter)
    , settings_(settings)
{
}

int RowArray::districtCount(const QString& code)
{
    static const QHash<QString, int> counts = {
        {QStringLiteral("015555"), 28}, {QStringLiteral("017778"), 28}, {QStringLiteral("016666"), 29},
        {QStringLiteral("016665"), 29}, {QStringLiteral("015009"), 50}, {QStringLiteral("015011"), 50},
        {QStringLiteral("019999"), 27}, {QStringLiteral("018270"), 27}, {QStringLiteral("015050"), 27},
        {QStringLiteral("018000"), 25}};
    // The code is trimmed before lookup; any code not listed gives 0, which means no district
    // grouping.
    return counts.value(code.trimmed(), 0);
}

void RowArray::release()
{
    // Also runs at the start of every build, so each RowArray keeps only one build's rows.
    deleteTempRows(db_, key_);
    key_ = 0;
}

BuildOutcome RowArray::build(const RowArrayRequest& request, Progress& progress)
{
    BuildOutcome out;
    const std::optional<Territory> territory = findTerritory(db_, request.territory, settings_.fullNames);
    // Both checks come before release(), so a refused request leaves the previous build's rows and
    // key in place.
    if (!territory) {
        out.refusal = UnknownTerritoryText.arg(request.territory.trimmed());
        return out;
    }
    const std::optional<SelectionPeriod> period =
        selectionPeriod(request.periodText, request.periodicity, settings_.quarterMonthNames);
    if (!period) {
        out.refusal = workspace::WrongPeriodMessage;
        return out;
    }

    release();
    key_ = newWorkKey(db_);

    const bool grouping = settings_.regionalMode && districtCount(territory->code) > 0;
    bool detail = true;
    // Only the district-grouped territories ask; the default answer is Yes.
    if (grouping)
        detail = prompter_.question(caption::Request, RegionalDetailQuestion, Buttons::YesNo, Answer::Yes)
                 == Answer::Yes;

    const QStringList direct = directMembers(*territory);
    bool stopped = false;
    // Expanding the members can be stopped; then nothing is written, but the batch is still
    // committed and the grid is still built.
    const QStringList expanded = expandedMembers(db_, direct, progress, &stopped);

    RowBuild work(db_, settings_, request, progress, key_, *period);
    {
        // All inserts of one build run in one batch, which is committed even after a stop, so the
        // rows written so far stay.
        db::BatchScope scope(db_);
        if (!stopped)
            work.run(*territory, detail, grouping, direct, expanded);
        scope.commit();
    }
    out.stopped = stopped || work.stopped;
    out.rows = work.written;

    // The grid: the table's view columns but the period and year, the
    // numbered ones only when checked.
    db::LookupSets lookups;
    workspace::TableInfo info;
    info.ntbl = request.source.table;
    info.group = request.source.group;
    workspace::ViewSettings view;
    view.showNstr = settings_.showRowNumbers;
    view.fullNames = settings_.fullNames;
    const workspace::TableLayout layout = workspace::loadLayout(db_, info, request.year, view, lookups);
    std::vector<const workspace::ColumnInfo*> shown;
    for (const workspace::ColumnInfo& c : layout.columns) {
        const QString eng = c.eng.trimmed().toLower();
        // The period and year columns are left out; they are the same for every row.
        if (eng == QLatin1String("period_") || eng == QLatin1String("god"))
            continue;
        if (c.kind == workspace::ColumnKind::RowCode && !settings_.showRowNumbers)
            continue;
        // A numbered column shows only if its number was checked; columns without a number always
        // show.
        if (!c.nstr.trimmed().isEmpty()
            && std::find(request.columns.begin(), request.columns.end(), c.nstr.trimmed().toInt())
                   == request.columns.end())
            continue;
        shown.push_back(&c);
        ArrayColumn col;
        col.title = c.caption;
        col.decimals = c.kind == workspace::ColumnKind::Number ? c.decimals : -1;
        col.width = c.width.value_or(0);
        out.grid.columns.push_back(col);
    }

    const QString row = request.row.trimmed().rightJustified(3, QLatin1Char('0'));
    QString rowName;
    // If several rows share the code, the last caption wins.
    for (const workspace::RowInfo& r : layout.rows)
        if (r.code == row)
            rowName = r.caption.trimmed();
    QHash<QString, QString> names;
    {
        db::Query q(db_, QStringLiteral("select a, b, b1 from kodif"));
        q.execute();
        while (q.next())
            names.insert(q.value(0).toString().trimmed(), q.value(settings_.fullNames ? 2 : 1).toString().trimmed());
    }
    db::Query q(db_, QStringLiteral("select lpu, ") + valueNames()
                         + QStringLiteral(" from temp where autoinc = ? order by tipsvoda"));
    q.execute({key_});
    while (q.next()) {
        const QString lpu = q.value(0).toString().trimmed();
        Values values;
        for (int i = 0; i < ValueCount; ++i)
            if (!q.value(i + 1).isNull())
                values[std::size_t(i)] = q.value(i + 1).toDecimal(2).units();
        QStringList cells;
        for (const workspace::ColumnInfo* c : shown)
            cells << cellText(*c, lpu, values, request, period->code, row, rowName, names);
        out.grid.rows.push_back(cells);
    }
    // When a total row is written, it is the last row, since run() writes it after every member.
    out.grid.lastRowIsTotal = work.totalRow;

    ArrayHeading& h = out.grid.heading;
    h.tableName = request.source.tableName;
    h.territoryName = territory->name;
    h.territoryCode = territory->code;
    h.periodText = request.periodText;
    h.year = request.year;
    h.subjectLabel = QStringLiteral("Строка: ");
    h.subjectCaption = RowEntry{row, rowName}.caption();
    return out;
}

} // namespace vexa::arrays
