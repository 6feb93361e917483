/*
 * Queries the host for its name, its kernel major version and facts about processes: the current
 * id, whether a process exists and when it started. Each function returns an empty or zero value
 * when its system call fails.
 */
#include "platform/Machine.h"

#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <string_view>
#include <sys/utsname.h>
#include <unistd.h>

namespace pld {

std::string MachineName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps a final NUL even if the name is truncated.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return std::string(name, std::find(name, name + sizeof name, '\0'));
}

int SystemMajorVersion()
{
    utsname system{};
    return ::uname(&system) == 0 ? LeadingInteger(system.release) : 0;
}

long CurrentProcessId()
{
    return static_cast<long>(::getpid());
}

bool ProcessRuns(long process)
{
    // Signal 0 only checks existence, and EPERM means the process exists but belongs to another
    // user; ids above INT_MAX are rejected before the narrowing cast.
    return process > 0 && process <= INT_MAX && (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
}

// In clock ticks since boot: field 22 of /proc/PID/stat.
unsigned long long ProcessStartTime(long process)
{
    const std::string path = "/proc/" + std::to_string(process) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    // The command name in parentheses may hold blanks: fields are counted after its end.
    std::size_t at = text.rfind(')');
    if (at == std::string_view::npos)
        return 0;
    for (int field = 2; field < 22; ++field) {
        at = text.find(' ', at + 1);
        if (at == std::string_view::npos)
            return 0;
    }
    // Here `at` is the space before field 22; digits are read until the first non-digit.
    unsigned long long start = 0;
    for (std::size_t i = at + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        start = start * 10 + static_cast<unsigned>(text[i] - '0');
    return start;
}

} // namespace pld
