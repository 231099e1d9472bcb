#pragma once
// vexa-batch: precision, section add|remove, new-table.

#include "common/BatchCommand.h"

namespace vexa::structure {

void addSectionCommands(vexa::batch::Registry& registry);

} // namespace vexa::structure
