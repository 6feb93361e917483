#pragma once

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "support/SiteBuilder.h"
#include "support/TempDir.h"

extern char** environ;

namespace pld::test {

struct CliRun {
    int status = -1; // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// A pldadd-cli started and not yet waited for.
struct CliProcess {
    pid_t pid = -1;
    std::string outName, errName;
};

// Starts `program`, the real pldadd-cli or a link to it or a copy of it, over a site on drive F:
// with the home installation F:\HOME, as an administrator's script would, in `workingFolder`
// (the test's own when empty). The program is started directly, never through a shell, so no
// argument is re-read. `extraEnvironment` entries ("NAME=value") come before the inherited
// ones; `tag` names its output files in `output`, so that several can run at once.
inline CliProcess StartCliProgram(const std::string& program, const std::string& workingFolder,
                                  const SiteBuilder& site, const TempDir& output,
                                  const std::vector<std::string>& args,
                                  const std::vector<std::string>& extraEnvironment = {},
                                  std::string_view tag = "run")
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> variables = {"PLDDRIVES=F:=" + site.Root().string(), "PLDHPATH=F:"};
    variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text = *variable;
        if (!text.starts_with("PLDDRIVES=") && !text.starts_with("PLDHPATH="))
            variables.emplace_back(text);
    }
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(variables);

    CliProcess process{-1, std::string(tag) + ".out", std::string(tag) + ".err"};
    const std::string outFile = output / process.outName;
    const std::string errFile = output / process.errName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (posix_spawn(&process.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        process.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

// Starts the real pldadd-cli (see StartCliProgram).
inline CliProcess StartCli(const SiteBuilder& site, const TempDir& output, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment = {}, std::string_view tag = "run")
{
    return StartCliProgram(PLDADD_BIN_DIR "/pldadd-cli", "", site, output, args, extraEnvironment, tag);
}

// pldadd-cli and PLDADM32.DLL copied into a folder of their own that every user may enter,
// read and run from, for a test that runs the program as another user: the build folder may
// lie in a private one (a checkout in a home of mode 700) that the other user cannot reach.
// The program needs no library of the build folder besides (the sanitizer runtimes are
// the system's).
class CliForAnyUser {
public:
    CliForAnyUser()
    {
        namespace fs = std::filesystem;
        fs::permissions(m_folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
        for (const char* name : {"pldadd-cli", "PLDADM32.DLL"})
            fs::copy_file(fs::path(PLDADD_BIN_DIR) / name, m_folder.Path() / name);
    }

    std::string Program() const { return (m_folder.Path() / "pldadd-cli").string(); }
    // Also the working folder for the program: the test's own may be out of reach too.
    std::string Folder() const { return m_folder.Path().string(); }

private:
    TempDir m_folder;
};

// Waits for a started pldadd-cli and collects what it printed.
inline CliRun FinishCli(const TempDir& output, const CliProcess& process)
{
    CliRun run;
    int status = 0;
    if (process.pid > 0 && waitpid(process.pid, &status, 0) == process.pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = output.Read(process.outName);
    run.err = output.Read(process.errName);
    return run;
}

// Waits for a started pldadd-cli as FinishCli does, but for `limit` at most: a run that has
// not ended by then is killed and has status -1. pldadd-cli starts no programs of its own.
inline CliRun FinishCliWithin(const TempDir& output, const CliProcess& process, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t ended = process.pid > 0 ? 0 : -1;
    while (ended == 0) {
        ended = waitpid(process.pid, &status, WNOHANG);
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            kill(process.pid, SIGKILL);
            waitpid(process.pid, &status, 0);
            ended = -1;
        } else if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    CliRun run;
    if (ended == process.pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = output.Read(process.outName);
    run.err = output.Read(process.errName);
    return run;
}

// The libraries to preload into pldadd-cli for `library` (a test's stand-in for some system
// calls): the sanitizer runtime this program was linked with, when it was linked with one as a
// library, since it insists on coming first; then `library`, which is built without sanitizers
// and so needs nothing of its own.
inline std::string PreloadList(const std::string& library)
{
    std::string runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libasan.so") != std::string::npos)
                *static_cast<std::string*>(found) = name;
            return 0;
        },
        &runtime);
    return (runtime.empty() ? "" : runtime + " ") + library;
}

// Runs pldadd-cli to its end (see StartCli).
inline CliRun RunCli(const SiteBuilder& site, const TempDir& output, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnvironment = {}, std::string_view tag = "run")
{
    return FinishCli(output, StartCli(site, output, args, extraEnvironment, tag));
}

} // namespace pld::test
