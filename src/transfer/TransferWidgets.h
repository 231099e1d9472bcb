#pragma once
// Small pieces the transfer windows share: the run of a handler whose
// errors are shown (and logged) in the program's way, and the territory
// list of KODIF.

#include <QComboBox>
#include <QString>
#include <QTableWidget>
#include <functional>

namespace vexa::workspace {
class Workbench;
}

namespace vexa::transfer {

// The catalogue's tables by title ("cbTable"), each keeping its number in
// Qt::UserRole; the table `current` is made current when listed.
QComboBox* tableChoice(workspace::Workbench& bench, int current, QWidget* parent);
// The number of the chosen table; 0 when none.
int chosenTable(const QComboBox* box);

// Runs work; an error is described, written to the error log and shown.
void runShowingErrors(workspace::Workbench& bench, const std::function<void()>& work);

// A read-only list of the territories of KODIF ordered by C: the name (B,
// or B1 with full names on) under `nameTitle` and the code C under "Код".
// Each row keeps KODIF.A in Qt::UserRole of its first cell.
class TerritoryTable : public QTableWidget {
public:
    TerritoryTable(workspace::Workbench& bench, const QString& nameTitle, QWidget* parent = nullptr);
    // Makes the row of a code current; false when it is not listed.
    bool select(const QString& code);
    // KODIF.A of the current row; empty when none.
    QString currentCode() const;
};

} // namespace vexa::transfer
