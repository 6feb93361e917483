/*
 * Starts pldadd-cli as a child process for the Unix tests and gathers its exit status and output.
 * StartCliProgram spawns the program with stdin from /dev/null, and with stdout and stderr going
 * to files named after the tag inside the output folder. FinishCli or FinishCliWithin then waits
 * for the child and reads those files back, and KillCli can end it first. The process id held in
 * CliProcess is the only state these calls share. PreloadList builds a space-separated library
 * list that puts the address-sanitizer runtime first when this process has one mapped.
 */
#include "cli/CliRunner.h"

#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace pld::test {

std::string CliProgramName()
{
    return PLDADD_BIN_DIR "/pldadd-cli";
}

CliProcess StartCliProgram(const std::string& program, const std::string& workingFolder, const SiteBuilder& site,
                           const TempDir& output, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment, std::string_view tag)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    // The child sees drive F mapped to the site root and F as PLDHPATH. The loop below drops any
    // inherited PLDDRIVES or PLDHPATH, so only the test's own values are passed, along with any
    // that extraEnvironment adds.
    std::vector<std::string> variables = {"PLDDRIVES=F:=" + site.Root().string(), "PLDHPATH=F:"};
    variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text = *variable;
        if (!text.starts_with("PLDDRIVES=") && !text.starts_with("PLDHPATH="))
            variables.emplace_back(text);
    }
    // Builds a null-terminated argv or envp array that points into the strings themselves. words
    // and variables are not changed afterwards, so the pointers stay valid through the posix_spawn
    // call.
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argv = pointers(words);
    std::vector<char*> envp = pointers(variables);

    // pid stays -1 when the spawn fails, and the Finish functions then treat the run as one that
    // never started.
    CliProcess process{-1, std::string(tag) + ".out", std::string(tag) + ".err", nullptr};
    const std::string outFile = output / process.outName;
    const std::string errFile = output / process.errName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC empties any file left by an earlier run with the same tag, so Read sees only this
    // run's output.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t child = -1;
    // posix_spawn reports failure by returning an error number; anything but 0 leaves pid at -1.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        process.pid = child;
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

// Waits for a started pldadd-cli and collects what it printed.
CliRun FinishCli(const TempDir& output, const CliProcess& process)
{
    CliRun run;
    int status = 0;
    // Only a normal exit sets the status. A child ended by a signal, such as after KillCli, or one
    // never started keeps CliRun's default. The output files are read in every case.
    if (process.pid > 0 && waitpid(static_cast<pid_t>(process.pid), &status, 0) == process.pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = output.Read(process.outName);
    run.err = output.Read(process.errName);
    return run;
}

// Waits for a started pldadd-cli as FinishCli does, but for `limit` at most: a run that has
// not ended by then is killed and has status -1. pldadd-cli starts no programs of its own.
CliRun FinishCliWithin(const TempDir& output, const CliProcess& process, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    const auto pid = static_cast<pid_t>(process.pid);
    // ended starts at 0 only when there is a real child to await; otherwise the loop is skipped
    // and no status is taken.
    pid_t ended = pid > 0 ? 0 : -1;
    while (ended == 0) {
        // Polls every 5 ms without blocking: with a 100 ms limit the child gets about 20 checks
        // before SIGKILL. The blocking waitpid after the kill reaps the child, and setting ended
        // to -1 keeps its status out of the result.
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ended = -1;
        } else if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    CliRun run;
    if (ended == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = output.Read(process.outName);
    run.err = output.Read(process.errName);
    return run;
}

void KillCli(const CliProcess& process)
{
    ::kill(static_cast<pid_t>(process.pid), SIGKILL);
}

std::string PreloadList(const std::string& library)
{
    std::string runtime;
    // Walks every loaded object. The callback keeps the last path containing /libasan.so and
    // returns 0 so the walk goes on. With no match the result is just library; otherwise it is
    // that runtime's path, a space, then library.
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

} // namespace pld::test
