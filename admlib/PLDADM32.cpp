#include "PLDADM32.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kLogMagic = "PLDEVLOG";
static_assert(kLogMagic.size() + PLDADM_LOCATION_BUFFER == PLDADM_LOG_HEADER_SIZE);

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Holds an exclusive flock for its lifetime so that other writers of the same log wait.
class FileLock {
public:
    explicit FileLock(int fd) : m_fd(fd)
    {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { ::flock(m_fd, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

// The open event logs. Handle h is slot h - 1; a free slot holds -1 and is reused.
class LogTable {
public:
    ~LogTable()
    {
        for (const int fd : m_files)
            if (fd >= 0)
                ::close(fd);
    }

    int Add(int fd)
    {
        const std::lock_guard lock(m_mutex);
        for (size_t slot = 0; slot < m_files.size(); ++slot) {
            if (m_files[slot] < 0) {
                m_files[slot] = fd;
                return static_cast<int>(slot) + 1;
            }
        }
        m_files.push_back(fd);
        return static_cast<int>(m_files.size());
    }

    // Runs the action with the file of the handle. It works on a descriptor of its own for the
    // same open file, so that closing the handle meanwhile cannot hand the number to another
    // file, and so that the table is not held while it waits for the file's lock or a server.
    template <typename Action>
    void With(int handle, Action action)
    {
        int own = -1;
        {
            const std::lock_guard lock(m_mutex);
            if (const int fd = FileOf(handle); fd >= 0)
                own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        }
        if (own < 0)
            return;
        action(own);
        ::close(own);
    }

    // The file of the handle, now no longer in the table; -1 for an unknown handle.
    int Remove(int handle)
    {
        const std::lock_guard lock(m_mutex);
        const int fd = FileOf(handle);
        if (fd >= 0)
            m_files[static_cast<size_t>(handle - 1)] = -1;
        return fd;
    }

private:
    int FileOf(int handle) const
    {
        if (handle <= 0 || static_cast<size_t>(handle) > m_files.size())
            return -1;
        return m_files[static_cast<size_t>(handle - 1)];
    }

    std::mutex m_mutex;
    std::vector<int> m_files;
};

LogTable g_logs;

bool WriteLogHeader(int fd, const char* locationName, int locationNameLength)
{
    std::array<char, PLDADM_LOG_HEADER_SIZE> header{};
    std::memcpy(header.data(), kLogMagic.data(), kLogMagic.size());
    if (locationName != nullptr && locationNameLength > 1) {
        const size_t limit = std::min<size_t>(static_cast<size_t>(locationNameLength) - 1,
                                              PLDADM_LOCATION_BUFFER - 1);
        std::memcpy(header.data() + kLogMagic.size(), locationName, ::strnlen(locationName, limit));
    }
    return WriteAll(fd, header.data(), header.size());
}

bool ValidRecordSize(int recordSize)
{
    return recordSize > 0 && recordSize <= PLDADM_MAX_RECORD_SIZE;
}

// Where a licence record starts, or -1 when the arguments cannot name one.
off_t LicenseRecordOffset(int fileHandle, int recordNumber)
{
    if (fileHandle < 0 || recordNumber < 1 || recordNumber > PLDADM_MAX_LICENSE_RECORD)
        return -1;
    return static_cast<off_t>(recordNumber) * PLDADM_LICENSE_SLOT_SIZE;
}

} // namespace

extern "C" {

int OpenPLDLogFile(char* path, int mode, char* locationName, int locationNameLength, int* /*reserved*/)
{
    if (path == nullptr || mode != PLDADM_LOG_MODE_APPEND)
        return 0;
    // Never through a symbolic link and never anything but a regular file, which is asked
    // before the open, so that it never reaches a device or waits on a FIFO.
    struct stat status {};
    if (::lstat(path, &status) == 0 && !S_ISREG(status.st_mode))
        return 0;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    bool ready = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ready) {
        const FileLock lock(fd);
        ready = ::fstat(fd, &status) == 0 &&
                (status.st_size > 0 || WriteLogHeader(fd, locationName, locationNameLength));
    }
    if (!ready) {
        ::close(fd);
        return 0;
    }
    return g_logs.Add(fd);
}

void PutPLDEventRecord(int handle, const char* record, int recordLength, int recordSize)
{
    if (record == nullptr || recordLength < 0 || !ValidRecordSize(recordSize))
        return;
    std::array<char, PLDADM_MAX_RECORD_SIZE> buffer{};
    const size_t size = static_cast<size_t>(recordSize);
    std::memcpy(buffer.data(), record, ::strnlen(record, std::min(static_cast<size_t>(recordLength), size)));
    g_logs.With(handle, [&](int fd) {
        const FileLock lock(fd);
        WriteAll(fd, buffer.data(), size);
    });
}

void ClosePLDLogFile(int handle)
{
    if (const int fd = g_logs.Remove(handle); fd >= 0)
        ::close(fd);
}

void ADMLicenseGetRecord(int fileHandle, int recordNumber, char* buffer, int recordSize)
{
    if (buffer == nullptr || !ValidRecordSize(recordSize))
        return;
    size_t size = static_cast<size_t>(recordSize);
    std::memset(buffer, 0, size);
    off_t offset = LicenseRecordOffset(fileHandle, recordNumber);
    if (offset < 0)
        return;
    while (size > 0) {
        const ssize_t got = ::pread(fileHandle, buffer, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        buffer += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
}

void ADMLicensePutRecord(int fileHandle, int recordNumber, const char* buffer, short recordSize)
{
    off_t offset = LicenseRecordOffset(fileHandle, recordNumber);
    if (buffer == nullptr || !ValidRecordSize(recordSize) || offset < 0)
        return;
    size_t size = static_cast<size_t>(recordSize);
    while (size > 0) {
        const ssize_t written = ::pwrite(fileHandle, buffer, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        buffer += written;
        size -= static_cast<size_t>(written);
        offset += written;
    }
}

} // extern "C"
