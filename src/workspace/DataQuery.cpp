#include "workspace/DataQuery.h"

#include "workspace/Periods.h"

namespace vexa::workspace {

QString DataFilter::where() const
{
    QString w = QStringLiteral("tbl.ntbl = ?");
    if (period)
        w += QStringLiteral(" and tbl.period = ?");
    if (year)
        w += QStringLiteral(" and tbl.god = ?");
    if (lpu)
        w += QStringLiteral(" and tbl.lpu = ?");
    return w;
}

db::Params DataFilter::params() const
{
    db::Params p{ntbl};
    if (period)
        p.push_back(*period);
    if (year)
        p.emplace_back(*year);
    if (lpu)
        p.push_back(*lpu);
    return p;
}

QString periodCondition(const PeriodTable& periods, const QString& entry)
{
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

SqlStatement dataSelect(const TableLayout& layout, const DataFilter& filter, const QStringList& fields,
                        QStringList* problems)
{
    static const QStringList key = {QStringLiteral("NTBL"), QStringLiteral("LPU"), QStringLiteral("PERIOD"),
                                    QStringLiteral("GOD"), QStringLiteral("\"ROW\""), QStringLiteral("TIPSVODA")};
    QStringList cols;
    for (const QString& k : key)
        cols << QStringLiteral("tbl.") + k;
    for (const QString& f : fields) {
        // Only the fixed data columns reach the text.
        auto checked = dataField(f);
        if (!checked)
            continue;
        cols << (*checked == QLatin1String("ROW") ? QStringLiteral("tbl.\"ROW\"") : QStringLiteral("tbl.") + *checked);
    }

    SqlStatement s;
    s.params = filter.params();
    if (layout.multiRow) {
        s.sql = QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from tbl join \"ROWS\" on tbl.\"ROW\" = \"ROWS\".a where ")
            + filter.where() + QStringLiteral(" and \"ROWS\".tbl = ?");
        s.params.emplace_back(layout.table.ntbl);
        if (layout.structureYear) {
            s.sql += QStringLiteral(" and \"ROWS\".god = ?");
            s.params.emplace_back(*layout.structureYear);
        }
        s.sql += QStringLiteral(" order by \"ROWS\".item");
        return s;
    }
    s.sql = QStringLiteral("select ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" from tbl where ") + filter.where();
    if (auto order = listOrder(layout, problems))
        s.sql += QStringLiteral(" order by tbl.") + (*order == QLatin1String("ROW") ? QStringLiteral("\"ROW\"") : *order);
    return s;
}

} // namespace vexa::workspace
