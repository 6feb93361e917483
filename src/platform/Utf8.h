#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pld {

void AppendUtf8(std::string& out, char32_t codePoint);
// Decodes the sequence at pos and moves pos past it. Surrogate code points are let through,
// so that UTF-16 text with a lone surrogate survives a round trip; an invalid sequence gives
// nothing and moves pos by one byte.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos);

} // namespace pld
