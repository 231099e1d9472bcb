#pragma once
// "Загрузка данных из файла" (data mode) and "Загрузка справочной
// информации" (reference-book mode): loads one exchange file with
// DataImport and shows its counters and report.

#include "exchange/DataImport.h"
#include "exchange/ExchangeContext.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vexa::exchange {

class TerritoryPicker;
class AllTablesBox;
class RunProgress;

class DataImportDialog : public QDialog, public ImportObserver {
    Q_OBJECT
public:
    // mode: ImportMode::Data or ImportMode::Reference.
    DataImportDialog(const ExchangeContext& context, ImportMode mode, QWidget* parent = nullptr);
    ~DataImportDialog() override;

    QLineEdit* fileEdit() const { return FilenameEdit1; }
    QPushButton* startButton() const { return btnStart; }
    QPushButton* journalButton() const { return btnJournal; }
    QPushButton* closeButton() const { return btnClose; }
    QCheckBox* allImportBox() const { return cbAllImport; }
    QGroupBox* selectionPanel() const { return panel_; }
    QComboBox* periodBox() const { return periodBox_; }
    QSpinBox* yearBox() const { return yearBox_; }
    TerritoryPicker* territories() const { return territories_; }
    QCheckBox* allTablesBox() const;
    QLabel* resultLabel() const { return lblResult; }
    QLabel* addedLabel() const { return lblAdd; }
    QLabel* updatedLabel() const { return lblUpdate; }
    QLabel* errorLabel() const { return lblError; }
    QPlainTextEdit* report() const { return memResult; }
    const std::optional<ImportResult>& lastResult() const { return last_; }

    // ImportObserver
    void started(int total) override;
    void countersChanged(const ImportCounters& c) override;
    void reportLine(const QString& line) override;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void btnStartClick();
    void chooseTables();
    ImportFilters filters() const;

    ExchangeContext ctx_;
    ImportMode mode_;
    bool longNames_ = false;
    bool running_ = false;
    RunProgress* progress_ = nullptr;
    std::optional<std::vector<int>> chosen_;
    std::optional<ImportResult> last_;

    QLineEdit* FilenameEdit1 = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnJournal = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblResult = nullptr;
    QLabel* lblAdd = nullptr;
    QLabel* lblUpdate = nullptr;
    QLabel* lblError = nullptr;
    QPlainTextEdit* memResult = nullptr;
    QCheckBox* cbAllImport = nullptr;
    QPushButton* btnClose = nullptr;
    QGroupBox* panel_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    TerritoryPicker* territories_ = nullptr;
    AllTablesBox* cbTbl = nullptr;
    QPushButton* btnChoice = nullptr;
};

} // namespace vexa::exchange
