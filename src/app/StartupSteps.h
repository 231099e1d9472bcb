#pragma once
// The steps the data module runs on every connection: the structure
// upgrade, the content update of shipped files and the opening of the
// shared datasets.

#include "db/ContentUpdate.h"

#include <QString>

namespace vexa {
class Prompter;
class Progress;
} // namespace vexa
namespace vexa::workspace {
class SharedData;
}

namespace vexa::app {

class DatabaseSession;
using workspace::SharedData;

// `wait` is the wait window of the updates.
void installStartupSteps(DatabaseSession& dm, SharedData& shared, Prompter& prompter, Progress& wait, const QString& programFolder,
                         db::ContentUpdateHooks contentHooks = {});

} // namespace vexa::app
