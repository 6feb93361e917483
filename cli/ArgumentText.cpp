/*
 * Turns a UTF-8 argument into one Windows-1252 byte per character, or fails with a message naming
 * the character that has no byte.
 */
#include "ArgumentText.h"

#include "TerminalText.h"
#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace pld {

std::optional<std::string> NameFromArgument(std::string_view typed, std::string& problem)
{
    std::string name;
    name.reserve(typed.size());
    for (std::size_t pos = 0; pos < typed.size();) {
        const std::size_t start = pos;
        const std::optional<char32_t> character = NextUtf8(typed, pos);
        // A malformed sequence or a surrogate is copied as one raw byte, and decoding restarts at
        // the next byte.
        if (!character || IsSurrogate(*character)) {
            pos = start + 1;
            name += typed[start];
            continue;
        }
        const char byte = *character > 0xFFFF ? '?' : Windows1252FromUtf16(static_cast<char16_t>(*character));
        // The round trip proves the byte stands for the character. U+00E9 becomes 0xE9 and maps
        // back, while anything above U+FFFF becomes '?' and fails.
        if (Windows1252ToUnicode(static_cast<unsigned char>(byte)) != *character) {
            problem = "\"" + TerminalText(typed) + "\": " + UnrepresentableCharacterMessage(*character);
            return std::nullopt;
        }
        name += byte;
    }
    return name;
}

} // namespace pld
