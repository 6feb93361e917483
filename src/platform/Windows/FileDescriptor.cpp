/*
 * Reads and writes CRT descriptors through their Windows handles, moving at most 1 GiB per call.
 * The offset versions pass the offset in an OVERLAPPED, which on a synchronous handle also moves
 * the file pointer, so KeptPosition saves the pointer first and restores it when the call returns.
 */
#include "platform/FileDescriptor.h"

#include "platform/Windows/Win32.h"

#include <algorithm>
#include <io.h>

namespace pld {

namespace {

// One call moves at most this much, which DWORD counts hold.
constexpr std::size_t kMostBytesPerCall = 1u << 30;

HANDLE HandleOf(int file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file));
}

// A 64-bit offset is split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// ReadFile and WriteFile at an offset move the position of a file opened for synchronous
// use: it is put back where it was.
class KeptPosition {
public:
    explicit KeptPosition(HANDLE file) : m_file(file)
    {
        // When the current position cannot be read, nothing is put back afterwards.
        m_kept = ::SetFilePointerEx(m_file, LARGE_INTEGER{}, &m_position, FILE_CURRENT) != 0;
    }
    ~KeptPosition()
    {
        if (m_kept)
            ::SetFilePointerEx(m_file, m_position, nullptr, FILE_BEGIN);
    }
    KeptPosition(const KeptPosition&) = delete;
    KeptPosition& operator=(const KeptPosition&) = delete;

private:
    HANDLE m_file;
    LARGE_INTEGER m_position{};
    bool m_kept = false;
};

} // namespace

bool WriteAll(int file, std::string_view data)
{
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    while (!data.empty()) {
        DWORD written = 0;
        // A call that writes nothing ends with failure instead of looping forever.
        if (!::WriteFile(handle, data.data(), static_cast<DWORD>(std::min(data.size(), kMostBytesPerCall)), &written,
                         nullptr) ||
            written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

bool WriteAllAt(int file, std::span<const char> bytes, std::uint64_t offset)
{
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const KeptPosition kept(handle);
    while (!bytes.empty()) {
        OVERLAPPED at = At(offset);
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMostBytesPerCall)), &written,
                         &at) ||
            written == 0)
            return false;
        bytes = bytes.subspan(written);
        // The next piece goes where this one ended, so a short write leaves no gap.
        offset += written;
    }
    return true;
}

std::int64_t ReadAt(int file, char* buffer, std::size_t size, std::uint64_t offset)
{
    const HANDLE handle = HandleOf(file);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    const KeptPosition kept(handle);
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    // This is one call only, so the result may be shorter than size, and a read from the end of
    // the file returns 0.
    if (!::ReadFile(handle, buffer, static_cast<DWORD>(std::min(size, kMostBytesPerCall)), &got, &at))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
}

bool ReserveZeros(int file, std::uint64_t size)
{
    const HANDLE handle = HandleOf(file);
    FILE_END_OF_FILE_INFO end{};
    // Sets the end of the file at size, which grows the file or cuts it there.
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return handle != INVALID_HANDLE_VALUE &&
           ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end) != 0;
}

int DuplicateFile(int file)
{
    return ::_dup(file);
}

// Any error from closing is ignored.
void CloseFile(int file)
{
    ::_close(file);
}

} // namespace pld
