#include "common/Locale.h"

#include <clocale>
#include <cstring>

namespace vexa {

void fixProcessLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype && (std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace vexa
