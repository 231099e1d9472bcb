#pragma once
// "Массовая загрузка данных": every exchange file of a folder (MassImport
// does the work). The window is created at start-up and stays hidden until
// its command shows it (execFor).

#include "exchange/ExchangeContext.h"
#include "exchange/MassImport.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vexa::exchange {

class FolderEdit;
class RunProgress;

// The form name: the object name and the window-state key.
inline const QString MassImportDialogName = QStringLiteral("TfImportAll");

class MassImportDialog : public QDialog, public MassObserver {
    Q_OBJECT
public:
    explicit MassImportDialog(QWidget* parent = nullptr);
    ~MassImportDialog() override;

    // Shows the window modally for one session of the main window's command.
    int execFor(const ExchangeContext& context);
    // Prepares the window for a session without showing it (the command and tests).
    void prepare(const ExchangeContext& context);
    // "importAll": imports every exchange file of the folder.
    void importClick();

    FolderEdit* folderEdit() const { return folderEdit_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* journalButton() const { return journalButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QLabel* fileCounter() const { return fileCounter_; }
    QLabel* status() const { return status_; }
    QLabel* resultLabel() const { return resultLabel_; }
    QPlainTextEdit* report() const { return report_; }
    QProgressBar* filesGauge() const { return filesGauge_; }
    const std::optional<MassImportResult>& lastResult() const { return last_; }

    // MassObserver
    void fileStarted(int k, int n, const QString& baseName) override;
    void fileFinished(const MassFile& file) override;
    void started(int total) override;
    void countersChanged(const ImportCounters& c) override;
    void reportLine(const QString& line) override;

public slots:
    void reject() override;

private:
    void showCounters(bool visible);

    std::optional<ExchangeContext> ctx_;
    bool running_ = false;
    int count_ = 0;
    std::optional<MassImportResult> last_;
    RunProgress* filesProgress_ = nullptr;
    RunProgress* recordsProgress_ = nullptr;

    FolderEdit* folderEdit_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* journalButton_ = nullptr;
    QProgressBar* filesGauge_ = nullptr;
    QLabel* fileCounter_ = nullptr;
    QProgressBar* recordsGauge_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    QWidget* counters_ = nullptr;
    QLabel* addedLabel_ = nullptr;
    QLabel* updatedLabel_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::exchange
