#pragma once

#include <string>
#include <string_view>

namespace pld {

// A code with a number appended to tell it from a code already taken: the first
// 8 - (digits of number) characters of the code, then the number, so that numbered codes
// never exceed eight characters.
std::string NumberedCode(std::string_view code, int number);

} // namespace pld
