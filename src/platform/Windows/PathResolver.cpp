#include "platform/PathResolver.h"

#include "platform/HostPath.h"
#include "platform/PathText.h"
#include "platform/Windows/Win32.h"

#include <vector>

namespace pld {

namespace {

// No file can ever be made below a name that the system's object names do not hold.
const std::filesystem::path kUnreachableRoot = L"\\\\?\\pldadd-unreachable";

// What the system's own rules make of a text; nothing when it makes nothing of it.
std::optional<std::wstring> FullPath(const std::wstring& text)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFullPathNameW(text.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(length);
    }
}

// Where the system sends a name to a device rather than to a file (\\.\CON for CON).
bool IsDevicePath(std::wstring_view path)
{
    return path.starts_with(L"\\\\.\\") || path.starts_with(L"\\\\?\\");
}

} // namespace

std::filesystem::path PathResolver::ResolveUnmapped(std::string_view text,
                                                    const std::vector<std::string_view>& components) const
{
    std::string native(text);
    // "F:NAME" starts at the drive's top folder, as on every system, not at a current folder
    // of the drive.
    if (StartsWithDrive(native) && (native.size() == 2 || !IsPathSeparator(native[2])))
        native.insert(2, "\\");
    const std::optional<std::wstring> full = native.empty() ? std::nullopt : FullPath(WideFromText(native));
    if (full && !IsDevicePath(*full) && !IsDevicePath(WideFromText(native)))
        return *full;
    std::filesystem::path path = kUnreachableRoot;
    for (std::string_view component : components) {
        if (component != "." && component != ".." && !StartsWithDrive(component))
            path /= HostPath(component);
    }
    return path;
}

std::string ShortPathName(std::string_view path)
{
    const std::wstring wide = WideFromText(path);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetShortPathNameW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return TextFromWide(std::wstring_view(buffer.data(), length));
        buffer.resize(length);
    }
}

} // namespace pld
