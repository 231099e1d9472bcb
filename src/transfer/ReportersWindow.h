#pragma once
// "Список отчитавшихся ЛПУ": the territories that reported the current
// table for the main window's period and year, with their number. Not
// modal; a new window each time, freed when closed.

#include <QWidget>

class QLabel;
class QTableWidget;

namespace vexa::workspace {
class Workbench;
}

namespace vexa::transfer {

// The form name: the object name and the window-state key.
inline const QString ReportersWindowName = QStringLiteral("TfListLPU");

class ReportersWindow : public QWidget {
    Q_OBJECT
public:
    ReportersWindow(workspace::Workbench& bench, QWidget* parent = nullptr);

    QTableWidget* names() const { return names_; }
    QLabel* total() const { return total_; }

private:
    QTableWidget* names_ = nullptr;
    QLabel* total_ = nullptr;
};

} // namespace vexa::transfer
