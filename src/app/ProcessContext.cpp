/*
 * Fills a ProcessContext from the running process, taking its arguments, environment access, user
 * locale and system major version.
 */
#include "app/ProcessContext.h"

#include <cstdlib>

#include "platform/Machine.h"

namespace pld {

ProcessContext ProcessContext::FromHost(int argc, const char* const* argv)
{
    ProcessContext context;
    // Starting at 1 drops the program name, so with no arguments the command line stays empty.
    // Arguments that hold blanks are joined unquoted, so their boundaries are lost.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            context.commandLine += ' ';
        context.commandLine += argv[i];
    }
    context.environment = [](std::string_view name) -> std::optional<std::string> {
        // Each lookup reads the environment when it is called, not when FromHost ran. A variable
        // that is set but empty gives "" rather than nullopt.
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    };
    context.regional = RegionalSettings::FromUserLocale();
    context.osMajorVersion = SystemMajorVersion();
    return context;
}

} // namespace pld
