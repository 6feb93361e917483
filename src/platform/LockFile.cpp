#include "platform/LockFile.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/Machine.h"
#include "platform/TemporaryFiles.h"
#include "platform/Text.h"

namespace pld {

// A lock file this process made, open so that it can be renewed in place: its text grows by a
// "Renewed=" line whose count changes, the holder's lines before it staying as they were.
struct OwnLockFile {
    int fd = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string lines; // the holder's lines, as made
    std::mutex renewing;
    unsigned long renewals = 0; // under `renewing`

    OwnLockFile() = default;
    OwnLockFile(const OwnLockFile&) = delete;
    OwnLockFile& operator=(const OwnLockFile&) = delete;
    ~OwnLockFile()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Writes the holder's lines to the new file and notes what the file is; false on an error,
    // errno telling it.
    bool Write()
    {
        struct stat status {};
        if (::write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()) || ::fstat(fd, &status) != 0)
            return false;
        device = status.st_dev;
        inode = status.st_ino;
        return true;
    }
    bool Sync() const { return ::fdatasync(fd) == 0; }

    // Whether `text`, read at the lock's name, is this file's, whatever renewal it shows.
    bool Wrote(std::string_view text) const { return text.starts_with(lines); }

    bool Renew()
    {
        const std::lock_guard guard(renewing);
        const std::string text = lines + "Renewed=" + std::to_string(++renewals) + "\r\n";
        // Never shorter than before, so written over the old text in place; synced, as other
        // computers only see what reached the file server.
        return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) && Sync();
    }
};

namespace {

// A lock file is a few short lines; anything longer is no lock of ours.
constexpr std::size_t kMostLockBytes = 4096;
// What is kept of each field a lock file names, before its control characters are shown.
constexpr std::size_t kMostFieldBytes = 100;

std::string HostName()
{
    const std::string name = MachineName();
    return name.empty() ? "unknown" : name;
}

// A process of this machine that still runs and, where its start was recorded, is the one
// that started then rather than a later one given the same id.
bool ProcessRuns(long process, unsigned long long recordedStart)
{
    return pld::ProcessRuns(process) && (recordedStart == 0 || ProcessStartTime(process) == recordedStart);
}

// A field of a lock file as it may be shown and recorded: cut short, control characters
// shown as \x1B and the like, so that no byte of it can end a line or drive a terminal.
std::string ShownField(std::string_view value)
{
    value = value.substr(0, kMostFieldBytes);
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            shown += Format("\\x%02X", static_cast<unsigned>(byte));
        else
            shown += c;
    }
    return shown;
}

// Errors of a file's creation that no write to the folder would escape either: the folder
// is out of reach, read-only or full, and the server is reported as such by its writes.
bool NothingCanBeWritten(int error)
{
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == EROFS || error == ENOSPC ||
           error == EDQUOT;
}

// Errors by which a file system says it cannot make hard links at all.
bool CannotLink(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// The locks this process holds, by the folder they are in (a lock taken again through another
// path to the same folder, or by another thread, joins the first), and the thread that renews
// them while there are any.
class HeldLocks {
public:
    struct Entry {
        int holders = 0;
        // A thread is making the file: the others wait for it instead of meeting its file as
        // another process's.
        bool making = false;
        std::shared_ptr<OwnLockFile> file;
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;

    ~HeldLocks() { StopRenewing(true); }

    std::mutex mutex;
    std::condition_variable changed;
    std::map<Key, Entry> entries; // under `mutex`

    // Starts the renewing thread unless it runs.
    void StartRenewing()
    {
        const std::lock_guard thread(m_threadMutex);
        if (m_renewer.joinable())
            return;
        {
            const std::lock_guard guard(mutex);
            m_stop = false;
        }
        m_renewer = std::thread([this] { RenewWhileHeld(); });
    }

    // Ends the renewing thread when no lock is held, or whatever is held when `always`.
    void StopRenewing(bool always = false)
    {
        const std::lock_guard thread(m_threadMutex);
        if (!m_renewer.joinable())
            return;
        {
            const std::lock_guard guard(mutex);
            if (!always && !entries.empty())
                return;
            m_stop = true;
        }
        m_wake.notify_all();
        m_renewer.join();
    }

    // The files held now, to be renewed outside the mutex.
    std::vector<std::shared_ptr<OwnLockFile>> Files()
    {
        std::vector<std::shared_ptr<OwnLockFile>> files;
        for (const auto& [key, entry] : entries) {
            if (entry.file)
                files.push_back(entry.file);
        }
        return files;
    }

    // Links are refused on the file systems of these devices: their locks are made exclusively.
    bool LinksRefusedOn(std::uint64_t device)
    {
        const std::lock_guard guard(mutex);
        return m_noLinks.contains(device);
    }
    void RefuseLinksOn(std::uint64_t device)
    {
        const std::lock_guard guard(mutex);
        m_noLinks.insert(device);
    }

private:
    void RenewWhileHeld()
    {
        std::unique_lock guard(mutex);
        while (!m_wake.wait_for(guard, LockFile::kRenewEvery, [this] { return m_stop; })) {
            const std::vector<std::shared_ptr<OwnLockFile>> files = Files();
            guard.unlock();
            for (const std::shared_ptr<OwnLockFile>& file : files)
                file->Renew();
            guard.lock();
        }
    }

    std::mutex m_threadMutex; // taken before `mutex`, for the start and end of the thread
    std::thread m_renewer;
    std::condition_variable m_wake;
    bool m_stop = false;     // under `mutex`
    std::set<std::uint64_t> m_noLinks; // under `mutex`
};

HeldLocks& Held()
{
    static HeldLocks held;
    return held;
}

} // namespace

std::string LockFileText(const LockHolder& holder, unsigned long long processStart)
{
    return "Host=" + holder.host + "\r\nProcess=" + std::to_string(holder.process) +
           "\r\nProcessStart=" + std::to_string(processStart) + "\r\nStarted=" + holder.started + "\r\n";
}

std::optional<LockFileContent> ParseLockFile(const std::string& text)
{
    LockFileContent content;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "Host")
            content.holder.host = ShownField(value);
        else if (key == "Process")
            content.holder.process = LeadingInteger(value);
        else if (key == "ProcessStart")
            content.processStart = std::strtoull(std::string(value).c_str(), nullptr, 10);
        else if (key == "Started")
            content.holder.started = ShownField(value);
    }
    if (content.holder.process <= 0)
        return std::nullopt;
    return content;
}

LockFile::LockFile(FileSystem& files, std::filesystem::path path, std::string started)
    : m_files(files), m_path(std::move(path)), m_takeoverPath(m_path.string() + ".TAKEOVER"),
      m_started(std::move(started))
{
}

LockFile::~LockFile()
{
    Release();
}

LockFile::Result LockFile::TryAcquire(std::chrono::milliseconds now)
{
    if (m_acquired)
        return Result::Acquired;
    m_now = now;
    m_holder = {};
    m_unrenewed = false;
    m_refusal.clear();
    struct stat folder {};
    Note(1);
    if (::stat(m_path.parent_path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return Result::Unlockable;
    m_folderDevice = folder.st_dev;
    m_folderInode = folder.st_ino;
    const HeldLocks::Key key{m_folderDevice, m_folderInode};
    HeldLocks& held = Held();
    {
        std::unique_lock guard(held.mutex);
        held.changed.wait(guard, [&] {
            const auto entry = held.entries.find(key);
            return entry == held.entries.end() || !entry->second.making;
        });
        if (const auto entry = held.entries.find(key); entry != held.entries.end()) {
            ++entry->second.holders;
            m_acquired = true;
            return Result::Acquired;
        }
        held.entries[key].making = true;
    }
    Result result = Result::Unlockable;
    try {
        result = TakeFile();
    } catch (...) {
        Publish(Result::Unlockable);
        throw;
    }
    Publish(result);
    m_acquired = result == Result::Acquired;
    return result;
}

void LockFile::Publish(Result result)
{
    HeldLocks& held = Held();
    {
        const std::lock_guard guard(held.mutex);
        const HeldLocks::Key key{m_folderDevice, m_folderInode};
        if (result == Result::Acquired)
            held.entries[key] = {1, false, std::move(m_made)};
        else
            held.entries.erase(key);
    }
    held.changed.notify_all();
    m_made.reset();
    if (result == Result::Acquired)
        held.StartRenewing();
}

LockFile::Result LockFile::TakeFile()
{
    // A lock let go of meanwhile lets the next attempt create the file at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result made = Make(m_path, m_made);
        if (made != Result::Held)
            return made;
        const Sighting lock = Look(m_path);
        if (lock.kind == Sighting::Kind::None)
            continue; // let go meanwhile
        const Verdict verdict = Judge(lock, m_lockWatch);
        if (verdict == Verdict::NoLock)
            return Result::Refused;
        if (verdict == Verdict::Live)
            return Result::Held;
        return TakeOver(lock);
    }
    return Result::Held;
}

LockFile::Result LockFile::Make(const std::filesystem::path& path, std::shared_ptr<OwnLockFile>& made)
{
    const LockHolder self{HostName(), static_cast<long>(::getpid()), m_started};
    auto file = std::make_shared<OwnLockFile>();
    file->lines = LockFileText(self, ProcessStartTime(self.process));
    HeldLocks& held = Held();
    Result result = Result::Unlockable;
    if (held.LinksRefusedOn(m_folderDevice)) {
        result = MakeExclusively(path, *file);
    } else {
        int linkError = 0;
        result = MakeLinked(path, *file, linkError);
        if (result == Result::Refused && CannotLink(linkError)) {
            held.RefuseLinksOn(m_folderDevice);
            result = MakeExclusively(path, *file);
        } else if (result == Result::Refused) {
            m_refusal = std::string("cannot be made (") + std::strerror(linkError) + ")";
        }
    }
    if (result == Result::Acquired)
        made = std::move(file);
    return result;
}

LockFile::Result LockFile::MakeLinked(const std::filesystem::path& path, OwnLockFile& file, int& linkError)
{
    // The file takes its name whole, with its holder's lines: one found empty could not be
    // told from one being written. It is written under a temporary name of this process
    // first, which the next distribution removes if we die before it is linked.
    static std::atomic<unsigned int> serial = 0;
    const TemporaryWriter writer = ThisWriter();
    std::filesystem::path temporary;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temporary = path.parent_path() / TemporaryNameFor(path.filename().string(), writer, ++serial);
        Note(1);
        file.fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.fd < 0 && errno != EEXIST)
            return Result::Unlockable;
    }
    if (file.fd < 0)
        return Result::Unlockable;
    Note(1); // the write
    const bool written = file.Write();
    // A link is made only where no file, link or folder has the name: as exclusive as a create.
    Note(2); // the link and the temporary name's removal
    const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
    linkError = linked || !written ? 0 : errno;
    ::unlink(temporary.c_str());
    // Synced once it holds the name, for the other computers, which see only what reached the
    // file server; until then they take it for a lock without a holder, which they wait for.
    if (linked) {
        Note(1);
        if (file.Sync())
            return Result::Acquired;
        linkError = errno;
        RemoveOwn(path, file);
        return Result::Refused;
    }
    ::close(std::exchange(file.fd, -1));
    if (!written)
        return Result::Unlockable;
    return linkError == EEXIST ? Result::Held : Result::Refused;
}

LockFile::Result LockFile::MakeExclusively(const std::filesystem::path& path, OwnLockFile& file)
{
    // Where the file system cannot link, the file is created exclusively and written at once;
    // until its lines are there, others take it for a lock without a holder, which they wait for.
    Note(1);
    file.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file.fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            return Result::Held;
        if (NothingCanBeWritten(error))
            return Result::Unlockable;
        m_refusal = std::string("cannot be made (") + std::strerror(error) + ")";
        return Result::Refused;
    }
    Note(2); // the write and its sync
    if (file.Write() && file.Sync())
        return Result::Acquired;
    m_refusal = std::string("cannot be written (") + std::strerror(errno) + ")";
    Note(1);
    ::unlink(path.c_str());
    return Result::Refused;
}

LockFile::Sighting LockFile::Look(const std::filesystem::path& path)
{
    Sighting sighting;
    struct stat status {};
    Note(1);
    if (::lstat(path.c_str(), &status) != 0) {
        sighting.kind = errno == ENOENT ? Sighting::Kind::None : Sighting::Kind::Unreadable;
        return sighting;
    }
    sighting.device = status.st_dev;
    sighting.inode = status.st_ino;
    sighting.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    sighting.size = status.st_size;
    if (S_ISLNK(status.st_mode))
        sighting.kind = Sighting::Kind::Link;
    else if (S_ISDIR(status.st_mode))
        sighting.kind = Sighting::Kind::Folder;
    else if (!S_ISREG(status.st_mode))
        sighting.kind = Sighting::Kind::Other;
    if (sighting.kind != Sighting::Kind::None)
        return sighting;
    sighting.kind = Sighting::Kind::File;
    Note(1);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return sighting; // gone meanwhile: seen without text, and looked at again next time
    char buffer[kMostLockBytes];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0)
        sighting.text.assign(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return sighting;
}

LockFile::Verdict LockFile::Judge(const Sighting& lock, Watch& watch)
{
    m_holder = {};
    m_unrenewed = false;
    switch (lock.kind) {
    case Sighting::Kind::Link: m_refusal = "is a symbolic link, which is never removed"; return Verdict::NoLock;
    case Sighting::Kind::Folder: m_refusal = "is a folder"; return Verdict::NoLock;
    case Sighting::Kind::Other: m_refusal = "is not a regular file"; return Verdict::NoLock;
    case Sighting::Kind::Unreadable: return Verdict::Live; // nothing to judge it by
    case Sighting::Kind::None:
    case Sighting::Kind::File: break;
    }
    const std::optional<LockFileContent> content = ParseLockFile(lock.text);
    if (content)
        m_holder = content->holder;
    if (content && EqualsIgnoreCase(content->holder.host, HostName()))
        return ProcessRuns(content->holder.process, content->processStart) ? Verdict::Live : Verdict::Stale;
    // Another computer's holder cannot be asked, and its clock is not ours: its lock is live
    // while it changes, as its holder renews it, over a span of our own clock. So is a file
    // without a holder's lines yet, which its maker may still be writing.
    if (!watch.seen || *watch.seen != lock) {
        watch.changed = watch.seen.has_value();
        watch.seen = lock;
        watch.since = m_now;
    }
    m_unrenewed = !watch.changed;
    return m_now - watch.since >= kUnrenewedSpan ? Verdict::Stale : Verdict::Live;
}

LockFile::Result LockFile::TakeOver(const Sighting& judged)
{
    // One takeover at a time: two runs that judged the same lock stale would otherwise move
    // aside, in turn, the stale file and the live one that the first made in its place.
    std::shared_ptr<OwnLockFile> token;
    const Result taken = Make(m_takeoverPath, token);
    if (taken == Result::Held) {
        const Sighting other = Look(m_takeoverPath);
        if (other.kind == Sighting::Kind::None)
            return Result::Held; // done meanwhile: the next attempt sees what it left
        const Verdict verdict = Judge(other, m_takeoverWatch);
        if (verdict == Verdict::NoLock)
            return Result::Refused;
        // A takeover cut short, by a process that is gone, holds up no other.
        if (verdict == Verdict::Stale)
            RemoveStale(m_takeoverPath, other);
        return Result::Held;
    }
    if (taken != Result::Acquired)
        return taken;
    // Judged again now that no other takeover can come between: only the file judged leaves
    // the name, and the new lock takes it before the next takeover may start.
    Result result = Result::Held;
    if (Look(m_path) == judged && RemoveStale(m_path, judged))
        result = Make(m_path, m_made);
    RemoveOwn(m_takeoverPath, *token);
    return result;
}

bool LockFile::RemoveStale(const std::filesystem::path& path, const Sighting& judged)
{
    const std::filesystem::path aside =
        path.parent_path() / SetAsideNameFor(path.filename().string(), ThisWriter());
    Note(1);
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return false;
    const Sighting moved = Look(aside);
    const bool same = moved.kind == judged.kind && moved.device == judged.device && moved.inode == judged.inode &&
                      moved.text == judged.text;
    if (!same) {
        // Back where it was: a lock let go of and made anew between our look and the move. Only
        // an exclusive step, a link or a rename that replaces nothing, may put it back; a file
        // that cannot be put back is left aside rather than removed.
        Note(1);
        if (::link(aside.c_str(), path.c_str()) == 0) {
            Note(1);
            ::unlink(aside.c_str());
        } else {
            Note(1);
            ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        }
        return false;
    }
    Note(1);
    ::unlink(aside.c_str());
    return true;
}

void LockFile::RemoveOwn(const std::filesystem::path& path, const OwnLockFile& file)
{
    // Only our own file: a process that judged ours stale may have replaced it.
    const Sighting now = Look(path);
    if (now.kind == Sighting::Kind::File && now.device == file.device && now.inode == file.inode &&
        file.Wrote(now.text)) {
        Note(1);
        ::unlink(path.c_str());
    }
}

void LockFile::Release()
{
    if (!std::exchange(m_acquired, false))
        return;
    std::shared_ptr<OwnLockFile> file;
    HeldLocks& held = Held();
    {
        const std::lock_guard guard(held.mutex);
        const auto entry = held.entries.find({m_folderDevice, m_folderInode});
        if (entry == held.entries.end() || --entry->second.holders > 0)
            return;
        file = std::move(entry->second.file);
        held.entries.erase(entry);
    }
    held.StopRenewing();
    if (file)
        RemoveOwn(m_path, *file);
}

int LockFile::RenewHeldLocks()
{
    HeldLocks& held = Held();
    std::vector<std::shared_ptr<OwnLockFile>> files;
    {
        const std::lock_guard guard(held.mutex);
        files = held.Files();
    }
    int renewed = 0;
    for (const std::shared_ptr<OwnLockFile>& file : files)
        renewed += file->Renew() ? 1 : 0;
    return renewed;
}

} // namespace pld
