/*
 * Paints the start-up splash itself: a diagonal blue gradient, six translucent bars at the lower
 * right, the program name, a subtitle and a loading line. showNow puts the window on screen,
 * already painted, before the caller goes on to blocking work.
 */
#include "app/SplashWindow.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace vexa::app {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(SplashWindowName);
    // Closing only hides the window; the object stays with whoever created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(520, 300);
    setCursor(Qt::WaitCursor);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres on the primary screen's available area, which leaves out task bars; with no
        // primary screen the window keeps its default place.
        move(area.center() - rect().center());
    }
}

void SplashWindow::showNow()
{
    show();
    raise();
    repaint();
    // The forced repaint and one event pass that leaves out user input show the window before the
    // caller blocks, without handling any clicks or keys yet.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0.0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1.0, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(rect(), sky);

    // A small bar chart: the figures the program is about.
    const int base = height() - 40;
    const int heights[] = {60, 95, 75, 130, 110, 150};
    // With the fixed width of 520, the bars start at 520 - 40 - 168 = 312 and step by 28, each 20
    // wide, so the sixth bar ends at 472.
    int x = width() - 40 - 6 * 28;
    for (int h : heights) {
        p.fillRect(QRect(x, base - h, 20, h), QColor(255, 255, 255, 70));
        x += 28;
    }

    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(36, 60, width() - 72, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Вексарий"));

    QFont sub = font();
    sub.setPointSize(11);
    p.setFont(sub);
    p.drawText(QRect(38, 120, width() - 76, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Статистические отчётные таблицы"));
    p.drawText(QRect(38, height() - 34, width() - 76, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Загрузка..."));

    p.setPen(QColor(255, 255, 255, 120));
    // Shrinking the rectangle by one pixel keeps the right and bottom border lines inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vexa::app
