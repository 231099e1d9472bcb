#pragma once
// The yearly theme's "Перенос данных" / "Копирование данных": the rows of
// the period "год" of the main window's year, of the current table or of
// tables chosen in the theme, from one territory to another. The window
// stays open after a run.

#include "transfer/YearlyTransfer.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QRadioButton;

namespace vexa::workspace {
class Workbench;
}

namespace vexa::transfer {

class TerritoryTable;

// The form name: the object name and the window-state key.
inline const QString YearlyMoveDialogName = QStringLiteral("TfMoveGSO");

class YearlyMoveDialog : public QDialog {
    Q_OBJECT
public:
    // `shown` tells the main window to show its table again after a run.
    YearlyMoveDialog(workspace::Workbench& bench, TransferMode mode, std::function<void()> shown,
                     QWidget* parent = nullptr);

    TerritoryTable* targets() const { return targets_; }
    TerritoryTable* sources() const { return sources_; }
    QRadioButton* currentTable() const { return currentTable_; }
    QRadioButton* chosenTables() const { return chosenTables_; }
    QPushButton* chooseTablesButton() const { return chooseTablesButton_; }
    QPushButton* runButton() const { return runButton_; }
    const TransferOutcome& outcome() const { return outcome_; }

    // The tables of "Выбор..." (as the table choice gives them).
    void setChosenTables(std::vector<int> tables) { chosen_ = std::move(tables); }
    void chooseTables();
    void run();

private:
    workspace::Workbench& bench_;
    TransferMode mode_;
    std::function<void()> shown_;
    std::vector<int> chosen_;
    TransferOutcome outcome_;

    TerritoryTable* targets_ = nullptr;
    TerritoryTable* sources_ = nullptr;
    QRadioButton* currentTable_ = nullptr;
    QRadioButton* chosenTables_ = nullptr;
    QPushButton* chooseTablesButton_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::transfer
