/*
 * Makes the C library print and parse numbers with '.', and switches a bare C or POSIX character
 * type to C.UTF-8. Also finds Qt's Russian base translation and installs it into the application
 * object at most once; the translator is kept as a named child of that object.
 */
#include "common/Locale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <cstring>

namespace vexa {

void fixProcessLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    // A null locale name only queries the current setting and does not change it.
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

QString qtTranslationFile()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_ru.qm"));
}

bool installQtTranslation()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The translator is found by its object name among the application's direct children, so a
    // repeated call returns true without loading the file again.
    if (app->findChild<QTranslator*>(QStringLiteral("qtbase_ru"), Qt::FindDirectChildrenOnly))
        return true;
    const QFileInfo file(qtTranslationFile());
    // Parented to the application so that it lives as long as the application; on any failure it
    // is deleted before anyone can find it by name.
    auto* translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("qtbase_ru"));
    if (!file.isFile() || !translator->load(file.fileName(), file.absolutePath())
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace vexa
