#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pld {

struct Platform;

// pldadd-cli ini get|section|sections|set|delete ...: reads and writes INI files with the
// very engine the product uses, so that an administrator sees what the product sees.
// args are the arguments after "ini". Returns 0, 1 when the key is missing or a write
// failed, 2 for a usage error.
int RunIniCommand(Platform& platform, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kIniUsage;

} // namespace pld
