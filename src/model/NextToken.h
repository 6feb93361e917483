#pragma once

#include <string>
#include <string_view>

namespace pld {

// Takes the text before the first separator off the front of the line, separator and all.
// Without a separator left it takes the whole rest; an empty line gives "". So a line
// with fewer fields than expected yields "" for the missing ones.
std::string NextToken(std::string& line, std::string_view separator);

} // namespace pld
