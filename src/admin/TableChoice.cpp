/*
 * Loads every report table with its theme and checks those whose number is in a given list. The
 * checks can then be changed one at a time, all at once or by theme, and the checked numbers are
 * written back as a list.
 */
#include "admin/TableChoice.h"

#include "admin/Rights.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QSet>

namespace vexa::admin {

QString TableChoice::caption(Purpose purpose)
{
    return purpose == Purpose::View ? QStringLiteral("Выбор таблиц [просмотр]")
                                    : QStringLiteral("Выбор таблиц [редактирование]");
}

TableChoice::TableChoice(db::Database& db, const QString& list)
{
    const QStringList chosen = parseTableList(list);
    const QSet<QString> keys(chosen.begin(), chosen.end());
    db::Query q(db, QStringLiteral("select grpname.b, tblname.b, tblname.ntbl, grpname.a from grpname, tblname "
                                   "where grpname.a = tblname.tblname order by grpname.a, tblname.ntbl"));
    q.execute();
    while (q.next()) {
        TableChoiceItem item;
        item.text = QLatin1Char('[') + q.value(0).toString() + QStringLiteral("] ") + q.value(1).toString();
        item.ntbl = q.value(2).toString();
        item.theme = q.value(3).toString();
        // Keys are compared in normalized form, so a list "45;" checks the table whose NTBL is
        // "045".
        item.checked = keys.contains(tableKey(item.ntbl));
        items_.push_back(std::move(item));
    }
}

void TableChoice::setChecked(int index, bool checked)
{
    // An index outside the items is ignored.
    if (index >= 0 && index < int(items_.size()))
        items_[size_t(index)].checked = checked;
}

void TableChoice::setAll(bool checked)
{
    for (auto& item : items_)
        item.checked = checked;
}

void TableChoice::setGroup(int index, bool checked)
{
    if (index < 0 || index >= int(items_.size()))
        return;
    const QString theme = items_[size_t(index)].theme;
    for (auto& item : items_)
        if (item.theme == theme)
            item.checked = checked;
}

QString TableChoice::list() const
{
    QStringList keys;
    for (const auto& item : items_)
        if (item.checked)
            keys << item.ntbl;
    // Only loaded tables can be written back: a number in the original list that the query did not
    // return is dropped, and each number keeps its NTBL spelling.
    return formatTableList(keys);
}

} // namespace vexa::admin
