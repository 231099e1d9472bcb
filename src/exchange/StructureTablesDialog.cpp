#include "exchange/StructureTablesDialog.h"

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
    resize(560, 480);
}

QStringList StructureTablesDialog::checkedTables() const
{
    return list().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace vexa::exchange
