/*
 * Gives FileSystem its non-virtual helpers and default behaviour, and implements DeferredSync as a
 * guard that begins a sync scope when built and ends it exactly once.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <utility>

namespace pld {

// The default reads the whole file and slices it, so it holds no less memory than ReadFile; 10
// bytes at 4 per chunk give pieces of 4, 4 and 2.
bool FileSystem::ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                                  const FileChunkReader& piece)
{
    const std::optional<std::string> whole = ReadFile(path);
    if (!whole)
        return false;
    const std::string_view rest = *whole;
    // A chunk size of 0 would never advance the loop, so it is raised to 1.
    chunkBytes = std::max<std::size_t>(chunkBytes, 1);
    for (std::size_t at = 0; at < rest.size(); at += chunkBytes) {
        if (!piece(rest.substr(at, chunkBytes)))
            return false;
    }
    return true;
}

bool FileSystem::ReplaceFile(const std::filesystem::path& path, std::string_view data)
{
    return ReplaceFileWith(path, [data](int file) { return WriteAll(file, data); });
}

DeferredSync::DeferredSync(FileSystem& files) : m_files(files)
{
    m_files.BeginDeferredSync();
}

DeferredSync::~DeferredSync()
{
    End();
}

bool DeferredSync::End()
{
    // The first call ends the scope and returns the sync result; later calls, the destructor's
    // included, return true without syncing again.
    return !std::exchange(m_open, false) || m_files.EndDeferredSync();
}

} // namespace pld
