#pragma once
// Placement of a window kept in the WindowState store, with its minimum size.

#include "common/WindowState.h"

#include <QSize>

class QAbstractItemView;
class QWidget;

namespace vexa {

// Sets the minimum size (if given; never below what the window's layout
// needs) and the stored geometry and maximized state; a geometry that lies
// off every screen is moved onto the primary one.
void restorePlacement(QWidget* window, WindowState& store, const QString& name, QSize minimum = {});
// Stores the normal geometry and the maximized state.
void savePlacement(const QWidget* window, WindowState& store, const QString& name);

// The size a window opens with when nothing is stored for it: `preferred`,
// grown to what its layout asks for, within the screen's working area.
QSize defaultWindowSize(const QWidget* window, QSize preferred);

// The width a list or a one-column grid takes to show its widest entry
// whole: frame, check box, scroll bar and a little air included; `most`
// bounds it (0: no bound).
int itemViewWidth(const QAbstractItemView* view, int most = 0);

} // namespace vexa
