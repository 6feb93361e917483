#include "support/FaultyFileSystem.h"

namespace pld::test {

void FaultyFileSystem::ClearFailures()
{
    m_failNext.fill(0);
    m_failPaths.clear();
}

bool FaultyFileSystem::Fails(Op op, const std::filesystem::path& path)
{
    ++m_calls[Index(op)];
    if (m_failNext[Index(op)] > 0) {
        --m_failNext[Index(op)];
        return true;
    }
    for (const PathFailure& failure : m_failPaths)
        if (failure.op == op && path.native().find(failure.part) != std::string::npos)
            return true;
    return false;
}

std::optional<FileStatus> FaultyFileSystem::Status(const std::filesystem::path& path)
{
    return Fails(Op::Status, path) ? std::nullopt : m_inner.Status(path);
}

std::optional<std::string> FaultyFileSystem::ReadFile(const std::filesystem::path& path)
{
    return Fails(Op::ReadFile, path) ? std::nullopt : m_inner.ReadFile(path);
}

bool FaultyFileSystem::ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                                        const FileChunkReader& piece)
{
    return !Fails(Op::ReadFile, path) && m_inner.ReadFileInChunks(path, chunkBytes, piece);
}

bool FaultyFileSystem::ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write)
{
    return !Fails(Op::ReplaceFile, path) && m_inner.ReplaceFileWith(path, write);
}

bool FaultyFileSystem::AppendToFile(const std::filesystem::path& path, std::string_view data)
{
    return !Fails(Op::AppendToFile, path) && m_inner.AppendToFile(path, data);
}

bool FaultyFileSystem::RemoveFile(const std::filesystem::path& path)
{
    return !Fails(Op::RemoveFile, path) && m_inner.RemoveFile(path);
}

bool FaultyFileSystem::CreateDirectory(const std::filesystem::path& path)
{
    return !Fails(Op::CreateDirectory, path) && m_inner.CreateDirectory(path);
}

std::optional<std::vector<DirectoryEntry>> FaultyFileSystem::ListDirectory(const std::filesystem::path& path)
{
    return Fails(Op::ListDirectory, path) ? std::nullopt : m_inner.ListDirectory(path);
}

std::optional<std::string> FaultyFileSystem::FindEntry(const std::filesystem::path& folder, std::string_view name)
{
    return Fails(Op::FindEntry, folder) ? std::nullopt : m_inner.FindEntry(folder, name);
}

void FaultyFileSystem::BeginDeferredSync()
{
    m_inner.BeginDeferredSync();
}

bool FaultyFileSystem::EndDeferredSync()
{
    const bool fails = Fails(Op::Sync, {});
    return m_inner.EndDeferredSync() && !fails;
}

} // namespace pld::test
