#pragma once

#include "platform/FileSystem.h"
#include "platform/PathResolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

// Questions about files named in the program's text form (F:\PLD\LOGS\*.DEF), answered
// through the resolver on the host file system.
class ServerFiles {
public:
    ServerFiles(const PathResolver& resolver, FileSystem& fileSystem);

    std::optional<FileStatus> Status(std::string_view path) const;
    bool Exists(std::string_view path) const;
    bool IsDirectory(std::string_view path) const;
    std::optional<std::uint64_t> Size(std::string_view path) const;
    // Nanoseconds since the Unix epoch, as the file system records it.
    std::optional<std::int64_t> LastWriteTime(std::string_view path) const;

    // Names of the files (not folders) in the folder of the search text whose names match its
    // last component (see MatchesWildcard), in name order ignoring ASCII case. Empty when the
    // folder cannot be listed.
    std::vector<std::string> ListFiles(std::string_view search) const;
    // Whether a Windows file search for the text finds any entry, files and folders alike.
    // An existing folder holds its own "." and ".." entries there, so "LOGS\*.*" finds
    // something whenever LOGS is a folder, even an empty one.
    bool SearchFindsAnything(std::string_view search) const;

private:
    struct Search {
        std::optional<std::vector<DirectoryEntry>> entries;
        std::string_view pattern;
    };
    Search ListSearchFolder(std::string_view search) const;

    const PathResolver& m_resolver;
    FileSystem& m_fileSystem;
};

} // namespace pld
