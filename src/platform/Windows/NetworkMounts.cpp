#include "platform/NetworkMounts.h"

namespace pld {

std::vector<NetworkMount> ReadNetworkMounts(FileSystem& /*fileSystem*/)
{
    return {};
}

} // namespace pld
