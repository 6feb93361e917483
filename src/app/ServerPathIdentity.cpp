#include "app/ServerPathIdentity.h"

#include <optional>

#include "platform/PathResolver.h"
#include "platform/PathText.h"
#include "platform/Text.h"

namespace pld {

std::string PickedServerPath(std::string_view path)
{
    if (StartsWithDrive(path) || StartsWithNetworkName(path))
        return ToUpperAscii(path);
    return std::string(path);
}

bool IsSameServer(const PathResolver& paths, std::string_view first, std::string_view second)
{
    const std::optional<FolderIdentity> folder = paths.IdentifyFolder(first);
    return folder && folder == paths.IdentifyFolder(second);
}

} // namespace pld
