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

class MassImportDialog : public QDialog, public MassObserver {
    Q_OBJECT
public:
    explicit MassImportDialog(QWidget* parent = nullptr);
    ~MassImportDialog() override;

    // Shows the window modally for one session of the main window's command.
    int execFor(const ExchangeContext& context);
    // Prepares the window for a session without showing it (the command and tests).
    void prepare(const ExchangeContext& context);
    // The button "importAll".
    void btniAllClick();

    FolderEdit* folderEdit() const { return DirectoryEdit1; }
    QPushButton* importButton() const { return btniAll; }
    QPushButton* journalButton() const { return btnJournal; }
    QPushButton* closeButton() const { return btnClose; }
    QLabel* fileCounter() const { return Label1; }
    QLabel* status() const { return Label4; }
    QLabel* resultLabel() const { return lblResult; }
    QPlainTextEdit* report() const { return memResult; }
    QProgressBar* filesGauge() const { return ProgressBar2; }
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
    RunProgress* files_ = nullptr;
    RunProgress* records_ = nullptr;

    FolderEdit* DirectoryEdit1 = nullptr;
    QPushButton* btniAll = nullptr;
    QPushButton* btnJournal = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblResult = nullptr;
    QWidget* counters_ = nullptr;
    QLabel* lblAdd = nullptr;
    QLabel* lblUpdate = nullptr;
    QLabel* lblError = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* memResult = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace vexa::exchange
