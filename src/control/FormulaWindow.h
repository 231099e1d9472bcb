#pragma once
// The formula window: a small tool window above every other window that
// shows the text of the formula computing a cell, captioned with the
// formula's number and the cell's reference. Not modal; one window serves
// every showing, and its place on the screen is kept from run to run.
// Esc closes it.

#include "control/Autocalc.h"

#include <QWidget>

class QLineEdit;

namespace vexa {
class WindowState;
}

namespace vexa::control {

// The form name: the object name and the window-state key.
inline const QString FormulaWindowName = QStringLiteral("Tfwfld");

class FormulaWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormulaWindow(WindowState* state, QWidget* parent = nullptr);
    ~FormulaWindow() override;

    // Fills the window with a formula and brings it up.
    void showFormula(const CellFormula& formula);
    QLineEdit* formulaLine() const { return formulaLine_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WindowState* state_;
    QLineEdit* formulaLine_ = nullptr;
    bool placed_ = false;
};

} // namespace vexa::control
