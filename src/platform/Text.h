#pragma once

#include <string>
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

// Joins a directory and a name with a backslash unless the directory ends in one.
std::string JoinPath(std::string_view directory, std::string_view name);

} // namespace pld
