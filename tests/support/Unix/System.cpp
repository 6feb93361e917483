/*
 * Unix forms of the platform helpers the tests call, each a thin wrapper over POSIX or Linux
 * calls. FileSizeLimit and LiveProcess are scoped. Each constructor changes process state, either
 * the file-size limit and SIGXFSZ handling or a forked child, and the destructor undoes it.
 */
#include "support/System.h"

#include <dlfcn.h>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <iostream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pld::test {

bool OnWindows()
{
    return false;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

bool ReadOnlyFoldersStopWrites()
{
    // Root bypasses folder permissions, so a read-only folder stops writes only when the tests run
    // as another user.
    return ::geteuid() != 0;
}

std::optional<std::uintptr_t> InterruptHandler()
{
    // Passing a null new action only reads the current SIGINT disposition. The handler is then
    // returned as a number.
    struct sigaction action {};
    ::sigaction(SIGINT, nullptr, &action);
    return reinterpret_cast<std::uintptr_t>(action.sa_handler);
}

bool MakeFifo(const std::filesystem::path& path)
{
    return ::mkfifo(path.c_str(), 0666) == 0;
}

void SetLastWriteTime(const std::filesystem::path& file, std::int64_t nanoseconds)
{
    // Splits nanoseconds into whole seconds and the remainder: 1'500'000'000 becomes {1,
    // 500000000}. Access and modification times both get this value.
    const timespec time{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
    const timespec times[2] = {time, time};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

int OpenNewFile(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::int64_t FilePosition(int file)
{
    return ::lseek(file, 0, SEEK_CUR);
}

bool SameHostPath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return a == b;
}

std::filesystem::path ExecutableFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

bool IsMappedInProcess(const std::filesystem::path& library)
{
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already loaded, and it
    // loads nothing. The dlclose drops the reference that this handle added.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        ::dlclose(handle);
    return handle != nullptr;
}

SystemLibrary ASystemLibrary()
{
    return {"libm.so.6", "cos"};
}

bool MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link)
{
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return !error;
}

std::filesystem::path EndlessDevice()
{
    return "/dev/zero";
}

void SkipCase(const char* what)
{
    std::cout << "[  SKIPPED ] case \"" << what << "\": this system cannot lay it down\n";
}

struct FileSizeLimit::Saved {
    rlimit limit{};
    void (*handler)(int) = nullptr;
};

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) : m_saved(std::make_unique<Saved>())
{
    ::getrlimit(RLIMIT_FSIZE, &m_saved->limit);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error rather than end the test
    // process. Only the soft limit is lowered, and the destructor restores both the saved limit
    // and the saved handler.
    m_saved->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved->limit;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved->limit);
    std::signal(SIGXFSZ, m_saved->handler);
}

LiveProcess::LiveProcess()
{
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs none of the parent's exit handlers or test
    // teardown. If fork fails, m_id is -1 and the destructor does nothing.
    if (child == 0) {
        ::pause(); // lives until killed
        ::_exit(0);
    }
    m_id = child;
}

LiveProcess::~LiveProcess()
{
    if (m_id > 0) {
        ::kill(static_cast<pid_t>(m_id), SIGKILL);
        ::waitpid(static_cast<pid_t>(m_id), nullptr, 0);
    }
}

} // namespace pld::test
