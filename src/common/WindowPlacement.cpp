/*
 * Moves window geometry between widgets and a WindowState store, and sizes windows that have
 * nothing stored. restorePlacement reads what savePlacement wrote under the same name, so both
 * must use the same store and name. defaultWindowSize and itemViewWidth only compute sizes; they
 * neither read nor write the store.
 */
#include "common/WindowPlacement.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace vexa {

void restorePlacement(QWidget* window, WindowState& store, const QString& name, QSize minimum)
{
    // A minimum given explicitly replaces the one the layout would set: it
    // is raised to the layout's, or a stored or a small size would cut
    // buttons and labels.
    if (minimum.isValid() && !minimum.isEmpty())
        window->setMinimumSize(minimum.expandedTo(window->minimumSizeHint()));
    const auto p = store.placement(name);
    if (!p)
        return;
    // The stored size is grown to the current minimum, so a window whose layout now needs more
    // room never opens cut off.
    QRect g = p->geometry;
    g.setSize(WindowState::enforceMinimum(g.size(), window->minimumSize()));
    // If the stored rectangle touches no screen's working area, for example after a monitor was
    // removed, it moves to the primary screen's top-left corner and keeps its size.
    bool visible = false;
    for (const QScreen* screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(g);
    if (!visible && QGuiApplication::primaryScreen())
        g.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    window->setGeometry(g);
    // Maximizing after setGeometry keeps the stored rectangle as the normal geometry the window
    // returns to.
    if (p->maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void savePlacement(const QWidget* window, WindowState& store, const QString& name)
{
    Placement p;
    p.maximized = window->isMaximized();
    // A maximized window's normal geometry is stored so that restoring does not open at screen
    // size; if that rectangle is invalid, the current geometry is used instead.
    p.geometry = p.maximized ? window->normalGeometry() : window->geometry();
    if (!p.geometry.isValid())
        p.geometry = window->geometry();
    store.setPlacement(name, p);
    store.sync();
}

QSize defaultWindowSize(const QWidget* window, QSize preferred)
{
    QSize size = preferred.expandedTo(window->sizeHint()).expandedTo(window->minimumSizeHint());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Room for the window's frame and title around the size.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        size = size.boundedTo(room.expandedTo(window->minimumSize()));
    }
    return size;
}

int itemViewWidth(const QAbstractItemView* view, int most)
{
    int content = 0;
    if (!view->model())
        return most > 0 ? std::min(most, 100) : 100;
    // A table adds up its visible columns, each taking the larger of its content and header hints,
    // plus the row header when shown; other views measure only column 0.
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (!table->isColumnHidden(c))
                content += std::max(view->sizeHintForColumn(c), table->horizontalHeader()->sectionSizeHint(c));
        if (!table->verticalHeader()->isHidden())
            content += table->verticalHeader()->sizeHint().width();
    } else {
        content = view->sizeHintForColumn(0);
    }
    const int frame = 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, view);
    const int bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // Example: content 200, frame width 1 on each side and scroll bar 16 gives 200 + 2 + 16 + 8 =
    // 226 before `most` is applied.
    const int width = content + frame + bar + 8;
    return most > 0 ? std::min(width, most) : width;
}

} // namespace vexa
