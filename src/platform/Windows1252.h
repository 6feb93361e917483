#pragma once

#include <string>
#include <string_view>

namespace pld {

// Unicode text in the Windows ANSI code page that the core keeps its text in, as the system's
// conversion without best-fit mappings gives it: a UTF-16 unit that has no byte of its own
// becomes "?" (so a surrogate pair becomes "??").
char Windows1252FromUtf16(char16_t unit);
std::string Utf16ToWindows1252(std::u16string_view text);
// UTF-8 text in the code page; a character outside the Basic Multilingual Plane is two
// UTF-16 units and so becomes "??", an invalid sequence "?".
std::string Utf8ToWindows1252(std::string_view text);

// What the user is told of a typed character that has no byte of its own in the code page,
// which would reach the servers' files as "?". The character is named by its code, since the
// message itself is text of the code page.
std::string UnrepresentableCharacterMessage(char32_t character);

// The character of a byte of the code page.
char16_t Windows1252ToUnicode(unsigned char byte);
// Whether the byte stands for a control character: below 0x20, 0x7F, and the five bytes that
// have no character of their own and stand for the C1 control of their number.
bool IsWindows1252Control(char byte);
std::string Windows1252ToUtf8(std::string_view text);

} // namespace pld
