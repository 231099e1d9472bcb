#include "common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vexa {

void restorePlacement(QWidget* window, WindowState& store, const QString& name, QSize minimum)
{
    if (minimum.isValid() && !minimum.isEmpty())
        window->setMinimumSize(minimum);
    const auto p = store.placement(name);
    if (!p)
        return;
    QRect g = p->geometry;
    g.setSize(WindowState::enforceMinimum(g.size(), window->minimumSize()));
    bool visible = false;
    for (const QScreen* screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(g);
    if (!visible && QGuiApplication::primaryScreen())
        g.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    window->setGeometry(g);
    if (p->maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void savePlacement(const QWidget* window, WindowState& store, const QString& name)
{
    Placement p;
    p.maximized = window->isMaximized();
    p.geometry = p.maximized ? window->normalGeometry() : window->geometry();
    if (!p.geometry.isValid())
        p.geometry = window->geometry();
    store.setPlacement(name, p);
    store.sync();
}

} // namespace vexa
