/*
 * Maps the first argument and the executable's name to one start action, comparing both after
 * upper-casing only Latin letters, so "install" matches while Cyrillic text is left as it is.
 */
#include "app/StartAction.h"

#include <QFileInfo>

namespace vexa::app {

QString upperLatin(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

StartAction startAction(const QStringList& arguments, const QString& executablePath)
{
    const QString first = arguments.isEmpty() ? QString() : upperLatin(arguments.constFirst());
    if (first == QLatin1String("INSTALL"))
        return StartAction::Install;
    const QString exe = upperLatin(QFileInfo(executablePath).fileName());
    // The INSTALL argument is checked first and the file name next, so a program named setup that
    // is given UNINSTALL still installs.
    if (exe == QLatin1String("SETUP.EXE") || exe == QLatin1String("SETUP"))
        return StartAction::Install;
    if (first == QLatin1String("UNINSTALL"))
        return StartAction::Uninstall;
    if (first == QLatin1String("PASSWORD"))
        return StartAction::ChangePassword;
    return StartAction::Work;
}

} // namespace vexa::app
