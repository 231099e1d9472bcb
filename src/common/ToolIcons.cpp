/*
 * Maps each tool-button enumerator to a PNG of the same lowercase, hyphenated name under the
 * resource prefix :/app/tools.
 */
#include "common/ToolIcons.h"

namespace vexa {

QIcon toolIcon(ToolIcon which)
{
    // Stays empty only for a value outside the enumeration.
    const char* name = "";
    switch (which) {
    case ToolIcon::First: name = "first"; break;
    case ToolIcon::Prior: name = "prior"; break;
    case ToolIcon::Next: name = "next"; break;
    case ToolIcon::Last: name = "last"; break;
    case ToolIcon::Insert: name = "insert"; break;
    case ToolIcon::Delete: name = "delete"; break;
    case ToolIcon::Edit: name = "edit"; break;
    case ToolIcon::Post: name = "post"; break;
    case ToolIcon::Cancel: name = "cancel"; break;
    case ToolIcon::TableUp: name = "table-up"; break;
    case ToolIcon::TableDown: name = "table-down"; break;
    case ToolIcon::Comment: name = "comment"; break;
    }
    // Example: ToolIcon::TableUp gives ":/app/tools/table-up.png".
    return QIcon(QStringLiteral(":/app/tools/%1.png").arg(QLatin1String(name)));
}

} // namespace vexa
