#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliRunner.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"
#include "platform/LockFile.h"
#include "support/DateFormats.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

std::string Numbered(std::string_view stem, int n)
{
    return std::string(stem) + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string Target(int n)
{
    return Numbered("T", n);
}

// Administrators distributing different definitions of one source server to the same servers
// at the same moment.
struct Round {
    int runs = 2;
    int servers = 10;
    int perRun = 15; // definitions each run sends
    // Each run starts at a server of its own (run r at the r-th part of the list) and every
    // other run goes through the list backwards; otherwise all go from the first to the last.
    bool ownOrders = false;
    std::vector<std::string> environment; // of every run
};

struct RoundCount {
    int placements = 0; // definitions that should be on the servers
    int lost = 0;       // of those, not readable there
    int duplicateIds = 0;
    int busy = 0; // servers that runs reported busy
    std::vector<std::string> problems;

    void Add(const RoundCount& round)
    {
        placements += round.placements;
        lost += round.lost;
        duplicateIds += round.duplicateIds;
        busy += round.busy;
    }
};

// The names of a run's definitions, and the first letter of their codes.
constexpr const char* kStems[] = {"Alpha ", "Beta ", "Gamma ", "Delta ", "Epsilon ", "Zeta "};
constexpr int kMostRuns = static_cast<int>(std::size(kStems));

std::string Stem(int run)
{
    return kStems[run];
}

std::vector<int> OrderOf(const Round& round, int run)
{
    std::vector<int> order;
    for (int i = 0; i < round.servers; ++i)
        order.push_back(1 + (round.ownOrders ? (i + run * round.servers / round.runs) % round.servers : i));
    if (round.ownOrders && run % 2 == 1)
        std::reverse(order.begin(), order.end());
    return order;
}

int Occurrences(const std::string& text, std::string_view part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

RoundCount RunRound(const Round& round)
{
    SiteBuilder site;
    site.AddHome("HOME");
    SiteServer source;
    source.location = "Source;S1";
    for (int run = 0; run < round.runs; ++run) {
        for (int i = 1; i <= round.perRun; ++i)
            source.definitions.push_back({Numbered(Stem(run), i), Numbered(Stem(run).substr(0, 1), i), {}, {}});
    }
    site.AddServer("SRC", source);
    for (int n = 1; n <= round.servers; ++n) {
        SiteServer target;
        target.version = n % 2 ? "2.9" : "2.8";
        for (int i = 1; i <= 5; ++i)
            target.definitions.push_back({Numbered("Local ", i), Numbered("L", i), {}, {}});
        site.AddServer(Target(n), target);
    }

    test::TempDir output;
    std::vector<test::CliProcess> runs;
    for (int run = 0; run < round.runs; ++run) {
        std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--licenses", "1"};
        for (const int n : OrderOf(round, run))
            args.insert(args.end(), {"--to", "F:\\" + Target(n)});
        for (int i = 1; i <= round.perRun; ++i)
            args.insert(args.end(), {"--select", Numbered(Stem(run), i)});
        runs.push_back(test::StartCli(site, output, args, round.environment, "run" + std::to_string(run)));
    }
    RoundCount count;
    for (const test::CliProcess& process : runs) {
        const test::CliRun run = test::FinishCli(output, process);
        count.busy += Occurrences(run.out + run.err, " is busy: ");
        if (run.status != 0)
            count.problems.push_back("exit " + std::to_string(run.status) + ": " + run.out + run.err);
    }

    test::TestPlatform platform(site.Drives());
    const CDateFormat dates = test::DateFormatWith("/", "0");
    CAppDefList sourceList(platform.Get(), dates);
    sourceList.LoadFromServer("F:\\SRC\\SYSTEM\\PLD.INI");
    std::map<std::string, std::string> idByName;
    std::set<std::string> ids;
    for (int slot = 1; slot <= sourceList.GetCount(); ++slot) {
        const CAppDef& record = *sourceList.GetAt(slot);
        idByName[record.m_strName] = record.m_strEnterpriseId;
        if (!ids.insert(record.m_strEnterpriseId).second)
            ++count.duplicateIds;
    }
    for (int n = 1; n <= round.servers; ++n) {
        CAppDefList list(platform.Get(), dates);
        list.LoadFromServer("F:\\" + Target(n) + "\\SYSTEM\\PLD.INI");
        for (const auto& [name, id] : idByName) {
            ++count.placements;
            const CAppDef* record = list.FindByName(name);
            if (!record) {
                ++count.lost;
                continue;
            }
            if (record->m_strEnterpriseId != id)
                count.problems.push_back(Target(n) + " holds " + name + " with identifier " +
                                         record->m_strEnterpriseId + ", the source " + id);
        }
    }
    // Nothing of the locks is left: no lock, no temporary it was written under.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(site.Root())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("PLDADD.LCK"))
            count.problems.push_back("left behind: " + entry.path().string());
    }
    return count;
}

int FromEnvironment(const char* name, int otherwise)
{
    const char* given = std::getenv(name);
    return given ? std::max(1, std::atoi(given)) : otherwise;
}

// Runs `rounds` rounds; every run must end with status 0, no placement lost, no identifier
// issued twice and no server reported busy.
RoundCount RunRounds(const Round& round, int rounds)
{
    RoundCount total;
    for (int index = 0; index < rounds; ++index) {
        const RoundCount count = RunRound(round);
        total.Add(count);
        for (const std::string& problem : count.problems)
            ADD_FAILURE() << "round " << index + 1 << ": " << problem;
    }
    EXPECT_EQ(total.placements, rounds * round.servers * round.runs * round.perRun);
    EXPECT_EQ(total.lost, 0) << "of " << total.placements << " placements in " << rounds << " rounds";
    EXPECT_EQ(total.duplicateIds, 0);
    EXPECT_EQ(total.busy, 0);
    std::cout << rounds << " rounds of " << round.runs << " runs to " << round.servers << " servers: " << total.lost
              << " of " << total.placements << " definition placements lost, " << total.busy
              << " servers reported busy, " << total.duplicateIds << " identifiers issued twice\n";
    return total;
}

// The figure for the record: PLDADD_CONCURRENT_ROUNDS=20 runs twenty rounds.
TEST(ConcurrentRunsEndToEndTest, TwoRunsAtOnceLoseNoDefinitionAndIssueNoIdentifierTwice)
{
    RunRounds({}, FromEnvironment("PLDADD_CONCURRENT_ROUNDS", 4));
}

// One run reads ahead the servers another starts with, and the other way round: none may keep
// another waiting for a server it has only read while it waits itself, or they wait out the
// lock's time for each other and report servers busy. PLDADD_CONCURRENT_RUNS=6
// PLDADD_CONCURRENT_SERVERS=12 PLDADD_CONCURRENT_ROUNDS=12 gives the figure for six runs.
TEST(ConcurrentRunsEndToEndTest, RunsGoingThroughTheirServersInOtherOrdersFinishEveryOne)
{
    Round round;
    round.runs = std::min(FromEnvironment("PLDADD_CONCURRENT_RUNS", 4), kMostRuns);
    round.servers = FromEnvironment("PLDADD_CONCURRENT_SERVERS", 8);
    round.perRun = 10;
    round.ownOrders = true;
    RunRounds(round, FromEnvironment("PLDADD_CONCURRENT_ROUNDS", 2));
}

// On a share that cannot make hard links the locks are made otherwise, never left out.
TEST(ConcurrentRunsEndToEndTest, RunsAtOnceOnAShareThatCannotLinkStillTakeTurns)
{
    Round round;
    round.environment = {"LD_PRELOAD=" + test::PreloadList(PLDADD_NO_HARD_LINKS_LIBRARY)};
    RunRounds(round, FromEnvironment("PLDADD_CONCURRENT_ROUNDS", 2));
}

// A run on a computer whose clock is behind holds T01: its lock file's time looks 11 minutes old
// here, but its holder renews it. The run here waits for it instead of taking it over, and
// writes T01 once the holder lets go.
TEST(ConcurrentRunsEndToEndTest, ALockOfAComputerWhoseClockIsBehindIsWaitedForWhileItsHolderRenewsIt)
{
    SiteBuilder site;
    site.AddHome("HOME");
    SiteServer source;
    source.definitions = {{"Alpha 01", "A01", {}, {}}};
    site.AddServer("SRC", source);
    site.AddServer("T01", SiteServer{});
    const std::filesystem::path lock = site.Root() / "T01/SYSTEM/PLDADD.LCK";
    const std::string lines = LockFileText({"elsewhere", 4242, "1998/07/04 10:31:00"}, 7);
    const auto behind = [&] {
        std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(11));
    };
    site.Write("T01/SYSTEM/PLDADD.LCK", lines);
    behind();
    struct stat made {};
    ASSERT_EQ(::stat(lock.c_str(), &made), 0);

    test::TempDir output;
    const test::CliProcess process =
        test::StartCli(site, output, {"distribute", "--server", "F:\\SRC", "--to", "F:\\T01", "--select", "Alpha 01"});
    // The holder renews its lock in place four times a second for three seconds, and finds it
    // its own each time.
    bool keptItsLock = true;
    for (int renewal = 1; renewal <= 12 && keptItsLock; ++renewal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        struct stat now {};
        keptItsLock = ::stat(lock.c_str(), &now) == 0 && now.st_ino == made.st_ino &&
                      site.Read("T01/SYSTEM/PLDADD.LCK").starts_with(lines);
        const std::string renewed = lines + "Renewed=" + std::to_string(renewal) + "\r\n";
        const int fd = ::open(lock.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, renewed.data(), renewed.size(), 0), static_cast<ssize_t>(renewed.size()));
        ::close(fd);
        behind();
    }
    std::filesystem::remove(lock);
    const test::CliRun run = test::FinishCli(output, process);

    EXPECT_TRUE(keptItsLock) << "the run took over a lock that its holder renewed";
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("Waiting for F:\\T01: another distribution (computer elsewhere, process 4242, started "
                           "1998/07/04 10:31:00) is working on it."),
              std::string::npos)
        << run.err;
    EXPECT_NE(site.Read("T01/SYSTEM/PLDAPPS.INI").find("Alpha 01"), std::string::npos);
    EXPECT_FALSE(site.Exists("T01/SYSTEM/PLDADD.LCK"));
}

} // namespace
} // namespace pld
