/*
 * Answers questions about files named in the program's text form by resolving each path through
 * the resolver and asking the host file system. The status queries all go through Status, so a
 * path the file system reports no status for reads as absent, not a folder, and without size or
 * time. Both searches split the text once in ListSearchFolder into a folder to list and a final
 * pattern, then filter that listing with MatchesWildcard.
 */
#include "platform/ServerFiles.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/WildcardMatch.h"

#include <algorithm>

namespace pld {

ServerFiles::ServerFiles(const PathResolver& resolver, FileSystem& fileSystem)
    : m_resolver(resolver), m_fileSystem(fileSystem)
{
}

std::optional<FileStatus> ServerFiles::Status(std::string_view path) const
{
    return m_fileSystem.Status(m_resolver.Resolve(path));
}

bool ServerFiles::Exists(std::string_view path) const
{
    return Status(path).has_value();
}

bool ServerFiles::IsDirectory(std::string_view path) const
{
    const std::optional<FileStatus> status = Status(path);
    return status && status->isDirectory;
}

std::optional<std::uint64_t> ServerFiles::Size(std::string_view path) const
{
    const std::optional<FileStatus> status = Status(path);
    return status ? std::optional<std::uint64_t>(status->size) : std::nullopt;
}

std::optional<std::int64_t> ServerFiles::LastWriteTime(std::string_view path) const
{
    const std::optional<FileStatus> status = Status(path);
    return status ? std::optional<std::int64_t>(status->lastWriteNs) : std::nullopt;
}

ServerFiles::Search ServerFiles::ListSearchFolder(std::string_view search) const
{
    // The pattern starts after the last backslash or slash, else after a drive prefix (two
    // characters) when StartsWithDrive holds, else at the start: "F:\PLD\LOGS\*.DEF" gives folder
    // "F:\PLD\LOGS\" and pattern "*.DEF", and "F:*.DEF" gives folder "F:" and pattern "*.DEF".
    std::size_t patternStart = search.find_last_of("\\/");
    if (patternStart != std::string_view::npos)
        ++patternStart;
    else
        patternStart = StartsWithDrive(search) ? 2 : 0;
    const std::string_view folder = search.substr(0, patternStart);
    // The pattern is a view into the caller's text, so the returned Search must not outlive it.
    return {m_fileSystem.ListDirectory(m_resolver.Resolve(folder)), search.substr(patternStart)};
}

std::vector<std::string> ServerFiles::ListFiles(std::string_view search) const
{
    const Search found = ListSearchFolder(search);
    std::vector<std::string> names;
    if (!found.entries)
        return names;
    for (const DirectoryEntry& entry : *found.entries) {
        // Folders are left out even when their names match.
        if (!entry.isDirectory && MatchesWildcard(found.pattern, entry.name))
            names.push_back(entry.name);
    }
    // Names equal but for case keep a fixed order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int order = CompareIgnoreCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

bool ServerFiles::SearchFindsAnything(std::string_view search) const
{
    const Search found = ListSearchFolder(search);
    if (!found.entries)
        return false;
    // The listing does not hold "." and "..", yet a Windows search of a listable folder meets
    // them, so a pattern matching either finds something even in an empty folder.
    if (MatchesWildcard(found.pattern, ".") || MatchesWildcard(found.pattern, ".."))
        return true;
    return std::any_of(found.entries->begin(), found.entries->end(),
                       [&](const DirectoryEntry& entry) { return MatchesWildcard(found.pattern, entry.name); });
}

} // namespace pld
