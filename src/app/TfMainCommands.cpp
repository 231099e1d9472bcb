/*
 * Enables clear-data only when both check boxes are on and the grid has rows; otherwise it returns
 * the hint for the first unmet condition.
 */
#include "app/TfMainCommands.h"

namespace vexa::app {

CommandHint clearDataCommand(bool periodBoxChecked, bool territoryBoxChecked, int rows)
{
    if (!periodBoxChecked || !territoryBoxChecked)
        return {false, NeedsBoxesHint};
    if (rows <= 0)
        return {false, NeedsRowsHint};
    return {true, ClearEnabledHint};
}

} // namespace vexa::app
