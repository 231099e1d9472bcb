/*
 * A frameless, always-on-top window that shows one text beside a hand-drawn hourglass. Setting a
 * text shows and centres it; setting an empty text hides it. Because setText pumps events itself,
 * the text is painted even while the caller blocks the event loop.
 */
#include "app/WaitWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace vexa::app {

WaitWindow::WaitWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(WaitWindowName);
    auto* layout = new QHBoxLayout(this);
    // The wide left margin leaves room for the hourglass drawn around x=40.
    layout->setContentsMargins(76, 18, 18, 18);
    textLabel_ = new QLabel(this);
    textLabel_->setWordWrap(true);
    QFont f = textLabel_->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    f.setBold(true);
    textLabel_->setFont(f);
    layout->addWidget(textLabel_);
    setFixedSize(460, 96);
}

void WaitWindow::setText(const QString& text)
{
    // The Progress base receives every text, the empty one included.
    Progress::setText(text);
    if (text.isEmpty()) {
        hide();
        return;
    }
    textLabel_->setText(text);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // repaint paints at once. processEvents without user input lets the window appear while
    // keeping clicks and keys away from other windows.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF4, 0xF1, 0xE8));
    p.setPen(QPen(QColor(0x5A, 0x6E, 0x8C), 2));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    // An hourglass.
    const QPointF c(40, height() / 2.0);
    QPolygonF glass;
    glass << c + QPointF(-14, -24) << c + QPointF(14, -24) << c + QPointF(-14, 24) << c + QPointF(14, 24);
    p.setBrush(QColor(0xE6, 0xC2, 0x6E));
    QPolygonF top, bottom;
    top << c + QPointF(-14, -24) << c + QPointF(14, -24) << c;
    bottom << c << c + QPointF(14, 24) << c + QPointF(-14, 24);
    p.drawPolygon(top);
    p.drawPolygon(bottom);
}

} // namespace vexa::app
