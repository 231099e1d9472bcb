#include "outside/OutsideBatch.h"

#include "outside/FormBatch.h"

namespace vexa::outside {

void addOutsideCommands(vexa::batch::Registry& registry)
{
    addFormCommands(registry);
}

} // namespace vexa::outside
