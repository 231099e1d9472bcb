#include "outside/OutsideBatch.h"

#include "outside/MedstatBatch.h"

namespace vexa::outside {

void addOutsideCommands(vexa::batch::Registry& registry)
{
    addMedstatCommands(registry);
}

} // namespace vexa::outside
