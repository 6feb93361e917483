#include "PLDADM32.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "LogFile.h"
#include "platform/FileDescriptor.h"

namespace {

using pld::CloseFile;

constexpr std::string_view kLogMagic = "PLDEVLOG";
static_assert(kLogMagic.size() + PLDADM_LOCATION_BUFFER == PLDADM_LOG_HEADER_SIZE);

// The open event logs. Handle h is slot h - 1; a free slot holds -1 and is reused.
class LogTable {
public:
    ~LogTable()
    {
        for (const int fd : m_files)
            if (fd >= 0)
                CloseFile(fd);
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
                own = pld::DuplicateFile(fd);
        }
        if (own < 0)
            return;
        action(own);
        CloseFile(own);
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
    return pldadm::AppendAll(fd, std::string_view(header.data(), header.size()));
}

bool ValidRecordSize(int recordSize)
{
    return recordSize > 0 && recordSize <= PLDADM_MAX_RECORD_SIZE;
}

// Where a licence record starts, or -1 when the arguments cannot name one.
std::int64_t LicenseRecordOffset(int fileHandle, int recordNumber)
{
    if (fileHandle < 0 || recordNumber < 1 || recordNumber > PLDADM_MAX_LICENSE_RECORD)
        return -1;
    return std::int64_t{recordNumber} * PLDADM_LICENSE_SLOT_SIZE;
}

} // namespace

extern "C" {

int OpenPLDLogFile(char* path, int mode, char* locationName, int locationNameLength, int* /*reserved*/)
{
    if (path == nullptr || mode != PLDADM_LOG_MODE_APPEND)
        return 0;
    const int fd = pldadm::OpenLogForAppending(path);
    if (fd < 0)
        return 0;
    bool ready = false;
    {
        const pldadm::WholeFileLock lock(fd);
        const std::int64_t size = pldadm::FileSize(fd);
        ready = size > 0 || (size == 0 && WriteLogHeader(fd, locationName, locationNameLength));
    }
    if (!ready) {
        CloseFile(fd);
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
        const pldadm::WholeFileLock lock(fd);
        pldadm::AppendAll(fd, std::string_view(buffer.data(), size));
    });
}

void ClosePLDLogFile(int handle)
{
    if (const int fd = g_logs.Remove(handle); fd >= 0)
        CloseFile(fd);
}

void ADMLicenseGetRecord(int fileHandle, int recordNumber, char* buffer, int recordSize)
{
    if (buffer == nullptr || !ValidRecordSize(recordSize))
        return;
    size_t size = static_cast<size_t>(recordSize);
    std::memset(buffer, 0, size);
    std::int64_t offset = LicenseRecordOffset(fileHandle, recordNumber);
    if (offset < 0)
        return;
    while (size > 0) {
        const std::int64_t got = pld::ReadAt(fileHandle, buffer, size, static_cast<std::uint64_t>(offset));
        if (got <= 0)
            return;
        buffer += got;
        size -= static_cast<size_t>(got);
        offset += got;
    }
}

void ADMLicensePutRecord(int fileHandle, int recordNumber, const char* buffer, short recordSize)
{
    const std::int64_t offset = LicenseRecordOffset(fileHandle, recordNumber);
    if (buffer == nullptr || !ValidRecordSize(recordSize) || offset < 0)
        return;
    pld::WriteAllAt(fileHandle, std::span<const char>(buffer, static_cast<size_t>(recordSize)),
                    static_cast<std::uint64_t>(offset));
}

} // extern "C"
