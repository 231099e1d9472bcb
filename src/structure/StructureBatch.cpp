/*
 * Registers this subsystem's batch jobs by calling the generation registrar and then the section
 * registrar on one registry.
 */
#include "structure/StructureBatch.h"

#include "structure/GenerationBatch.h"
#include "structure/SectionBatch.h"

namespace vexa::structure {

void addStructureCommands(vexa::batch::Registry& registry)
{
    addGenerationCommands(registry);
    addSectionCommands(registry);
}

} // namespace vexa::structure
