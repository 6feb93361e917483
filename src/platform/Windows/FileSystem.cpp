#include "platform/FileSystem.h"

#include "platform/HostPath.h"
#include "platform/TemporaryFiles.h"
#include "platform/Windows/Win32.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <utility>

namespace pld {

namespace {

// Others may go on reading and writing a file that this process has open, and may rename or
// remove it: a licence file still open elsewhere can be replaced.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One call moves at most this much, which DWORD counts hold.
constexpr DWORD kChunkBytes = 1u << 20;
// FILETIME counts 100-nanosecond steps from 1601; the program counts nanoseconds from 1970.
constexpr std::int64_t kFileTimeAtUnixEpoch = 116444736000000000;

// errno for the last Win32 error, as the callers of the descriptors' functions read it.
void SetErrnoFromLastError()
{
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: errno = ENOENT; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    default: errno = EACCES; break;
    }
}

// The attributes of the name itself, a reparse point (a link) not followed; nothing (errno
// set) when there is nothing of that name.
std::optional<DWORD> AttributesOf(const std::filesystem::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetErrnoFromLastError();
        return std::nullopt;
    }
    return attributes;
}

// Refuses what the name must not be for a file to be created, appended to or replaced there:
// a link (ELOOP), a folder (EINVAL) or a read-only file (EACCES), which the system keeps
// everybody from writing, whatever rights they have. True when the name is free or holds a
// plain file that may be written.
bool IsWritablePlainFileOrFree(const std::optional<DWORD>& attributes)
{
    if (!attributes)
        return errno == ENOENT;
    if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        errno = ELOOP;
        return false;
    }
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) {
        errno = EINVAL;
        return false;
    }
    if (*attributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return false;
    }
    return true;
}

// The attributes a replacement takes over from the file it replaces: those that say what the
// file is to its users, not how it is stored.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Keeps a handle just opened only when it is a file on a disk: a device or a pipe that the
// name reached is closed again and fails with EINVAL.
OwnedHandle KeepIfDiskFile(HANDLE opened)
{
    OwnedHandle handle(opened);
    if (!handle.IsValid()) {
        SetErrnoFromLastError();
        return handle;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle.Get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        handle.Close();
        errno = EINVAL;
    }
    return handle;
}

// A descriptor that owns the handle from now on; -1 when there is none.
int DescriptorOf(OwnedHandle handle, int flags)
{
    if (!handle.IsValid())
        return -1;
    const int file = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), flags | _O_BINARY | _O_NOINHERIT);
    if (file >= 0)
        handle.Release();
    return file;
}

HANDLE HandleOf(int file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file));
}

// A file open for reading, closed when it goes, also when a reader throws.
class ReadingFile {
public:
    explicit ReadingFile(const std::filesystem::path& path) : m_fd(OpenRegularFileForReading(path)) {}
    ~ReadingFile()
    {
        if (m_fd >= 0)
            ::_close(m_fd);
    }
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    HANDLE Handle() const { return HandleOf(m_fd); }

private:
    int m_fd;
};

// What a replacement would take the place of: nothing, or the attributes of a plain file that
// this process may write, which is asked by opening it for writing, so that the file server
// decides as it would for a write. Nothing at all (errno set) when the name may not be
// replaced: a link, a folder, a device, or a file this process may not write.
struct Occupant {
    bool present = false;
    DWORD attributes = 0;
};

std::optional<Occupant> OccupantOf(const std::filesystem::path& target)
{
    const std::optional<DWORD> attributes = AttributesOf(target);
    if (!IsWritablePlainFileOrFree(attributes))
        return std::nullopt;
    if (!attributes)
        return Occupant{};
    const OwnedHandle file = KeepIfDiskFile(::CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsValid())
        return std::nullopt;
    return Occupant{true, *attributes};
}

// A new file beside a target under a temporary name that tells its writer (TemporaryFiles.h),
// open for reading and writing, removed again unless it is put in place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) : m_target(target)
    {
        // A name that may not be replaced is refused before anything is written.
        if (!OccupantOf(m_target))
            return;
        // Shared by the file systems of every thread: two of them never try the same name.
        static std::atomic<unsigned int> serial = 0;
        const TemporaryWriter writer = ThisWriter();
        const std::string targetText = HostPathText(m_target);
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            const std::filesystem::path name = HostPath(TemporaryNameFor(targetText, writer, ++serial));
            OwnedHandle file(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.IsValid() && ::GetLastError() != ERROR_FILE_EXISTS)
                return;
            m_fd = DescriptorOf(std::move(file), _O_RDWR);
            if (m_fd >= 0)
                m_name = name;
        }
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::_close(m_fd);
        if (!m_name.empty())
            ::DeleteFileW(m_name.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Get() const { return m_fd; }

    // Flushes the file and gives it the target's name; false when that failed, or when what
    // now holds the name may not be replaced, and the target is then as it was. A file that
    // replaces another takes its attributes and, through the system's replacement, its
    // access rights.
    bool PutInPlace()
    {
        // What holds the name now decides, whatever held it when the writing began.
        const std::optional<Occupant> occupant = OccupantOf(m_target);
        if (!occupant || (occupant->present && !TakeAttributes(occupant->attributes)) ||
            !::FlushFileBuffers(HandleOf(m_fd)) || ::_close(std::exchange(m_fd, -1)) != 0)
            return false;
        const bool placed =
            (occupant->present && ::ReplaceFileW(m_target.c_str(), m_name.c_str(), nullptr,
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                                 nullptr, nullptr)) ||
            ::MoveFileExW(m_name.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (placed)
            m_name.clear();
        return placed;
    }

private:
    bool TakeAttributes(DWORD attributes) const
    {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = (attributes & kKeptAttributes) != 0 ? attributes & kKeptAttributes : FILE_ATTRIBUTE_NORMAL;
        return ::SetFileInformationByHandle(HandleOf(m_fd), FileBasicInfo, &basic, sizeof basic) != 0;
    }

    std::filesystem::path m_target;
    int m_fd = -1;
    std::filesystem::path m_name;
};

// Opens a plain file for appending at its end, creating it when missing: never through a link,
// never a folder or a device.
OwnedHandle OpenForAppending(const std::filesystem::path& path)
{
    if (!IsWritablePlainFileOrFree(AttributesOf(path)))
        return OwnedHandle();
    return KeepIfDiskFile(::CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShareAll, nullptr, OPEN_ALWAYS,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Reads the file from its position on, piece by piece; false on a read error or when `piece`
// stops it.
template <typename Piece>
bool ReadPieces(HANDLE file, std::size_t chunkBytes, Piece piece)
{
    std::string buffer(std::clamp<std::size_t>(chunkBytes, 1, kChunkBytes), '\0');
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0)
            return true;
        if (!piece(std::string_view(buffer.data(), got)))
            return false;
    }
}

} // namespace

struct HostFileSystem::State {
    int syncDepth = 0;
};

int OpenRegularFileForReading(const std::filesystem::path& path)
{
    // A folder is refused by its attributes, which the open would take for a missing right.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EINVAL;
        return -1;
    }
    return DescriptorOf(KeepIfDiskFile(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr)),
                        _O_RDONLY);
}

HostFileSystem::HostFileSystem() : m_state(std::make_unique<State>()) {}

HostFileSystem::~HostFileSystem() = default;

std::optional<FileStatus> HostFileSystem::Status(const std::filesystem::path& path)
{
    // Opened for no access at all, so that no sharing mode of another program stands in the
    // way; links are followed, and a folder opens too.
    const OwnedHandle file(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.IsValid() || !::GetFileInformationByHandle(file.Get(), &information))
        return std::nullopt;
    FileStatus status;
    status.isDirectory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.size = static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    const std::int64_t written =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(information.ftLastWriteTime.dwHighDateTime) << 32 |
                                  information.ftLastWriteTime.dwLowDateTime);
    status.lastWriteNs = (written - kFileTimeAtUnixEpoch) * 100;
    status.device = information.dwVolumeSerialNumber;
    status.inode = static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    return status;
}

std::optional<std::string> HostFileSystem::ReadFile(const std::filesystem::path& path)
{
    const ReadingFile file(path);
    LARGE_INTEGER size{};
    if (!file.IsOpen() || !::GetFileSizeEx(file.Handle(), &size) || static_cast<std::uint64_t>(size.QuadPart) > kMostFileBytes)
        return std::nullopt;
    std::string data;
    data.reserve(static_cast<std::size_t>(size.QuadPart));
    const bool read = ReadPieces(file.Handle(), kChunkBytes, [&](std::string_view piece) {
        // A file that grows past the limit while it is read is refused all the same.
        if (data.size() + piece.size() > kMostFileBytes)
            return false;
        data.append(piece);
        return true;
    });
    return read ? std::optional<std::string>(std::move(data)) : std::nullopt;
}

bool HostFileSystem::ReadFileInChunks(const std::filesystem::path& path, std::size_t chunkBytes,
                                      const FileChunkReader& piece)
{
    const ReadingFile file(path);
    return file.IsOpen() && ReadPieces(file.Handle(), chunkBytes, piece);
}

bool HostFileSystem::ReplaceFileWith(const std::filesystem::path& path, const FileContentWriter& write)
{
    TemporaryFile temporary(path);
    return temporary.Get() >= 0 && write(temporary.Get()) && temporary.PutInPlace();
}

bool HostFileSystem::AppendToFile(const std::filesystem::path& path, std::string_view data)
{
    const OwnedHandle file = OpenForAppending(path);
    if (!file.IsValid())
        return false;
    while (!data.empty()) {
        // This offset means the end of the file, wherever another writer left it.
        OVERLAPPED atEnd{};
        atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
        DWORD written = 0;
        if (!::WriteFile(file.Get(), data.data(), static_cast<DWORD>(std::min<std::size_t>(data.size(), kChunkBytes)),
                         &written, &atEnd) ||
            written == 0)
            return false;
        data.remove_prefix(written);
    }
    return m_state->syncDepth == 0 || ::FlushFileBuffers(file.Get());
}

bool HostFileSystem::RemoveFile(const std::filesystem::path& path)
{
    return ::DeleteFileW(path.c_str()) != 0;
}

bool HostFileSystem::CreateDirectory(const std::filesystem::path& path)
{
    return ::CreateDirectoryW(path.c_str(), nullptr) != 0;
}

std::optional<std::vector<DirectoryEntry>> HostFileSystem::ListDirectory(const std::filesystem::path& path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((path / L"*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<DirectoryEntry> entries;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back({TextFromWide(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (::FindNextFileW(search, &found));
    const bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    return complete ? std::optional<std::vector<DirectoryEntry>>(std::move(entries)) : std::nullopt;
}

std::optional<std::string> HostFileSystem::FindEntry(const std::filesystem::path& folder, std::string_view name)
{
    // The search would read these as wildcards; no stored name holds them.
    if (name.empty() || name.find_first_of("*?<>\"") != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((folder / HostPath(name)).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    ::FindClose(search);
    return TextFromWide(found.cFileName);
}

void HostFileSystem::BeginDeferredSync()
{
    ++m_state->syncDepth;
}

bool HostFileSystem::EndDeferredSync()
{
    if (m_state->syncDepth > 0)
        --m_state->syncDepth;
    return true;
}

} // namespace pld
