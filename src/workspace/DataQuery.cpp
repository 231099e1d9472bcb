/*
 * Builds the grid's data filter and select from the table layout, the period panel and the
 * territory. gridFilter decides which conditions apply, and periodCondition turns the period entry
 * into a stored code. dataSelect writes the key columns, the accepted data columns, the filter
 * through DataFilter::writeTo, and the ordering, with every outside value bound.
 */
#include "workspace/DataQuery.h"

#include "workspace/Periods.h"

namespace vexa::workspace {

void DataFilter::writeTo(db::Statement& s) const
{
    // The conditions always come in the order table, period, year, territory, each followed by its
    // bound value, so the text and the parameter list stay aligned.
    s << QStringLiteral("tbl.ntbl = ");
    s.bind(ntbl);
    if (period) {
        s << QStringLiteral(" and tbl.period = ");
        s.bind(*period);
    }
    if (year) {
        s << QStringLiteral(" and tbl.god = ");
        s.bind(*year);
    }
    if (lpu) {
        s << QStringLiteral(" and tbl.lpu = ");
        s.bind(*lpu);
    }
}

// where() and params() each write the filter into a fresh statement, so their text and parameters
// match as long as the filter is not changed between the two calls.
QString DataFilter::where() const
{
    db::Statement s;
    writeTo(s);
    return s.text();
}

db::Params DataFilter::params() const
{
    db::Statement s;
    writeTo(s);
    return s.params();
}

QString periodCondition(const PeriodTable& periods, const QString& entry)
{
    // A PERIOD row whose name begins with the entry is tried first. Then comes the fixed entry
    // mapping, so "Март" gives "03" padded to "03 ". Last come three blanks.
    if (auto c = periods.conditionCode(entry))
        return *c;
    if (auto c = periods.codeOfEntry(entry))
        return padded(*c);
    return padded(QString());
}

DataFilter gridFilter(const TableLayout& layout, const Selection& selection, const PeriodTable& periods,
                      bool lpuOnly, const std::optional<QString>& lpuDefa)
{
    DataFilter f;
    f.ntbl = layout.table.ntbl;
    // A multi-row table always gets the period and year, whatever the box says. A missing LPUDefa
    // leaves the territory out even then.
    if (selection.periodOnly || layout.multiRow) {
        f.period = periodCondition(periods, selection.periodEntry);
        f.year = selection.year;
    }
    if ((lpuOnly || layout.multiRow) && lpuDefa)
        f.lpu = *lpuDefa;
    return f;
}

std::optional<QString> listOrder(const TableLayout& layout, QStringList* problems)
{
    if (!layout.table.isList() || layout.table.orderSp.isEmpty())
        return std::nullopt;
    // The order column counts only when dataField accepts it and some column of the layout carries
    // it. Otherwise the problem is reported and the rows come unsorted.
    auto field = dataField(layout.table.orderSp);
    bool ofTable = false;
    if (field)
        for (const ColumnInfo& c : layout.columns)
            if (c.field == *field)
                ofTable = true;
    if (!field || !ofTable) {
        if (problems)
            problems->append(QStringLiteral("Ошибка в генераторе таблиц: неверный порядок записей \"%1\" "
                                            "(нет такой графы в таблице)! Записи показаны без сортировки.")
                                 .arg(layout.table.orderSp));
        return std::nullopt;
    }
    return field;
}

db::Statement dataSelect(const TableLayout& layout, const DataFilter& filter, const QStringList& fields,
                         QStringList* problems)
{
    static const QStringList key = {QStringLiteral("NTBL"), QStringLiteral("LPU"), QStringLiteral("PERIOD"),
                                    QStringLiteral("GOD"), QStringLiteral("ROW"), QStringLiteral("TIPSVODA")};
    // The six key columns come first, so the requested fields start at position 6 of each row. A
    // field that dataField rejects is dropped without notice, which moves the fields after it
    // forward.
    QStringList columns = key;
    for (const QString& f : fields)
        if (auto checked = dataField(f)) // only the fixed data columns reach the text
            columns << *checked;

    db::Statement s(QStringLiteral("select "));
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            s << QStringLiteral(", ");
        s.column(columns[i], QStringLiteral("tbl"));
    }
    if (layout.multiRow)
        s << QStringLiteral(" from tbl join \"ROWS\" on tbl.\"ROW\" = \"ROWS\".a");
    else
        s << QStringLiteral(" from tbl");
    s << QStringLiteral(" where ");
    filter.writeTo(s);
    // A multi-row table is ordered by ROWS.item and returns here, so ORDERSP is never consulted
    // for it.
    if (layout.multiRow) {
        s << QStringLiteral(" and \"ROWS\".tbl = ");
        s.bind(layout.table.ntbl);
        if (layout.structureYear) {
            s << QStringLiteral(" and \"ROWS\".god = ");
            s.bind(*layout.structureYear);
        }
        s << QStringLiteral(" order by \"ROWS\".item");
        return s;
    }
    if (auto order = listOrder(layout, problems)) {
        s << QStringLiteral(" order by ");
        s.column(*order, QStringLiteral("tbl"));
    }
    return s;
}

} // namespace vexa::workspace
