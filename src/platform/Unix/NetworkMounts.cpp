/*
 * Parses network mounts from /proc/mounts, read through the given file system; an unreadable table
 * gives none.
 */
#include "platform/NetworkMounts.h"

namespace pld {

std::vector<NetworkMount> ReadNetworkMounts(FileSystem& fileSystem)
{
    const std::optional<std::string> mountTable = fileSystem.ReadFile("/proc/mounts");
    return mountTable ? ParseNetworkMounts(*mountTable) : std::vector<NetworkMount>();
}

} // namespace pld
