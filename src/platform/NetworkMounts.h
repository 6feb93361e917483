#pragma once

#include "platform/FileSystem.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

// A network share mounted on this machine: \\SERVER\SHARE names reach it without a drive.
struct NetworkMount {
    std::string networkName; // "\\SERVER\SHARE" (with folders below the share when mounted so)
    std::filesystem::path mountPoint;
};

// The CIFS/SMB mounts of a mount table in the format of /proc/mounts; other lines are skipped.
std::vector<NetworkMount> ParseNetworkMounts(std::string_view mountTable);
// The CIFS/SMB mounts of this machine, from /proc/mounts; none when it cannot be read. None on
// Windows, where network names are the system's own.
std::vector<NetworkMount> ReadNetworkMounts(FileSystem& fileSystem);

} // namespace pld
