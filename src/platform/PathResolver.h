#pragma once

#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/NetworkMounts.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

// The folder a path reaches, whatever its spelling: the device and inode of the folder.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FolderIdentity&) const = default;
};

// Turns the text form of a path that the user gave and the files store (F:\PLD, F:PLD.INI,
// \\SERVER\SHARE\PLD, /srv/pld, a relative path) into a host path.
//
// "\" and "/" both separate. Drive letters come from the drive table; a network name goes
// through the drive whose network name it starts with, else through a mounted share (the
// longest matching name wins). On Windows, where drive letters and network names are the
// system's own, a drive or network name that neither knows is taken as the system takes it. "." and ".." are applied to the text and never leave a drive,
// a share or "/"; a relative text is taken from the current directory and may go above it.
// The program upper-cases paths as Windows does while the server folders come from
// case-insensitive file systems, so each component takes the name of an existing entry: the
// exact name when there is one, else the first in name order that differs only in ASCII case.
// A component that does not exist, and everything after it, keeps the case it was given, so
// that a new file is created as named. The last folder is looked into first
// (FileSystem::FindEntry): a text spelled as the files are, or naming a new file in a folder
// spelled so, costs that look-up and at most one status call; only folders spelled otherwise
// are matched name by name.
//
// On Linux a drive or network name that the table and the mounts do not know gives a path below
// /dev/null/unreachable, which can be neither read nor created, and so never names a host file.
// On Windows so does a text that the system would take for a device (CON, \\.\PIPE\...).
class PathResolver {
public:
    // Keeps a copy of the drive table: later changes to the table are not seen.
    PathResolver(const DriveTable& drives, FileSystem& fileSystem, std::vector<NetworkMount> mounts = {});
    // The same drives and network names over another file system (another thread's).
    PathResolver(const PathResolver& other, FileSystem& fileSystem);

    std::filesystem::path Resolve(std::string_view text) const;
    // The folder the text reaches, symbolic links followed, so that F:\PLD, \\SERVER\SHARE\PLD,
    // /srv/pld and f:\pld compare equal when they name one folder; nothing when the text
    // reaches no folder (out of reach, missing, a file).
    std::optional<FolderIdentity> IdentifyFolder(std::string_view text) const;
    const DriveTable& Drives() const { return m_drives; }

private:
    struct NetworkRoot {
        std::vector<std::string> components; // server, share, folders below the share
        std::filesystem::path hostDirectory;
    };

    // The system's part: a text that starts with a drive or network name that the table and
    // the mounts do not know, or with a single separator; an empty text where there is no
    // current directory to start from. `components` are the names of the text, dots applied
    // where they cannot leave a drive or a share.
    std::filesystem::path ResolveUnmapped(std::string_view text, const std::vector<std::string_view>& components) const;
    // The root whose network name is the longest prefix of these components, or null.
    const NetworkRoot* FindNetworkRoot(const std::vector<std::string_view>& components) const;
    std::filesystem::path MatchExisting(std::filesystem::path directory,
                                        const std::vector<std::string_view>& components) const;

    DriveTable m_drives;
    FileSystem& m_fileSystem;
    std::vector<NetworkRoot> m_networkRoots;
};

// The 8.3 short form of a path of the system's, "" when the system gives none. Linux has no
// short names, so there is never one: where the program keeps "the short form when the system
// gives one", the path itself stands in.
std::string ShortPathName(std::string_view path);

} // namespace pld
