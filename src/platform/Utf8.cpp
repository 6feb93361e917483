/*
 * Encodes code points to UTF-8 and decodes them one at a time from a byte string.
 */
#include "platform/Utf8.h"

namespace pld {

void AppendUtf8(std::string& out, char32_t cp)
{
    // Example: U+00E9 gives 0xC3 0xA9, with the top bits after 0xC0 and the low six bits after
    // 0x80.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // The sequence length comes from the high bits of the lead byte; a continuation byte, or 0xF8
    // and above, gives 0, an invalid start.
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        // An invalid or truncated lead consumes only one byte, so the next call resynchronises.
        return length == 1 ? std::optional<char32_t>(lead) : std::nullopt;
    }
    // The lead keeps 7 - length payload bits: 0x7F >> 3 is 0x0F for a three-byte sequence.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms such as 0xC0 0x80 fall below the minimum for their length and are rejected,
    // as is anything beyond U+10FFFF.
    if (cp < kMinimum[length] || cp > 0x10FFFF) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return cp;
}

} // namespace pld
