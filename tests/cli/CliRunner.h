#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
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

// Runs the real pldadd-cli over a site on drive F: with the home installation F:\HOME, as an
// administrator's script would. The program is started directly, never through a shell, so no
// argument is re-read. `extraEnvironment` entries ("NAME=value") come before the inherited ones.
inline CliRun RunCli(const SiteBuilder& site, const TempDir& output, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnvironment = {}, std::string_view tag = "run")
{
    const std::string program = PLDADD_BIN_DIR "/pldadd-cli";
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

    const std::string outName = std::string(tag) + ".out";
    const std::string errName = std::string(tag) + ".err";
    const std::string outFile = output / outName;
    const std::string errFile = output / errName;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    CliRun run;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = output.Read(outName);
    run.err = output.Read(errName);
    return run;
}

} // namespace pld::test
