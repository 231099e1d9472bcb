/*
 * Declares the window that lists and deletes rows found by a StraySearch. The dialog holds the
 * workbench by reference, owns the search through a unique_ptr and keeps the rows currently listed
 * in shown_. search, deleteCurrent and deleteAll are the three actions, and the accessors expose
 * every widget so callers can drive the window directly. running_ starts null.
 */
#pragma once
// "Поиск \"лишних\" записей": rows of a table whose institution code is
// missing from the territory reference, found, listed and deleted.

#include "transfer/DataLists.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vexa {
class Progress;
}
namespace vexa::workspace {
class Workbench;
}

namespace vexa::transfer {

// The form name: the object name and the window-state key.
inline const QString StrayRecordsDialogName = QStringLiteral("TfUnnecRec");
// The %1 placeholder of this question is filled through QString::arg.
inline const QString DeleteAllStrayRecords = QStringLiteral("Удалить все найденные записи (%1)?");

class StrayRecordsDialog : public QDialog {
    Q_OBJECT
public:
    StrayRecordsDialog(workspace::Workbench& bench, QWidget* parent = nullptr);
    ~StrayRecordsDialog() override;

    QComboBox* tables() const { return tableBox_; }
    QTableWidget* findings() const { return grid_; }
    QLabel* count() const { return countLabel_; }
    QPushButton* searchButton() const { return searchButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* deleteAllButton() const { return deleteAllButton_; }
    QPushButton* closeButton() const { return closeButton_; }

    void search();
    void deleteCurrent();
    void deleteAll();

public slots:
    void reject() override;

private:
    int table() const;
    void showFindings();

    workspace::Workbench& bench_;
    // Owned by the dialog and released with it.
    std::unique_ptr<StraySearch> search_;
    // The records currently listed in the grid.
    std::vector<StrayRecord> shown_;
    Progress* running_ = nullptr;

    QComboBox* tableBox_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* deleteAllButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

} // namespace vexa::transfer
