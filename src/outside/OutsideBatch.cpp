/*
 * Registers this subsystem's batch commands: first the Medstat ones, then the report-form ones.
 */
#include "outside/OutsideBatch.h"

#include "outside/FormBatch.h"
#include "outside/MedstatBatch.h"

namespace vexa::outside {

void addOutsideCommands(vexa::batch::Registry& registry)
{
    addMedstatCommands(registry);
    addFormCommands(registry);
}

} // namespace vexa::outside
