#pragma once
// The wait window of updates and installation: borderless, centred, above
// all windows, one text and a picture. It is a Progress: a text shows it,
// an empty text hides it.

#include "common/Progress.h"

#include <QWidget>

class QLabel;

namespace vexa::app {

// The form name: the object name and the window-state key.
inline const QString WaitWindowName = QStringLiteral("TFWaitInst");

class WaitWindow : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* parent = nullptr);
    void setText(const QString& text) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* textLabel_ = nullptr;
};

} // namespace vexa::app
