#pragma once

#include "platform/FileSystem.h"

#include <chrono>
#include <functional>
#include <memory>

namespace pld {

// A file system over another one that waits a fixed delay for every file operation it
// passes on, as a server folder reached across a wide-area network costs a round trip per
// operation: for tests, the network benchmark and demonstrations (pldadd-cli distribute
// --latency). What it passes on is left as it is.
//
// Delays per call, whatever its outcome:
// - Status, ReadFile, AppendToFile, RemoveFile, CreateDirectory, ListDirectory: one each;
// - ReplaceFileWith: kReplaceOperations, the steps of a replacement on a share (create the
//   new file, write it, sync it, rename it over the target);
// - FindEntry: one for the status call that finds a name spelled as stored, one more when it
//   is not found so (a share's folders are listed for that, never cached);
// - the end of the outermost DeferredSync scope: one, for its sync; its start none;
// - NoteOperationsBeside(count): count.
//
// An instance serves one thread, as the file system it wraps; separate instances (Fork) wait
// each on its own thread, so that work spread over threads overlaps its delays.
class LatencyFileSystem : public FileSystem {
public:
    using Delay = std::chrono::microseconds;
    // Waits on the calling thread; tests count instead. Forks share it and call it from their
    // own threads.
    using Sleeper = std::function<void(Delay)>;

    static constexpr int kReplaceOperations = 4;

    // Over a file system that outlives this one.
    LatencyFileSystem(FileSystem& inner, Delay delay, Sleeper sleep = {});
    // Over a file system of its own.
    LatencyFileSystem(std::unique_ptr<FileSystem> inner, Delay delay, Sleeper sleep = {});

    Delay DelayPerOperation() const { return m_delay; }

    std::optional<FileStatus> Status(const std::filesystem::path& path) override;
    std::optional<std::string> ReadFile(const std::filesystem::path& path) override;
    bool ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write) override;
    bool AppendToFile(const std::filesystem::path& path, std::string_view data) override;
    bool RemoveFile(const std::filesystem::path& path) override;
    bool CreateDirectory(const std::filesystem::path& path) override;
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) override;
    std::optional<std::string> FindEntry(const std::filesystem::path& folder, std::string_view name) override;
    void BeginDeferredSync() override;
    bool EndDeferredSync() override;
    // The same delay and sleeper over a fork of the inner file system; nothing when that
    // cannot fork.
    std::unique_ptr<FileSystem> Fork() override;
    void NoteOperationsBeside(int count) override;

private:
    void Wait(int operations);

    std::unique_ptr<FileSystem> m_owned;
    FileSystem& m_inner;
    Delay m_delay;
    Sleeper m_sleep;
    int m_syncDepth = 0;
};

} // namespace pld
