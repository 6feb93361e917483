#pragma once

#include <string>
#include <type_traits>
#include <string_view>

namespace pld {

// Letter case as the servers' files know it: ASCII letters only, other bytes unchanged.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ToUpperAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Negative, zero or positive as a sorts before, with or after b ignoring ASCII case.
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
// The C library's integer conversion (atoi): blanks, a sign, then digits; 0 without digits.
int LeadingInteger(std::string_view text);

// printf formatting for the program's own texts (string-table entries, file formats);
// std::string arguments are passed as C strings. Never give it a format from outside.
std::string FormatV(const char* format, ...) __attribute__((format(printf, 1, 2)));
namespace detail {
inline const char* FormatArgument(const std::string& text) { return text.c_str(); }
template <typename T>
T FormatArgument(T value)
{
    static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, const char*> || std::is_same_v<T, char*>,
                  "pass text as std::string or a C string");
    return value;
}
} // namespace detail
template <typename... Args>
std::string Format(const char* format, const Args&... args)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    return FormatV(format, detail::FormatArgument(args)...);
#pragma GCC diagnostic pop
}

// Joins a directory and a name with a backslash unless the directory ends in one.
std::string JoinPath(std::string_view directory, std::string_view name);

} // namespace pld
