/*
 * Declares the import window. It is both a QDialog and the ImportObserver of the runs it starts,
 * so DataImport calls its started, countersChanged and reportLine methods directly. The public
 * accessors let code outside the dialog reach its child widgets and the result of the last run.
 * Its state between runs is the table choice in chosen_ and the last result in last_.
 */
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

// The form name: the object name and the window-state key.
inline const QString DataImportDialogName = QStringLiteral("TfImport");

class DataImportDialog : public QDialog, public ImportObserver {
    Q_OBJECT
public:
    // mode: ImportMode::Data or ImportMode::Reference.
    DataImportDialog(const ExchangeContext& context, ImportMode mode, QWidget* parent = nullptr);
    ~DataImportDialog() override;

    QLineEdit* fileEdit() const { return fileEdit_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* journalButton() const { return journalButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QCheckBox* importAllBox() const { return importAllBox_; }
    QGroupBox* selectionPanel() const { return selectionPanel_; }
    QComboBox* periodBox() const { return periodBox_; }
    QSpinBox* yearBox() const { return yearBox_; }
    TerritoryPicker* territories() const { return territories_; }
    QCheckBox* allTablesBox() const;
    QLabel* resultLabel() const { return resultLabel_; }
    QLabel* addedLabel() const { return addedLabel_; }
    QLabel* updatedLabel() const { return updatedLabel_; }
    QLabel* errorLabel() const { return errorLabel_; }
    QPlainTextEdit* report() const { return report_; }
    // Empty until the first run returns; refused or failed runs leave it unchanged.
    const std::optional<ImportResult>& lastResult() const { return last_; }

    // ImportObserver
    void started(int total) override;
    void countersChanged(const ImportCounters& c) override;
    void reportLine(const QString& line) override;

public slots:
    // Overridden so that Esc and "Закрыть" do nothing while running_ is set.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void startClick();
    void chooseTables();
    ImportFilters filters() const;

    ExchangeContext ctx_;
    ImportMode mode_;
    // Copied from the startup setting newLpuB in the constructor.
    bool longNames_ = false;
    // Set only for the time of the call to DataImport::run. It selects between start and stop in
    // startClick and blocks closing the window.
    bool running_ = false;
    // Owned by the dialog and not a Qt child; it is replaced at each start and deleted in the
    // destructor.
    RunProgress* progress_ = nullptr;
    // The tables from the last "Some" choice; reset when the choice is refused or all tables are
    // taken. It is used only while the box is PartiallyChecked.
    std::optional<std::vector<int>> chosen_;
    std::optional<ImportResult> last_;

    QLineEdit* fileEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* journalButton_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QLabel* addedLabel_ = nullptr;
    QLabel* updatedLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    QCheckBox* importAllBox_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QGroupBox* selectionPanel_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    TerritoryPicker* territories_ = nullptr;
    AllTablesBox* allTablesBox_ = nullptr;
    QPushButton* chooseTablesButton_ = nullptr;
};

} // namespace vexa::exchange
