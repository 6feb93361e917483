#pragma once

#include "platform/FileSystem.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace pld::test {

// A FileSystem over another one that counts every call and fails chosen calls on purpose:
// the next N calls of an operation, or every call of an operation on a path containing a
// given text. A failed call does nothing and reports failure as the real one would
// (nothing, false); the inner file system is not called then. ReadFile covers both ways of
// reading a file, ReplaceFile both ways of replacing one. Sync is the end of a DeferredSync scope, which has no path: a failed
// one still ends the inner scope, so that scopes stay paired.
class FaultyFileSystem : public FileSystem {
public:
    enum class Op {
        Status,
        ReadFile,
        ReplaceFile,
        AppendToFile,
        RemoveFile,
        CreateDirectory,
        ListDirectory,
        FindEntry,
        Sync,
    };
    static constexpr std::size_t kOpCount = 9;

    explicit FaultyFileSystem(FileSystem& inner) : m_inner(inner) {}

    // The next `count` calls of `op` fail.
    void FailNext(Op op, int count = 1) { m_failNext[Index(op)] = count; }
    // Every call of `op` on a path containing `part` fails until ClearFailures.
    void FailPath(Op op, std::string part) { m_failPaths.push_back({op, std::move(part)}); }
    void ClearFailures();

    // Calls of `op` so far, failed ones included.
    int Calls(Op op) const { return m_calls[Index(op)]; }
    // Host operations its users said they made beside it (NoteOperationsBeside).
    int OperationsBeside() const { return m_beside; }
    void ResetCounts()
    {
        m_calls.fill(0);
        m_beside = 0;
    }

    std::optional<FileStatus> Status(const std::filesystem::path& path) override;
    std::optional<std::string> ReadFile(const std::filesystem::path& path) override;
    bool ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                          const FileChunkReader& piece) override;
    bool ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write) override;
    bool AppendToFile(const std::filesystem::path& path, std::string_view data) override;
    bool RemoveFile(const std::filesystem::path& path) override;
    bool CreateDirectory(const std::filesystem::path& path) override;
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) override;
    std::optional<std::string> FindEntry(const std::filesystem::path& folder, std::string_view name) override;
    void BeginDeferredSync() override;
    bool EndDeferredSync() override;
    void NoteOperationsBeside(int count) override
    {
        m_beside += count;
        m_inner.NoteOperationsBeside(count);
    }

private:
    struct PathFailure {
        Op op;
        std::string part;
    };
    static std::size_t Index(Op op) { return static_cast<std::size_t>(op); }
    // Counts the call and tells whether it is to fail.
    bool Fails(Op op, const std::filesystem::path& path);

    FileSystem& m_inner;
    std::array<int, kOpCount> m_calls{};
    std::array<int, kOpCount> m_failNext{};
    int m_beside = 0;
    std::vector<PathFailure> m_failPaths;
};

} // namespace pld::test
