#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pld {

constexpr bool IsSurrogate(char32_t codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// C0 and C1 controls and DEL: characters that act on a terminal rather than show.
constexpr bool IsControlCharacter(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the sequence at pos and moves pos past it. Surrogate code points are let through,
// so that UTF-16 text with a lone surrogate survives a round trip; an invalid sequence gives
// nothing and moves pos by one byte.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos);

} // namespace pld
