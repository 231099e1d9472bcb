#pragma once
// "Перенос данных" / "Копирование данных": where the rows of the current
// table's grid row (its institution, period and year) go: another table of
// the same layout, period, year and institution; for a copy, which columns.
// An institution with a successor (KODIF.A2) opens on the successor, and a
// run onto it closes the window.

#include "transfer/DataTransfer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vexa::workspace {
class Workbench;
}

namespace vexa::transfer {

class TerritoryTable;

// The form name: the object name and the window-state key.
inline const QString MoveDialogName = QStringLiteral("TfMove");

// The data the window starts from: the table shown and the grid's row.
struct TransferSource {
    int table = 0;
    QString lpu;
    QString period; // PERIOD.A
    int year = 0;
};

class MoveDialog : public QDialog {
    Q_OBJECT
public:
    MoveDialog(workspace::Workbench& bench, TransferMode mode, const TransferSource& source, QWidget* parent = nullptr);

    const TransferOutcome& outcome() const { return outcome_; }

    QComboBox* tables() const { return tableBox_; }
    QComboBox* periods() const { return periodBox_; }
    QSpinBox* year() const { return yearBox_; }
    TerritoryTable* institutions() const { return institutions_; }
    QCheckBox* allColumns() const { return allColumnsBox_; }
    QPushButton* chooseColumnsButton() const { return chooseColumnsButton_; }
    QPushButton* runButton() const { return runButton_; }
    QPushButton* closeButton() const { return closeButton_; }

    // "&Перенести" / "&Скопировать".
    void run();
    // "Выбрать графы ...".
    void chooseColumns();

private:
    TransferRequest request() const;

    workspace::Workbench& bench_;
    TransferMode mode_;
    TransferSource source_;
    QStringList chosenColumns_;
    TransferOutcome outcome_;

    QComboBox* tableBox_ = nullptr;
    QComboBox* periodBox_ = nullptr;
    QSpinBox* yearBox_ = nullptr;
    TerritoryTable* institutions_ = nullptr;
    QCheckBox* allColumnsBox_ = nullptr;
    QPushButton* chooseColumnsButton_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::transfer
