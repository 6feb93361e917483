#pragma once

#include <optional>
#include <string>

#include "platform/Utf8.h"

namespace pld::test {

// What a terminal would act on in the output: a byte that is no UTF-8, or a control character
// other than the line breaks and the tabs of the output's own layout. Empty when there is none.
inline std::string FirstControl(const std::string& output)
{
    for (size_t pos = 0; pos < output.size();) {
        const size_t start = pos;
        const std::optional<char32_t> character = NextUtf8(output, pos);
        const bool layout = character == U'\n' || character == U'\t';
        if (!character || (*character < 0x20 && !layout) || (*character >= 0x7F && *character <= 0x9F))
            return "at " + std::to_string(start) + " of:\n" + output;
    }
    return {};
}

} // namespace pld::test
