#pragma once
// Work files left in the folder Temp of the program folder: template copies
// and documents made for the user. They are deleted when the main window
// closes, pattern by pattern; within a pattern the deletion stops at the
// first file that cannot be deleted (it is open in another program), and
// the next pattern is tried. Folders are skipped; read-only state is not
// touched.

#include <QString>
#include <QStringList>
#include <functional>

namespace vexa::app {

inline const QString TempFolderName = QStringLiteral("Temp");

// In this order: the old formats, then the formats this program writes.
QStringList workFilePatterns();

// Deletes the work files; `remove` deletes one file (QFile::remove when empty).
void removeWorkFiles(const QString& programFolder,
                     const std::function<bool(const QString&)>& remove = {});

} // namespace vexa::app
