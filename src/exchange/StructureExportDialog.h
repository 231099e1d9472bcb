#pragma once
// "Выгрузка структуры таблиц": the structure file StrucTbl.xml of the tables
// chosen in StructureTablesDialog. The choice lasts for the rest of the run.

#include "exchange/ReferenceExportDialog.h"

#include <QStringList>

class QListWidget;

namespace vexa::exchange {

// The form name: the object name and the window-state key.
inline const QString StructureExportDialogName = QStringLiteral("TfExportTbl");

class StructureExportDialog : public ExportFileWindow {
    Q_OBJECT
public:
    explicit StructureExportDialog(const ExchangeContext& context, QWidget* parent = nullptr);

    QPushButton* chooseTablesButton() const { return chooseTablesButton_; }
    // TBLNAME.NTBL of the tables chosen last in this run.
    static QStringList chosenTables();
    static void setChosenTables(const QStringList& tables);

protected:
    void write(const QString& file) override;

private:
    QPushButton* chooseTablesButton_ = nullptr;
};

} // namespace vexa::exchange
