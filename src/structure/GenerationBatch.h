#pragma once
// vexa-batch generate-theme: the yearly theme generated from a folder of
// descriptions, the chosen stages in order.

#include "common/BatchCommand.h"

namespace vexa::structure {

void addGenerationCommands(vexa::batch::Registry& registry);

} // namespace vexa::structure
