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

// The form name: the object name and the window-state key.
inline const QString DataExportDialogName = QStringLiteral("TfExport");

class DataExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataExportDialog(const ExchangeContext& context, QWidget* parent = nullptr);
    ~DataExportDialog() override;

    QComboBox* periodBox() const { return periodBox_; }
    QSpinBox* yearBox() const { return yearBox_; }
    TerritoryPicker* territories() const { return territories_; }
    QCheckBox* allTablesBox() const;
    QPushButton* chooseTablesButton() const { return chooseTablesButton_; }
    FolderEdit* folderEdit() const { return folderEdit_; }
    QLineEdit* fileEdit() const { return fileEdit_; }
    QCheckBox* consolidatedBox() const { return consolidatedBox_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* journalButton() const { return journalButton_; }

    // The period codes the export writes now (kept from the previous period
    // when the chosen one selects nothing in the theme).
    const QStringList& periodCodes() const { return periodCodes_; }

private:
    void rebuild();
    void chooseTables();
    void exportClick();

    ExchangeContext ctx_;
    bool longNames_ = false;
    workspace::PeriodClass class_ = workspace::PeriodClass::Unknown;
    QStringList quarterNames_;
    QStringList periodCodes_;
    QString prefix_;
    std::optional<std::vector<int>> chosen_;
    QString tableList_;

    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    TerritoryPicker* territories_ = nullptr;
    AllTablesBox* allTablesBox_ = nullptr;
    QPushButton* chooseTablesButton_ = nullptr;
    FolderEdit* folderEdit_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QCheckBox* consolidatedBox_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* journalButton_ = nullptr;
    QLabel* waitLabel_ = nullptr;
};

} // namespace vexa::exchange
