#pragma once
// The program folder: where the executable lies, unless the environment
// variable VEXA_HOME names another one (tests, installations). It holds
// vexa.ini, vexa.conf, vexa.gdb by default, the logs, Temp and the templates.

#include <QString>

namespace vexa {

// Absolute path without a trailing separator.
QString programFolder();
// programFolder() + "/" + name.
QString programFile(const QString& name);

} // namespace vexa
