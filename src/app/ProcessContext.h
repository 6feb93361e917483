#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RegionalSettings.h"

namespace pld {

// What the process is given from outside: its command line, its environment, the user's
// regional settings and the system's version. Tests build one by hand.
struct ProcessContext {
    std::string commandLine;
    std::function<std::optional<std::string>(std::string_view name)> environment;
    RegionalSettings regional;
    int osMajorVersion = 0;

    // From this process: the arguments after the program name joined by blanks, getenv,
    // the user's locale and the system's major version (Machine.h).
    static ProcessContext FromHost(int argc, const char* const* argv);
};

} // namespace pld
