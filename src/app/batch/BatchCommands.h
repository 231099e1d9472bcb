#pragma once
// The jobs of vexa-batch, callable from tests.

#include <QStringList>
#include <QTextStream>

namespace vexa::batch {

// Runs one command line (without the program name); returns the exit status.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vexa::batch
