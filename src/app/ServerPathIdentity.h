#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/PathResolver.h"

namespace pld {

// The form in which the program keeps a server path that the user typed or picked: a drive
// or network path (f:\pld, \\server\share\pld) upper-cased, as the source and server group
// pages keep them; a host path (/srv/pld) as given, since host folders may differ by case
// alone.
std::string PickedServerPath(std::string_view path);

// The folders that make a server, as their file system identifies them: the server folder,
// which holds the licence files and logs, and its SYSTEM folder, which holds the definitions,
// the keys and the lock. Two paths whose SYSTEM folders are one (through a link) write the same
// definitions and take the same lock: they are one server, though their own folders differ.
struct ServerIdentity {
    std::optional<FolderIdentity> folder;
    std::optional<FolderIdentity> system; // nothing when the server has no SYSTEM folder

    // Whether the two reach one server folder or one SYSTEM folder. What reaches no folder
    // is the same as nothing, since nothing shows where it would lead.
    bool IsSameServerAs(const ServerIdentity& other) const;
};

ServerIdentity IdentifyServer(const PathResolver& paths, std::string_view server);
// The SYSTEM folder of the server, which IdentifyServer asks for once the server folder is known.
std::optional<FolderIdentity> IdentifySystemFolder(const PathResolver& paths, std::string_view server);

// Whether two server paths reach the same server (ServerIdentity), however each is spelled:
// drive or network form, host path, letter case. A path that reaches no folder (out of
// reach, missing) is the same as no other.
bool IsSameServer(const PathResolver& paths, std::string_view first, std::string_view second);

} // namespace pld
