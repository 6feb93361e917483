#pragma once

#include <string_view>

namespace pld {

// Whether a file name matches a search pattern the way a Windows file search matches it,
// ignoring ASCII case:
// - "*.*" matches every name, with or without a dot;
// - "*" matches any run of characters; before a "." it cannot take the name's last dot, so
//   "*." matches names without a dot;
// - "?" matches one character other than ".", or nothing at a "." or at the end of the name,
//   so "???.TXT" matches "A.TXT";
// - a "." followed by "*", "?" or nothing also matches the end of the name, so "READ.*"
//   matches "READ".
// Long names are not matched through 8.3 short names: there are none on Linux.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

} // namespace pld
