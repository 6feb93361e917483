#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pld {

// Reading the Windows text form of paths that the program keeps and the servers' files store.

constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// "F:" at the start: a drive letter in either case followed by a colon.
constexpr bool StartsWithDrive(std::string_view text)
{
    return text.size() >= 2 && text[1] == ':' &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// Two separators at the start: a network path \\SERVER\SHARE\...
constexpr bool StartsWithNetworkName(std::string_view text)
{
    return text.size() >= 2 && IsPathSeparator(text[0]) && IsPathSeparator(text[1]);
}

// The names between separators; empty names (doubled or trailing separators) are left out.
std::vector<std::string_view> SplitPathComponents(std::string_view text);

// A network name \\SERVER\SHARE, optionally with folders below the share, written with either
// separator, in the form the system reports it: backslashes, no trailing backslash. Nothing
// when the text lacks the leading pair of separators, the server or the share, or holds a
// "." or ".." component.
std::optional<std::string> CanonicalNetworkName(std::string_view text);

} // namespace pld
