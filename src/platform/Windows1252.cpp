/*
 * Converts between Windows-1252 bytes and Unicode without the system's help. Bytes below 0x80 and
 * from 0xA0 up map to the code point of the same number, and the 32 bytes between go through
 * kHighCharacters, which is searched in the other direction. Utf8ToWindows1252 decodes with
 * NextUtf8 and counts a character above U+FFFF as two units, so its output matches the UTF-16
 * path.
 */
#include "platform/Windows1252.h"

#include <array>
#include <cstddef>

#include "platform/Text.h"
#include "platform/Utf8.h"

namespace pld {

namespace {

// The characters of bytes 0x80-0x9F; the five bytes without one stand for the C1 control of
// the same number, as they do in the system's table.
constexpr std::array<char16_t, 32> kHighCharacters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char Windows1252FromUtf16(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    // A linear search of the 32 entries: index i stands for byte 0x80 + i, so a match at index 5
    // gives byte 0x85.
    for (std::size_t i = 0; i < kHighCharacters.size(); ++i) {
        if (kHighCharacters[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string Utf16ToWindows1252(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text)
        out += Windows1252FromUtf16(unit);
    return out;
}

std::string Utf8ToWindows1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = NextUtf8(text, pos);
        if (!cp)
            out += '?';
        else if (*cp > 0xFFFF)
            out += "??";
        else
            out += Windows1252FromUtf16(static_cast<char16_t>(*cp));
    }
    return out;
}

std::string UnrepresentableCharacterMessage(char32_t character)
{
    return Format("The character U+%04X cannot be kept in the servers' files, which hold Western European "
                  "(Windows-1252) text only. Please type another character.",
                  static_cast<unsigned>(character));
}

char16_t Windows1252ToUnicode(unsigned char byte)
{
    // A byte outside 0x80-0x9F is its own code point, so 0xE9 gives U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? kHighCharacters[byte - 0x80] : byte;
}

bool IsWindows1252Control(char byte)
{
    return IsControlCharacter(Windows1252ToUnicode(static_cast<unsigned char>(byte)));
}

std::string Windows1252ToUtf8(std::string_view text)
{
    std::string out;
    // Every byte from 0x80 up takes two or three UTF-8 bytes, so some growth is reserved up front.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text)
        AppendUtf8(out, Windows1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

} // namespace pld
