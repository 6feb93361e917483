#include "platform/PathResolver.h"

#include "platform/PathText.h"

namespace pld {

namespace {

// Nothing can be read or created below a character device, whoever runs the program. The
// device itself must never come out: as root, replacing a file there would replace it.
const std::filesystem::path kUnreachableRoot = "/dev/null/unreachable";

// Keeps the names of the text for messages; dot components are dropped so that no lexical
// step can climb out of the unreachable root.
std::filesystem::path UnreachablePath(const std::vector<std::string_view>& components)
{
    std::filesystem::path path = kUnreachableRoot;
    for (std::string_view component : components) {
        if (component != "." && component != "..")
            path /= component;
    }
    return path;
}

} // namespace

std::filesystem::path PathResolver::ResolveUnmapped(std::string_view text,
                                                    const std::vector<std::string_view>& components) const
{
    // A single separator starts at the top of the host's tree; drives and shares exist only
    // in the table and the mounts.
    if (!text.empty() && IsPathSeparator(text[0]) && !StartsWithNetworkName(text))
        return MatchExisting("/", components);
    return UnreachablePath(components);
}

std::string ShortPathName(std::string_view /*path*/)
{
    return {};
}

} // namespace pld
