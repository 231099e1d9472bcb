/*
 * Resolves the program folder in this order: VEXA_HOME when set, then the application object's
 * executable folder, then the folder of the /proc/self/exe link target before that object exists.
 */
#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vexa {

QString programFolder()
{
    const QString home = qEnvironmentVariable("VEXA_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    if (QCoreApplication::instance())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    // Before the application object exists.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString programFile(const QString& name)
{
    // Plain concatenation; `name` is neither cleaned nor checked.
    return programFolder() + QLatin1Char('/') + name;
}

} // namespace vexa
