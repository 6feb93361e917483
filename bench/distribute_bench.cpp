// How long a distribution takes against the plainest thing that touches as much: copying the
// server folders. 200 servers of version 2.9, each holding 50 definitions with their licence
// and queue files, receive 100 definitions with 3 licences each (50 replace definitions of
// the same name, 50 are new); the baseline copies the same 200 folders as they were before,
// in the same run. Both figures, their ratio and the peak memory of the process are printed.
//
//   distribute_bench [--jobs N] [FOLDER]   (default: as many servers at once as pldadd-cli
//   takes; a fresh folder under the system's temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include "app/AdministrationLibrary.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "distribute/SessionRecord.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/HostPlatform.h"
#include "support/BenchSite.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using pld::bench::Seconds;
using pld::bench::WriteFile;

constexpr int kServers = 200;
constexpr int kHeldDefinitions = 50;
constexpr int kDistributed = 100;
constexpr unsigned kLicenses = 3;
constexpr size_t kQueueFileSize = 12800;

// A server of version 2.9 with definitions Def1 to Def50 (codes OLD1 to OLD50), their licence
// and queue files, and an empty LOGS folder.
void LayDownServer(const fs::path& folder, int index, const std::string& licenseFile)
{
    fs::create_directories(folder / "SYSTEM");
    fs::create_directories(folder / "LOGS");
    WriteFile(folder / "SYSTEM" / "PLD.INI", "[Pellucidor]\r\nVersion=2.9\r\nLocation=Site " + std::to_string(index) +
                                                 ";S" + std::to_string(index) + "\r\nApplications=" +
                                                 std::to_string(kHeldDefinitions) + "\r\n");
    std::string definitions = "[Applications]\r\n";
    const std::string queue(kQueueFileSize, '\0');
    for (int n = 1; n <= kHeldDefinitions; ++n) {
        const std::string number = std::to_string(n);
        const std::string code = "OLD" + number;
        definitions += number + "=P;W3X;Def" + number + ";" + code + ";30;10;5;E;;Q;;;;\r\n";
        definitions += number + "F=B;;" + code + ".EXE;A;;;A;;;;\r\n";
        definitions += number + "W=;1;;;;;;0000\r\n";
        definitions += number + "C=0;0;H\r\n";
        WriteFile(folder / (code + ".LIC"), licenseFile);
        WriteFile(folder / (code + ".QUE"), queue);
    }
    WriteFile(folder / "SYSTEM" / "PLDAPPS.INI", definitions);
}

// Processor time of the process so far, user and system: unlike the elapsed time, it leaves
// out waiting for the disk and for other programs on a shared machine.
double ProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

size_t CountFiles(const fs::path& folder)
{
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    int jobs = pld::kDefaultDistributionJobs;
    if (argc > 2 && std::string_view(argv[1]) == "--jobs") {
        jobs = std::atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (jobs < 1 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: distribute_bench [--jobs N] [FOLDER]\n");
        return 2;
    }
    const std::optional<fs::path> folder =
        pld::bench::WorkFolder(argc > 1 ? std::optional<fs::path>(argv[1]) : std::nullopt, "pldadd-bench");
    if (!folder)
        return 1;
    const fs::path root = *folder;
    const fs::path servers = root / "servers";
    const fs::path copies = root / "copies";
    fs::create_directories(copies);

    std::printf("laying down %d servers with %d definitions each in %s\n", kServers, kHeldDefinitions,
                root.string().c_str());
    const std::string licenseFile = pld::bench::LicenseFileBytes(3, 290);
    std::vector<std::string> serverPaths;
    for (int i = 1; i <= kServers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%03d", i);
        LayDownServer(servers / name, i, licenseFile);
        serverPaths.push_back((servers / name).string());
    }
    fs::create_directories(root / "HOME" / "SYSTEM");
    WriteFile(root / "HOME" / "SYSTEM" / "PLD.INI", "[Pellucidor]\r\nVersion=2.9\r\nLocation=Home;H1\r\n");

    // Baseline: copy the servers as they are before the distribution.
    const auto copyStart = SteadyClock::now();
    const double copyProcessorStart = ProcessorSeconds();
    for (const std::string& server : serverPaths)
        fs::copy(server, copies / fs::path(server).filename(), fs::copy_options::recursive);
    const double copySeconds = Seconds(SteadyClock::now() - copyStart);
    const double copyProcessorSeconds = ProcessorSeconds() - copyProcessorStart;

    pld::bench::SilentPrompts prompts;
    pld::HostPlatform host(prompts);
    pld::Platform& platform = host.Get();
    const auto library = pld::AdministrationLibrary::LoadForRun(prompts);
    if (!library) {
        std::fprintf(stderr, "PLDADM32.DLL could not be loaded from beside this program\n");
        return 1;
    }
    pld::CDateFormat dateFormat;
    pld::CAppDefList definitions(platform, dateFormat);
    pld::bench::AddDistributedDefinitions(definitions, kDistributed, serverPaths, kLicenses, (root / "HOME").string());
    pld::CServerGroup group;
    group.m_strName = "Benchmark";
    group.m_astrServers = serverPaths;
    pld::SessionRecord session(platform, pld::PrintAction{});
    session.BeginSession();

    const auto distributeStart = SteadyClock::now();
    const double distributeProcessorStart = ProcessorSeconds();
    pld::Distribute(definitions, {platform, session, library.get(), pld::kDuplicateOverwrite}, group,
                    {pld::WriteMode::Write, jobs});
    const double distributeSeconds = Seconds(SteadyClock::now() - distributeStart);
    const double distributeProcessorSeconds = ProcessorSeconds() - distributeProcessorStart;

    // The work was done: every server got every definition, numbered up to 100.
    size_t written = 0;
    for (const std::string& line : session.ResultLines())
        written += line.starts_with("P;") ? 1 : 0;
    const std::string last = serverPaths.back() + "\\SYSTEM\\PLD.INI";
    const std::string applications = platform.profile.GetString(last, "Pellucidor", "Applications");
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);

    std::printf("servers: %d, definitions held: %d each, distributed: %d with %u licences each, %d at once\n",
                kServers, kHeldDefinitions, kDistributed, kLicenses, jobs);
    std::printf("files per server before: %zu, after: %zu\n", CountFiles(copies / "S001"),
                CountFiles(servers / "S001"));
    std::printf("definitions written: %zu (expected %d); last server's Applications: %s\n", written,
                kServers * kDistributed, applications.c_str());
    std::printf("copy of the server folders: %.3f s\n", copySeconds);
    std::printf("distribution:               %.3f s\n", distributeSeconds);
    std::printf("ratio distribution / copy:  %.2f (target: at most 3)\n", distributeSeconds / copySeconds);
    std::printf("processor time, copy:       %.3f s\n", copyProcessorSeconds);
    std::printf("processor time, distribution: %.3f s (ratio %.2f)\n", distributeProcessorSeconds,
                distributeProcessorSeconds / copyProcessorSeconds);
    std::printf("peak memory (ru_maxrss):    %ld KiB\n", usage.ru_maxrss);

    if (argc <= 1)
        fs::remove_all(root);
    return written == static_cast<size_t>(kServers * kDistributed) ? 0 : 1;
}
