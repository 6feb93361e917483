#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld::test {

struct CliRun {
    int status = -1; // the exit status; -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

// A pldadd-cli started and not yet waited for.
struct CliProcess {
    long pid = -1;
    std::string outName, errName;
    // The system's own hold on the process, where it needs one to wait for it (Windows).
    std::shared_ptr<void> handle;
};

// The file name of the pldadd-cli that the build made.
std::string CliProgramName();

// Starts `program`, the real pldadd-cli or a link to it or a copy of it, over a site on drive F:
// with the home installation F:\HOME, as an administrator's script would, in `workingFolder`
// (the test's own when empty). The program is started directly, never through a shell, so no
// argument is re-read. `extraEnvironment` entries ("NAME=value") come before the inherited
// ones; `tag` names its output files in `output`, so that several can run at once.
CliProcess StartCliProgram(const std::string& program, const std::string& workingFolder, const SiteBuilder& site,
                           const TempDir& output, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment = {}, std::string_view tag = "run");

// Starts the real pldadd-cli (see StartCliProgram).
inline CliProcess StartCli(const SiteBuilder& site, const TempDir& output, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnvironment = {}, std::string_view tag = "run")
{
    return StartCliProgram(CliProgramName(), "", site, output, args, extraEnvironment, tag);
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
        const fs::path program = CliProgramName();
        for (const fs::path& file : {program, program.parent_path() / "PLDADM32.DLL"})
            fs::copy_file(file, m_folder.Path() / file.filename());
    }

    std::string Program() const
    {
        return (m_folder.Path() / std::filesystem::path(CliProgramName()).filename()).string();
    }
    // Also the working folder for the program: the test's own may be out of reach too.
    std::string Folder() const { return m_folder.Path().string(); }

private:
    TempDir m_folder;
};

// Waits for a started pldadd-cli and collects what it printed.
CliRun FinishCli(const TempDir& output, const CliProcess& process);

// Waits for a started pldadd-cli as FinishCli does, but for `limit` at most: a run that has
// not ended by then is killed and has status -1. pldadd-cli starts no programs of its own.
CliRun FinishCliWithin(const TempDir& output, const CliProcess& process, std::chrono::milliseconds limit);

// Kills a started pldadd-cli at once, as a crash or a power loss would end it.
void KillCli(const CliProcess& process);

// The libraries to preload into pldadd-cli for `library` (a test's stand-in for some system
// calls): the sanitizer runtime this program was linked with, when it was linked with one as a
// library, since it insists on coming first; then `library`, which is built without sanitizers
// and so needs nothing of its own. Preloading is the Linux loader's.
std::string PreloadList(const std::string& library);

// Runs pldadd-cli to its end (see StartCli).
inline CliRun RunCli(const SiteBuilder& site, const TempDir& output, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnvironment = {}, std::string_view tag = "run")
{
    return FinishCli(output, StartCli(site, output, args, extraEnvironment, tag));
}

} // namespace pld::test
