#include "platform/FileSystem.h"

#include "platform/HostPath.h"
#include "platform/TemporaryFiles.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace pld {

namespace {

// The folder part of a host path as text.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Keeps a file just opened only when it is a regular file, whose status then fills `status`;
// anything else is closed again and fails with EINVAL, for the name may have been given to
// something else since it was asked about. An `fd` below 0 (a failed open) fails as it is.
int KeepIfRegular(int fd, struct stat& status)
{
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// What holds the name of a file that is to be replaced.
struct Occupant {
    bool present = false;
    struct stat status {};
};

// What a replacement would take the place of: nothing, or a regular file that this process
// may write, which is asked by opening it for writing (never truncating), so that the file
// server decides as it would for a write. Nothing at all (errno set) when the name may not
// be replaced: a symbolic link, anything but a regular file, or a file this process may
// not write.
std::optional<Occupant> OccupantOf(const std::string& target)
{
    Occupant occupant;
    if (::lstat(target.c_str(), &occupant.status) != 0)
        return errno == ENOENT ? std::optional<Occupant>(occupant) : std::nullopt;
    if (!S_ISREG(occupant.status.st_mode)) {
        errno = S_ISLNK(occupant.status.st_mode) ? ELOOP : EINVAL;
        return std::nullopt;
    }
    const int fd = KeepIfRegular(
        ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), occupant.status);
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    occupant.present = true;
    return occupant;
}

// Gives a new file the owner, group and mode of the file it replaces, as far as this
// process may set them: only a privileged process gives a file away, while an owner may
// still give it one of its own groups. The mode comes last, since a change of owner clears
// the set-id bits.
void TakeOwnerAndMode(int file, const struct stat& replaced)
{
    if (::fchown(file, replaced.st_uid, replaced.st_gid) != 0 &&
        ::fchown(file, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Neither: the new file stays the writer's, as any file it creates.
    }
    ::fchmod(file, replaced.st_mode & 07777);
}

// Opens a file for appending, creating it when missing: never through a symbolic link, never
// anything but a regular file, and without waiting on it.
int OpenForAppending(const std::string& path)
{
    struct stat status {};
    // Asked first, so that the open never reaches a device (opening one can act on it).
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        errno = S_ISLNK(status.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    return KeepIfRegular(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666),
        status);
}

// A new file for a target, open for reading and writing, removed again unless it is put in
// place. Where the file system allows, it has no name until then (O_TMPFILE), so that a new
// target gets its name in one step and a crash leaves nothing behind; elsewhere, and to
// replace a file, it goes through a temporary name beside the target that tells its writer
// (TemporaryFiles.h), so that one left by a writer that died can be removed later.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) : m_target(target.native())
    {
        // A name that may not be replaced is refused before anything is written.
        const std::optional<Occupant> occupant = OccupantOf(m_target);
        if (!occupant)
            return;
        // Where the kernel does not let a descriptor be linked, its /proc link can be.
        static const bool canLink = ::access("/proc/self/fd", F_OK) == 0;
        if (canLink)
            m_fd = ::open(FolderOf(m_target).c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
        if (m_fd < 0)
            TakeOwnName([this] {
                m_fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return m_fd >= 0;
            });
        // Open to no more users than the file it replaces while it is written.
        if (m_fd >= 0 && occupant->present)
            TakeOwnerAndMode(m_fd, occupant->status);
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_name.empty())
            ::unlink(m_name.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Get() const { return m_fd; }

    // Closes the file under the target's name, asking `mayReplace` first when that replaces
    // a file; false when either failed, or when what now holds the name may not be
    // replaced, and the target is then as it was.
    template <typename MayReplace>
    bool PutInPlace(MayReplace mayReplace)
    {
        if (m_name.empty()) {
            // Unnamed files exist on local file systems only, which report write errors at
            // sync rather than at close: once linked, the file is in place.
            if (LinkTo(m_target)) {
                ::close(std::exchange(m_fd, -1));
                return true;
            }
            if (errno != EEXIST || !TakeOwnName([this] { return LinkTo(m_name); }))
                return false;
        }
        // What holds the name now decides, whatever held it when the writing began.
        const std::optional<Occupant> occupant = OccupantOf(m_target);
        if (!occupant)
            return false;
        if (occupant->present) {
            TakeOwnerAndMode(m_fd, occupant->status);
            if (!mayReplace())
                return false;
        }
        if (::close(std::exchange(m_fd, -1)) != 0 || ::rename(m_name.c_str(), m_target.c_str()) != 0)
            return false;
        m_name.clear();
        return true;
    }

private:
    bool LinkTo(const std::string& name) const
    {
        if (::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        // Before Linux 6.10 only privileged callers may link a descriptor itself.
        if (errno != ENOENT)
            return false;
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

    // Tries temporary names beside the target until `create` makes one, or fails otherwise
    // than on a name already taken.
    template <typename Create>
    bool TakeOwnName(Create create)
    {
        // Shared by the file systems of every thread: two of them never try the same name.
        static std::atomic<unsigned int> serial = 0;
        const TemporaryWriter writer = ThisWriter();
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_name = TemporaryNameFor(m_target, writer, ++serial);
            if (create())
                return true;
            if (errno != EEXIST)
                break;
        }
        m_name.clear();
        return false;
    }

    std::string m_target;
    int m_fd = -1;
    std::string m_name; // empty while the file has no name of its own
};

// The names of a folder by their upper-case form, for lookups that ignore ASCII case.
class FolderNames {
public:
    explicit FolderNames(const std::vector<DirectoryEntry>& entries)
    {
        for (const DirectoryEntry& entry : entries)
            Add(entry.name);
    }

    void Add(std::string name)
    {
        std::vector<std::string>& variants = m_byUpper[ToUpperAscii(name)];
        if (std::find(variants.begin(), variants.end(), name) == variants.end())
            variants.push_back(std::move(name));
    }

    void Remove(const std::string& name)
    {
        const auto it = m_byUpper.find(ToUpperAscii(name));
        if (it == m_byUpper.end())
            return;
        std::erase(it->second, name);
        if (it->second.empty())
            m_byUpper.erase(it);
    }

    // The name itself when the folder holds it, else its first variant in name order.
    std::optional<std::string> Match(std::string_view name) const
    {
        const auto it = m_byUpper.find(ToUpperAscii(name));
        if (it == m_byUpper.end())
            return std::nullopt;
        const std::vector<std::string>& variants = it->second;
        if (std::find(variants.begin(), variants.end(), name) != variants.end())
            return std::string(name);
        return *std::min_element(variants.begin(), variants.end());
    }

private:
    std::unordered_map<std::string, std::vector<std::string>> m_byUpper;
};

// Only local file systems notify every change; a share's other clients change it unseen.
bool NotifiesEveryChange(const std::filesystem::path& folder)
{
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: return true;
    default: return false;
    }
}

struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

std::optional<FolderIdentity> IdentityOf(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FolderIdentity{status.st_dev, status.st_ino};
}

// Folders listed once and kept up to date from inotify events: every change to a watched
// folder is queued by the kernel before the call that made it returns, so applying the queue
// before each lookup gives the folder as it is. The folder's own identity is checked on each
// lookup too, because renaming a folder above it changes what its path names unnoticed.
class FolderCache {
public:
    FolderCache() : m_notify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderCache()
    {
        if (m_notify >= 0)
            ::close(m_notify);
    }
    FolderCache(const FolderCache&) = delete;
    FolderCache& operator=(const FolderCache&) = delete;

    // The names of a cached folder as they are now; null when it is not cached.
    const FolderNames* Find(const std::string& folder)
    {
        if (m_folders.empty())
            return nullptr;
        ApplyEvents();
        const auto it = m_folders.find(folder);
        if (it == m_folders.end() || !it->second.names)
            return nullptr;
        if (IdentityOf(folder) != it->second.identity) {
            Drop(it);
            return nullptr;
        }
        it->second.lastUse = ++m_uses;
        return &*it->second.names;
    }

    enum class Watching { Started, Declined, NoFolder };

    // Starts watching a folder before it is listed, so that no later change is missed.
    Watching Watch(const std::string& folder)
    {
        const std::optional<FolderIdentity> identity = IdentityOf(folder);
        if (!identity)
            return Watching::NoFolder;
        if (m_notify < 0 || !NotifiesEveryChange(folder))
            return Watching::Declined;
        const int watch = ::inotify_add_watch(m_notify, folder.c_str(), kEvents | IN_ONLYDIR);
        // Another spelling of a folder already cached shares its watch: leave it to that one.
        if (watch < 0 || m_byWatch.contains(watch))
            return Watching::Declined;
        m_byWatch.emplace(watch, folder);
        m_folders.insert_or_assign(folder, Folder{watch, *identity, std::nullopt, ++m_uses});
        return Watching::Started;
    }

    // Keeps the listing of a folder that Watch accepted.
    const FolderNames& Keep(const std::string& folder, const std::vector<DirectoryEntry>& entries)
    {
        Folder& kept = m_folders.at(folder);
        kept.names.emplace(entries);
        if (m_folders.size() > kMostFolders) {
            const auto oldest = std::min_element(m_folders.begin(), m_folders.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            Drop(oldest);
        }
        return *kept.names;
    }

    void Forget(const std::string& folder)
    {
        if (const auto it = m_folders.find(folder); it != m_folders.end())
            Drop(it);
    }

private:
    static constexpr std::uint32_t kEvents =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    // Enough for the folders one server's writing looks into; each holds its listing.
    static constexpr std::size_t kMostFolders = 16;

    struct Folder {
        int watch;
        FolderIdentity identity;
        std::optional<FolderNames> names; // nothing until listed
        std::uint64_t lastUse;
    };
    using Folders = std::unordered_map<std::string, Folder>;

    void Drop(Folders::iterator it)
    {
        ::inotify_rm_watch(m_notify, it->second.watch);
        m_byWatch.erase(it->second.watch);
        m_folders.erase(it);
    }

    void DropAll()
    {
        while (!m_folders.empty())
            Drop(m_folders.begin());
    }

    void ApplyEvents()
    {
        if (m_notify < 0)
            return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_notify, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN)
                return;
            if (got <= 0) {
                DropAll(); // events may be lost: nothing cached can be trusted
                return;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                Apply(*event);
            }
        }
    }

    void Apply(const inotify_event& event)
    {
        if (event.mask & IN_Q_OVERFLOW) {
            DropAll();
            return;
        }
        const auto watched = m_byWatch.find(event.wd);
        if (watched == m_byWatch.end())
            return;
        const auto it = m_folders.find(watched->second);
        if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            Drop(it);
            return;
        }
        if (!it->second.names || event.len == 0)
            return;
        std::string name(event.name);
        if (event.mask & (IN_CREATE | IN_MOVED_TO))
            it->second.names->Add(std::move(name));
        else if (event.mask & (IN_DELETE | IN_MOVED_FROM))
            it->second.names->Remove(name);
    }

    int m_notify;
    Folders m_folders;
    std::unordered_map<int, std::string> m_byWatch;
    std::uint64_t m_uses = 0;
};

} // namespace

struct HostFileSystem::State {
    // A file system written to in the running scope.
    struct SyncTarget {
        std::uint64_t device;
        int handle;   // a folder on it, open until the scope ends
        bool written; // since it was last synced
    };

    ~State()
    {
        for (const SyncTarget& target : syncTargets)
            ::close(target.handle);
    }

    // Notes the file system of a file about to be written for the running scope's sync
    // (`path` names the file, or the target it is to replace): its place in syncTargets, or
    // nothing when it cannot, and the file is then to be synced by itself.
    std::optional<std::size_t> NoteForSync(int file, const std::filesystem::path& path);
    bool SyncTargets();

    FolderCache folders;
    std::vector<SyncTarget> syncTargets;
    int syncDepth = 0;
};

int OpenRegularFileForReading(const std::filesystem::path& path)
{
    struct stat status {};
    // Asked first, so that the open never reaches a device (opening one can act on it).
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = KeepIfRegular(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), status);
    if (fd < 0)
        return -1;
    // A regular file is then read as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

HostFileSystem::HostFileSystem() : m_state(std::make_unique<State>()) {}

HostFileSystem::~HostFileSystem() = default;

std::optional<FileStatus> HostFileSystem::Status(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileStatus status;
    status.isDirectory = S_ISDIR(st.st_mode);
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.lastWriteNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    status.device = static_cast<std::uint64_t>(st.st_dev);
    status.inode = static_cast<std::uint64_t>(st.st_ino);
    return status;
}

std::optional<std::string> HostFileSystem::ReadFile(const std::filesystem::path& path)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > kMostFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        // A file that grows past the limit while it is read is refused all the same.
        if (data.size() + static_cast<size_t>(n) > kMostFileBytes) {
            ::close(fd);
            return std::nullopt;
        }
        data.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

bool HostFileSystem::ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                                      const FileChunkReader& piece)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    // Closed also when `piece` throws, as it may when it runs out of memory.
    const std::unique_ptr<const int, void (*)(const int*)> closer(&fd, [](const int* file) { ::close(*file); });
    std::string buffer(std::max<std::size_t>(chunkBytes, 1), '\0');
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!piece(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return false;
    }
}

bool HostFileSystem::ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write)
{
    TemporaryFile temporary(path);
    if (temporary.Get() < 0)
        return false;
    const std::optional<std::size_t> deferred = m_state->syncDepth > 0 ? m_state->NoteForSync(temporary.Get(), path) : std::nullopt;
    if (!write(temporary.Get()) || (!deferred && ::fsync(temporary.Get()) != 0) ||
        !temporary.PutInPlace([&] { return !deferred || m_state->SyncTargets(); }))
        return false;
    // The new name waits for the end of the scope, even after a sync for a replacement.
    if (deferred)
        m_state->syncTargets[*deferred].written = true;
    return true;
}

bool HostFileSystem::AppendToFile(const std::filesystem::path& path, std::string_view data)
{
    const int fd = OpenForAppending(path.native());
    if (fd < 0)
        return false;
    const bool deferred = m_state->syncDepth > 0 && m_state->NoteForSync(fd, path).has_value();
    const bool written = WriteAll(fd, data) && (m_state->syncDepth == 0 || deferred || ::fsync(fd) == 0);
    return ::close(fd) == 0 && written;
}

bool HostFileSystem::RemoveFile(const std::filesystem::path& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool HostFileSystem::CreateDirectory(const std::filesystem::path& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

std::optional<std::vector<DirectoryEntry>> HostFileSystem::ListDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    for (const auto& entry : it) {
        std::error_code typeError;
        entries.push_back({HostPathText(entry.path().filename()), entry.is_directory(typeError)});
    }
    return entries;
}

std::optional<std::string> HostFileSystem::FindEntry(const std::filesystem::path& folder, std::string_view name)
{
    const std::string& key = folder.native();
    if (const FolderNames* names = m_state->folders.Find(key))
        return names->Match(name);
    // Most names are spelled as they are stored: one status call spares the listing.
    if (Status(key + "/" + std::string(name)))
        return std::string(name);
    const FolderCache::Watching watching = m_state->folders.Watch(key);
    if (watching == FolderCache::Watching::NoFolder)
        return std::nullopt;
    const bool watched = watching == FolderCache::Watching::Started;
    const std::optional<std::vector<DirectoryEntry>> entries = ListDirectory(folder);
    if (!entries) {
        if (watched)
            m_state->folders.Forget(key);
        return std::nullopt;
    }
    return watched ? m_state->folders.Keep(key, *entries).Match(name) : FolderNames(*entries).Match(name);
}

void HostFileSystem::BeginDeferredSync()
{
    ++m_state->syncDepth;
}

bool HostFileSystem::EndDeferredSync()
{
    if (m_state->syncDepth == 0 || --m_state->syncDepth > 0)
        return true;
    const bool synced = m_state->SyncTargets();
    for (const State::SyncTarget& target : m_state->syncTargets)
        ::close(target.handle);
    m_state->syncTargets.clear();
    return synced;
}

std::optional<std::size_t> HostFileSystem::State::NoteForSync(int file, const std::filesystem::path& path)
{
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return std::nullopt;
    const auto device = static_cast<std::uint64_t>(status.st_dev);
    const auto known = std::find_if(syncTargets.begin(), syncTargets.end(),
                                    [&](const SyncTarget& target) { return target.device == device; });
    if (known != syncTargets.end()) {
        known->written = true;
        return static_cast<std::size_t>(known - syncTargets.begin());
    }
    // A folder rather than the file, whose open handle could hold up its replacement on a
    // share; opened before the file is written, so that syncfs reports its write-back errors.
    const int handle = ::open(FolderOf(path.native()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return std::nullopt;
    syncTargets.push_back({device, handle, true});
    return syncTargets.size() - 1;
}

bool HostFileSystem::State::SyncTargets()
{
    bool synced = true;
    for (SyncTarget& target : syncTargets) {
        if (std::exchange(target.written, false))
            synced = ::syncfs(target.handle) == 0 && synced;
    }
    return synced;
}

} // namespace pld
