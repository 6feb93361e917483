#include "LogFile.h"

#include "platform/Windows/Win32.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>

namespace pldadm {

namespace {

HANDLE HandleOf(int file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file));
}

// Windows locks byte ranges, and others may not read or write a locked one: the writers take
// turns on one byte far past the end of any log instead, which no read or write ever meets.
OVERLAPPED LockedByte()
{
    OVERLAPPED at{};
    at.Offset = 0xFFFFFFFE;
    at.OffsetHigh = 0x7FFFFFFF;
    return at;
}

} // namespace

int OpenLogForAppending(const char* path)
{
    const std::wstring name = pld::WideFromText(path);
    // Asked before the open: never through a link, never a folder. The lock needs the right to
    // read.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return -1;
    pld::OwnedHandle file(::CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsValid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), _O_WRONLY | _O_APPEND | _O_BINARY);
    if (fd >= 0)
        file.Release();
    return fd;
}

std::int64_t FileSize(int file)
{
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(HandleOf(file), &size) ? size.QuadPart : -1;
}

bool AppendAll(int file, std::string_view data)
{
    const HANDLE handle = HandleOf(file);
    while (!data.empty()) {
        // This offset means the end of the file, wherever another writer left it.
        OVERLAPPED atEnd{};
        atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
        DWORD written = 0;
        if (!::WriteFile(handle, data.data(), static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 20)),
                         &written, &atEnd) ||
            written == 0)
            return false;
        data.remove_prefix(written);
    }
    return true;
}

WholeFileLock::WholeFileLock(int file) : m_file(file)
{
    OVERLAPPED at = LockedByte();
    ::LockFileEx(HandleOf(m_file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
}

WholeFileLock::~WholeFileLock()
{
    OVERLAPPED at = LockedByte();
    ::UnlockFileEx(HandleOf(m_file), 0, 1, 0, &at);
}

} // namespace pldadm
