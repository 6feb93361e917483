/*
 * Converts between the program's Windows-1252 text and the system's UTF-16 with two calls each
 * way: the first, given no buffer, only measures the result, and the second fills a buffer of that
 * size. HostPath and HostPathText send file-system paths through the same pair, whatever the
 * user's own code page.
 */
#include "platform/HostPath.h"

#include "platform/Windows/Win32.h"

#include <climits>

namespace pld {

namespace {

constexpr UINT kCodePage = 1252;

} // namespace

std::wstring WideFromText(std::string_view text)
{
    // Empty text, or text longer than the int count the call takes, gives an empty result.
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int length = ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A failed measure gives 0, and std::max keeps a negative count from sizing the buffer.
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string TextFromWide(std::wstring_view text)
{
    if (text.empty() || text.size() > INT_MAX)
        return {};
    const int length = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(length, 0)), '\0');
    ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), narrow.data(),
                          length, nullptr, nullptr);
    return narrow;
}

std::filesystem::path HostPath(std::string_view text)
{
    return std::filesystem::path(WideFromText(text));
}

std::string HostPathText(const std::filesystem::path& path)
{
    return TextFromWide(path.native());
}

} // namespace pld
