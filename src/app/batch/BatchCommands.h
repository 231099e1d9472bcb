#pragma once
// The jobs of vexa-batch. Each subsystem adds its commands to the registry
// (see run()); the program parses the command line by the command's spec.

#include "common/BatchCommand.h"

#include <QStringList>
#include <QTextStream>

namespace vexa::batch {

// Runs one command line (without the program name); returns the exit status:
// 0 done, 1 failed, 2 wrong command line. Errors go to `err`.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vexa::batch
