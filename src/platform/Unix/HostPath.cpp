/*
 * Converts text to host paths and back, keeping the native byte string unchanged.
 */
#include "platform/HostPath.h"

namespace pld {

std::filesystem::path HostPath(std::string_view text)
{
    return std::filesystem::path(std::string(text));
}

std::string HostPathText(const std::filesystem::path& path)
{
    return path.native();
}

} // namespace pld
