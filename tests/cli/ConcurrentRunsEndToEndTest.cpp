#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "model/CAppDef.h"
#include "model/CAppDefList.h"
#include "support/DateFormats.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

constexpr int kServers = 10;
constexpr int kPerRun = 15;

std::string Numbered(std::string_view stem, int n)
{
    return std::string(stem) + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string Target(int n)
{
    return Numbered("T", n);
}

struct RoundCount {
    int placements = 0; // definitions that should be on the servers
    int lost = 0;       // of those, not readable there
    int duplicateIds = 0;
    std::vector<std::string> problems;
};

// Two administrators distribute different definitions of one source server to the same ten
// servers at the same moment.
RoundCount RunRound()
{
    SiteBuilder site;
    site.AddHome("HOME");
    SiteServer source;
    source.location = "Source;S1";
    for (const char* stem : {"Alpha ", "Beta "}) {
        for (int i = 1; i <= kPerRun; ++i)
            source.definitions.push_back({Numbered(stem, i), Numbered(std::string(1, stem[0]), i), {}, {}});
    }
    site.AddServer("SRC", source);
    for (int n = 1; n <= kServers; ++n) {
        SiteServer target;
        target.version = n % 2 ? "2.9" : "2.8";
        for (int i = 1; i <= 5; ++i)
            target.definitions.push_back({Numbered("Local ", i), Numbered("L", i), {}, {}});
        site.AddServer(Target(n), target);
    }

    test::TempDir output;
    std::vector<test::CliProcess> runs;
    for (const char* stem : {"Alpha ", "Beta "}) {
        std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--licenses", "1"};
        for (int n = 1; n <= kServers; ++n)
            args.insert(args.end(), {"--to", "F:\\" + Target(n)});
        for (int i = 1; i <= kPerRun; ++i)
            args.insert(args.end(), {"--select", Numbered(stem, i)});
        runs.push_back(test::StartCli(site, output, args, {}, stem[0] == 'A' ? "alpha" : "beta"));
    }
    RoundCount count;
    for (const test::CliProcess& process : runs) {
        const test::CliRun run = test::FinishCli(output, process);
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
    for (int n = 1; n <= kServers; ++n) {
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
    return count;
}

// The figure for the record: PLDADD_CONCURRENT_ROUNDS=20 runs twenty rounds.
TEST(ConcurrentRunsEndToEndTest, TwoRunsAtOnceLoseNoDefinitionAndIssueNoIdentifierTwice)
{
    const char* asked = std::getenv("PLDADD_CONCURRENT_ROUNDS");
    const int rounds = asked ? std::max(1, std::atoi(asked)) : 4;
    RoundCount total;
    for (int round = 0; round < rounds; ++round) {
        const RoundCount count = RunRound();
        total.placements += count.placements;
        total.lost += count.lost;
        total.duplicateIds += count.duplicateIds;
        for (const std::string& problem : count.problems)
            ADD_FAILURE() << "round " << round + 1 << ": " << problem;
    }
    EXPECT_EQ(total.placements, rounds * kServers * 2 * kPerRun);
    EXPECT_EQ(total.lost, 0) << "of " << total.placements << " placements in " << rounds << " rounds";
    EXPECT_EQ(total.duplicateIds, 0);
    std::cout << rounds << " rounds: " << total.lost << " of " << total.placements
              << " definition placements lost, " << total.duplicateIds << " identifiers issued twice\n";
}

} // namespace
} // namespace pld
