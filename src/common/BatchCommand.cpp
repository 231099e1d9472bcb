/*
 * Reads the server password from the environment; unset gives an empty string.
 */
#include "common/BatchCommand.h"

namespace vexa::batch {

QString serverPassword()
{
    return qEnvironmentVariable("VEXA_DB_PASSWORD");
}

} // namespace vexa::batch
