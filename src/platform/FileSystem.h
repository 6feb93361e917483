#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

struct FileStatus {
    bool isDirectory = false;
    std::uint64_t size = 0;
    // Last write time in nanoseconds since the Unix epoch, as the file system records it.
    std::int64_t lastWriteNs = 0;
    // What the file is, whatever name reached it: its device and inode.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// Writes the content of a new file through its descriptor (FileDescriptor.h: open for reading
// and writing, empty at the start); false when the content could not be written.
using FileContentWriter = std::function<bool(int file)>;

// Takes the next piece of a file being read; false to stop reading.
using FileChunkReader = std::function<bool(std::string_view piece)>;

// Files read whole are refused above this size, like files that cannot be read: a server's
// files are far smaller, and a huge or sparse file must not take all of the memory.
inline constexpr std::uint64_t kMostFileBytes = std::uint64_t{256} << 20;

// The host file system behind one interface, so that tests can make any operation fail
// on purpose. Paths here are host paths; Windows-form text goes through PathResolver first.
//
// What the host file system refuses, whatever a server's folders hold (a refused call fails
// as one that could not be done):
// - a file is never created, appended to or replaced through a symbolic link: the link is
//   left as it is (a link may still lead to the folders above; it is the last name that
//   counts);
// - only regular files are read, appended to or replaced: a folder, a FIFO or a device is
//   refused without waiting on it, and a file read whole may hold at most kMostFileBytes;
// - a file that this process may not write is not replaced, even where its folder lets the
//   name be taken, as the file server would refuse to write it. A replaced file keeps its
//   mode, and its owner and group as far as the process may set them.
//
// Durability. A replacement is atomic whatever happens: the new content goes to a file that
// has no name yet, or a temporary one beside the target, and takes the target's name only
// when complete, so a process that dies at any point leaves the old file or the new one,
// never part of one. Outside a DeferredSync scope each replacement also reaches the disk
// before it takes the name; inside one, see there.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual std::optional<FileStatus> Status(const std::filesystem::path& path) = 0;
    // The whole file, or nothing when it cannot be read, is no regular file or is larger
    // than kMostFileBytes.
    virtual std::optional<std::string> ReadFile(const std::filesystem::path& path) = 0;
    // Hands the file to `piece` in order, at most chunkBytes at a time, so that a file of any
    // size is read in that much memory. A file is refused as ReadFile refuses it, apart from
    // its size. False when the file cannot be read, a read fails part way or `piece` stops
    // it; the pieces handed until then stay handed. A file system that only reads whole files
    // hands on what ReadFile gives.
    virtual bool ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                                  const FileChunkReader& piece);
    // Replaces the file as a whole with what `write` puts in a new file in the same folder,
    // which keeps the mode, owner and group of the file it replaces. On failure, the
    // writer's included, the new file is removed and the previous file is left as it was;
    // the writer is not called when the name is refused from the start.
    virtual bool ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write) = 0;
    bool ReplaceFile(const std::filesystem::path& path, std::string_view data);
    // Appends, creating the file when missing.
    virtual bool AppendToFile(const std::filesystem::path& path, std::string_view data) = 0;
    virtual bool RemoveFile(const std::filesystem::path& path) = 0;
    virtual bool CreateDirectory(const std::filesystem::path& path) = 0;
    // Entries of a folder in no particular order, without "." and ".."; nothing when the
    // folder cannot be read.
    virtual std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) = 0;
    // The entry of the folder that a case-insensitive file system would open for `name`:
    // `name` itself when it exists, else the first in name order that differs from it only
    // in ASCII case; nothing when there is none or the folder cannot be read.
    virtual std::optional<std::string> FindEntry(const std::filesystem::path& folder, std::string_view name) = 0;

    // The two ends of a DeferredSync scope. Scopes nest and only the outermost one syncs at
    // its end; false when that sync failed.
    virtual void BeginDeferredSync() = 0;
    virtual bool EndDeferredSync() = 0;

    // A new file system of the same kind and settings for another thread, since an instance
    // serves one thread at a time; nothing when this one cannot be shared out, and its users
    // then keep to one thread.
    virtual std::unique_ptr<FileSystem> Fork() { return nullptr; }

    // Told of `count` host file operations that a caller made beside this interface on the
    // files it serves (a lock file's exclusive create, the administration library's event
    // log), so that a file system standing in for a slower one (LatencyFileSystem) charges
    // them as its own. The host's own has nothing to do.
    virtual void NoteOperationsBeside(int /*count*/) {}
};

// Syncs a whole unit of work (one server's files) together instead of file by file.
//
// Inside the scope a new file is not synced by itself: its data and name wait for the end of
// the outermost scope, which syncs every file system written to in the scope at once
// (syncfs: names and contents, and whatever other programs left unsynced there). A file that
// replaces an existing one takes its name only once everything the scope wrote before it,
// itself included, is on disk (one syncfs), so that existing content is never put at risk
// and never gets ahead of the new files written before it. What each moment leaves behind:
// - a process crash, at any point: every file old or new, never half-written;
// - a power loss: every replaced file old or new; every new file written before the last
//   replacement (or before End returned true) new; a newer one missing, or on file systems
//   that write data after names (delayed allocation) also empty or incomplete.
class DeferredSync {
public:
    explicit DeferredSync(FileSystem& files);
    ~DeferredSync();
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;

    // Ends the scope (the destructor does it otherwise); false when the sync failed.
    bool End();

private:
    FileSystem& m_files;
    bool m_open = true;
};

// Opens a regular file for reading without ever waiting on it (a FIFO with no writer would
// hold the open, a device the reads), sharing it so that it may still be replaced or removed
// while open: the descriptor, or -1 with errno set, EINVAL for anything but a regular file.
// Symbolic links are followed.
int OpenRegularFileForReading(const std::filesystem::path& path);

// The real file system of this machine. One thread at a time. Replacements go through a
// temporary file named after the target and its writer (TemporaryFiles.h) where the system
// cannot keep the new file nameless until it is complete.
//
// On Windows a file is opened so that others may still read, write, rename or remove it, and
// replaced by the system's own replacement, which keeps its attributes and access rights;
// every file is flushed by itself before it takes its name, scope or no scope (the system
// syncs no whole volume for an ordinary user), so a DeferredSync scope defers nothing there.
class HostFileSystem : public FileSystem {
public:
    HostFileSystem();
    ~HostFileSystem() override;
    HostFileSystem(const HostFileSystem&) = delete;
    HostFileSystem& operator=(const HostFileSystem&) = delete;

    std::optional<FileStatus> Status(const std::filesystem::path& path) override;
    std::optional<std::string> ReadFile(const std::filesystem::path& path) override;
    bool ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                          const FileChunkReader& piece) override;
    bool ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write) override;
    bool AppendToFile(const std::filesystem::path& path, std::string_view data) override;
    bool RemoveFile(const std::filesystem::path& path) override;
    bool CreateDirectory(const std::filesystem::path& path) override;
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::filesystem::path& path) override;
    // On Linux, folders on local file systems are listed once and then kept up to date from
    // the kernel's change notifications (inotify), so that looking up names that do not exist
    // yet does not list the folder every time; folders elsewhere (network shares, whose other
    // clients' changes are not notified) are listed on every lookup that needs it. On Windows
    // the system's own search for the name gives its stored spelling.
    std::optional<std::string> FindEntry(const std::filesystem::path& folder, std::string_view name) override;
    void BeginDeferredSync() override;
    bool EndDeferredSync() override;
    std::unique_ptr<FileSystem> Fork() override { return std::make_unique<HostFileSystem>(); }

private:
    // What the system's implementation keeps between calls.
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace pld
