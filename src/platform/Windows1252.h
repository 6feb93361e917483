#pragma once

#include <string>
#include <string_view>

namespace pld {

// Unicode text in the Windows ANSI code page that the core keeps its text in, as the system's
// conversion without best-fit mappings gives it: a UTF-16 unit that has no byte of its own
// becomes "?" (so a surrogate pair becomes "??").
char Windows1252FromUtf16(char16_t unit);
std::string Utf16ToWindows1252(std::u16string_view text);

} // namespace pld
