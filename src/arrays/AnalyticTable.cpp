/*
 * Keeps the ANALYTIC indicator list and builds the analytic table for one cell. IndicatorStore
 * reads records through IndicatorColumns and indicatorOf, which must agree on column positions.
 * Each change first checks the edit right on the stored record's table, then writes and commits at
 * once. AnalyticTable::build checks the column, period and territory, then looks up the indicator
 * and may switch the build to the region. Next it expands the territory's members, and CellReader
 * sums their rows per period and applies the column's count rule. From these it makes member,
 * district, own and reference lines and lays them out in a four-column grid with the heading.
 */
#include "arrays/AnalyticTable.h"

#include "arrays/ArrayPeriods.h"
#include "arrays/ArrayValues.h"
#include "arrays/Composition.h"
#include "arrays/RowArray.h"
#include "arrays/TableLists.h"
#include "common/Progress.h"
#include "common/Prompter.h"
#include "db/Database.h"
#include "db/MemberSet.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/StructureYear.h"
#include "workspace/AccessRights.h"
#include "workspace/TableLayout.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace vexa::arrays {

namespace {

// Text columns of ANALYTIC hold at most this many characters.
constexpr int TextLength = 100;

// Trims and left-pads with zeros to three characters, so "7" becomes "007". A longer code is left
// as it is, because rightJustified does not truncate by default.
QString threeDigits(const QString& code)
{
    return code.trimmed().rightJustified(3, QLatin1Char('0'));
}

// An absent value is written as SQL NULL rather than zero, so OBL and RF can stay empty.
db::Value decimalOrNull(const std::optional<db::Decimal>& d)
{
    return d ? db::Value(cents(*d)) : db::Value();
}

// NULL reads back as no value, so an empty OBL or RF is not confused with 0.00.
std::optional<db::Decimal> decimalOf(const db::Value& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDecimal(2);
}

// indicatorOf reads these columns by position 0..12, so any change to this list must be made there
// too.
const QString IndicatorColumns = QStringLiteral(
    "select autoinc, naim, ntbl, tbl, lpu, period, god, \"ROW\", row_b, col, rus, obl, rf from analytic");

Indicator indicatorOf(db::Query& q)
{
    Indicator i;
    i.id = int(q.value(0).toInt());
    i.name = q.value(1).toString().trimmed();
    i.table = int(q.value(2).toInt());
    i.tableName = q.value(3).toString().trimmed();
    i.territory = q.value(4).toString().trimmed();
    i.period = q.value(5).toString().trimmed();
    i.year = int(q.value(6).toInt());
    i.row = q.value(7).toString().trimmed();
    i.rowCaption = q.value(8).toString().trimmed();
    // Upper-cased so the field matches the upper(col) comparison in find and the keys built by
    // keyOf.
    i.field = q.value(9).toString().trimmed().toUpper();
    i.columnCaption = q.value(10).toString().trimmed();
    i.region = decimalOf(q.value(11));
    i.federation = decimalOf(q.value(12));
    return i;
}

// The caption of a numbered column without its last level when that level
// is the column's number ("Коек|1" -> "Коек").
QString withoutNumber(const QString& caption)
{
    // Built once and kept. Only one or two trailing digits after "|" are removed, so "Коек|123"
    // stays whole.
    static const QRegularExpression number(QStringLiteral("\\|\\d{1,2}$"));
    return QString(caption).remove(number);
}

QString valueText(const std::optional<db::Decimal>& d)
{
    // A missing reference value is shown as "0.00" in the indicator label.
    return d ? QString::fromStdString(cents(*d).toString()) : QStringLiteral("0.00");
}

} // namespace

// ---------------------------------------------------------------- indicators

IndicatorStore::IndicatorStore(db::Database& db, const workspace::AccessRights& rights)
    : db_(db)
    , rights_(rights)
{
}

QString IndicatorStore::refusal(int table) const
{
    // An empty string means the change is allowed. Callers test isEmpty and otherwise return the
    // text to the user.
    return rights_.mayEdit(table) ? QString() : IndicatorRightText.arg(table);
}

std::vector<Indicator> IndicatorStore::list(bool byName)
{
    // autoinc breaks ties between equal names, so the order is the same on every call.
    db::Query q(db_, IndicatorColumns + (byName ? QStringLiteral(" order by naim, autoinc")
                                                : QStringLiteral(" order by autoinc")));
    q.execute();
    std::vector<Indicator> all;
    while (q.next())
        all.push_back(indicatorOf(q));
    return all;
}

std::optional<Indicator> IndicatorStore::find(const IndicatorKey& key)
{
    db::Query q(db_, IndicatorColumns
                         + QStringLiteral(" where period = ? and god = ? and ntbl = ? and \"ROW\" = ? and "
                                          "upper(col) = ? order by autoinc"));
    // The key is normalised as append stores it: trimmed period, three-digit row and upper-case
    // field. With several matches, the lowest autoinc wins.
    q.execute({key.period.trimmed(), key.year, key.table, threeDigits(key.row), key.field.trimmed().toUpper()});
    if (!q.next())
        return std::nullopt;
    return indicatorOf(q);
}

std::optional<Indicator> IndicatorStore::byId(int id)
{
    db::Query q(db_, IndicatorColumns + QStringLiteral(" where autoinc = ?"));
    q.execute({id});
    if (!q.next())
        return std::nullopt;
    return indicatorOf(q);
}

IndicatorDetails IndicatorStore::details(const Indicator& indicator, bool fullNames)
{
    IndicatorDetails d;
    d.table = QString::number(indicator.table)
              + (indicator.tableName.isEmpty() ? QString() : QStringLiteral(" ") + indicator.tableName);
    const std::optional<Territory> t = findTerritory(db_, indicator.territory, fullNames);
    d.territory = t ? t->name : indicator.territory;
    d.row = indicator.rowCaption.isEmpty() ? indicator.row : indicator.rowCaption;
    d.column = indicator.columnCaption.isEmpty() ? indicator.field : indicator.columnCaption;
    return d;
}

QString IndicatorStore::append(Indicator& indicator)
{
    QString refused = refusal(indicator.table);
    if (!refused.isEmpty())
        return refused;
    // A second record with the same key is refused. find normalises the key the same way the
    // insert below does.
    if (find(indicator.key()))
        return QStringLiteral("Такой показатель уже есть в списке!");
    // The id comes from the database before the insert and is written back through the non-const
    // reference.
    indicator.id = db_.nextId();
    // Each text is cut to its column width: territory 6, period 3, row 3, field 10, and names and
    // captions 100.
    db_.execute(QStringLiteral("insert into analytic (autoinc, naim, ntbl, tbl, lpu, period, god, \"ROW\", row_b, col, "
                               "rus, obl, rf) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {indicator.id, indicator.name.left(TextLength), indicator.table, indicator.tableName.left(TextLength),
                 indicator.territory.trimmed().left(6), indicator.period.trimmed().left(3), indicator.year,
                 threeDigits(indicator.row).left(3), indicator.rowCaption.left(TextLength),
                 indicator.field.trimmed().toUpper().left(10), indicator.columnCaption.left(TextLength),
                 decimalOrNull(indicator.region), decimalOrNull(indicator.federation)});
    db_.commitRetaining();
    return QString();
}

QString IndicatorStore::update(const Indicator& indicator)
{
    // An unknown id changes nothing and returns empty, the same as success.
    const std::optional<Indicator> stored = byId(indicator.id);
    if (!stored)
        return QString();
    // The right is checked against the stored record's table, not indicator.table. Only NAIM, OBL
    // and RF are written.
    QString refused = refusal(stored->table);
    if (!refused.isEmpty())
        return refused;
    db_.execute(QStringLiteral("update analytic set naim = ?, obl = ?, rf = ? where autoinc = ?"),
                {indicator.name.left(TextLength), decimalOrNull(indicator.region), decimalOrNull(indicator.federation),
                 indicator.id});
    db_.commitRetaining();
    return QString();
}

QString IndicatorStore::remove(int id)
{
    const std::optional<Indicator> stored = byId(id);
    if (!stored)
        return QString();
    QString refused = refusal(stored->table);
    if (!refused.isEmpty())
        return refused;
    db_.execute(QStringLiteral("delete from analytic where autoinc = ?"), {id});
    db_.commitRetaining();
    return QString();
}

QString IndicatorStore::correct(const IndicatorKey& key, const db::Decimal& region)
{
    const std::optional<Indicator> stored = find(key);
    // Unlike update and remove, a missing record is reported with MissingIndicatorText.
    if (!stored)
        return MissingIndicatorText;
    QString refused = refusal(stored->table);
    if (!refused.isEmpty())
        return refused;
    db_.execute(QStringLiteral("update analytic set obl = ? where autoinc = ?"), {cents(region), stored->id});
    db_.commitRetaining();
    return QString();
}

// ------------------------------------------------------------------- the table

namespace {

// One grid line. value is empty when a district or territory has no stored consolidation.
struct Line {
    QString lpu;
    QString name;
    std::optional<db::Decimal> value;
    bool own = false;       // the chosen territory's own line
    bool reference = false; // the indicator's line
};

// One build's reading of the chosen cell.
class CellReader {
public:
    // Reads everything a build needs once: the position of each PERIOD code and the column's count
    // rule. The rule is the first COLUMNS row for the table and field, restricted to the structure
    // year when there is one, in "next" order. No row gives an empty rule, which sums.
    CellReader(db::Database& db, const AnalyticRequest& r, const SelectionPeriod& period, const QString& row,
               const QString& field)
        : db_(db)
        , request_(r)
        , period_(period)
        , row_(row)
        , field_(field)
    {
        db::Query q(db_, QStringLiteral("select a, pos from period"));
        q.execute();
        while (q.next())
            positions_.insert(q.value(0).toString().trimmed(), int(q.value(1).toInt()));
        // The parameters follow the placeholder order. god is added only together with its " and
        // god = ?" clause.
        db::Params p{r.source.table, field};
        const std::optional<int> sy = db::structureYear(r.source.table, r.year);
        if (sy)
            p.emplace_back(*sy);
        rule_ = db_.scalarText(QStringLiteral("select first 1 lower(trim(countas)) from columns where tbl = ? and "
                                              "upper(trim(eng)) = ?")
                                   + (sy ? QStringLiteral(" and god = ?") : QString())
                                   + QStringLiteral(" order by next"),
                               p)
                    .trimmed();
    }

    // The value of each member (KODIF.A) that has rows, by the count rule.
    std::map<QString, db::Decimal> memberValues(const QStringList& members)
    {
        db::Statement on;
        on << QStringLiteral("r.NTBL + 0 = ");
        on.bind(request_.source.table);
        on << QStringLiteral(" and r.GOD = ");
        on.bind(request_.year);
        on << QStringLiteral(" and r.\"ROW\" = ");
        on.bind(row_);
        appendPeriodCondition(on, QStringLiteral("r"), period_);
        db::Statement st(QStringLiteral("select r.LPU, r.PERIOD, "));
        st.column(field_, QStringLiteral("r"));
        st << QStringLiteral(" from ");
        db::MemberSet set(db_, members); // each code once, however often the composition names it
        // Reads consolidated rows (SVOD) when the source is a group, otherwise institution rows
        // (TBL).
        set.rowsOf(st, request_.source.group ? QStringLiteral("SVOD") : QStringLiteral("TBL"), QStringLiteral("r"), on);
        db::Query q(db_, st.text());
        q.execute(st.params());
        // member -> period -> sum of its rows
        std::map<QString, std::map<QString, std::int64_t>> sums;
        while (q.next()) {
            // Null cells are skipped. A member whose cells are all null gets no entry and so no
            // line.
            if (q.value(2).isNull())
                continue;
            // Sums are kept in integer units at scale 2, so adding 1.25 and 2.50 gives 125 + 250 =
            // 375 units, that is 3.75.
            sums[q.value(0).toString().trimmed()][q.value(1).toString().trimmed()] += q.value(2).toDecimal(2).units();
        }
        std::map<QString, db::Decimal> values;
        for (const auto& [lpu, periods] : sums)
            values.emplace(lpu, byRule(periods));
        return values;
    }

    // The stored consolidation of a territory for the selection period.
    std::optional<db::Decimal> stored(const QString& lpu)
    {
        // count(*) separates "no row", which gives no value, from "rows whose cells are null",
        // which gives 0.00.
        db::Statement st(QStringLiteral("select count(*), sum(cast("));
        st.column(field_);
        st << QStringLiteral(" as numeric(18,2))) from SVOD where NTBL = ");
        st.bind(request_.source.table);
        st << QStringLiteral(" and GOD = ");
        st.bind(request_.year);
        st << QStringLiteral(" and LPU = ");
        st.bind(lpu);
        st << QStringLiteral(" and \"ROW\" = ");
        st.bind(row_);
        st << QStringLiteral(" and PERIOD = ");
        st.bind(period_.code);
        db::Query q(db_, st.text());
        q.execute(st.params());
        if (!q.next() || q.value(0).toInt() == 0)
            return std::nullopt;
        return q.value(1).isNull() ? db::Decimal(0, 2) : q.value(1).toDecimal(2);
    }

private:
    db::Decimal byRule(const std::map<QString, std::int64_t>& periods) const
    {
        std::vector<std::pair<int, std::int64_t>> ordered;
        std::int64_t sum = 0;
        for (const auto& [code, units] : periods) {
            // A code missing from PERIOD gets position 1000 and sorts after all known ones. The
            // stable sort keeps code order among equal positions.
            ordered.emplace_back(positions_.value(code, 1000), units);
            sum += units;
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // periods is never empty here, because memberValues makes an entry only after adding a
        // value. front(), back() and the mean therefore have data.
        if (rule_ == QLatin1String("avg"))
            return *meanOf(db::Decimal(sum, 2), int(ordered.size()));
        if (rule_ == QLatin1String("beg"))
            return db::Decimal(ordered.front().second, 2);
        if (rule_ == QLatin1String("end"))
            return db::Decimal(ordered.back().second, 2);
        // Any other rule, the empty one included, gives the sum of all periods.
        return db::Decimal(sum, 2);
    }

    db::Database& db_;
    const AnalyticRequest& request_;
    const SelectionPeriod& period_;
    QString row_;
    QString field_;
    QString rule_;
    QHash<QString, int> positions_;
};

struct KodifRecord {
    QString code;  // A
    QString name;  // B or B1
    QString district; // RAION
};

} // namespace

AnalyticTable::AnalyticTable(db::Database& db, Prompter& prompter, const ArraySettings& settings)
    : db_(db)
    , prompter_(prompter)
    , settings_(settings)
{
}

QStringList AnalyticTable::regionCodes(const ArraySettings& settings)
{
    QStringList codes;
    // Empty pieces are dropped and codes are trimmed, so "A| B |" gives "A" and "B".
    for (const QString& c : settings.regionCodes.split(QLatin1Char('|')))
        if (!c.trimmed().isEmpty())
            codes << c.trimmed();
    return codes;
}

bool AnalyticTable::isRegion(const QString& code) const
{
    return regionCodes(settings_).contains(code.trimmed());
}

std::optional<QString> AnalyticTable::region()
{
    // Settings order decides: the first code that KODIF knows is the region.
    for (const QString& code : regionCodes(settings_))
        if (findTerritory(db_, code, false))
            return code;
    return std::nullopt;
}

std::optional<IndicatorKey> AnalyticTable::keyOf(const AnalyticRequest& request) const
{
    const std::optional<SelectionPeriod> period =
        selectionPeriod(request.periodText, request.periodicity, settings_.quarterMonthNames);
    if (!period)
        return std::nullopt;
    // Normalised like IndicatorStore::find, so a key from a request and a stored key compare
    // equal.
    return IndicatorKey{period->code, request.year, request.source.table, threeDigits(request.row),
                        request.field.trimmed().toUpper()};
}

IndicatorLookup AnalyticTable::lookup(const AnalyticRequest& request)
{
    IndicatorLookup l;
    l.text = MissingIndicatorText;
    const std::optional<IndicatorKey> key = keyOf(request);
    if (!key)
        return l;
    db::Query q(db_, IndicatorColumns
                         + QStringLiteral(" where period = ? and god = ? and ntbl = ? and \"ROW\" = ? and "
                                          "upper(col) = ? order by autoinc"));
    q.execute({key->period, key->year, key->table, key->row, key->field});
    if (!q.next())
        return l;
    l.indicator = indicatorOf(q);
    // The request chooses whether the label shows RF or OBL.
    l.reference = request.federal ? l.indicator->federation : l.indicator->region;
    l.text = l.indicator->name + QStringLiteral(" (") + valueText(l.reference) + QLatin1Char(')');
    return l;
}

std::optional<Indicator> AnalyticTable::newIndicator(const AnalyticRequest& request,
                                                     std::optional<db::Decimal> regionValue)
{
    QString territory = request.territory.trimmed();
    // Only region indicators may be added. Taking the region drops the built value, because it
    // belonged to another territory.
    if (!isRegion(territory)) {
        if (prompter_.question(caption::Request, AddOnlyRegionQuestion, Buttons::YesNo, Answer::Yes) != Answer::Yes)
            return std::nullopt;
        const std::optional<QString> r = region();
        if (!r) {
            prompter_.error(MissingRegionText.arg(regionCodes(settings_).value(0)));
            return std::nullopt;
        }
        territory = *r;
        regionValue.reset(); // the value built was not the region's
    }
    const std::optional<IndicatorKey> key = keyOf(request);
    if (!key)
        return std::nullopt;
    Indicator i;
    i.table = request.source.table;
    i.tableName = request.source.tableName;
    i.territory = territory;
    i.period = key->period;
    i.year = request.year;
    i.row = key->row;
    i.field = key->field;
    // If the row list or the column list has no match, the caption falls back to the code or the
    // field.
    i.rowCaption = key->row;
    for (const RowEntry& r : rowList(db_, request.source.table, request.year, prompter_))
        if (r.code == key->row) {
            i.rowCaption = r.caption();
            break;
        }
    i.columnCaption = key->field;
    for (const ColumnEntry& c : columnList(db_, request.source.table, request.year))
        if (c.field.compare(key->field, Qt::CaseInsensitive) == 0) {
            i.columnCaption = withoutNumber(c.caption);
            break;
        }
    i.name = i.rowCaption + QStringLiteral(" / ") + i.columnCaption;
    // A zero or negative value leaves OBL empty.
    if (regionValue && regionValue->units() > 0)
        i.region = cents(*regionValue);
    return i;
}

AnalyticOutcome AnalyticTable::build(const AnalyticRequest& request, Progress& progress)
{
    AnalyticOutcome out;
    const QString field = request.field.trimmed().toUpper();
    // Only numbered (numeric) fields can be compared.
    if (!workspace::isNumberField(field)) {
        out.refusal = QStringLiteral("Выбранная графа не является числовой: аналитическая таблица по ней не "
                                     "формируется!");
        return out;
    }
    const std::optional<SelectionPeriod> period =
        selectionPeriod(request.periodText, request.periodicity, settings_.quarterMonthNames);
    if (!period) {
        out.refusal = workspace::WrongPeriodMessage;
        return out;
    }
    std::optional<Territory> territory = findTerritory(db_, request.territory, settings_.fullNames);
    if (!territory) {
        out.refusal = UnknownTerritoryText.arg(request.territory.trimmed());
        return out;
    }
    out.federal = request.federal;

    // A missing indicator: the table is first built for the region.
    const IndicatorLookup found = lookup(request);
    out.indicator = found.indicator;
    // A region build without an indicator goes on and compares with its own value. A federal build
    // or another territory switches to the region instead.
    if (!found.indicator && (out.federal || !isRegion(territory->code))) {
        const QString question = out.federal ? FederalMissingQuestion : RegionMissingQuestion;
        if (prompter_.question(caption::Request, question, Buttons::YesNo, Answer::Yes) != Answer::Yes) {
            out.cancelled = true;
            return out;
        }
        const std::optional<QString> r = region();
        if (!r) {
            out.refusal = MissingRegionText.arg(regionCodes(settings_).value(0));
            return out;
        }
        territory = findTerritory(db_, *r, settings_.fullNames);
        out.switchedToRegion = true;
        // After the switch the build compares with the region's value, not the federation's.
        out.federal = false;
    }
    out.territory = territory->code;
    const bool forRegion = isRegion(territory->code);
    // Lines are grouped by district only in regional mode and only for the region.
    const bool grouping = settings_.regionalMode && forRegion;
    bool detail = true;
    if (grouping)
        detail = prompter_.question(caption::Request, RegionalDetailQuestion, Buttons::YesNo, Answer::Yes)
                 == Answer::Yes;

    const QString row = threeDigits(request.row);
    CellReader reader(db_, request, *period, row, field);
    bool stopped = false;
    QStringList members = expandedMembers(db_, directMembers(*territory), progress, &stopped);
    if (stopped) {
        out.stopped = true;
        return out;
    }
    // Duplicates are removed before reading, so each code gets at most one line.
    members.removeDuplicates();
    const std::map<QString, db::Decimal> values = reader.memberValues(members);

    std::map<QString, KodifRecord> kodif; // by A
    QHash<QString, QString> codeOfShort;  // C -> A
    {
        db::Query q(db_, QStringLiteral("select a, c, b, b1, raion from kodif"));
        q.execute();
        while (q.next()) {
            // The name comes from B1 when full names are set, otherwise from B.
            KodifRecord k{q.value(0).toString().trimmed(),
                          q.value(settings_.fullNames ? 3 : 2).toString().trimmed(),
                          q.value(4).toString().trimmed()};
            // Maps the short code C to A. District totals are found by C = district + "00".
            codeOfShort.insert(q.value(1).toString().trimmed(), k.code);
            kodif.emplace(k.code, k);
        }
    }
    // Falls back to the code when KODIF has no record for it.
    const auto nameOf = [&](const QString& a) {
        const auto k = kodif.find(a);
        return k == kodif.end() ? a : k->second.name;
    };

    std::vector<Line> lines;
    progress.setMaximum(int(values.size()));
    int done = 0;
    const auto memberLine = [&](const QString& lpu, const db::Decimal& v) -> bool {
        if (progress.isStopRequested()) {
            out.stopped = true;
            return false;
        }
        lines.push_back({lpu, nameOf(lpu), v});
        progress.setPosition(++done);
        return true;
    };
    if (grouping) {
        // Districts go from 01 to 28, padded to two digits: k = 3 gives "03".
        for (int k = 1; k <= 28 && !out.stopped; ++k) {
            const QString district = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
            bool met = false;
            for (const auto& [lpu, v] : values) {
                const auto rec = kodif.find(lpu);
                // Codes ending in "00" (consolidations themselves) are skipped, as are codes
                // unknown to KODIF and members of other districts.
                if (lpu.endsWith(QLatin1String("00")) || rec == kodif.end() || rec->second.district != district)
                    continue;
                met = true;
                // Without detail a member still marks its district as met but adds no line, so
                // only district totals appear.
                if (detail && !memberLine(lpu, v))
                    break;
            }
            // A district with no members gets no total line.
            if (out.stopped || !met)
                continue;
            const QString districtCode = codeOfShort.value(district + QStringLiteral("00"));
            if (districtCode.isEmpty())
                continue;
            const std::optional<db::Decimal> own = reader.stored(districtCode);
            if (!own)
                out.missingConsolidations << districtCode;
            // The district line is added even without a consolidation. Its value stays empty and
            // the code is reported below.
            lines.push_back({districtCode, nameOf(districtCode), own});
        }
    } else {
        for (const auto& [lpu, v] : values)
            if (!memberLine(lpu, v))
                break;
    }

    // The region's own value: its stored consolidation, else the sum of its members.
    if (!out.stopped && !lines.empty() && (territory->code.endsWith(QLatin1String("00")) || forRegion)) {
        std::optional<db::Decimal> own = reader.stored(territory->code);
        if (!own) {
            out.missingConsolidations << territory->code;
            // Only the region falls back to the sum of its members. Another "00" territory keeps
            // an empty value.
            if (forRegion) {
                std::int64_t sum = 0;
                for (const auto& [lpu, v] : values)
                    sum += cents(v).units();
                own = db::Decimal(sum, 2);
            }
        }
        Line total{territory->code, territory->name, own};
        total.own = true;
        lines.push_back(total);
        if (forRegion)
            out.regionValue = own;
    }

    // Without an indicator only a region build has a reference, namely its own value, so other
    // territories show no comparison.
    if (out.indicator)
        out.reference = out.federal ? out.indicator->federation : out.indicator->region;
    else if (forRegion && !out.stopped)
        out.reference = out.regionValue;

    if (!out.stopped && out.indicator) {
        // A region-level comparison of another territory adds the region's OBL as a reference
        // line. If the region is not found, the first configured code is used.
        if (!out.federal && !forRegion) {
            const QString regionCode = region().value_or(regionCodes(settings_).value(0));
            Line ref{regionCode, nameOf(regionCode), out.indicator->region};
            ref.reference = true;
            lines.push_back(ref);
        } else if (out.federal) {
            Line ref{request.federationCode.trimmed(), nameOf(request.federationCode.trimmed()),
                     out.indicator->federation};
            ref.reference = true;
            lines.push_back(ref);
        }
    }

    // The grid.
    const int decimals = columnDecimals(db_, request.source.table, request.year, field);
    QString columnCaption = field;
    for (const ColumnEntry& c : columnList(db_, request.source.table, request.year))
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
            columnCaption = withoutNumber(c.caption);
            break;
        }
    const QString against = out.federal ? QStringLiteral("РФ") : QStringLiteral("области");
    out.grid.columns.push_back({QStringLiteral("Учреждение"), -1, 300});
    out.grid.columns.push_back({columnCaption, decimals, 80});
    out.grid.columns.push_back({QStringLiteral("Отклонение от показателя по ") + against, 2, 70});
    out.grid.columns.push_back({QStringLiteral("% от показателя по ") + against, 2, 70});
    out.valueColumn = 1;
    for (const Line& l : lines) {
        QStringList cells{l.name, l.value ? workspace::formatNumber(*l.value, decimals) : QString(), QString(),
                          QString()};
        // No comparison is made for reference lines, for the region's own line in a regional build
        // (it is the reference itself), for empty or zero values, or when the reference is not
        // above zero.
        const bool compared = !l.reference && !(l.own && forRegion && !out.federal) && l.value && l.value->units() != 0
                              && out.reference && out.reference->units() > 0;
        if (compared) {
            cells[2] = workspace::formatNumber(difference(*l.value, *out.reference), 2);
            cells[3] = workspace::formatNumber(*percentOf(*l.value, *out.reference), 2);
        }
        out.grid.rows.push_back(cells);
    }
    out.rows = int(out.grid.rows.size());

    ArrayHeading& h = out.grid.heading;
    h.tableName = request.source.tableName;
    h.territoryName = territory->name;
    h.territoryCode = territory->code;
    h.periodText = request.periodText;
    h.year = request.year;
    h.subjectLabel = QStringLiteral("Строка: ");
    h.subjectCaption = rowCaption(db_, request.source.table, request.year, row, prompter_);
    h.columnLine = QStringLiteral("Графа: ") + columnCaption;

    // One message for every consolidation missing.
    if (!out.missingConsolidations.isEmpty()) {
        // All missing consolidations are gathered into one warning, worded in the singular or the
        // plural.
        if (out.missingConsolidations.size() == 1)
            prompter_.warning(QStringLiteral("Не найден свод:\nТерритория:%1;\nПериод:%2;\nГод:%3.")
                                  .arg(out.missingConsolidations[0], period->code)
                                  .arg(request.year));
        else
            prompter_.warning(QStringLiteral("Не найдены своды:\nТерритории:%1;\nПериод:%2;\nГод:%3.")
                                  .arg(out.missingConsolidations.join(QStringLiteral(", ")), period->code)
                                  .arg(request.year));
    }
    // Only a regional, non-federal build with an indicator is checked. An empty OBL, or one that
    // differs from the built value at two decimals, counts as a mismatch.
    if (!out.stopped && out.indicator && !out.federal && forRegion && out.regionValue
        && !(out.indicator->region && cents(*out.indicator->region) == cents(*out.regionValue))) {
        out.mismatch = true;
        prompter_.error(MismatchText);
    }
    return out;
}

} // namespace vexa::arrays
