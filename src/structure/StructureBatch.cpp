#include "structure/StructureBatch.h"

namespace vexa::structure {

void addStructureCommands(vexa::batch::Registry& registry)
{
    (void)registry;
}

} // namespace vexa::structure
