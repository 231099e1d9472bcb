#pragma once
// Placement of a window kept in the WindowState store, with its minimum size.

#include "common/WindowState.h"

#include <QSize>

class QWidget;

namespace vexa {

// Sets the minimum size (if given) and the stored geometry and maximized
// state; a geometry that lies off every screen is moved onto the primary one.
void restorePlacement(QWidget* window, WindowState& store, const QString& name, QSize minimum = {});
// Stores the normal geometry and the maximized state.
void savePlacement(const QWidget* window, WindowState& store, const QString& name);

} // namespace vexa
