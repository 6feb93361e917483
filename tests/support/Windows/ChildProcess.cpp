/*
 * Windows forms of the child helpers: work runs in this same process, an unprivileged run is
 * refused with nullopt, and no run counts as root.
 */
#include "support/ChildProcess.h"

#include "support/System.h"

namespace pld::test {

std::optional<std::string> RunInChild(const std::function<std::string()>& work, const ChildOptions& options)
{
    if (options.unprivileged)
        return std::nullopt;
    return work();
}

bool RunningAsRoot()
{
    return false;
}

long EndedProcess()
{
    return LiveProcess().Id(); // ended with the temporary
}

} // namespace pld::test
