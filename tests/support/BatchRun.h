#pragma once
// Runs a vexa-batch command's handler as the program does after parsing
// its command line, and keeps what it printed.

#include "common/BatchCommand.h"

namespace vexa::test {

struct BatchOutcome {
    int rc = -1;
    QString out, err;
};

inline BatchOutcome runBatch(const batch::Command& command, const batch::Args& args)
{
    BatchOutcome r;
    QTextStream out(&r.out), err(&r.err);
    r.rc = command.handler(args, out, err);
    out.flush();
    err.flush();
    return r;
}

inline BatchOutcome runBatch(const batch::Registry& registry, const QString& name, const QStringList& positional,
                             const QMap<QString, QString>& options = {}, const QStringList& flags = {})
{
    batch::Args a;
    a.positional = positional;
    a.options = options;
    a.flags = flags;
    return runBatch(registry.at(name), a);
}

} // namespace vexa::test
