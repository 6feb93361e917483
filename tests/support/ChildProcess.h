#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace pld::test {

struct ChildOptions {
    // The child, and every process it started, is killed when it has not ended by then.
    std::chrono::seconds timeLimit{60};
    // The child drops to kUnprivilegedUser and kUnprivilegedGroup (no other groups) first;
    // only a process running as root can.
    bool unprivileged = false;
};

// Runs `work` in a child process of its own process group and gives back the text it
// returned; nothing when the child could not drop its privileges, did not end within the
// time limit, or died. A test thus survives what it tests hanging, and can act as an
// ordinary user while the tests run as root. Windows, which cannot fork a process, runs
// `work` in this one, without a time limit (it has no FIFO that could hold an open), and
// gives nothing when asked to drop privileges.
std::optional<std::string> RunInChild(const std::function<std::string()>& work, const ChildOptions& options = {});

// The id of a process of this machine that has ended, as a killed run's has.
long EndedProcess();

// Whether tests run as root, so that they can lay down files of other users and drop to an
// ordinary one.
bool RunningAsRoot();

} // namespace pld::test
