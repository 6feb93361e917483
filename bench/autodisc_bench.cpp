// Refreshing and loading the auto-discovered definitions of a server with years of logs:
// 1,000,000 log lines holding 100,000 distinct discovered lines in 20 daily .DEF files.
// The refresh (reading every log into a new cache) and the load of the cache file into
// definitions are timed against `sort -u` of the same discovered lines, run in this same
// run. The Refresh View of the choose page (the logs read and the definitions built at once)
// is measured for its memory: the peak of the heap, counted by this program's own allocation
// functions, against the bytes of the distinct discovered lines plus those of the definitions
// built. Each phase runs in a fresh process of this program, so that the peak memory it
// reports is that phase's own and not what laying down the logs left behind.
//
// usage: autodisc_bench
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/HostPlatform.h"
#include "platform/Prompts.h"
#include "platform/RegionalSettings.h"
#include "sources/AutoDiscovered.h"
#include "sources/CAutoDiscCache.h"

extern char** environ;

// Every allocation of the program is counted by its usable size, so that a phase knows how
// much of the heap it holds at most. The benchmark runs on one thread.
namespace {

std::size_t g_heapBytes = 0;
std::size_t g_heapPeak = 0;

void* Counted(void* block)
{
    if (!block)
        throw std::bad_alloc();
    g_heapBytes += ::malloc_usable_size(block);
    g_heapPeak = std::max(g_heapPeak, g_heapBytes);
    return block;
}

void Release(void* block) noexcept
{
    if (!block)
        return;
    g_heapBytes -= ::malloc_usable_size(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return Counted(std::malloc(std::max<std::size_t>(size, 1)));
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    return Counted(std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    Release(block);
}

namespace {

constexpr int kPrograms = 5'000;
constexpr int kVariantsPerProgram = 20; // directories, versions and window titles
constexpr int kDistinctLines = kPrograms * kVariantsPerProgram;
constexpr int kLogLines = 1'000'000;
constexpr int kLogFiles = 20;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A field of /proc/self/status in kB: VmRSS now, VmHWM the peak so far.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

class YesPrompts : public pld::Prompts {
public:
    pld::PromptAnswer Show(std::string_view, pld::PromptIcon, pld::PromptButtons, std::string_view) override
    {
        return pld::PromptAnswer::Yes;
    }
    void WarningBeep() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void PumpOneMessage() override {}
};

// The discovered line of variant v of program p: where it was installed, which version
// (file date and size), and which document its window showed.
std::string DiscoveredLine(int p, int v)
{
    const int maker = p % 400;
    // Every 50th program is somebody's SETUP.EXE, so codes collide and get numbered.
    const std::string file = p % 50 == 0 ? std::string("SETUP.EXE") : "PRG" + std::to_string(10000 + p) + ".EXE";
    const std::string product = "Product " + std::to_string(p) + " Professional";
    const std::string folders[] = {
        "C:\\Program Files\\Maker " + std::to_string(maker) + "\\Product " + std::to_string(p),
        "D:\\APPS\\PRG" + std::to_string(p),
        "\\\\FS01\\APPS\\PRG" + std::to_string(p),
        "C:\\PRG" + std::to_string(p),
    };
    const int version = v % 3;
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", 1995 + version, 1 + p % 12, 1 + p % 28);
    const std::string size = std::to_string(180'000 + 4'096 * p % 900'000 + 51'200 * version);
    const std::string title = product + " - [Report " + std::to_string(v / 4) + ".doc]";
    return folders[v % 4] + ";" + file + ";" + date + ";" + size + ";" + title + ";PRG" + std::to_string(p) +
           "Frame;" + product + ";Maker " + std::to_string(maker) + " Inc.;" + std::to_string(3 + version) +
           ".0;0409";
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Lays down the logs and a file of their discovered lines; returns the bytes of the distinct
// discovered lines (line ends not counted).
std::size_t LayDownServer(const std::filesystem::path& server, const std::filesystem::path& discoveredFile)
{
    std::vector<std::string> distinct;
    distinct.reserve(kDistinctLines);
    std::size_t distinctBytes = 0;
    for (int p = 0; p < kPrograms; ++p) {
        for (int v = 0; v < kVariantsPerProgram; ++v) {
            distinct.push_back(DiscoveredLine(p, v));
            distinctBytes += distinct.back().size();
        }
    }
    // Every line reported at least once, the rest by workstations at random, in random order.
    std::mt19937 random(1998);
    std::vector<int> picks(kLogLines);
    for (int i = 0; i < kLogLines; ++i)
        picks[static_cast<std::size_t>(i)] = i < kDistinctLines ? i : static_cast<int>(random() % kDistinctLines);
    std::shuffle(picks.begin(), picks.end(), random);

    std::filesystem::create_directories(server / "LOGS");
    std::filesystem::create_directories(server / "SYSTEM");
    std::string discovered;
    const int linesPerFile = kLogLines / kLogFiles;
    for (int f = 0; f < kLogFiles; ++f) {
        char day[16];
        std::snprintf(day, sizeof day, "199803%02d", f + 1);
        std::string log;
        for (int i = f * linesPerFile; i < (f + 1) * linesPerFile; ++i) {
            const std::string& line = distinct[static_cast<std::size_t>(picks[static_cast<std::size_t>(i)])];
            char prefix[64];
            std::snprintf(prefix, sizeof prefix, "%s;%02d:%02d:%02d;USER%04d;WS%04d;1;", day, i % 24, i % 60,
                          (i / 60) % 60, i % 1500, i % 900);
            log += prefix;
            log += line;
            log += "\r\n";
            discovered += line;
            discovered += '\n';
        }
        WriteFile(server / "LOGS" / (std::string(day) + ".DEF"), log);
    }
    WriteFile(discoveredFile, discovered);
    return distinctBytes;
}

// What one phase measured; the figures it has no use for stay 0.
struct PhaseResult {
    double seconds = -1;
    double saveSeconds = 0;
    int entries = 0;
    int definitions = 0;
    long baselineKb = 0;     // resident at the phase's start
    long peakKb = 0;         // resident at most
    long heapPeak = 0;       // heap bytes held at most above those held at the phase's start
    long workPeak = 0;       // the same up to the writing of the cache file
    long definitionBytes = 0; // heap bytes the definitions built hold
};

constexpr const char* kPhaseFormat =
    "seconds=%lf save=%lf entries=%d definitions=%d baseline=%ld peak=%ld heap=%ld work=%ld definitionBytes=%ld\n";

int Report(const PhaseResult& result)
{
    std::printf(kPhaseFormat, result.seconds, result.saveSeconds, result.entries, result.definitions,
                result.baselineKb, result.peakKb, result.heapPeak, result.workPeak, result.definitionBytes);
    return 0;
}

class Phase {
public:
    Phase() : m_baselineKb(StatusKb("VmRSS")), m_heapAtStart(g_heapBytes), m_start(Clock::now())
    {
        g_heapPeak = g_heapBytes;
    }

    double Seconds() const { return SecondsSince(m_start); }
    long HeapPeak() const { return static_cast<long>(g_heapPeak - m_heapAtStart); }
    // The figures so far, with the heap's peak since the start of the phase.
    PhaseResult Result() const
    {
        PhaseResult result;
        result.baselineKb = m_baselineKb;
        result.peakKb = StatusKb("VmHWM");
        result.heapPeak = HeapPeak();
        return result;
    }

private:
    long m_baselineKb;
    std::size_t m_heapAtStart;
    Clock::time_point m_start;
};

pld::CDateFormat UsDateFormat()
{
    pld::RegionalSettings settings;
    settings.dateSeparator = "/";
    settings.dateOrder = "0";
    pld::CDateFormat dateFormat;
    dateFormat.Init(settings);
    return dateFormat;
}

// Refresh: every log read into a new cache; then the cache file written.
int RunRefreshPhase(const std::string& server)
{
    YesPrompts prompts;
    pld::HostPlatform host(prompts);
    const Phase phase;
    double refreshSeconds = 0;
    int entries = 0;
    long workPeak = 0;
    {
        pld::CAutoDiscCache cache(host.Get(), server);
        cache.ProcessLogs();
        refreshSeconds = phase.Seconds();
        workPeak = phase.HeapPeak();
        entries = cache.GetCount();
    } // writes SYSTEM\AUTODISC.DAT
    PhaseResult result = phase.Result();
    result.workPeak = workPeak;
    result.seconds = refreshSeconds;
    result.saveSeconds = phase.Seconds() - refreshSeconds;
    result.entries = entries;
    return Report(result);
}

// Load: the cache file read and turned into definitions.
int RunLoadPhase(const std::string& server)
{
    YesPrompts prompts;
    pld::HostPlatform host(prompts);
    const pld::CDateFormat dateFormat = UsDateFormat();
    const Phase phase;
    pld::CAppDefList list(host.Get(), dateFormat);
    std::unique_ptr<pld::CAutoDiscCache> cache;
    pld::LoadAutoDiscovered(list, cache, host.Get(), dateFormat, server, false);
    PhaseResult result = phase.Result();
    result.seconds = phase.Seconds();
    result.entries = cache->GetCount();
    result.definitions = list.GetCount();
    return Report(result);
}

// Refresh View on a server whose logs were never read: every log read and the definitions
// built, as the choose page does; then the definitions and the cache go, the cache file
// written as at the end of the program.
int RunViewPhase(const std::string& server)
{
    YesPrompts prompts;
    pld::HostPlatform host(prompts);
    const pld::CDateFormat dateFormat = UsDateFormat();
    const Phase phase;
    auto list = std::make_unique<pld::CAppDefList>(host.Get(), dateFormat);
    std::unique_ptr<pld::CAutoDiscCache> cache;
    pld::LoadAutoDiscovered(*list, cache, host.Get(), dateFormat, server, true);
    const double seconds = phase.Seconds();
    const long workPeak = phase.HeapPeak();
    const int entries = cache->GetCount();
    const int definitions = list->GetCount();
    const std::size_t held = g_heapBytes;
    list.reset();
    const long definitionBytes = static_cast<long>(held - g_heapBytes);
    const Clock::time_point save = Clock::now();
    cache.reset();
    PhaseResult result = phase.Result();
    result.seconds = seconds;
    result.saveSeconds = SecondsSince(save);
    result.entries = entries;
    result.definitions = definitions;
    result.workPeak = workPeak;
    result.definitionBytes = definitionBytes;
    return Report(result);
}

PhaseResult RunPhase(const char* phase, const std::filesystem::path& server)
{
    const std::string command =
        std::filesystem::read_symlink("/proc/self/exe").string() + " --phase " + phase + " '" + server.string() + "'";
    PhaseResult result;
    FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return result;
    char line[512] = {};
    if (!std::fgets(line, sizeof line, child) ||
        std::sscanf(line, kPhaseFormat, &result.seconds, &result.saveSeconds, &result.entries, &result.definitions,
                    &result.baselineKb, &result.peakKb, &result.heapPeak, &result.workPeak,
                    &result.definitionBytes) != 9)
        result.seconds = -1;
    ::pclose(child);
    return result;
}

// sort -u of the discovered lines in the C locale, as a separate process; wall time.
double TimeSortUnique(const std::filesystem::path& input, const std::filesystem::path& output)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "LC_ALL=", 7) != 0)
            environment.emplace_back(*variable);
    }
    environment.emplace_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string in = input.string(), out = output.string();
    std::string sort = "sort", unique = "-u", outputOption = "-o";
    char* argv[] = {sort.data(), unique.data(), outputOption.data(), out.data(), in.data(), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "sort", nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = SecondsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

long CountLines(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

} // namespace

double Megabytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--phase") {
        const std::string_view phase = argv[2];
        if (phase == "view")
            return RunViewPhase(argv[3]);
        return phase == "refresh" ? RunRefreshPhase(argv[3]) : RunLoadPhase(argv[3]);
    }

    char pattern[] = "/tmp/pldadd-autodisc-bench-XXXXXX";
    if (!::mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path root = pattern;
    const std::filesystem::path server = root / "SRV";
    const Clock::time_point layStart = Clock::now();
    const std::size_t distinctBytes = LayDownServer(server, root / "discovered.txt");
    std::printf("laid down %d log lines (%d distinct discovered lines, %zu bytes) in %d files in %.1f s\n", kLogLines,
                kDistinctLines, distinctBytes, kLogFiles, SecondsSince(layStart));

    // Each of the first two reads every log: the cache file the first leaves goes first.
    const PhaseResult view = RunPhase("view", server);
    std::error_code ignored;
    std::filesystem::remove(server / "SYSTEM" / "AUTODISC.DAT", ignored);
    const PhaseResult refresh = RunPhase("refresh", server);
    const PhaseResult load = RunPhase("load", server);
    const double sortSeconds = TimeSortUnique(root / "discovered.txt", root / "sorted.txt");
    const long sortedLines = CountLines(root / "sorted.txt");
    std::filesystem::remove_all(root, ignored);
    if (view.seconds < 0 || refresh.seconds < 0 || load.seconds < 0 || sortSeconds < 0) {
        std::fprintf(stderr, "a phase failed\n");
        return 1;
    }

    const double distinctMb = Megabytes(static_cast<double>(distinctBytes));
    const double definitionMb = Megabytes(static_cast<double>(view.definitionBytes));
    std::printf("refresh (ProcessLogs):       %.3f s, %d entries (cache file written in %.3f s)\n", refresh.seconds,
                refresh.entries, refresh.saveSeconds);
    std::printf("load into definitions:       %.3f s, %d entries, %d definitions\n", load.seconds, load.entries,
                load.definitions);
    std::printf("sort -u (LC_ALL=C):          %.3f s, %ld lines\n", sortSeconds, sortedLines);
    std::printf("ratio (refresh+load)/sort:   %.2f (target at most 1.5)\n",
                (refresh.seconds + load.seconds) / sortSeconds);
    std::printf("ratio refresh/sort:          %.2f\n", refresh.seconds / sortSeconds);
    std::printf("Refresh View:                %.3f s, %d entries, %d definitions holding %.1f MB "
                "(cache file written in %.3f s)\n",
                view.seconds, view.entries, view.definitions, definitionMb, view.saveSeconds);
    const double viewBase = static_cast<double>(distinctBytes) + static_cast<double>(view.definitionBytes);
    std::printf("heap peak of Refresh View:   %.1f MB = %.2f x the %.1f MB of distinct lines plus the %.1f MB of "
                "definitions (target at most 3); %.2f x with the cache file written at the end\n",
                Megabytes(static_cast<double>(view.workPeak)), static_cast<double>(view.workPeak) / viewBase,
                distinctMb, definitionMb, static_cast<double>(view.heapPeak) / viewBase);
    const auto heapLine = [&](const char* what, const PhaseResult& phase) {
        std::printf("%-28s %.1f MB = %.2f x the distinct lines (resident: %.1f MB above %.1f MB at the start)\n",
                    what, Megabytes(static_cast<double>(phase.heapPeak)),
                    static_cast<double>(phase.heapPeak) / static_cast<double>(distinctBytes),
                    static_cast<double>(phase.peakKb - phase.baselineKb) / 1024.0,
                    static_cast<double>(phase.baselineKb) / 1024.0);
    };
    std::printf("heap peak reading the logs:  %.1f MB = %.2f x the distinct lines\n",
                Megabytes(static_cast<double>(refresh.workPeak)),
                static_cast<double>(refresh.workPeak) / static_cast<double>(distinctBytes));
    heapLine("heap peak of the refresh:", refresh);
    heapLine("heap peak of the load:", load);
    heapLine("heap peak of Refresh View:", view);
    return 0;
}
