#pragma once
// "Выгрузка структуры таблиц": the structure file StrucTbl.xml of the tables
// chosen in StructureTablesDialog. The choice lasts for the rest of the run.

#include "exchange/ReferenceExportDialog.h"

#include <QStringList>

class QListWidget;

namespace vexa::exchange {

class StructureExportDialog : public ExportFileWindow {
    Q_OBJECT
public:
    explicit StructureExportDialog(const ExchangeContext& context, QWidget* parent = nullptr);

    QPushButton* chooseTablesButton() const { return btnChoice_; }
    // TBLNAME.NTBL of the tables chosen last in this run.
    static QStringList chosenTables();
    static void setChosenTables(const QStringList& tables);

protected:
    void write(const QString& file) override;

private:
    QPushButton* btnChoice_ = nullptr;
};

} // namespace vexa::exchange
