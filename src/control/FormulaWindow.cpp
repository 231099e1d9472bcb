/*
 * A tool window kept on top shows one formula in a read-only line. showFormula restores the saved
 * placement on its first call only, then fills caption and text and brings the window up. The
 * placement is saved on close and, if the window is still shown, when it is destroyed.
 */
#include "control/FormulaWindow.h"

#include "common/BusyCursor.h"
#include "common/WindowPlacement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vexa::control {

FormulaWindow::FormulaWindow(WindowState* state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), state_(state)
{
    setObjectName(FormulaWindowName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    formulaLine_ = new QLineEdit(this);
    formulaLine_->setReadOnly(true);
    // Looks like a label that can still be selected and copied.
    formulaLine_->setFrame(false);
    formulaLine_->setBackgroundRole(QPalette::Window);
    layout->addWidget(formulaLine_);
    // The height fits one line plus the 4-pixel margins above and below.
    resize(520, formulaLine_->sizeHint().height() + 8);
}

FormulaWindow::~FormulaWindow()
{
    // Without placed_ no placement was restored, so none is saved; a closed window already saved
    // in closeEvent.
    if (placed_ && state_ && isVisible())
        savePlacement(this, *state_, FormulaWindowName);
}

void FormulaWindow::showFormula(const CellFormula& formula)
{
    {
        // The wait cursor while the window is filled goes away whatever happens.
        BusyCursor busy;
        if (!placed_ && state_) {
            restorePlacement(this, *state_, FormulaWindowName);
            placed_ = true;
        }
        setWindowTitle(formula.caption());
        formulaLine_->setText(formula.text);
        // A long formula shows from its start.
        formulaLine_->setCursorPosition(0);
    }
    show();
    raise();
    activateWindow();
}

void FormulaWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormulaWindow::closeEvent(QCloseEvent* event)
{
    if (state_)
        savePlacement(this, *state_, FormulaWindowName);
    QWidget::closeEvent(event);
}

} // namespace vexa::control
