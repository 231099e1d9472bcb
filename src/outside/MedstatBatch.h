#pragma once
// vexa-batch jobs of the Medstat export and of the yellow-cell reference.

#include "common/BatchCommand.h"

namespace vexa::outside {

void addMedstatCommands(vexa::batch::Registry& registry);

} // namespace vexa::outside
