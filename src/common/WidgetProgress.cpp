#include "common/WidgetProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace vexa {

WidgetProgress::WidgetProgress(QProgressBar* gauge, QLabel* label, QAbstractButton* closeButton)
    : gauge_(gauge), label_(label), button_(closeButton)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (button_) {
        oldCaption_ = button_->text();
        button_->setText(stopCaption());
        stopConnection_ = QObject::connect(button_, &QAbstractButton::clicked, [this] { requestStop(); });
    }
    if (gauge_)
        gauge_->setValue(0);
}

WidgetProgress::~WidgetProgress()
{
    QObject::disconnect(stopConnection_);
    if (button_)
        button_->setText(oldCaption_);
    QApplication::restoreOverrideCursor();
}

void WidgetProgress::setMaximum(int maximum)
{
    Progress::setMaximum(maximum);
    if (gauge_)
        gauge_->setMaximum(maximum);
}

void WidgetProgress::setPosition(int position)
{
    Progress::setPosition(position);
    if (gauge_)
        gauge_->setValue(position);
}

void WidgetProgress::setText(const QString& text)
{
    Progress::setText(text);
    if (label_)
        label_->setText(text);
}

bool WidgetProgress::isStopRequested()
{
    // Let the window repaint and the button be pressed; user input other than
    // that button cannot start a second run because the caller's window is modal.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    return stop_;
}

} // namespace vexa
