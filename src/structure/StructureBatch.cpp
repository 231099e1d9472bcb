#include "structure/StructureBatch.h"

#include "structure/SectionBatch.h"

namespace vexa::structure {

void addStructureCommands(vexa::batch::Registry& registry)
{
    addSectionCommands(registry);
}

} // namespace vexa::structure
