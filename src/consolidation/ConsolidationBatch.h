#pragma once
// vexa-batch consolidate: builds the consolidation of one table, or of every
// table of a form, for a territory, period and year, as the consolidation
// window does with "Сформировать" — rebuilding what exists (the answer "No"
// to the existing-consolidation question) and asking nothing else — and
// prints what it wrote.
//
//   vexa-batch consolidate DB (--table N | --form F) --lpu CODE --period CODE --year Y
//                             [--lines] [--districts] [--no-autocalc]

#include "common/BatchCommand.h"

namespace vexa::consolidation {

void addConsolidationCommands(vexa::batch::Registry& registry);

} // namespace vexa::consolidation
