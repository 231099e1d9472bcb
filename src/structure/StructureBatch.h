#pragma once
// The vexa-batch jobs of this subsystem; each runs the service its window
// runs.

#include "common/BatchCommand.h"

namespace vexa::structure {

void addStructureCommands(vexa::batch::Registry& registry);

} // namespace vexa::structure
