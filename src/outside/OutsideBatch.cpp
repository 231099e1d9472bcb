#include "outside/OutsideBatch.h"

namespace vexa::outside {

void addOutsideCommands(vexa::batch::Registry& registry)
{
    (void)registry;
}

} // namespace vexa::outside
