#pragma once
// "Выгрузка данных": the data export of one institution or territory, one
// period and one year into a data file (DataExport does the work).

#include "exchange/ExchangeContext.h"
#include "exchange/ExchangeSelection.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vexa::exchange {

class TerritoryPicker;
class FolderEdit;
class AllTablesBox;

class DataExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataExportDialog(const ExchangeContext& context, QWidget* parent = nullptr);
    ~DataExportDialog() override;

    QComboBox* periodBox() const { return ComboBox1; }
    QSpinBox* yearBox() const { return RxSEdit1; }
    TerritoryPicker* territories() const { return DBGrid2; }
    QCheckBox* allTablesBox() const;
    QPushButton* chooseTablesButton() const { return btnChoiceTbl; }
    FolderEdit* folderEdit() const { return deTo; }
    QLineEdit* fileEdit() const { return eFile; }
    QCheckBox* svodBox() const { return cbSvod; }
    QPushButton* exportButton() const { return btnOK; }
    QPushButton* journalButton() const { return btnJournal; }

    // The period codes the export writes now (kept from the previous period
    // when the chosen one selects nothing in the theme).
    const QStringList& periodCodes() const { return periodCodes_; }

private:
    void rebuild();
    void btnChoiceTblClick();
    void btnOKClick();

    ExchangeContext ctx_;
    bool longNames_ = false;
    workspace::PeriodClass class_ = workspace::PeriodClass::Unknown;
    QStringList quarterNames_;
    QStringList periodCodes_;
    QString prefix_;
    std::optional<std::vector<int>> chosen_;
    QString tableList_;

    QComboBox* ComboBox1 = nullptr;
    QSpinBox* RxSEdit1 = nullptr;
    TerritoryPicker* DBGrid2 = nullptr;
    AllTablesBox* cbTbl = nullptr;
    QPushButton* btnChoiceTbl = nullptr;
    FolderEdit* deTo = nullptr;
    QLineEdit* eFile = nullptr;
    QCheckBox* cbSvod = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnJournal = nullptr;
    QLabel* Label1 = nullptr;
};

} // namespace vexa::exchange
