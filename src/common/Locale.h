#pragma once
// The C library's locale after the Qt application object has set it from the
// environment: numbers always with '.', and a UTF-8 character type even when
// the environment gives none (file names with Cyrillic letters).

namespace vexa {

void fixProcessLocale();

} // namespace vexa
