#pragma once
// "Генерация таблиц ГСО": the yearly theme generated stage by stage from
// the Medstat descriptions, with progress bars and the log of the steps.
// While a stage runs its button reads "Остановить" and "Закрыть" waits.

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vexa {
class Prompter;
class WindowState;
} // namespace vexa
namespace vexa::db {
class Database;
}

namespace vexa::structure {

class GenerationLog;

inline const QString GenerationWindowName = QStringLiteral("TfGenTbl");
inline const QString GenerationCaption = QStringLiteral("Генерация таблиц ГСО");

class GenerationWindow : public QDialog {
    Q_OBJECT
public:
    // `year`: the report year whose structure is generated. `openPrecision`
    // opens the precision window on the generated tables (stage VII).
    GenerationWindow(db::Database& db, Prompter& prompter, int year, WindowState* state,
                     std::function<void(QWidget*)> openPrecision, QWidget* parent = nullptr);
    ~GenerationWindow() override;

    QPushButton* stageButton(int stage) const { return stages_[stage - 1]; }
    QPushButton* outsideLoaderButton() const { return outside_; }
    QPushButton* closeButton() const { return close_; }
    QPlainTextEdit* logView() const { return logView_; }
    QProgressBar* stageBar() const { return stageBar_; }
    QProgressBar* itemBar() const { return itemBar_; }
    bool isRunning() const { return running_ != 0; }

    // Runs a stage as its button does (stage I: our own loader from `folder`).
    void runStage(int stage, const QString& folder = QString());

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    class StageProgress;
    void stageClicked(int stage);
    void runOutsideLoader();

    db::Database& db_;
    Prompter& prompter_;
    int year_;
    WindowState* state_;
    std::function<void(QWidget*)> openPrecision_;
    std::unique_ptr<GenerationLog> log_;
    QPushButton* stages_[10] = {};
    QPushButton* outside_ = nullptr;
    QPushButton* close_ = nullptr;
    QPlainTextEdit* logView_ = nullptr;
    QProgressBar* stageBar_ = nullptr;
    QProgressBar* itemBar_ = nullptr;
    QLabel* yearLabel_ = nullptr;
    StageProgress* progress_ = nullptr;
    int running_ = 0;
};

} // namespace vexa::structure
