#pragma once
// "Выбор таблиц" of the structure export: every table of every theme, shown
// as "[theme] table", all unchecked; closing it makes the checked tables
// the chosen ones. The check list of the users' table rights, under its
// own caption.

#include "admin/TableRightsDialog.h"

#include <QStringList>

namespace vexa::exchange {

// The form name: the object name and the window-state key.
inline const QString StructureTablesDialogName = QStringLiteral("TfChoiceTblImpExp");

class StructureTablesDialog : public admin::TableRightsDialog {
    Q_OBJECT
public:
    explicit StructureTablesDialog(db::Database& db, QWidget* parent = nullptr);

    // TBLNAME.NTBL of the checked tables, in list order.
    QStringList checkedTables() const;
};

} // namespace vexa::exchange
