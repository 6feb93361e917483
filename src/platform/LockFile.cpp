#include "platform/LockFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/TemporaryFiles.h"
#include "platform/Text.h"

namespace pld {

namespace {

// A lock file is a few short lines; anything longer is no lock of ours.
constexpr std::size_t kMostLockBytes = 4096;

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "unknown";
    return name;
}

// The start of a process in clock ticks since boot (field 22 of /proc/PID/stat), 0 when unknown.
unsigned long long ProcessStart(long process)
{
    const std::string path = "/proc/" + std::to_string(process) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    // The command name in parentheses may hold blanks: fields are counted after its end.
    std::size_t at = text.rfind(')');
    if (at == std::string_view::npos)
        return 0;
    for (int field = 2; field < 22; ++field) {
        at = text.find(' ', at + 1);
        if (at == std::string_view::npos)
            return 0;
    }
    unsigned long long start = 0;
    for (std::size_t i = at + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        start = start * 10 + static_cast<unsigned>(text[i] - '0');
    return start;
}

bool ProcessRuns(long process, unsigned long long recordedStart)
{
    if (process <= 0 || process > 0x3fffffff)
        return false;
    if (::kill(static_cast<pid_t>(process), 0) != 0 && errno != EPERM)
        return false;
    return recordedStart == 0 || ProcessStart(process) == recordedStart;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::string text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        char buffer[kMostLockBytes];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            text.assign(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// The locks this process holds, by the folder they are in: a lock taken again through another
// path to the same folder, or by another thread, joins the first.
struct HeldLock {
    int holders = 0;
    // A thread is making the file: the others wait for it instead of meeting its file as
    // another process's.
    bool making = false;
    // The file this process made: its inode and text together, as a file made after it was
    // removed may get the same inode.
    dev_t device = 0;
    ino_t inode = 0;
    std::string text;
};
std::mutex g_heldMutex;
std::condition_variable g_heldChanged;
std::map<std::pair<dev_t, ino_t>, HeldLock> g_held;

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
            content.holder.host = value;
        else if (key == "Process")
            content.holder.process = LeadingInteger(value);
        else if (key == "ProcessStart")
            content.processStart = std::strtoull(std::string(value).c_str(), nullptr, 10);
        else if (key == "Started")
            content.holder.started = value;
    }
    if (content.holder.process <= 0)
        return std::nullopt;
    return content;
}

LockFile::LockFile(FileSystem& files, std::filesystem::path path, std::string started)
    : m_files(files), m_path(std::move(path)), m_started(std::move(started))
{
}

LockFile::~LockFile()
{
    Release();
}

LockFile::Result LockFile::TryAcquire()
{
    if (m_acquired)
        return Result::Acquired;
    struct stat folder {};
    Note(1);
    if (::stat(m_path.parent_path().c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return Result::Unlockable;
    m_folder = {folder.st_dev, folder.st_ino};
    const std::pair key{m_folder.device, m_folder.inode};
    {
        std::unique_lock guard(g_heldMutex);
        g_heldChanged.wait(guard, [&] {
            const auto held = g_held.find(key);
            return held == g_held.end() || !held->second.making;
        });
        if (const auto held = g_held.find(key); held != g_held.end()) {
            ++held->second.holders;
            m_acquired = true;
            return Result::Acquired;
        }
        g_held[key].making = true;
    }
    Result result = Result::Unlockable;
    try {
        result = TakeFile();
    } catch (...) {
        Publish(Result::Unlockable);
        throw;
    }
    Publish(result);
    return result;
}

void LockFile::Publish(Result result)
{
    {
        const std::lock_guard guard(g_heldMutex);
        const std::pair key{m_folder.device, m_folder.inode};
        if (result == Result::Acquired)
            g_held[key] = {1, false, m_made.device, m_made.inode, m_madeText};
        else
            g_held.erase(key);
    }
    g_heldChanged.notify_all();
}

LockFile::Result LockFile::TakeFile()
{
    // A stale lock moved aside lets the next attempt create the file at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result created = Create();
        if (created != Result::Held)
            return created;
        struct stat existing {};
        Note(1);
        if (::lstat(m_path.c_str(), &existing) != 0)
            continue; // let go meanwhile
        if (S_ISDIR(existing.st_mode)) {
            m_holder = {}; // a folder in the way is nobody's lock: never taken over
            return Result::Held;
        }
        const Identity file{existing.st_dev, existing.st_ino};
        const auto modified = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(existing.st_mtim.tv_sec) + std::chrono::nanoseconds(existing.st_mtim.tv_nsec)));
        if (!IsStale(modified) || !RemoveStale(file))
            return Result::Held;
    }
    return Result::Held;
}

LockFile::Result LockFile::Create()
{
    // The file takes its name whole, with its holder's lines: one found empty, because its
    // maker died between making and writing it, could not be told from one being written, and
    // would keep everybody out for kStaleAge. It is written under a temporary name of this
    // process first, which the next distribution removes if we die before it is linked.
    static std::atomic<unsigned int> serial = 0;
    const TemporaryWriter writer = ThisWriter();
    std::filesystem::path made;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        made = m_path.parent_path() / TemporaryNameFor(m_path.filename().string(), writer, ++serial);
        Note(1);
        fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return Result::Unlockable;
    }
    if (fd < 0)
        return Result::Unlockable;
    Note(1); // the write
    const LockHolder self{HostName(), static_cast<long>(::getpid()), m_started};
    const std::string text = LockFileText(self, ProcessStart(self.process));
    struct stat status {};
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         ::fstat(fd, &status) == 0;
    ::close(fd);
    // A link is made only where no file, link or folder has the name: as exclusive as a create.
    Note(2); // the link and the temporary name's removal
    const bool linked = written && ::link(made.c_str(), m_path.c_str()) == 0;
    const int error = errno;
    ::unlink(made.c_str());
    if (!linked)
        return written && error == EEXIST ? Result::Held : Result::Unlockable;
    m_made = {status.st_dev, status.st_ino};
    m_madeText = text;
    m_acquired = true;
    return Result::Acquired;
}

bool LockFile::IsStale(std::chrono::system_clock::time_point modified)
{
    m_holder = {};
    Note(1);
    const std::optional<std::string> text = ReadSmallFile(m_path);
    m_judged = text.value_or(std::string());
    const std::optional<LockFileContent> content = text ? ParseLockFile(*text) : std::nullopt;
    if (content)
        m_holder = content->holder;
    if (std::chrono::system_clock::now() - modified > kStaleAge)
        return true;
    // A file just made may not have its lines yet: only its age can tell.
    if (!content || !EqualsIgnoreCase(content->holder.host, HostName()))
        return false;
    return !ProcessRuns(content->holder.process, content->processStart);
}

bool LockFile::RemoveStale(const Identity& stale)
{
    const std::filesystem::path aside =
        m_path.string() + "." + HostName() + "." + std::to_string(::getpid()) + ".stale";
    Note(1);
    if (::rename(m_path.c_str(), aside.c_str()) != 0)
        return false;
    struct stat moved {};
    Note(2); // its status and its text
    const bool same = ::lstat(aside.c_str(), &moved) == 0 && Identity{moved.st_dev, moved.st_ino} == stale &&
                      (S_ISLNK(moved.st_mode) || ReadSmallFile(aside) == m_judged);
    // A lock made after we judged the old one stale belongs back in place, unless a third
    // process has made yet another one meanwhile.
    if (!same) {
        Note(1);
        ::link(aside.c_str(), m_path.c_str());
    }
    Note(1);
    ::unlink(aside.c_str());
    return same;
}

void LockFile::Release()
{
    if (!std::exchange(m_acquired, false))
        return;
    Identity made;
    std::string text;
    {
        const std::lock_guard guard(g_heldMutex);
        const auto held = g_held.find({m_folder.device, m_folder.inode});
        if (held == g_held.end() || --held->second.holders > 0)
            return;
        made = {held->second.device, held->second.inode};
        text = std::move(held->second.text);
        g_held.erase(held);
    }
    // Only our own file: a process that judged ours stale may have replaced it.
    struct stat current {};
    Note(2); // its status and its text
    if (::lstat(m_path.c_str(), &current) == 0 && Identity{current.st_dev, current.st_ino} == made &&
        ReadSmallFile(m_path) == text) {
        Note(1);
        ::unlink(m_path.c_str());
    }
}

} // namespace pld
