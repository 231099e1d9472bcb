/*
 * Reuses the table-rights dialog as a table picker, relabelling its check-all buttons and sizing
 * it to its list.
 */
#include "exchange/StructureTablesDialog.h"

#include "common/WindowPlacement.h"

#include <algorithm>
#include <QListWidget>
#include <QPushButton>

namespace vexa::exchange {

StructureTablesDialog::StructureTablesDialog(db::Database& db, QWidget* parent)
    : TableRightsDialog(db, QStringLiteral("Выбор таблиц"), QString(), parent)
{
    setObjectName(StructureTablesDialogName);
    checkAllButton()->setText(QStringLiteral("+"));
    checkAllButton()->setToolTip(QStringLiteral("Выбрать все"));
    uncheckAllButton()->setText(QStringLiteral("-"));
    uncheckAllButton()->setToolTip(QStringLiteral("Отменить все"));
    // At least 560 wide; wider when the list's measured width plus 24 exceeds that.
    resize(defaultWindowSize(this, QSize(std::max(560, itemViewWidth(tables(), 1000) + 24), 480)));
}

QStringList StructureTablesDialog::checkedTables() const
{
    // The base class gives a ';'-separated string; empty parts are dropped, so nothing checked
    // gives an empty list.
    return list().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace vexa::exchange
