#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <numeric>

#include "DistributionFixture.h"
#include "distribute/ServerLock.h"
#include "platform/LockFile.h"
#include "platform/Machine.h"
#include "support/ChildProcess.h"
#include "support/System.h"

namespace pld {
namespace {

using test::LiveProcess;
using test::SiteServer;

std::string ThisHost()
{
    return MachineName();
}

class ServerLockTest : public test::DistributionFixture {
protected:
    ServerLockTest()
    {
        for (const char* name : {"BUSY", "FREE"})
            site.AddServer(name, SiteServer{});
        AddProgram("Writer", "WRITE", {"F:\\BUSY", "F:\\FREE"}, 2);
    }

    std::chrono::milliseconds Slept()
    {
        const auto& sleeps = platform.Clock().Sleeps();
        return std::accumulate(sleeps.begin(), sleeps.end(), std::chrono::milliseconds::zero());
    }
};

TEST_F(ServerLockTest, AServerHeldByAnotherRunIsWaitedForThenReportedBusyAndTheRunGoesOn)
{
    LiveProcess other;
    const std::string lock = LockFileText({ThisHost(), other.Id(), "1999/03/15 10:00:00"}, 0);
    site.Write("BUSY/SYSTEM/PLDADD.LCK", lock);
    Run({"F:\\BUSY", "F:\\FREE"});

    const std::string holder = "another distribution (computer " + ThisHost() + ", process " +
                               std::to_string(other.Id()) + ", started 1999/03/15 10:00:00)";
    EXPECT_EQ(sink.StatusTexts().at(1), "Waiting for F:\\BUSY: " + holder + " is working on it.");
    EXPECT_EQ(Slept(), ServerLock::kWait);
    const std::string busy = "E;F:\\BUSY is busy: " + holder +
                             " kept its lock file SYSTEM\\PLDADD.LCK for 30 seconds. Nothing was written to it.";
    EXPECT_EQ(sink.ResultLines(), (std::vector<std::string>{"V;<no location name defined> (F:\\BUSY)", busy,
                                                            "V;<no location name defined> (F:\\FREE)",
                                                            "P;Writer - 2 licenses"}));
    EXPECT_EQ(DefinitionLine("F:\\BUSY", 1), "");
    EXPECT_NE(DefinitionLine("F:\\FREE", 1), "");
    // The other run's lock is its own to remove; ours are gone.
    EXPECT_EQ(site.Read("BUSY/SYSTEM/PLDADD.LCK"), lock);
    EXPECT_FALSE(site.Exists("FREE/SYSTEM/PLDADD.LCK"));
    EXPECT_FALSE(site.Exists("ORIGIN/SYSTEM/PLDADD.LCK"));
}

TEST_F(ServerLockTest, ARunOfOneServerAtATimeTellsOfTheWaitBeforeItWaits)
{
    LiveProcess other;
    site.Write("BUSY/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), other.Id(), "t"}, 0));
    // The sleeps the clock had seen when the notice came.
    struct NoticeTiming : test::RecordingSessionSink {
        explicit NoticeTiming(test::FakeClock& clock_) : clock(clock_) {}
        void ShowNotice(std::string_view) override { sleepsBefore.push_back(clock.Sleeps().size()); }
        test::FakeClock& clock;
        std::vector<size_t> sleepsBefore;
    } timing(platform.Clock());
    CServerGroup group;
    group.m_astrServers = {"F:\\BUSY"};

    Distribute(list, {platform.Get(), timing, library.get(), 1}, group, {WriteMode::Write, 1});

    EXPECT_EQ(timing.sleepsBefore, std::vector<size_t>{0});
    EXPECT_EQ(Slept(), ServerLock::kWait);
}

TEST_F(ServerLockTest, ALockLeftByARunThatDiedIsTakenOverWithoutWaiting)
{
    const long gone = test::EndedProcess();
    site.Write("BUSY/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), gone, "1999/03/15 10:00:00"}, 0));
    Run({"F:\\BUSY"});

    EXPECT_EQ(Slept(), std::chrono::milliseconds::zero());
    EXPECT_NE(DefinitionLine("F:\\BUSY", 1), "");
    EXPECT_FALSE(site.Exists("BUSY/SYSTEM/PLDADD.LCK"));
}

TEST_F(ServerLockTest, ABusyIdentifierCounterKeepsTheServerUnwritten)
{
    LiveProcess other;
    site.Write("ORIGIN/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), other.Id(), "t"}, 0));
    Run({"F:\\FREE"});

    ASSERT_EQ(sink.ResultLines().size(), 2u);
    EXPECT_TRUE(sink.ResultLines()[1].starts_with("E;F:\\ORIGIN is busy: "));
    EXPECT_TRUE(sink.ResultLines()[1].ends_with(
        "No enterprise identifiers could be issued, so nothing was written to F:\\FREE."));
    EXPECT_EQ(DefinitionLine("F:\\FREE", 1), "");
    EXPECT_EQ(Value("ORIGIN/SYSTEM/PLD.INI", "Pellucidor", "EnterpriseApps"), "");
}

TEST_F(ServerLockTest, ADryRunNeitherWaitsNorLocks)
{
    LiveProcess other;
    site.Write("BUSY/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), other.Id(), "t"}, 0));
    CServerGroup group;
    group.m_astrServers = {"F:\\BUSY", "F:\\FREE"};
    const std::vector<ServerOutcome> outcomes = Distribute(list, Context(), group, {WriteMode::PlanOnly});

    EXPECT_EQ(Slept(), std::chrono::milliseconds::zero());
    EXPECT_EQ(outcomes.at(0).status, ServerStatus::Planned);
    EXPECT_FALSE(site.Exists("FREE/SYSTEM/PLDADD.LCK"));
}

} // namespace
} // namespace pld
