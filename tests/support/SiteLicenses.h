#pragma once

#include <string>
#include <string_view>

#include "support/SiteBuilder.h"

namespace pld::test {

// A licence file of one 290-byte record whose first text is given.
std::string OneLicenseFile(std::string_view text);

// The first licence text of the first record of a licence file of the site; "" when the file
// is missing or holds no record.
std::string FirstLicenseText(const SiteBuilder& site, const std::string& file);

} // namespace pld::test
