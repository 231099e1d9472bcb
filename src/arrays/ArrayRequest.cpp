/*
 * Copies the startup settings that an array build reads into ArraySettings, one field each, under
 * the array's own names.
 */
#include "arrays/ArrayRequest.h"

#include "db/Settings.h"

namespace vexa::arrays {

ArraySettings ArraySettings::from(const db::StartupSettings& s)
{
    ArraySettings a;
    a.fullNames = s.newLpuB;
    a.regionalMode = s.medVersion;
    a.regionCodes = s.kodZelmObl;
    a.showRowNumbers = s.showNstr;
    a.quarterMonthNames = s.quarterMonthNames;
    return a;
}

} // namespace vexa::arrays
