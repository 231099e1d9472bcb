#pragma once
// The pictures of the tool and navigator buttons, the same in every window
// (they live with the main window's resources).

#include <QIcon>

namespace vexa {

enum class ToolIcon { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, TableUp, TableDown, Comment };

QIcon toolIcon(ToolIcon which);

} // namespace vexa
