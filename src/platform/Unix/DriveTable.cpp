/*
 * Here the host's drive table is the one read from the environment.
 */
#include "platform/DriveTable.h"

namespace pld {

DriveTable DriveTable::FromHost()
{
    return FromEnvironment();
}

} // namespace pld
