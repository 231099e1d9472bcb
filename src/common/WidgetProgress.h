#pragma once
// Progress shown by a window's own controls: a gauge, a label for the wait
// text and the close button, which reads "Прервать" during the run and asks
// the run to stop when pressed. Any of the three may be absent. The window's
// own handler of that button must not close the window while a run is on.

#include "common/Progress.h"

#include <QMetaObject>
#include <QPointer>

class QAbstractButton;
class QLabel;
class QProgressBar;

namespace vexa {

class WidgetProgress final : public Progress {
public:
    WidgetProgress(QProgressBar* gauge, QLabel* label, QAbstractButton* closeButton);
    // Gives the close button its caption back and restores the cursor.
    ~WidgetProgress() override;

    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void setText(const QString& text) override;
    bool isStopRequested() override;

    static QString stopCaption() { return QStringLiteral("Прервать"); }

private:
    QPointer<QProgressBar> gauge_;
    QPointer<QLabel> label_;
    QPointer<QAbstractButton> button_;
    QString oldCaption_;
    QMetaObject::Connection stopConnection_;
};

} // namespace vexa
