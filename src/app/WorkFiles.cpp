/*
 * Deletes files matching the work-file patterns from the Temp folder under the program folder. The
 * patterns are taken one after another, in the order workFilePatterns gives.
 */
#include "app/WorkFiles.h"

#include <QDir>
#include <QFile>

namespace vexa::app {

QStringList workFilePatterns()
{
    return {QStringLiteral("*.xls"),  QStringLiteral("*.dot"),  QStringLiteral("*.xlsx"),
            QStringLiteral("*.docx"), QStringLiteral("*.ods"), QStringLiteral("*.odt")};
}

void removeWorkFiles(const QString& programFolder, const std::function<bool(const QString&)>& remove)
{
    const QDir temp(programFolder + QLatin1Char('/') + TempFolderName);
    if (!temp.exists())
        return;
    for (const QString& pattern : workFilePatterns()) {
        // Hidden files are included, and names come in name order. A stop at a failing file leaves
        // that file and every later name of the same pattern.
        const QFileInfoList files = temp.entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files) {
            // An empty remove falls back to QFile::remove.
            const bool removed = remove ? remove(file.absoluteFilePath()) : QFile::remove(file.absoluteFilePath());
            if (!removed)
                break;
        }
    }
}

} // namespace vexa::app
