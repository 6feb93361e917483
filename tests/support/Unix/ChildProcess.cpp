/*
 * Runs a function in a forked child, in its own process group and optionally as an unprivileged
 * user, and returns what it produced through a pipe. The parent reads until end of file or the
 * time limit. It then kills the whole group if the child did not finish, reaps it, and gives a
 * result only for a clean exit with status zero. It also reports whether the process runs as root,
 * and yields the id of a process that has already ended.
 */
#include "support/ChildProcess.h"
#include "support/Unix/FileOwnership.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace pld::test {

namespace {

// Retries interrupted and partial writes. A zero or failed write returns false.
bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

[[noreturn]] void RunChild(int result, const std::function<std::string()>& work, const ChildOptions& options)
{
    ::setpgid(0, 0);
    // Supplementary groups are cleared and the group is set before the user, since after setuid
    // the process could no longer change them. Any failure exits with status 2.
    if (options.unprivileged &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedGroup) != 0 || ::setuid(kUnprivilegedUser) != 0))
        ::_exit(2);
    // _exit: the child must not run the parent's exit handlers (test reports, leak checks).
    ::_exit(WriteAll(result, work()) ? 0 : 3);
}

} // namespace

std::optional<std::string> RunInChild(const std::function<std::string()>& work, const ChildOptions& options)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        RunChild(ends[1], work, options);
    }
    ::close(ends[1]);
    // The parent closed its write end just above, so the read sees end of file once the child's
    // copy closes. A failed fork still needs the read end closed.
    if (child < 0) {
        ::close(ends[0]);
        return std::nullopt;
    }
    // Set on both sides, so that the group exists whichever runs first.
    ::setpgid(child, child);

    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    std::string text;
    bool ended = false;
    for (;;) {
        // The remaining time is recomputed on each pass, so a child that writes slowly still stops
        // at the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd wait{ends[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Only end of file counts as finished. A read error leaves ended false, and the child
            // is killed.
            ended = n == 0;
            break;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    // A negative id signals the whole group, reaching any processes the work started.
    if (!ended)
        ::kill(-child, SIGKILL);
    int status = 0;
    // waitpid is retried on EINTR so the child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit statuses 2 (privilege drop failed) and 3 (result write failed) both give no result
    // here.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

long EndedProcess()
{
    // The child exits at once and is reaped before returning, so the returned id names a process
    // that has already ended.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace pld::test
