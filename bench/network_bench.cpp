// How a distribution fares when every file operation costs a network round trip: the servers'
// folders behind LatencyFileSystem, which waits a fixed delay per operation. 500 servers of
// versions 2.7, 2.8 and 2.9 (some empty, some holding 30 of the distributed definitions under
// other codes or the same codes with their licence files, some holding a local definition
// whose code one of them must give way to) receive 100 definitions with 3 licences each.
// For each delay (20 ms: a wide-area network, 1 ms: a LAN, 0: a local disk) the run goes one
// server after the other (1 job) and overlapped (as many servers at once as pldadd-cli takes
// by default, or as --jobs says), each on a fresh copy of the same site with the same fixed
// clock and random seed; the times, their ratios to the one-by-one run of that delay, and
// whether both left byte-identical trees (server folders and the session files of the home
// installation alike) are printed.
//
// First, the file operations one server costs are counted on a few servers without waiting,
// and the time the one-by-one run would take is estimated from them.
//
// Every run's tree is compared with the one-by-one run's on the whole site. At 20 ms that run
// takes hours for 500 servers; --timed-sample N times it on the first N servers instead
// (whole cycles of the twelve kinds of server, each server's work being the same in every
// cycle) and scales the time to the whole site, and the trees are compared with the one-by-one
// run of the same site without a delay, which writes the same bytes.
//
//   network_bench [--servers N] [--delays MS,MS,...] [--jobs N,N,...] [--timed-sample N] [FOLDER]
//   (defaults: 500 servers, delays 20,1,0, jobs as pldadd-cli's default; FOLDER: a fresh folder under the system's
//   temporary folder, removed at the end)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/AdministrationLibrary.h"
#include "app/CServerGroup.h"
#include "app/DuplicatePreference.h"
#include "distribute/DistributionContext.h"
#include "distribute/DistributionRun.h"
#include "distribute/SessionRecord.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/Clock.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/LatencyFileSystem.h"
#include "platform/PathResolver.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "platform/ServerFiles.h"
#include "support/BenchSite.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;
using Delay = pld::LatencyFileSystem::Delay;
using pld::bench::Seconds;
using pld::bench::WriteFile;

constexpr int kDefaultServers = 500;
constexpr int kDistributed = 100;
constexpr int kHeldDefinitions = 30;
constexpr unsigned kLicenses = 3;
constexpr size_t kQueueFileSize = 12800;
// Servers counted without waiting for the estimate: every kind of server below, of each version.
constexpr int kSampleServers = 12;
constexpr char kDrive = 'F';
constexpr const char* kHome = "F:\\HOME";
const char* const kVersions[] = {"2.7", "2.8", "2.9"};

struct Settings {
    int servers = kDefaultServers;
    std::vector<int> delaysMs = {20, 1, 0};
    std::vector<int> jobs = {pld::kDefaultDistributionJobs};
    int timedSample = 0; // 0: the one-by-one runs go over every server
    std::optional<fs::path> folder;
};

// A list of whole numbers "20,1,0"; nothing when it is not one.
std::optional<std::vector<int>> ParseNumbers(const std::string& text)
{
    std::vector<int> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = text.substr(start, comma - start);
        if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        numbers.push_back(std::stoi(part));
        start = comma + 1;
    }
    return numbers;
}

std::optional<Settings> ParseSettings(int argc, char** argv)
{
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--servers" && option != "--delays" && option != "--jobs" && option != "--timed-sample") {
            if (option.starts_with("-") || settings.folder)
                return std::nullopt;
            settings.folder = option;
            continue;
        }
        if (i + 1 == argc)
            return std::nullopt;
        const std::optional<std::vector<int>> numbers = ParseNumbers(argv[++i]);
        if (!numbers)
            return std::nullopt;
        if (option == "--servers" && numbers->size() == 1 && numbers->front() > 0)
            settings.servers = numbers->front();
        else if (option == "--delays")
            settings.delaysMs = *numbers;
        else if (option == "--jobs" && std::all_of(numbers->begin(), numbers->end(), [](int n) { return n > 1; }))
            settings.jobs = *numbers;
        else if (option == "--timed-sample" && numbers->size() == 1 && numbers->front() > 0 &&
                 numbers->front() % kSampleServers == 0)
            settings.timedSample = numbers->front();
        else
            return std::nullopt;
    }
    return settings;
}

std::string ServerName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "S%03d", index);
    return name;
}

// The lines of definition n as the assistant writes them, under the server's keys.
std::string DefinitionLines(const std::string& key, const std::string& name, const std::string& code)
{
    return key + "=P;W3X;" + name + ";" + code + ";30;10;5;E;;Q;;;;\r\n" + key + "F=B;;" + code +
           ".EXE;A;;;A;;;;\r\n" + key + "W=;1;;;;;;0000\r\n" + key + "C=0;0;H\r\n";
}

// Server `index`: its version by index % 3, what it holds by index % 4 (nothing; Def1 to Def30
// under codes OLD1 to OLD30 with licence files whose licences are carried over; Def1 to Def30
// under the distribution's own codes APP1 to APP30; a local definition under APP1), and an
// empty LOGS folder.
void LayDownServer(const fs::path& folder, int index)
{
    const std::string version = kVersions[index % 3];
    const bool ownFile = version == "2.9";
    const int recordSize = version == "2.7" ? 250 : version == "2.8" ? 280 : 290;
    std::vector<std::pair<std::string, std::string>> held; // name, code
    switch (index % 4) {
    case 1:
    case 2:
        for (int n = 1; n <= kHeldDefinitions; ++n)
            held.emplace_back("Def" + std::to_string(n), (index % 4 == 1 ? "OLD" : "APP") + std::to_string(n));
        break;
    case 3:
        held.emplace_back("Local tool", "APP1");
        break;
    default:
        break;
    }
    fs::create_directories(folder / "SYSTEM");
    fs::create_directories(folder / "LOGS");
    std::string pldIni = "[Pellucidor]\r\nVersion=" + version + "\r\nLocation=Site " + std::to_string(index) + ";S" +
                         std::to_string(index) + "\r\n";
    if (!held.empty())
        pldIni += "Applications=" + std::to_string(held.size()) + "\r\n";
    std::string definitions;
    const std::string queue(kQueueFileSize, '\0');
    for (size_t n = 1; n <= held.size(); ++n) {
        const auto& [name, code] = held[n - 1];
        definitions += DefinitionLines((ownFile ? "" : "Application") + std::to_string(n), name, code);
        WriteFile(folder / (code + ".LIC"), pld::bench::LicenseFileBytes(2, recordSize, "Seat of " + name));
        WriteFile(folder / (code + ".QUE"), queue);
    }
    if (ownFile && !held.empty())
        WriteFile(folder / "SYSTEM" / "PLDAPPS.INI", "[Applications]\r\n" + definitions);
    WriteFile(folder / "SYSTEM" / "PLD.INI", ownFile ? pldIni : pldIni + definitions);
}

// The home installation and `servers` servers below root, as drive F: shows them.
std::vector<std::string> LayDownSite(const fs::path& root, int servers)
{
    fs::create_directories(root / "HOME" / "SYSTEM");
    WriteFile(root / "HOME" / "SYSTEM" / "PLD.INI", "[Pellucidor]\r\nVersion=2.9\r\nLocation=Home;H1\r\n");
    std::vector<std::string> paths;
    for (int i = 1; i <= servers; ++i) {
        LayDownServer(root / ServerName(i), i);
        paths.push_back(std::string(1, kDrive) + ":\\" + ServerName(i));
    }
    return paths;
}

// The same day and time for every run, so that two runs write the same bytes; waiting is real.
class FixedClock : public pld::Clock {
public:
    pld::LocalDateTime Now() override { return {2024, 5, 17, 9, 30, 0, 0}; }
    void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

// The platform of one run: the site's copy as drive F:, every file operation behind the delay.
class SlowPlatform {
public:
    SlowPlatform(const fs::path& site, Delay delay, pld::LatencyFileSystem::Sleeper sleep = {})
        : m_files(m_host, delay, std::move(sleep)), m_paths(Drives(site), m_files), m_serverFiles(m_paths, m_files),
          m_profileFiles(m_files), m_profile(m_profileFiles, m_paths),
          m_platform{m_files, m_paths, m_serverFiles, m_profile, m_prompts, m_clock, m_random}
    {
    }

    pld::Platform& Get() { return m_platform; }

private:
    static pld::DriveTable Drives(const fs::path& site)
    {
        pld::DriveTable drives;
        drives.Map(kDrive, site);
        return drives;
    }

    pld::HostFileSystem m_host;
    pld::LatencyFileSystem m_files;
    pld::PathResolver m_paths;
    pld::ServerFiles m_serverFiles;
    pld::ProfileFiles m_profileFiles;
    pld::Profile m_profile;
    pld::bench::SilentPrompts m_prompts;
    FixedClock m_clock;
    pld::RandomSource m_random;
    pld::Platform m_platform;
};

struct RunResult {
    double seconds = 0;
    size_t written = 0; // definitions the result lines report written
};

// A distribution as pldadd-cli runs it: the session header, the servers, the session's log
// lines and report in the home installation.
RunResult RunDistribution(pld::Platform& platform, const std::vector<std::string>& servers, int jobs,
                          const pld::AdministrationLibrary& library)
{
    pld::CDateFormat dateFormat;
    pld::CAppDefList definitions(platform, dateFormat);
    pld::bench::AddDistributedDefinitions(definitions, kDistributed, servers, kLicenses, kHome);
    pld::CServerGroup group;
    group.m_strName = "Network";
    group.m_astrServers = servers;
    pld::SessionRecord session(platform, pld::PrintAction{});

    const auto start = SteadyClock::now();
    session.BeginSession();
    session.DateSession();
    pld::Distribute(definitions, {platform, session, &library, pld::kDuplicateOverwrite}, group,
                    {pld::WriteMode::Write, jobs});
    session.AppendLogLines(kHome);
    session.PrintReport(kHome);
    RunResult result;
    result.seconds = Seconds(SteadyClock::now() - start);
    for (const std::string& line : session.ResultLines())
        result.written += line.starts_with("P;") ? 1 : 0;
    return result;
}

// A fresh copy of the site, on the disk before the run starts: the run's syncs (syncfs) would
// otherwise write what the copy left in memory too, and charge the run for it.
void CopySite(const fs::path& site, const fs::path& copy)
{
    fs::copy(site, copy, fs::copy_options::recursive);
    ::sync();
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where two trees differ, as lines; none when every folder and file is in both with the same
// bytes. What a run must never leave (a lock or temporary file) counts as a difference too.
std::vector<std::string> TreeDifferences(const fs::path& first, const fs::path& second)
{
    const auto listing = [](const fs::path& root) {
        std::map<std::string, fs::path> entries;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            entries[fs::relative(entry.path(), root).generic_string() + (entry.is_directory() ? "/" : "")] = entry.path();
        return entries;
    };
    const std::map<std::string, fs::path> a = listing(first);
    const std::map<std::string, fs::path> b = listing(second);
    std::vector<std::string> differences;
    for (const auto& [name, path] : a) {
        if (!b.contains(name))
            differences.push_back(name + " only in the one-by-one run's tree");
        else if (!name.ends_with("/") && ReadBytes(path) != ReadBytes(b.at(name)))
            differences.push_back(name + " differs");
        if (name.ends_with(".LCK") || name.ends_with(".tmp") || name.ends_with(".stale"))
            differences.push_back(name + " left behind");
    }
    for (const auto& [name, path] : b) {
        if (!a.contains(name))
            differences.push_back(name + " only in the overlapped run's tree");
    }
    return differences;
}

// File operations per server, counted on the first servers of the site without waiting.
double OperationsPerServer(const fs::path& site, const fs::path& scratch, const std::vector<std::string>& servers,
                           const pld::AdministrationLibrary& library)
{
    const size_t sample = std::min<size_t>(kSampleServers, servers.size());
    fs::create_directories(scratch);
    fs::copy(site / "HOME", scratch / "HOME", fs::copy_options::recursive);
    for (size_t i = 0; i < sample; ++i)
        fs::copy(site / ServerName(static_cast<int>(i) + 1), scratch / ServerName(static_cast<int>(i) + 1),
                 fs::copy_options::recursive);
    // Each operation "waits" one microsecond, which is only counted.
    long long operations = 0;
    SlowPlatform platform(scratch, Delay(1), [&operations](Delay waited) { operations += waited.count(); });
    RunDistribution(platform.Get(), {servers.begin(), servers.begin() + static_cast<std::ptrdiff_t>(sample)}, 1,
                    library);
    fs::remove_all(scratch);
    return static_cast<double>(operations) / static_cast<double>(sample);
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Settings> settings = ParseSettings(argc, argv);
    if (!settings) {
        std::fprintf(stderr, "usage: network_bench [--servers N] [--delays MS,MS,...] [--jobs N,N,...] "
                             "[--timed-sample N] [FOLDER]\n"
                             "  jobs above 1: the overlapped runs, each against one job\n"
                             "  --timed-sample: a multiple of %d\n", kSampleServers);
        return 2;
    }
    const std::optional<fs::path> folder = pld::bench::WorkFolder(settings->folder, "pldadd-network");
    if (!folder)
        return 1;
    const fs::path root = *folder;
    const fs::path site = root / "site";
    std::printf("laying down %d servers of versions 2.7, 2.8 and 2.9 in %s\n", settings->servers,
                site.string().c_str());
    const std::vector<std::string> servers = LayDownSite(site, settings->servers);

    pld::bench::SilentPrompts prompts;
    const auto library = pld::AdministrationLibrary::LoadForRun(prompts);
    if (!library) {
        std::fprintf(stderr, "PLDADM32.DLL could not be loaded from beside this program\n");
        return 1;
    }

    const double perServer = OperationsPerServer(site, root / "estimate", servers, *library);
    std::printf("file operations per server: about %.0f (counted on %d servers without waiting)\n", perServer,
                std::min(kSampleServers, settings->servers));
    for (const int delay : settings->delaysMs) {
        const double seconds = perServer * settings->servers * delay / 1000.0;
        std::printf("  one-by-one at %d ms: about %.0f s (%.1f min) of waiting\n", delay, seconds, seconds / 60);
    }
    std::printf("servers: %d, distributed: %d definitions with %u licences each\n\n", settings->servers,
                kDistributed, kLicenses);
    std::printf("%-8s %5s %10s %12s %10s\n", "delay", "jobs", "seconds", "speed-up", "same files");

    bool allIdentical = true;
    bool allWritten = true;
    const size_t expected = static_cast<size_t>(settings->servers) * kDistributed;
    const bool sampled = settings->timedSample > 0 && settings->timedSample < settings->servers;
    // With a timed sample, every run is compared with one reference: the whole site one by one
    // without a delay.
    const fs::path sampledReference = root / "run-reference-0ms-1job";
    if (sampled) {
        CopySite(site, sampledReference);
        SlowPlatform oneByOne(sampledReference, Delay::zero());
        const RunResult whole = RunDistribution(oneByOne.Get(), servers, 1, *library);
        allWritten = allWritten && whole.written == expected;
        std::printf("%5d ms %5d %10.2f %12s %10s\n", 0, 1, whole.seconds, "", "reference for every delay");
        std::fflush(stdout);
    }
    for (const int delayMs : settings->delaysMs) {
        const Delay delay = std::chrono::milliseconds(delayMs);
        fs::path reference = root / ("run-" + std::to_string(delayMs) + "ms-1job");
        CopySite(site, reference);
        SlowPlatform oneByOne(reference, delay);
        RunResult single;
        if (sampled) {
            const std::vector<std::string> sample(servers.begin(), servers.begin() + settings->timedSample);
            const RunResult part = RunDistribution(oneByOne.Get(), sample, 1, *library);
            allWritten = allWritten && part.written == sample.size() * kDistributed;
            single.seconds = part.seconds * settings->servers / settings->timedSample;
            std::printf("%5d ms %5d %10.2f %12s %10s  (timed on %d servers: %.2f s, scaled)\n", delayMs, 1,
                        single.seconds, "1.00", "estimate", settings->timedSample, part.seconds);
            fs::remove_all(reference);
            reference = sampledReference;
        } else {
            single = RunDistribution(oneByOne.Get(), servers, 1, *library);
            allWritten = allWritten && single.written == expected;
            std::printf("%5d ms %5d %10.2f %12s %10s\n", delayMs, 1, single.seconds, "1.00", "reference");
        }
        std::fflush(stdout);
        for (const int jobs : settings->jobs) {
            const fs::path copy = root / ("run-" + std::to_string(delayMs) + "ms-" + std::to_string(jobs) + "jobs");
            CopySite(site, copy);
            SlowPlatform overlapped(copy, delay);
            const RunResult run = RunDistribution(overlapped.Get(), servers, jobs, *library);
            allWritten = allWritten && run.written == expected;
            const std::vector<std::string> differences = TreeDifferences(reference, copy);
            allIdentical = allIdentical && differences.empty();
            std::printf("%5d ms %5d %10.2f %11.2fx %10s\n", delayMs, jobs, run.seconds, single.seconds / run.seconds,
                        differences.empty() ? "yes" : "NO");
            for (size_t i = 0; i < std::min<size_t>(differences.size(), 10); ++i)
                std::printf("    %s\n", differences[i].c_str());
            std::fflush(stdout);
            fs::remove_all(copy);
        }
        if (!sampled)
            fs::remove_all(reference);
    }
    std::printf("\ndefinitions written in every run: %s (expected %zu per run)\n", allWritten ? "yes" : "NO", expected);
    std::printf("byte-identical trees and session files, one-by-one and overlapped: %s\n",
                allIdentical ? "yes" : "NO");
    if (sampled)
        std::printf("one-by-one times timed on the first %d servers and scaled to %d\n", settings->timedSample,
                    settings->servers);

    if (!settings->folder)
        fs::remove_all(root);
    return allIdentical && allWritten ? 0 : 1;
}
