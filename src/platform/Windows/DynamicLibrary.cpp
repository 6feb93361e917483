#include "platform/DynamicLibrary.h"

#include "platform/HostPath.h"
#include "platform/Windows/Win32.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace pld {

namespace {

std::optional<std::filesystem::path> ExecutableDirectory()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size())
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::filesystem::path> CurrentDirectory()
{
    std::error_code error;
    std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return std::nullopt;
    return current;
}

bool IsPath(const std::string& name)
{
    return name.find_first_of("/\\:") != std::string::npos;
}

// The file to hand to the system loader: the first of the private places that holds the
// name, or nothing so that the system searches its own places.
std::optional<std::filesystem::path> Locate(const std::string& name)
{
    const std::filesystem::path file = HostPath(name);
    if (IsPath(name))
        return std::filesystem::absolute(file);
    for (const auto& directory : {ExecutableDirectory(), CurrentDirectory()}) {
        if (!directory)
            continue;
        const std::filesystem::path candidate = *directory / file;
        if (::GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES)
            return candidate;
    }
    return std::nullopt;
}

// "<file>: <the system's reason>", as the Linux loader words its failures.
std::string LoadError(const std::string& file, DWORD error)
{
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring reason = length > 0 ? std::wstring(message, length) : L"error " + std::to_wstring(error);
    ::LocalFree(message);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    return file + ": " + TextFromWide(reason);
}

} // namespace

void* DynamicLibrary::Open(const std::string& name, std::string& error)
{
    // No message box of the system's for a library that does not load.
    const UINT previousMode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::optional<std::filesystem::path> file = Locate(name);
    // A library found by path takes its own dependencies from its folder first.
    const HMODULE module = file ? ::LoadLibraryExW(file->c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                : ::LoadLibraryExW(HostPath(name).c_str(), nullptr, 0);
    const DWORD reason = ::GetLastError();
    ::SetErrorMode(previousMode);
    if (module == nullptr)
        error = LoadError(file ? HostPathText(*file) : name, reason);
    return reinterpret_cast<void*>(module);
}

void DynamicLibrary::Close(void* handle) noexcept
{
    ::FreeLibrary(reinterpret_cast<HMODULE>(handle));
}

void* DynamicLibrary::Find(void* handle, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}

} // namespace pld
