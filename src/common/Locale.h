#pragma once
// The C library's locale after the Qt application object has set it from the
// environment: numbers always with '.', and a UTF-8 character type even when
// the environment gives none (file names with Cyrillic letters).

#include <QString>

namespace vexa {

void fixProcessLocale();

// Qt's own texts (the standard buttons, the file dialogs) in Russian: the
// translation qtbase_ru from Qt's translations folder, installed into the
// application object once. False when the file is not there (the texts then
// stay English).
bool installQtTranslation();
// Where that translation is looked for.
QString qtTranslationFile();

} // namespace vexa
