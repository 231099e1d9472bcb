#include "structure/StructureBatch.h"

#include "structure/GenerationBatch.h"

namespace vexa::structure {

void addStructureCommands(vexa::batch::Registry& registry)
{
    addGenerationCommands(registry);
}

} // namespace vexa::structure
