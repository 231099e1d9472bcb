/*
 * Builds the two arrays through the periods of a year from the TBL and SVOD records. buildRowTime
 * reads one row of one territory for the checked columns from both sources, giving one grid line
 * per stored record in PERIOD-table order. buildTerritoryTime sums one numeric field by period for
 * each member of the territory and the territory itself, then adds an "Итого" of sum or mean. Both
 * builds refuse an unknown territory through out.refusal, check progress for a stop request
 * between steps and fill the heading.
 */
#include "arrays/TimeArrays.h"

#include "arrays/ArrayValues.h"
#include "arrays/Composition.h"
#include "arrays/TableLists.h"
#include "common/Progress.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "workspace/TableLayout.h"

#include <QHash>
#include <algorithm>

namespace vexa::arrays {

using workspace::PeriodClass;

namespace {

// The PERIOD table's position of each code (unpadded).
QHash<QString, int> periodPositions(db::Database& db)
{
    // PERIOD codes are trimmed, so lookups use unpadded codes such as "I" or "01".
    QHash<QString, int> pos;
    db::Query q(db, QStringLiteral("select a, pos from period"));
    q.execute();
    while (q.next())
        pos.insert(q.value(0).toString().trimmed(), int(q.value(1).toInt()));
    return pos;
}

QHash<QString, QString> periodNames(db::Database& db)
{
    QHash<QString, QString> names;
    db::Query q(db, QStringLiteral("select a, b from period"));
    q.execute();
    while (q.next())
        names.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    return names;
}

// Pads row codes the same way TableLists does, "5" → "005", so the bound ROW value matches stored
// codes.
QString threeDigits(const QString& code)
{
    return code.trimmed().rightJustified(3, QLatin1Char('0'));
}

} // namespace

// Each periodicity has a fixed list of codes and titles, which is then ordered by the PERIOD
// table's positions. Codes missing from PERIOD get 1000 and go last, keeping their listed order
// because the sort is stable. PeriodClass::Unknown gives an empty list.
std::vector<TimePeriod> timePeriods(db::Database& db, PeriodClass periodicity)
{
    std::vector<TimePeriod> periods;
    switch (periodicity) {
    case PeriodClass::Quarter:
        periods = {{QStringLiteral("I"), QStringLiteral("1-й квартал")},
                   {QStringLiteral("II"), QStringLiteral("2-й квартал")},
                   {QStringLiteral("III"), QStringLiteral("3-й квартал")},
                   {QStringLiteral("IV"), QStringLiteral("4-й квартал")}};
        break;
    case PeriodClass::HalfYear:
        periods = {{QStringLiteral("Iп"), QStringLiteral("1-е полугодие")},
                   {QStringLiteral("IIп"), QStringLiteral("2-е полугодие")}};
        break;
    case PeriodClass::Year:
        periods = {{QStringLiteral("год"), QStringLiteral("Весь год")}};
        break;
    case PeriodClass::Month:
        // Month codes are two digits, "01" to "12", with titles from monthNames by zero-based
        // index.
        for (int m = 1; m <= 12; ++m)
            periods.push_back({QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), workspace::monthNames()[m - 1]});
        break;
    case PeriodClass::Unknown:
        break;
    }
    const QHash<QString, int> pos = periodPositions(db);
    std::stable_sort(periods.begin(), periods.end(), [&](const TimePeriod& a, const TimePeriod& b) {
        return pos.value(a.code, 1000) < pos.value(b.code, 1000);
    });
    return periods;
}

TimeArrays::TimeArrays(db::Database& db, Prompter& prompter, const ArraySettings& settings)
    : db_(db)
    , prompter_(prompter)
    , settings_(settings)
{
}

BuildOutcome TimeArrays::buildRowTime(const RowTimeRequest& request, Progress& progress)
{
    BuildOutcome out;
    const std::optional<Territory> territory = findTerritory(db_, request.territory, settings_.fullNames);
    if (!territory) {
        out.refusal = UnknownTerritoryText.arg(request.territory.trimmed());
        return out;
    }
    const QString row = threeDigits(request.row);

    // The checked columns of the year's structure, in list order; only
    // names of the data-column whitelist reach the statement.
    std::vector<ColumnEntry> columns;
    // A column is kept only if its number was requested and Statement accepts its field as a data
    // column. The order follows columnList, not the request.
    for (const ColumnEntry& c : columnList(db_, request.source.table, request.year))
        if (std::find(request.columns.begin(), request.columns.end(), c.number) != request.columns.end()
            && db::Statement::dataColumn(c.field))
            columns.push_back(c);
    std::vector<int> decimals;
    for (const ColumnEntry& c : columns)
        decimals.push_back(workspace::isNumberField(c.field.trimmed().toUpper())
                               ? columnDecimals(db_, request.source.table, request.year, c.field)
                               : -1);

    struct Line {
        QString period;
        int position = 0;
        int source = 0; // entered rows before consolidations of the same period
        QStringList cells;
    };
    std::vector<Line> lines;
    const QHash<QString, int> positions = periodPositions(db_);
    // Source 0 is TBL and source 1 is SVOD, so progress counts two steps.
    const QStringList sources{QStringLiteral("TBL"), QStringLiteral("SVOD")};
    progress.setMaximum(int(sources.size()));
    for (int s = 0; s < sources.size(); ++s) {
        // A stop is checked before each source; lines already read are still returned with
        // out.stopped set.
        if (progress.isStopRequested()) {
            out.stopped = true;
            break;
        }
        db::Statement st(QStringLiteral("select t.PERIOD"));
        for (const ColumnEntry& c : columns) {
            st << QStringLiteral(", ");
            st.column(c.field, QStringLiteral("t"));
        }
        st << QStringLiteral(" from ");
        st.table(sources[s]);
        st << QStringLiteral(" t where t.NTBL = ");
        st.bind(request.source.table);
        st << QStringLiteral(" and t.\"ROW\" = ");
        st.bind(row);
        st << QStringLiteral(" and t.LPU = ");
        st.bind(territory->code);
        st << QStringLiteral(" and t.GOD = ");
        st.bind(request.year);
        // Field and table names go into the text through Statement, and every value is bound as a
        // parameter.
        db::Query q(db_, st.text());
        q.execute(st.params());
        while (q.next()) {
            Line line;
            line.period = q.value(0).toString().trimmed();
            line.position = positions.value(line.period, 1000);
            line.source = s;
            for (int i = 0; i < int(columns.size()); ++i) {
                const db::Value v = q.value(i + 1);
                if (v.isNull())
                    line.cells << QString();
                else if (decimals[std::size_t(i)] >= 0)
                    line.cells << workspace::formatNumber(v.toDecimal(2), decimals[std::size_t(i)]);
                else
                    line.cells << v.toString().trimmed();
            }
            lines.push_back(std::move(line));
        }
        progress.setPosition(s + 1);
    }
    // Lines are ordered by PERIOD position, then by code, then TBL before SVOD, so quarter "I"
    // held in both sources gives its TBL line first.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.position != b.position)
            return a.position < b.position;
        if (a.period != b.period)
            return a.period < b.period;
        return a.source < b.source;
    });

    const QHash<QString, QString> names = periodNames(db_);
    out.grid.columns.push_back({QStringLiteral("Период"), -1, 100});
    out.grid.columns.push_back({QStringLiteral("Год"), -1, 40});
    for (std::size_t i = 0; i < columns.size(); ++i)
        out.grid.columns.push_back({columns[i].caption, decimals[i], 80});
    for (const Line& line : lines) {
        // A period is shown by its PERIOD name, or by its code when PERIOD has no such code.
        QStringList cells{names.value(line.period, line.period), QString::number(request.year)};
        cells += line.cells;
        out.grid.rows.push_back(cells);
    }
    out.rows = int(out.grid.rows.size());

    ArrayHeading& h = out.grid.heading;
    h.tableName = request.source.tableName;
    h.territoryName = territory->name;
    h.territoryCode = territory->code;
    h.year = request.year;
    h.subjectLabel = QStringLiteral("Строка: ");
    h.subjectCaption = rowCaption(db_, request.source.table, request.year, row, prompter_);
    return out;
}

BuildOutcome TimeArrays::buildTerritoryTime(const TerritoryTimeRequest& request, Progress& progress)
{
    BuildOutcome out;
    const QString field = request.field.trimmed().toUpper();
    // Only a numeric field can be summed, so the check comes before the territory is even looked
    // up.
    if (!workspace::isNumberField(field)) {
        out.refusal = QStringLiteral("Выбранная графа не является числовой: временной массив по ней не формируется!");
        return out;
    }
    const std::optional<Territory> territory = findTerritory(db_, request.territory, settings_.fullNames);
    if (!territory) {
        out.refusal = UnknownTerritoryText.arg(request.territory.trimmed());
        return out;
    }
    const QString row = threeDigits(request.row);
    const std::vector<TimePeriod> periods = timePeriods(db_, request.periodicity);

    // The composition, then the territory itself; each code once.
    QStringList codes = directMembers(*territory);
    if (territory->isConsolidated())
        codes << territory->shortCode;
    // Members come first, then the consolidated territory's own short code. removeDuplicates keeps
    // the first occurrence of each.
    codes.removeDuplicates();

    const int decimals = columnDecimals(db_, request.source.table, request.year, field);
    out.grid.columns.push_back({QStringLiteral("Территории"), -1, 300});
    for (const TimePeriod& p : periods)
        out.grid.columns.push_back({QString::number(request.year) + QLatin1Char('|') + p.title, decimals, 80});
    // A mean total shows at least two decimals even when the field has none.
    out.grid.columns.push_back({QStringLiteral("Итого"), request.mean ? std::max(decimals, 2) : decimals, 80});

    struct Line {
        QString code;
        QStringList cells;
    };
    std::vector<Line> lines;
    progress.setMaximum(int(codes.size()));
    for (int m = 0; m < codes.size(); ++m) {
        if (progress.isStopRequested()) {
            out.stopped = true;
            break;
        }
        // Each code is resolved through kodif by c, taking the first by a. A code not found gets
        // no line, but progress still advances.
        db::Query member(db_, QStringLiteral("select first 1 a, b, b1, a3 from kodif where c = ? order by a"));
        member.execute({codes[m]});
        if (!member.next()) {
            progress.setPosition(m + 1);
            continue;
        }
        const QString code = member.value(0).toString().trimmed();
        const QString name = member.value(settings_.fullNames ? 2 : 1).toString().trimmed();
        // A non-empty a3 marks a consolidated member; its values, like those of any group source,
        // come from SVOD.
        const bool consolidated = !member.value(3).toString().trimmed().isEmpty();
        member.close();

        // Values are summed by period, so several records of one period add up to one cell.
        db::Statement st(QStringLiteral("select t.PERIOD, sum(cast("));
        st.column(field, QStringLiteral("t"));
        st << QStringLiteral(" as numeric(18,2))) from ");
        st.table(consolidated || request.source.group ? QStringLiteral("SVOD") : QStringLiteral("TBL"));
        st << QStringLiteral(" t where t.NTBL = ");
        st.bind(request.source.table);
        st << QStringLiteral(" and t.\"ROW\" = ");
        st.bind(row);
        st << QStringLiteral(" and t.LPU = ");
        st.bind(code);
        st << QStringLiteral(" and t.GOD = ");
        st.bind(request.year);
        st << QStringLiteral(" group by t.PERIOD");
        db::Query q(db_, st.text());
        q.execute(st.params());
        QHash<QString, db::Decimal> values;
        while (q.next())
            if (!q.value(1).isNull())
                values.insert(q.value(0).toString().trimmed(), q.value(1).toDecimal(2));

        Line line{code, {name}};
        // The total is kept as integer units from cents and rebuilt with scale 2, so adding
        // periods never goes through floating point.
        std::int64_t sum = 0;
        int found = 0;
        for (const TimePeriod& p : periods) {
            const auto v = values.find(p.code);
            if (v == values.end()) {
                line.cells << QString();
                continue;
            }
            sum += cents(*v).units();
            ++found;
            line.cells << workspace::formatNumber(*v, decimals);
        }
        if (request.mean) {
            // The mean divides by the periods found, not by all periods; when meanOf gives no
            // value, the cell stays empty.
            const std::optional<db::Decimal> mean = meanOf(db::Decimal(sum, 2), found);
            line.cells << (mean ? workspace::formatNumber(*mean, std::max(decimals, 2)) : QString());
        } else {
            // With no period found the total is zero, formatted, not empty.
            line.cells << workspace::formatNumber(db::Decimal(sum, 2), decimals);
        }
        lines.push_back(std::move(line));
        progress.setPosition(m + 1);
    }
    // Stable sort by kodif code, descending.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.code > b.code; });
    for (Line& line : lines)
        out.grid.rows.push_back(std::move(line.cells));
    out.rows = int(out.grid.rows.size());

    ArrayHeading& h = out.grid.heading;
    h.tableName = request.source.tableName;
    h.territoryName = territory->name;
    h.territoryCode = territory->code;
    h.year = request.year;
    h.subjectLabel = QStringLiteral("Строка: ");
    h.subjectCaption = rowCaption(db_, request.source.table, request.year, row, prompter_);
    // The column line takes the caption of the field's column in the year's structure; if there is
    // no match it stays empty, and the window uses its combo text.
    for (const ColumnEntry& c : columnList(db_, request.source.table, request.year))
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) {
            h.columnLine = QStringLiteral("Графа: ") + c.shownCaption();
            break;
        }
    return out;
}

} // namespace vexa::arrays
