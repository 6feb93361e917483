#include "LogFile.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pldadm {

int OpenLogForAppending(const char* path)
{
    // Asked before the open, so that it never reaches a device or waits on a FIFO.
    struct stat status {};
    if (::lstat(path, &status) == 0 && !S_ISREG(status.st_mode))
        return -1;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::int64_t FileSize(int file)
{
    struct stat status {};
    return ::fstat(file, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
}

bool AppendAll(int file, std::string_view data)
{
    // The descriptor was opened for appending: the system puts every write at the end.
    return pld::WriteAll(file, data);
}

WholeFileLock::WholeFileLock(int file) : m_file(file)
{
    while (::flock(m_file, LOCK_EX) != 0 && errno == EINTR) {
    }
}

WholeFileLock::~WholeFileLock()
{
    ::flock(m_file, LOCK_UN);
}

} // namespace pldadm
