#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace pld {

// A lock file this process made and holds open to renew it (LockFile.cpp).
struct OwnLockFile;

// Who holds a lock file, as its holder wrote it, with every control character shown as \x1B
// and the like (the text comes from any computer and ends up in messages and session files).
struct LockHolder {
    std::string host;
    long process = 0;
    std::string started; // the holder's own date and time text
};

// A lock file that several processes, on this machine or on others sharing the folder, use to
// take turns. The file takes its name whole with its holder's lines (host, process and the
// process's start, so that a reused process id is told apart): written under a temporary name
// and linked, or, where the folder cannot link, created exclusively and then written. Its
// holder renews it (kRenewEvery, from a thread of its own, whatever the process is doing).
//
// A lock met is stale, and is taken over, when its holder is a process of this host that is
// gone; a lock of another computer (or one without a holder's lines yet) when it has not
// changed for kUnrenewedSpan, as this object measures on the clock its caller reads: no file
// time is ever compared with the local clock. Takeovers are made one at a time under a second
// lock file beside it (the lock's name with ".TAKEOVER"), which judges the lock again before
// moving it aside and puts back anything moved that was not the file judged; what was set
// aside has a name that tells its process (TemporaryFiles.h), so that a takeover cut short
// leaves nothing that the next distribution does not remove.
//
// A process may take the same lock more than once (by any path that reaches the same folder,
// from any thread): the file is removed when the last of its holders lets go. A symbolic link,
// a folder or anything else but a regular file at the lock's name is never followed, removed
// or taken over: the lock is refused, and Refusal() says why.
//
// The lock works on the host's files itself, for the exclusive create and the identity checks
// that FileSystem does not offer; the file system of the folder is told of each operation
// (FileSystem::NoteOperationsBeside), the renewals apart, which no caller waits for.
class LockFile {
public:
    static constexpr std::chrono::seconds kRenewEvery{5};
    static constexpr std::chrono::minutes kUnrenewedSpan{2};

    enum class Result {
        Acquired,
        Held,       // a live lock of another process: see Holder()
        Refused,    // something that is no lock file holds the name, or none can be made: see Refusal()
        Unlockable, // nothing can be made in the folder (no such folder, no permission, no space)
    };

    // `path` names the lock file, a host path on `files`; `started` is this process's date and
    // time text to record.
    LockFile(FileSystem& files, std::filesystem::path path, std::string started);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // One attempt: creates the file, or takes over a stale one. `now` is the caller's own
    // clock (any start, never going back), over which locks of other computers are watched.
    Result TryAcquire(std::chrono::milliseconds now);
    // The holder of the live lock that the last attempt met (empty fields when unreadable).
    const LockHolder& Holder() const { return m_holder; }
    // Whether the lock that the last attempt met is one judged by its renewals and has not
    // changed since this object first met it: waited for, it may turn stale.
    bool Unrenewed() const { return m_unrenewed; }
    // Why the last attempt was refused: what holds the name ("is a symbolic link, which is
    // never removed") or why no file could be made.
    const std::string& Refusal() const { return m_refusal; }
    bool Acquired() const { return m_acquired; }
    // Removes the file when this is its last holder in the process and the file is still ours.
    void Release();

    // Renews every lock this process holds now, as its renewing thread does every kRenewEvery:
    // the file's text changes while its holder's lines stay. How many were renewed.
    static int RenewHeldLocks();

private:
    // What a look at a name found: a lock file's identity, time, size and text.
    struct Sighting {
        enum class Kind { None, File, Link, Folder, Other, Unreadable } kind = Kind::None;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t size = 0;
        std::string text;
        bool operator==(const Sighting&) const = default;
    };
    // A lock file watched over the caller's clock.
    struct Watch {
        std::optional<Sighting> seen;
        std::chrono::milliseconds since{0}; // when it was first seen as it is
        bool changed = false;               // it changed while watched
    };
    enum class Verdict { Live, Stale, NoLock };

    // Takes the file, creating it or taking over a stale one, while no other thread of this
    // process tries the same folder.
    Result TakeFile();
    // Makes the lock file, or the takeover lock beside it, at `path`: linked from a temporary
    // name, or created exclusively where the folder cannot link. `made` is the file when
    // Acquired.
    Result Make(const std::filesystem::path& path, std::shared_ptr<OwnLockFile>& made);
    Result MakeLinked(const std::filesystem::path& path, OwnLockFile& file, int& linkError);
    Result MakeExclusively(const std::filesystem::path& path, OwnLockFile& file);
    // Takes over the lock judged stale, one takeover at a time; Acquired with a new lock made.
    Result TakeOver(const Sighting& judged);
    // Judges what a look at a lock's name found; notes its holder, whether it is unrenewed and
    // why it is no lock.
    Verdict Judge(const Sighting& lock, Watch& watch);
    // Moves the file judged stale aside and removes it; false when what was moved was not that
    // file, which is put back.
    bool RemoveStale(const std::filesystem::path& path, const Sighting& judged);
    // Removes a file this process made at `path` if it is still the one there.
    void RemoveOwn(const std::filesystem::path& path, const OwnLockFile& file);
    // Tells the other threads of this process what came of TakeFile.
    void Publish(Result result);
    Sighting Look(const std::filesystem::path& path);
    void Note(int operations) { m_files.NoteOperationsBeside(operations); }

    FileSystem& m_files;
    std::filesystem::path m_path;
    std::filesystem::path m_takeoverPath;
    std::string m_started;
    std::chrono::milliseconds m_now{0};
    LockHolder m_holder;
    bool m_unrenewed = false;
    std::string m_refusal;
    bool m_acquired = false;
    std::uint64_t m_folderDevice = 0;
    std::uint64_t m_folderInode = 0;
    std::shared_ptr<OwnLockFile> m_made; // the file this object made, until it is published
    Watch m_lockWatch;
    Watch m_takeoverWatch;
};

// The text a lock file holds for a holder ("Host=", "Process=", "ProcessStart=", "Started="
// lines), and the holder read back from such text; nothing when it names no process. A
// renewed lock has a "Renewed=" line after them, which readers leave aside.
std::string LockFileText(const LockHolder& holder, unsigned long long processStart);
struct LockFileContent {
    LockHolder holder;
    unsigned long long processStart = 0; // 0 when not recorded
};
std::optional<LockFileContent> ParseLockFile(const std::string& text);

} // namespace pld
