/*
 * Turns core text into UTF-8 that a terminal can show, decoding one character at a time and
 * writing each control character as \x and two hex digits.
 */
#include "TerminalText.h"

#include <optional>

#include "platform/Utf8.h"
#include "platform/Windows1252.h"

namespace pld {

namespace {

void AppendEscaped(std::string& out, char32_t control)
{
    // Only the low eight bits are written, so 0x1B gives "\x1B".
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[(control >> 4) & 0xF];
    out += kHex[control & 0xF];
}

} // namespace

std::string TerminalText(std::string_view text, LineBreaks breaks)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        std::optional<char32_t> character = NextUtf8(text, pos);
        // For an invalid sequence or a surrogate, only the first byte is consumed and read as
        // Windows-1252, so decoding resumes at the next byte; a lone 0xE9 becomes "é".
        if (!character || IsSurrogate(*character)) {
            pos = start + 1;
            character = Windows1252ToUnicode(static_cast<unsigned char>(text[start]));
        }
        if (*character == '\n' && breaks == LineBreaks::Keep)
            out += '\n';
        else if (IsControlCharacter(*character))
            AppendEscaped(out, *character);
        else
            AppendUtf8(out, *character);
    }
    return out;
}

} // namespace pld
