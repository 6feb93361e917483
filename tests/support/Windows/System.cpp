/*
 * Windows forms of the platform helpers. Features the Windows tests do not use give plain answers:
 * no SIGINT handler, no FIFOs, no symlinks, no endless device, and a FileSizeLimit that does
 * nothing. LiveProcess starts a suspended copy of the test program, so a real process id exists
 * until the object is destroyed.
 */
#include "support/System.h"

#include <windows.h>

#include <fcntl.h>
#include <iostream>
#include <io.h>
#include <sys/stat.h>

#include <vector>

namespace pld::test {

bool OnWindows()
{
    return true;
}

void SetEnvironment(const char* name, const std::optional<std::string>& value)
{
    // An empty value removes the variable.
    ::_putenv_s(name, value ? value->c_str() : "");
}

bool ReadOnlyFoldersStopWrites()
{
    // Tests must not expect a read-only folder to stop writes on this platform.
    return false;
}

std::optional<std::uintptr_t> InterruptHandler()
{
    return std::nullopt;
}

bool MakeFifo(const std::filesystem::path& /*path*/)
{
    return false;
}

void SetLastWriteTime(const std::filesystem::path& file, std::int64_t nanoseconds)
{
    // FILETIME counts 100-nanosecond steps from 1601.
    const auto steps = static_cast<std::uint64_t>(nanoseconds / 100 + 116444736000000000);
    // Splits the 64-bit count into its low and high DWORDs, the order in which FILETIME holds
    // them.
    const FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
    // FILE_FLAG_BACKUP_SEMANTICS lets folders be opened as well as files, and
    // FILE_WRITE_ATTRIBUTES is all SetFileTime needs.
    const HANDLE handle = ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << file;
    // Only the last-access and last-write times change; creation time is left alone. The handle is
    // closed before the check, because a failing ASSERT returns from the function at once.
    const bool set = ::SetFileTime(handle, nullptr, &time, &time) != 0;
    ::CloseHandle(handle);
    ASSERT_TRUE(set) << file;
}

int OpenNewFile(const std::filesystem::path& path)
{
    // _O_BINARY stops newline translation, and _O_NOINHERIT keeps the descriptor out of programs
    // the tests start.
    return ::_wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

std::int64_t FilePosition(int file)
{
    return ::_lseeki64(file, 0, SEEK_CUR);
}

bool SameHostPath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Both paths are normalized and given backslashes, then compared case-insensitively, so
    // "C:/Data/./x" and "c:\data\X" count as the same host path.
    const std::wstring first = a.lexically_normal().make_preferred().native();
    const std::wstring second = b.lexically_normal().make_preferred().native();
    return ::CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                  static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

std::filesystem::path ExecutableFolder()
{
    std::vector<wchar_t> program(MAX_PATH);
    // GetModuleFileNameW returns the number of characters it wrote, and that count cuts the string
    // to the path itself.
    const DWORD length = ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    return std::filesystem::path(std::wstring(program.data(), length)).parent_path();
}

bool IsMappedInProcess(const std::filesystem::path& library)
{
    // GetModuleHandleW only looks among modules already loaded and loads nothing.
    return ::GetModuleHandleW(library.c_str()) != nullptr;
}

SystemLibrary ASystemLibrary()
{
    return {"msvcrt.dll", "cos"};
}

bool MakeSymlink(const std::filesystem::path& /*target*/, const std::filesystem::path& /*link*/)
{
    return false;
}

std::filesystem::path EndlessDevice()
{
    return {};
}

void SkipCase(const char* what)
{
    std::cout << "[  SKIPPED ] case \"" << what << "\": the Windows build's tests cannot lay it down\n";
}

struct FileSizeLimit::Saved {};

FileSizeLimit::FileSizeLimit(std::uint64_t /*bytes*/) {}

FileSizeLimit::~FileSizeLimit() = default;

// The test program itself, started suspended: it lives, and runs nothing, until it is ended.
LiveProcess::LiveProcess()
{
    std::vector<wchar_t> program(MAX_PATH);
    const DWORD length = ::GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    // The filter -* excludes every test, and CREATE_SUSPENDED keeps the copy from running at all.
    // If the start fails, m_id and m_handle keep the values they had.
    std::wstring commandLine = L"\"" + std::wstring(program.data(), length) + L"\" --gtest_filter=-*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &process))
        return;
    ::CloseHandle(process.hThread);
    m_id = static_cast<long>(process.dwProcessId);
    m_handle = process.hProcess;
}

LiveProcess::~LiveProcess()
{
    // Terminating and then waiting means the process has ended by the time the destructor returns.
    if (m_handle != nullptr) {
        ::TerminateProcess(m_handle, 1);
        ::WaitForSingleObject(m_handle, INFINITE);
        ::CloseHandle(m_handle);
    }
}

} // namespace pld::test
