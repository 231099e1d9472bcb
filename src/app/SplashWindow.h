#pragma once
// The splash window of the start: borderless, centred, above every window,
// with the hourglass over it. Shown and painted before the slow steps.

#include <QWidget>

namespace vexa::app {

// The form name: the object name and the window-state key.
inline const QString SplashWindowName = QStringLiteral("IntroForm");

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);
    // Shows the window and paints it at once.
    void showNow();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexa::app
