#pragma once
// "Список заполненных таблиц в разрезе периода и территории": the tables
// of the current theme the default territory filled for the main window's
// period and year. "Перейти" (or a double click) shows the chosen table in
// the main window. One window, not modal; its placement is kept.

#include "transfer/DataLists.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace vexa::workspace {
class Workbench;
}

namespace vexa::transfer {

// The form name: the object name and the window-state key.
inline const QString FilledTablesWindowName = QStringLiteral("TfListTbl");

class FilledTablesWindow : public QWidget {
    Q_OBJECT
public:
    // `show` loads a table in the main window by its number.
    FilledTablesWindow(workspace::Workbench& bench, std::function<bool(int ntbl)> show, QWidget* parent = nullptr);
    ~FilledTablesWindow() override;

    QLabel* parameters() const { return parameters_; }
    QListWidget* tables() const { return tableList_; }
    QLabel* total() const { return total_; }
    QPushButton* goButton() const { return goButton_; }

    // "Обновить": the list read again for the main window's choices.
    void refresh();
    // "Перейти".
    void goToTable();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    workspace::Workbench& bench_;
    std::function<bool(int)> show_;
    std::vector<FilledTable> list_;
    QLabel* parameters_ = nullptr;
    QListWidget* tableList_ = nullptr;
    QLabel* total_ = nullptr;
    QPushButton* goButton_ = nullptr;
};

} // namespace vexa::transfer
