/*
 * Checks how a distribution locks each server it writes to through SYSTEM\PLDADD.LCK, and what it
 * does when someone else holds that lock. DistributionFixture provides a fake site on drive F:, a
 * fake clock that records its sleeps, a result sink and the library. Tests plant lock files made
 * by LockFileText, run Distribute, and check status and result lines, time slept, which servers
 * got definitions and which lock files remain. A live process on this computer is waited for and
 * then reported busy, a lock from another computer is judged by whether it is renewed, and a
 * symbolic link is refused at once.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <thread>

#include "DistributionFixture.h"
#include "app/DuplicatePreference.h"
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
    // A lock naming this machine lets its process id be checked for life: a live one is waited for
    // and an ended one is taken over at once.
    return MachineName();
}

void SetFileAge(const std::filesystem::path& file, std::chrono::minutes age)
{
    // Back-dates the file's modification time by age; a negative age puts it in the future.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

class ServerLockTest : public test::DistributionFixture {
protected:
    ServerLockTest()
    {
        // Both servers start with no definitions; tests plant their locks on BUSY.
        for (const char* name : {"BUSY", "FREE"})
            site.AddServer(name, SiteServer{});
        AddProgram("Writer", "WRITE", {"F:\\BUSY", "F:\\FREE"}, 2);
    }

    std::chrono::milliseconds Slept()
    {
        // Sums every sleep on the fake clock since the fixture was built, so a test that runs
        // several distributions must take a difference.
        const auto& sleeps = platform.Clock().Sleeps();
        return std::accumulate(sleeps.begin(), sleeps.end(), std::chrono::milliseconds::zero());
    }
};

TEST_F(ServerLockTest, AServerHeldByAnotherRunIsWaitedForThenReportedBusyAndTheRunGoesOn)
{
    LiveProcess other;
    // A live process on this host keeps the lock counted as held for the whole wait.
    const std::string lock = LockFileText({ThisHost(), other.Id(), "1999/03/15 10:00:00"}, 0);
    site.Write("BUSY/SYSTEM/PLDADD.LCK", lock);
    Run({"F:\\BUSY", "F:\\FREE"});

    const std::string holder = "another distribution (computer " + ThisHost() + ", process " +
                               std::to_string(other.Id()) + ", started 1999/03/15 10:00:00)";
    EXPECT_EQ(sink.StatusTexts().at(1), "Waiting for F:\\BUSY: " + holder + " is working on it.");
    EXPECT_EQ(Slept(), ServerLock::kWait);
    const std::string busy = "E;F:\\BUSY is busy: " + holder +
                             " kept its lock file SYSTEM\\PLDADD.LCK for 30 seconds. Nothing was written to it.";
    // BUSY still gets its location line before its error, and the run goes on to write FREE.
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
        // Records how many sleeps had passed at each notice, so {0} means the notice came before
        // the first sleep.
        void ShowNotice(std::string_view) override { sleepsBefore.push_back(clock.Sleeps().size()); }
        test::FakeClock& clock;
        std::vector<size_t> sleepsBefore;
    } timing(platform.Clock());
    CServerGroup group;
    group.m_astrServers = {"F:\\BUSY"};

    // With one job there is no other server to read ahead, and the notice must still come before
    // the wait.
    Distribute(list, {platform.Get(), timing, library.get(), 1}, group, {WriteMode::Write, 1});

    EXPECT_EQ(timing.sleepsBefore, std::vector<size_t>{0});
    EXPECT_EQ(Slept(), ServerLock::kWait);
}

TEST_F(ServerLockTest, ALockLeftByARunThatDiedIsTakenOverWithoutWaiting)
{
    // The lock names a process that has ended, so the server is taken without a single sleep.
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
    // A held ORIGIN lock blocks the issue of enterprise identifiers, so even FREE, which is not
    // locked, gets nothing.
    site.Write("ORIGIN/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), other.Id(), "t"}, 0));
    Run({"F:\\FREE"});

    ASSERT_EQ(sink.ResultLines().size(), 2u);
    EXPECT_TRUE(sink.ResultLines()[1].starts_with("E;F:\\ORIGIN is busy: "));
    EXPECT_TRUE(sink.ResultLines()[1].ends_with(
        "No enterprise identifiers could be issued, so nothing was written to F:\\FREE."));
    EXPECT_EQ(DefinitionLine("F:\\FREE", 1), "");
    // ORIGIN's EnterpriseApps counter in PLD.INI is left untouched.
    EXPECT_EQ(Value("ORIGIN/SYSTEM/PLD.INI", "Pellucidor", "EnterpriseApps"), "");
}

// Another run waits for BUSY while this one has FREE read ahead, and meets this run's FREE
// after BUSY: this run must not keep FREE while it waits, or both wait out the whole time.
TEST_F(ServerLockTest, ARunWaitingForAServerHoldsNoServerItHasOnlyReadAhead)
{
    LiveProcess other;
    site.Write("BUSY/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), other.Id(), "t"}, 0));
    int waits = 0;
    int waitsHoldingFree = 0;
    // At each fake sleep, records whether FREE's lock exists at that moment, as another run would
    // see it.
    platform.Clock().OnSleep([&] {
        ++waits;
        waitsHoldingFree += site.Exists("FREE/SYSTEM/PLDADD.LCK") ? 1 : 0;
    });
    CServerGroup group;
    group.m_astrServers = {"F:\\BUSY", "F:\\FREE"};
    const std::vector<ServerOutcome> outcomes =
        Distribute(list, Context(), group, {WriteMode::Write, kDefaultDistributionJobs});

    // The whole wait for BUSY is spent as 60 fake sleeps.
    EXPECT_EQ(waits, 60);
    EXPECT_EQ(waitsHoldingFree, 0) << "FREE was held, read ahead, while BUSY was waited for";
    EXPECT_EQ(outcomes.at(0).status, ServerStatus::Busy);
    EXPECT_EQ(outcomes.at(1).status, ServerStatus::Written);
    EXPECT_NE(DefinitionLine("F:\\FREE", 1), "");
    EXPECT_FALSE(site.Exists("FREE/SYSTEM/PLDADD.LCK"));
}

// Another computer's clock says nothing here: its lock is waited for while its holder renews
// it, however old its file looks, and taken over only once it stayed as it is for the span
// this run measured, however new it looks.
TEST_F(ServerLockTest, AnotherComputersLockIsJudgedByItsRenewalsOverThisRunsOwnWait)
{
    // The host is another computer, so the process id cannot be checked here and only renewals can
    // show that the holder is alive.
    const std::string lines = LockFileText({"elsewhere", 42, "1998/07/04 10:42:00"}, 7);
    const std::string holder = "another distribution (computer elsewhere, process 42, started 1998/07/04 10:42:00)";
    struct Case {
        const char* what;
        std::chrono::minutes age; // its file time against this computer's clock
        bool renewed;
        std::chrono::milliseconds waited;
        bool written;
    } cases[] = {
        {"renewed, its computer's clock 11 minutes behind", std::chrono::minutes(11), true, ServerLock::kWait, false},
        {"renewed, its computer's clock 11 minutes ahead", std::chrono::minutes(-11), true, ServerLock::kWait, false},
        {"left by a run that is gone, looking old", std::chrono::minutes(11), false, LockFile::kUnrenewedSpan, true},
        {"left by a run that is gone, looking new", std::chrono::minutes(-11), false, LockFile::kUnrenewedSpan, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        site.Write("BUSY/SYSTEM/PLDADD.LCK", lines);
        SetFileAge(site.Root() / "BUSY/SYSTEM/PLDADD.LCK", c.age);
        int renewals = 0;
        // When renewed, each sleep rewrites the lock with a higher Renewed= count but restores the
        // same skewed file time, so only the content shows that the holder is alive.
        platform.Clock().OnSleep([&] {
            if (!c.renewed)
                return;
            site.Write("BUSY/SYSTEM/PLDADD.LCK", lines + "Renewed=" + std::to_string(++renewals) + "\r\n");
            SetFileAge(site.Root() / "BUSY/SYSTEM/PLDADD.LCK", c.age);
        });
        // Sleeps add up across cases, so only the ones taken in this case are compared.
        const auto sleptBefore = Slept();
        test::ProgressRecordingSink heard;
        CServerGroup group;
        group.m_astrServers = {"F:\\BUSY"};
        const std::vector<ServerOutcome> outcomes =
            Distribute(list, {platform.Get(), heard, library.get(), 1}, group, {WriteMode::Write, 1});

        // A renewed lock is waited on for the full kWait; an unrenewed one for
        // LockFile::kUnrenewedSpan, whether its file time looks old or new.
        EXPECT_EQ(Slept() - sleptBefore, c.waited);
        EXPECT_EQ(heard.StatusTexts().at(1), "Waiting for F:\\BUSY: " + holder + " is working on it.");
        EXPECT_EQ(outcomes.at(0).status, c.written ? ServerStatus::Written : ServerStatus::Busy);
        if (c.written) {
            EXPECT_FALSE(site.Exists("BUSY/SYSTEM/PLDADD.LCK"));
        } else {
            EXPECT_EQ(heard.ResultLines().at(1), "E;F:\\BUSY is busy: " + holder +
                                                     " kept its lock file SYSTEM\\PLDADD.LCK for 30 seconds. Nothing "
                                                     "was written to it.");
            // The lock still holds the holder's last renewal, so this run wrote nothing into a
            // lock it did not own.
            EXPECT_EQ(site.Read("BUSY/SYSTEM/PLDADD.LCK"), lines + "Renewed=" + std::to_string(renewals) + "\r\n");
        }
    }
}

TEST_F(ServerLockTest, ALinkInTheLockFilesPlaceRefusesItsServerAtOnceAndStays)
{
    std::filesystem::create_directories(site.Root() / "BUSY/SYSTEM");
    site.Write("elsewhere", LockFileText({"elsewhere", 42, "t"}, 7));
    const std::filesystem::path link = site.Root() / "BUSY/SYSTEM/PLDADD.LCK";
    std::filesystem::create_symlink(site.Root() / "elsewhere", link);
    const timespec old[2] = {{0, 0}, {0, 0}};
    // Sets the link's own times to the epoch without following it, so it looks as stale as a lock
    // can; it must still be refused without waiting.
    ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    Run({"F:\\BUSY", "F:\\FREE"});

    EXPECT_EQ(Slept(), std::chrono::milliseconds::zero());
    EXPECT_EQ(sink.ResultLines(),
              (std::vector<std::string>{"V;<no location name defined> (F:\\BUSY)",
                                        "E;F:\\BUSY cannot be locked: its lock file SYSTEM\\PLDADD.LCK is a symbolic "
                                        "link, which is never removed. Nothing was written to it.",
                                        "V;<no location name defined> (F:\\FREE)", "P;Writer - 2 licenses"}));
    // The link stays where it was and is not removed.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(DefinitionLine("F:\\BUSY", 1), "");
    EXPECT_NE(DefinitionLine("F:\\FREE", 1), "");
}

TEST_F(ServerLockTest, WhatAnotherRunWroteInItsLockReachesTheResultsWithItsControlCharactersShown)
{
    LiveProcess other;
    using namespace std::string_literals;
    site.Write("BUSY/SYSTEM/PLDADD.LCK",
               LockFileText({ThisHost(), other.Id(), "1999\rE;forged\x1b[2J\x07\0!"s}, 0));
    Run({"F:\\BUSY"});

    const std::string holder = "another distribution (computer " + ThisHost() + ", process " +
                               std::to_string(other.Id()) + ", started 1999\\x0DE;forged\\x1B[2J\\x07\\x00!)";
    EXPECT_EQ(sink.StatusTexts().at(1), "Waiting for F:\\BUSY: " + holder + " is working on it.");
    EXPECT_EQ(sink.ResultLines().at(1), "E;F:\\BUSY is busy: " + holder +
                                            " kept its lock file SYSTEM\\PLDADD.LCK for 30 seconds. Nothing was "
                                            "written to it.");
}

// A question may stay on the screen for longer than another computer waits for a lock that
// nobody renews: the run's locks are renewed meanwhile.
TEST_F(ServerLockTest, LocksAreRenewedWhileAQuestionWaitsForItsAnswer)
{
    SiteServer asked;
    asked.definitions = {{"Writer", "WRITE", {}, {}}};
    site.AddServer("ASKED", asked);
    struct WaitingPrompts : test::RecordingPrompts {
        explicit WaitingPrompts(std::function<void()> onShow_) : onShow(std::move(onShow_)) {}
        PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons,
                          std::string_view caption) override
        {
            onShow();
            return RecordingPrompts::Show(text, icon, buttons, caption);
        }
        std::function<void()> onShow;
    };
    bool renewed = false;
    // The question blocks in real time, polling the lock file every 50 ms for up to three renewal
    // periods. The lock therefore has to be renewed while Show has not yet returned, not only
    // between steps of the run.
    WaitingPrompts prompts([&] {
        const auto deadline = std::chrono::steady_clock::now() + 3 * LockFile::kRenewEvery;
        while (!renewed && std::chrono::steady_clock::now() < deadline) {
            renewed = site.Read("ASKED/SYSTEM/PLDADD.LCK").find("Renewed=") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    prompts.SetDefaultAnswer(PromptAnswer::No);
    Platform& p = platform.Get();
    // A copy of the platform with only its prompts swapped for the waiting ones.
    Platform asking{p.files, p.paths, p.serverFiles, p.profile, prompts, p.clock, p.random};
    CServerGroup group;
    // With kDuplicateAsk, ASKED's existing Writer definition raises a single Yes/No question.
    group.m_nDuplicate = kDuplicateAsk;
    group.m_astrServers = {"F:\\ASKED"};
    Distribute(list, {asking, sink, library.get(), 1}, group);

    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(renewed) << "the lock was not renewed while the question waited";
    // Once the question has been answered and the run has finished, this run's lock on ASKED is
    // gone.
    EXPECT_FALSE(site.Exists("ASKED/SYSTEM/PLDADD.LCK"));
}

TEST_F(ServerLockTest, ADryRunNeitherWaitsNorLocks)
{
    LiveProcess other;
    site.Write("BUSY/SYSTEM/PLDADD.LCK", LockFileText({ThisHost(), other.Id(), "t"}, 0));
    CServerGroup group;
    group.m_astrServers = {"F:\\BUSY", "F:\\FREE"};
    // In PlanOnly mode BUSY's held lock causes no sleep, and no lock file appears even on FREE.
    const std::vector<ServerOutcome> outcomes = Distribute(list, Context(), group, {WriteMode::PlanOnly});

    EXPECT_EQ(Slept(), std::chrono::milliseconds::zero());
    EXPECT_EQ(outcomes.at(0).status, ServerStatus::Planned);
    EXPECT_FALSE(site.Exists("FREE/SYSTEM/PLDADD.LCK"));
}

} // namespace
} // namespace pld
