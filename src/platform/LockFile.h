#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

#include "platform/FileSystem.h"

namespace pld {

// Who holds a lock file, as its holder wrote it.
struct LockHolder {
    std::string host;
    long process = 0;
    std::string started; // the holder's own date and time text
};

// A lock file that several processes, on this machine or on others sharing the folder, use to
// take turns: the file is created exclusively and names its holder (host, process and the
// process's start, so that a reused process id is told apart). A lock is stale, and is taken
// over, when its holder is a process of this host that is gone, or when the file is older than
// kStaleAge whatever its holder (a holder on another machine cannot be asked). Takeover moves
// the stale file aside under a name of our own first, so that two processes taking over at once
// cannot both win, and a lock created meanwhile is put back.
//
// A process may take the same lock more than once (by any path that reaches the same folder,
// from any thread): the file is removed when the last of its holders lets go. Symbolic links are never followed:
// a link at the lock's name is a foreign file, stale by its age.
//
// The lock works on the host's files itself, for the exclusive create and the identity checks
// that FileSystem does not offer; the file system of the folder is told of each operation
// (FileSystem::NoteOperationsBeside).
class LockFile {
public:
    static constexpr std::chrono::minutes kStaleAge{10};

    enum class Result {
        Acquired,
        Held,       // a live lock of another process: see Holder()
        Unlockable, // the file cannot be made (no such folder, no permission): nothing to wait for
    };

    // `path` names the lock file, a host path on `files`; `started` is this process's date and
    // time text to record.
    LockFile(FileSystem& files, std::filesystem::path path, std::string started);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // One attempt: creates the file, or takes over a stale one.
    Result TryAcquire();
    // The holder of the live lock that the last attempt met (empty fields when unreadable).
    const LockHolder& Holder() const { return m_holder; }
    bool Acquired() const { return m_acquired; }
    // Removes the file when this is its last holder in the process and the file is still ours.
    void Release();

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // Takes the file, creating it or taking over a stale one, while no other thread of this
    // process tries the same folder.
    Result TakeFile();
    Result Create();
    // Tells the other threads of this process what came of TakeFile.
    void Publish(Result result);
    // Whether the lock met is stale; notes its holder.
    bool IsStale(std::chrono::system_clock::time_point modified);
    // Moves the stale file aside and removes it; false when what was moved was not that file.
    bool RemoveStale(const Identity& stale);
    void Note(int operations) { m_files.NoteOperationsBeside(operations); }

    FileSystem& m_files;
    std::filesystem::path m_path;
    std::string m_started;
    LockHolder m_holder;
    std::string m_judged; // the text of the lock last judged
    bool m_acquired = false;
    Identity m_folder; // the folder the lock is in, shared by the holders of this process
    // The file this object made, and its text.
    Identity m_made;
    std::string m_madeText;
};

// The text a lock file holds for a holder ("Host=", "Process=", "ProcessStart=", "Started="
// lines), and the holder read back from such text; nothing when it names no process.
std::string LockFileText(const LockHolder& holder, unsigned long long processStart);
struct LockFileContent {
    LockHolder holder;
    unsigned long long processStart = 0; // 0 when not recorded
};
std::optional<LockFileContent> ParseLockFile(const std::string& text);

} // namespace pld
