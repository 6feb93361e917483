#pragma once

#include "platform/FileSystem.h"

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pld::test {

// A FileSystem over another one that counts every call and fails chosen calls on purpose:
// the next N calls of an operation, or every call of an operation on a path containing a
// given text. A failed call does nothing and reports failure as the real one would
// (nothing, false); the inner file system is not called then. ReadFile covers both ways of
// reading a file, ReplaceFile both ways of replacing one. Sync is the end of a DeferredSync scope, which has no path: a failed
// one still ends the inner scope, so that scopes stay paired.
//
// Fork gives a file system for another thread over a fork of the inner one that shares the
// failures and the counts: a failure set on one holds for all of them.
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

    explicit FaultyFileSystem(FileSystem& inner);

    // The next `count` calls of `op` fail.
    void FailNext(Op op, int count = 1);
    // Every call of `op` on a path containing `part` fails until ClearFailures.
    void FailPath(Op op, std::string part);
    void ClearFailures();

    // Calls of `op` so far, failed ones included.
    int Calls(Op op) const;
    // Host operations its users said they made beside it (NoteOperationsBeside).
    int OperationsBeside() const;
    void ResetCounts();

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
    void NoteOperationsBeside(int count) override;
    std::unique_ptr<FileSystem> Fork() override;

private:
    struct PathFailure {
        Op op;
        std::string part;
    };
    // What the file system and its forks share.
    struct Failures {
        std::mutex mutex;
        std::array<int, kOpCount> calls{};
        std::array<int, kOpCount> failNext{};
        int beside = 0;
        std::vector<PathFailure> failPaths;
    };

    FaultyFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<Failures> failures);
    static std::size_t Index(Op op) { return static_cast<std::size_t>(op); }
    // Counts the call and tells whether it is to fail.
    bool Fails(Op op, const std::filesystem::path& path);

    std::unique_ptr<FileSystem> m_ownInner; // a fork's own inner file system
    FileSystem& m_inner;
    std::shared_ptr<Failures> m_failures;
};

} // namespace pld::test
