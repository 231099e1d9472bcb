/*
 * Builds an ExportRequest from the database alone. It reads the table's row from TBLNAME or
 * TBLNAMES, the settings and the grid columns of the structure year, then assembles one SELECT
 * over TBL, SVOD or TEMP. Each result row becomes one grid value per column. dataFieldOf links
 * column names to SQL: the select list, the result index of each grid column and the per-row
 * mapping all go through it, so a grid column reads the result column at its data field's position
 * in `fields`. Lookup sets loaded once turn codes into names for both the rows and the heading.
 */
#include "documents/GridReader.h"

#include "db/Database.h"
#include "db/LookupSets.h"
#include "db/Query.h"
#include "db/Settings.h"
#include "db/Statement.h"
#include "db/StructureYear.h"
#include "documents/DocumentError.h"

#include <QRegularExpression>

namespace vexa::documents {

namespace {

// The data field behind a grid column, or empty when it has none. Only
// names that pass here reach the SQL text.
QString dataFieldOf(const QString& eng)
{
    // The data fields are N1–N30, C1–C12, S1–S22 and D1–D12; "N31" or "N01" give empty.
    static const QRegularExpression value(
        QStringLiteral("^(N([1-9]|[12][0-9]|30)|C([1-9]|1[0-2])|S([1-9]|1[0-9]|2[0-2])|D([1-9]|1[0-2]))$"),
        QRegularExpression::CaseInsensitiveOption);
    // A display column "s3_" or "c12_" maps to S3 or C12 only when that name passes the value
    // pattern, so "s0_" gives empty.
    static const QRegularExpression display(QStringLiteral("^([sc])([0-9]{1,2})_$"), QRegularExpression::CaseInsensitiveOption);
    const QString e = eng.trimmed();
    if (value.match(e).hasMatch())
        return e.toUpper();
    if (e.compare(QLatin1String("GOD"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("GOD");
    // Every row_ column shares the single ROW field.
    if (e.startsWith(QLatin1String("row_"), Qt::CaseInsensitive))
        return QStringLiteral("ROW");
    if (e.compare(QLatin1String("lpu_"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("LPU");
    if (e.compare(QLatin1String("period_"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PERIOD");
    const auto m = display.match(e);
    if (m.hasMatch()) {
        const QString f = m.captured(1).toUpper() + m.captured(2);
        if (value.match(f).hasMatch())
            return f;
    }
    return {};
}

// GOD and N… are numbers and D… are dates; every other name, including C, S, row_ and lpu_, is
// Text, and Other never comes from here.
FieldType typeOf(const QString& eng)
{
    const QString e = eng.trimmed().toUpper();
    if (e == QLatin1String("GOD") || QRegularExpression(QStringLiteral("^N[0-9]+$")).match(e).hasMatch())
        return FieldType::Number;
    if (QRegularExpression(QStringLiteral("^D[0-9]+$")).match(e).hasMatch())
        return FieldType::Date;
    return FieldType::Text;
}

QString padded(int ntbl)
{
    // Table 7 is bound as "007"; numbers above 999 keep all their digits.
    return QStringLiteral("%1").arg(ntbl, 3, 10, QLatin1Char('0'));
}

} // namespace

QString compositionText(db::Database& db, const QString& lpu)
{
    // A3 holds the member codes run together, four characters each; a remainder shorter than four
    // is ignored.
    const QString a3 = db.scalarText(QStringLiteral("select a3 from kodif where a = ?"), {lpu}).trimmed();
    if (a3.isEmpty())
        return {};
    QStringList codes;
    for (qsizetype i = 0; i + 4 <= a3.size(); i += 4)
        codes << a3.mid(i, 4);
    // A single member code equal to characters 3–6 of the unit's own code gives no composition.
    if (codes.size() == 1 && lpu.mid(2, 4) == codes.front())
        return {};
    QStringList names;
    for (const QString& c : codes) {
        const QString name = db.scalarText(QStringLiteral("select b from kodif where c = ?"), {c}).trimmed();
        // A member without a KODIF.B name is listed by its code.
        names << (name.isEmpty() ? c : name);
    }
    return names.join(QStringLiteral("; ")) + QLatin1Char('.');
}

ExportRequest readExportRequest(db::Database& db, const GridQuery& q)
{
    ExportRequest r;
    QString orderSp;
    QString sourceList; // FROMTBL of a group table
    {
        // Group tables have no PODPIS or ISBOLD, so empty strings stand in their place and the
        // column indices stay the same for both queries; FROMTBL is read only for groups.
        db::Query t(db, q.group ? QStringLiteral("select b, vidsvoda, '', '', ordersp, fromtbl from tblnames where ntbl = ?")
                                : QStringLiteral("select b, vidsvoda, podpis, isbold, ordersp, '' from tblname where ntbl = ?"));
        t.execute({padded(q.ntbl)});
        if (!t.next())
            throw DocumentError(QStringLiteral("Нет таблицы с номером %1.").arg(q.ntbl));
        r.table.ntbl = q.ntbl;
        r.table.name = t.value(0).toString().trimmed();
        r.table.kind = t.value(1).toString().trimmed();
        r.table.podpis = t.value(2).toString().trimmed();
        r.table.isBold = t.value(3).toString().trimmed();
        orderSp = t.value(4).toString().trimmed();
        sourceList = t.value(5).toString();
    }
    db::SettingsStore settings(db);
    r.settings = ExportSettings::read(settings);
    const db::StartupSettings start = settings.startup();

    struct Source {
        QString eng, spr;
    };
    std::vector<Source> sources;
    // The table whose columns and rows describe the grid: a group table
    // without columns of its own takes those of its first source table.
    int layoutNtbl = q.ntbl;
    // The first entry of FROMTBL is the text before the first ';'. A non-numeric or non-positive
    // entry keeps the group's own number, which then has no columns and throws below.
    if (q.group
        && db.scalarInt(QStringLiteral("select count(*) from columns where tbl = ?")
                            + db::columnsYearCondition(q.ntbl, q.year), {q.ntbl}) == 0) {
        bool ok = false;
        const int first = sourceList.section(QLatin1Char(';'), 0, 0).trimmed().toInt(&ok);
        if (ok && first > 0)
            layoutNtbl = first;
    }
    {
        db::Query c(db, QStringLiteral("select eng, rus, decimal_fm, spr from columns where tbl = ?")
                            + db::columnsYearCondition(layoutNtbl, q.year) + QStringLiteral(" order by next"));
        c.execute({layoutNtbl});
        while (c.next()) {
            GridColumn g;
            g.field = c.value(0).toString().trimmed();
            const QString rus = c.value(1).toString();
            // RUS holds "caption=width", split at the last '=': "Beds|1=80" gives caption "Beds|1"
            // and width 80. A missing or non-positive width becomes 100.
            const qsizetype eq = rus.lastIndexOf(QLatin1Char('='));
            g.caption = (eq < 0 ? rus : rus.left(eq)).trimmed();
            bool ok = false;
            const int w = eq < 0 ? 0 : rus.mid(eq + 1).trimmed().toInt(&ok);
            g.width = ok && w > 0 ? w : 100;
            g.decimals = c.value(2).toString().trimmed().toInt();
            g.type = typeOf(g.field);
            const QString upper = g.field.toUpper();
            if (upper == QLatin1String("ROW_A"))
                g.visible = start.showNstr;
            else if (upper == QLatin1String("PERIOD_") || upper == QLatin1String("GOD") || upper == QLatin1String("LPU_"))
                g.visible = start.showPerLpu;
            r.grid.columns.push_back(g);
            // sources runs parallel to the grid columns, index for index, and drives the per-row
            // mapping below.
            sources.push_back({g.field, c.value(3).toString().trimmed()});
        }
    }
    if (r.grid.columns.empty())
        throw DocumentError(QStringLiteral("У таблицы %1 нет граф за %2 год.").arg(q.ntbl).arg(q.year));

    // TEMP is read only for a consolidation window with a work key on a table without row_
    // columns.
    const bool work = q.svod && q.workKey != 0 && !r.grid.multiRow();
    const QString data = work ? QStringLiteral("temp") : q.svod ? QStringLiteral("svod") : QStringLiteral("tbl");
    QStringList fields;
    for (const Source& s : sources) {
        const QString f = dataFieldOf(s.eng);
        if (!f.isEmpty() && !fields.contains(f))
            fields << f;
    }
    // ROW is always selected even when no column shows it; the multi-row join matches on it.
    if (!fields.contains(QStringLiteral("ROW")))
        fields << QStringLiteral("ROW");
    const bool multi = r.grid.multiRow();
    db::Statement st(QStringLiteral("select "));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            st << QStringLiteral(", ");
        st.column(fields[i], data);
    }
    if (multi) {
        // The row name ROWS.b comes after every field, at index fields.size(), where the ROW_B
        // branch reads it. The join uses layoutNtbl, so a group table takes its source table's
        // rows.
        st << QStringLiteral(", \"ROWS\".b from ") << data << QStringLiteral(" join \"ROWS\" on ") << data
           << QStringLiteral(".\"ROW\" = \"ROWS\".a and \"ROWS\".tbl = ");
        st.bind(layoutNtbl);
        st << db::rowsYearCondition(layoutNtbl, q.year);
    } else if (work) {
        // The left join keeps work rows whose institution has no KODIF entry; kodif.c only serves
        // the ordering.
        st << QStringLiteral(" from temp left join kodif on kodif.a = temp.lpu");
    } else {
        st << QStringLiteral(" from ") << data;
    }
    // A list is shown in the order of its ORDERSP column, when that names a data column.
    const QString listOrder = isListKind(r.table) ? dataFieldOf(orderSp) : QString();
    // Work rows are chosen by table and work key alone, not by territory, period or year.
    if (work) {
        // The work rows of the window: every institution's line of the unit.
        st << QStringLiteral(" where temp.ntbl = ");
        st.bind(q.ntbl);
        st << QStringLiteral(" and temp.autoinc = ");
        st.bind(q.workKey);
        if (isListKind(r.table)) {
            st << QStringLiteral(" order by temp.lpu");
            // An ORDERSP naming ROW adds no sort key.
            if (!listOrder.isEmpty() && listOrder != QLatin1String("ROW")) {
                st << QStringLiteral(", ");
                st.column(listOrder, QStringLiteral("temp"));
            }
        } else {
            st << QStringLiteral(" order by kodif.c, temp.lpu, temp.tipsvoda");
        }
    } else {
        st << QStringLiteral(" where ") << data << QStringLiteral(".ntbl = ");
        st.bind(q.ntbl);
        st << QStringLiteral(" and ") << data << QStringLiteral(".lpu = ");
        st.bind(q.lpu);
        st << QStringLiteral(" and ") << data << QStringLiteral(".period = ");
        st.bind(q.period);
        st << QStringLiteral(" and ") << data << QStringLiteral(".god = ");
        st.bind(q.year);
        if (multi) {
            st << QStringLiteral(" order by \"ROWS\".item");
        } else if (!listOrder.isEmpty() && listOrder != QLatin1String("ROW")) {
            st << QStringLiteral(" order by ");
            st.column(listOrder, data);
            // tipsvoda breaks ties between rows of equal ORDERSP value.
            st << QStringLiteral(", ") << data << QStringLiteral(".tipsvoda");
        } else {
            st << QStringLiteral(" order by ") << data << QStringLiteral(".tipsvoda");
        }
    }

    db::LookupSets lookups;
    // Loaded once and shared by every row and by the heading.
    lookups.load(db, start.newLpuB);
    db::Query rows(db, st.text());
    rows.execute(st.params());
    while (rows.next()) {
        std::vector<db::Value> row;
        for (size_t i = 0; i < sources.size(); ++i) {
            const QString eng = sources[i].eng.toUpper();
            const QString f = dataFieldOf(sources[i].eng);
            if (f.isEmpty()) {
                // A column without a data field gets a null value, so every grid row has one value
                // per column.
                row.push_back(db::Value());
                continue;
            }
            // Duplicate fields were collapsed, so columns with the same data field read the same
            // result column.
            const db::Value v = rows.value(int(fields.indexOf(f)));
            if (eng == QLatin1String("ROW_B"))
                row.push_back(rows.value(int(fields.size())).toString().trimmed());
            else if (eng == QLatin1String("LPU_"))
                row.push_back(lookups.nameOf(QStringLiteral("lpu"), v.toString().trimmed()));
            else if (eng == QLatin1String("PERIOD_"))
                row.push_back(lookups.nameOf(QStringLiteral("period"), v.toString().trimmed()));
            else if (eng.startsWith(QLatin1Char('S')) && eng.endsWith(QLatin1Char('_')))
                row.push_back(lookups.nameOf(sources[i].spr.isEmpty() ? QStringLiteral("lpu") : sources[i].spr,
                                             v.toString().trimmed()));
            else if (v.isNull() || typeOf(eng) != FieldType::Text)
                row.push_back(v);
            else
                row.push_back(v.toString().trimmed());
        }
        r.grid.rows.push_back(std::move(row));
    }

    r.heading.caller = q.svod ? Caller::Consolidation : Caller::Main;
    r.heading.territoryCode = q.lpu;
    r.heading.territoryName = lookups.nameOf(QStringLiteral("lpu"), q.lpu);
    // The territory counts as known only when the lookup finds a name for it.
    r.heading.territoryKnown = !r.heading.territoryName.isEmpty();
    r.heading.periodName = lookups.nameOf(QStringLiteral("period"), q.period);
    // An unknown period is shown by its code.
    if (r.heading.periodName.isEmpty())
        r.heading.periodName = q.period;
    r.heading.year = q.year;
    if (q.svod)
        r.heading.composition = compositionText(db, q.lpu);
    return r;
}

} // namespace vexa::documents
