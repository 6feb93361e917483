/*
 * Decides whether server paths lead to one server. It asks the path resolver for the file-system
 * identity of each server folder and of its SYSTEM folder, and compares those identities rather
 * than the path texts. It also keeps picked paths in the program's normal form.
 */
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

namespace {

bool IsSameFolder(const std::optional<FolderIdentity>& first, const std::optional<FolderIdentity>& second)
{
    // An absent first identity never matches, so two unreachable folders are not one. A present
    // first identity must equal the second, which rules out an absent second as well.
    return first && first == second;
}

} // namespace

bool ServerIdentity::IsSameServerAs(const ServerIdentity& other) const
{
    return IsSameFolder(folder, other.folder) || IsSameFolder(system, other.system);
}

ServerIdentity IdentifyServer(const PathResolver& paths, std::string_view server)
{
    ServerIdentity identity;
    identity.folder = paths.IdentifyFolder(server);
    // The SYSTEM folder is looked up only when the server folder was found. An unreachable server
    // therefore carries no identity at all and matches nothing.
    if (identity.folder)
        identity.system = IdentifySystemFolder(paths, server);
    return identity;
}

std::optional<FolderIdentity> IdentifySystemFolder(const PathResolver& paths, std::string_view server)
{
    return paths.IdentifyFolder(JoinPath(server, "SYSTEM"));
}

bool IsSameServer(const PathResolver& paths, std::string_view first, std::string_view second)
{
    // Both paths are identified afresh on every call, which costs up to four folder lookups.
    return IdentifyServer(paths, first).IsSameServerAs(IdentifyServer(paths, second));
}

} // namespace pld
