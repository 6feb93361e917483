#include "platform/PrintFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pld {

namespace {

// The first executable "lp" along the PATH, as the shell would find it.
std::optional<std::filesystem::path> FindSpooler()
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return std::nullopt;
    std::string_view rest = path;
    for (;;) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry stands for the current directory.
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / "lp";
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace

void PrintTextFile(const std::filesystem::path& file)
{
    const std::optional<std::filesystem::path> spooler = FindSpooler();
    if (!spooler)
        return;
    // An absolute name can never be taken for an option.
    std::error_code error;
    std::string document = std::filesystem::absolute(file, error).string();
    if (error)
        return;
    std::string program = spooler->string();
    std::string name = "lp";
    char* arguments[] = {name.data(), document.data(), nullptr};

    // The spooler's own messages would only clutter the terminal: the print action is silent.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace pld
