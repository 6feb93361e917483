#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

struct Platform;

// pldadd-cli demo DIR
// Lays down a demonstration site in DIR, which must be missing or empty (see LayDemoSite),
// and prints what it made, the environment that reaches it as drive F: and commands to try
// on it. args are the arguments after "demo".
// Returns 0, 1 when DIR is not empty or the site could not be written, 2 for a usage error.
int RunDemoCommand(Platform& platform, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace pld
