#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliRunner.h"
#include "support/SiteSnapshot.h"
#include "support/HeldServerLock.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

constexpr const char* kStopping = "pldadd-cli: stopping after the servers under way; no other server is started\n";
constexpr const char* kStillStopping = "pldadd-cli: still stopping: the servers under way finish their writes first\n";

// Waits until the file holds the text, for as long as the program may take to get there.
bool WaitForText(const test::TempDir& dir, const std::string& name, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (dir.Read(name).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The source server SRC holds two definitions that have no enterprise identifier yet; T1 and
// T2 are empty targets.
void AddSourceAndTargets(SiteBuilder& site)
{
    site.AddHome("HOME");
    SiteServer source;
    source.location = "Source;S1";
    source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
    site.AddServer("SRC", source);
    for (const char* name : {"T1", "T2"})
        site.AddServer(name, SiteServer{});
}

struct StopCase {
    const char* what;
    int signal;
    int signals; // sent one after the other, each once the program has said it heard the last
    bool json;
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.what;
}

class StopEndToEndTest : public testing::TestWithParam<StopCase> {};

// A run stopped while it waits for the second of four servers, which another distribution
// (this test) keeps locked: the first server is written whole, the wait ends at once, the
// second server and the two after it (read ahead meanwhile) are left as they were and
// reported not reached, the session is recorded, and the program ends with its own status.
TEST_P(StopEndToEndTest, AStopEndsTheWaitForALockAndReportsTheServersNotWrittenAsNotReached)
{
    const StopCase& c = GetParam();
    SiteBuilder site;
    site.AddHome("HOME");
    SiteServer source;
    source.location = "Source;S1";
    source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
    site.AddServer("SRC", source);
    for (const char* name : {"T1", "T2", "T3", "T4"})
        site.AddServer(name, SiteServer{});
    const auto t2 = test::SiteSnapshot(site.Root() / "T2");
    const auto t3 = test::SiteSnapshot(site.Root() / "T3");
    const auto t4 = test::SiteSnapshot(site.Root() / "T4");
    test::HoldServerLock(site, "T2");

    test::TempDir output;
    std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--licenses", "2", "--to", "F:\\T1",
                                     "--to", "F:\\T2", "--to", "F:\\T3", "--to", "F:\\T4"};
    if (c.json)
        args.push_back("--json");
    const test::CliProcess process = test::StartCli(site, output, args);
    ASSERT_GT(process.pid, 0);
    ASSERT_TRUE(WaitForText(output, process.errName, "Waiting for F:\\T2"));
    std::string expectedNotices;
    for (int i = 0; i < c.signals; ++i) {
        ASSERT_EQ(::kill(static_cast<pid_t>(process.pid), c.signal), 0);
        expectedNotices += i == 0 ? kStopping : kStillStopping;
        ASSERT_TRUE(WaitForText(output, process.errName, expectedNotices)) << output.Read(process.errName);
    }
    std::filesystem::remove(site.Root() / "T2/SYSTEM/PLDADD.LCK");
    const test::CliRun run = test::FinishCli(output, process);

    EXPECT_EQ(run.status, 3) << run.err;
    // The written server has every definition and its licence file.
    const std::string apps = site.Read("T1/SYSTEM/PLDAPPS.INI");
    EXPECT_NE(apps.find("Editor;"), std::string::npos);
    EXPECT_NE(apps.find("Calc;"), std::string::npos);
    EXPECT_TRUE(site.Exists("T1/EDIT.LIC"));
    EXPECT_TRUE(site.Exists("T1/CALC.LIC"));
    EXPECT_FALSE(site.Exists("T1/SYSTEM/PLDADD.LCK"));
    EXPECT_EQ(test::SiteSnapshot(site.Root() / "T2"), t2);
    EXPECT_EQ(test::SiteSnapshot(site.Root() / "T3"), t3);
    EXPECT_EQ(test::SiteSnapshot(site.Root() / "T4"), t4);

    const std::string notReached = "The distribution was stopped before it reached F:\\T3: nothing was written to it.";
    if (c.json) {
        // The server waited for keeps the heading it had read before the stop.
        EXPECT_NE(run.out.find(R"({"path": "F:\\T2", "location": "<no location name defined>", "version": "2.9", )"
                               R"("status": "not reached", "definitions": [], )"
                               R"("errors": ["The distribution was stopped before it reached F:\\T2: )"
                               R"(nothing was written to it."]})"),
                  std::string::npos)
            << run.out;
        for (const char* server : {"T3", "T4"}) {
            EXPECT_NE(run.out.find(std::string(R"({"path": "F:\\)") + server +
                                   R"(", "location": "", "version": "", "status": "not reached", "definitions": [], )"
                                   R"("errors": ["The distribution was stopped before it reached F:\\)" + server +
                                   R"(: nothing was written to it."]})"),
                      std::string::npos)
                << run.out;
        }
    } else {
        EXPECT_EQ(run.out, "<no location name defined> (F:\\T1)\n"
                           "  Editor - 2 licenses\n"
                           "  Calc - 2 licenses\n"
                           "<no location name defined> (F:\\T2)\n"
                           "  error: The distribution was stopped before it reached F:\\T2: nothing was written to it.\n"
                           "Not reached (F:\\T3)\n"
                           "  error: " + notReached + "\n"
                           "Not reached (F:\\T4)\n"
                           "  error: The distribution was stopped before it reached F:\\T4: nothing was written to it.\n");
    }
    // The session is recorded as after any run.
    const std::string log = site.Read("HOME/SYSTEM/SESSIONS.DAT");
    EXPECT_NE(log.find("Definitions distributed to F:\\T1...\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Definitions distributed to F:\\T3..."), std::string::npos);
    EXPECT_NE(log.find("E;" + notReached + "\r\n"), std::string::npos);
    const std::string report = site.Read("HOME/SYSTEM/SESSION.TXT");
    EXPECT_NE(report.find("\r\n<no location name defined> (F:\\T1)\r\n  Editor - 2 licenses\r\n  Calc - 2 licenses\r\n"
                          "\r\n<no location name defined> (F:\\T2)\r\n"
                          "  error: The distribution was stopped before it reached F:\\T2: nothing was written to it.\r\n"
                          "\r\nNot reached (F:\\T3)\r\n  error: " + notReached + "\r\n"
                          "\r\nNot reached (F:\\T4)\r\n"
                          "  error: The distribution was stopped before it reached F:\\T4: nothing was written to it.\r\n"),
              std::string::npos)
        << report;
}

// While another run counts identifiers on the source server, the run waits for the counter
// before it writes a new definition to the server whose turn it is. A stop then ends the wait
// at once, not after the wait's 30 seconds: the server and those after it are not reached.
TEST(StopWhileCountingEndToEndTest, AStopEndsTheWaitForTheIdentifierCounterAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "Ctrl+C" : "SIGTERM");
        SiteBuilder site;
        AddSourceAndTargets(site);
        test::HoldServerLock(site, "SRC");
        const auto before = test::SiteSnapshot(site.Root() / "SRC");
        const auto t1 = test::SiteSnapshot(site.Root() / "T1");
        const auto t2 = test::SiteSnapshot(site.Root() / "T2");

        test::TempDir output;
        const test::CliProcess process = test::StartCli(
            site, output, {"distribute", "--server", "F:\\SRC", "--licenses", "2", "--to", "F:\\T1", "--to", "F:\\T2"});
        ASSERT_GT(process.pid, 0);
        ASSERT_TRUE(WaitForText(output, process.errName, "Waiting for F:\\SRC")) << output.Read(process.errName);
        ASSERT_EQ(::kill(process.pid, signal), 0);
        const test::CliRun run = test::FinishCliWithin(output, process, std::chrono::seconds(10));

        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(run.out, "<no location name defined> (F:\\T1)\n"
                           "  error: The distribution was stopped before it reached F:\\T1: nothing was written to it.\n"
                           "Not reached (F:\\T2)\n"
                           "  error: The distribution was stopped before it reached F:\\T2: nothing was written to it.\n");
        EXPECT_EQ(test::SiteSnapshot(site.Root() / "SRC"), before);
        EXPECT_EQ(test::SiteSnapshot(site.Root() / "T1"), t1);
        EXPECT_EQ(test::SiteSnapshot(site.Root() / "T2"), t2);
        EXPECT_NE(site.Read("HOME/SYSTEM/SESSION.TXT").find("\r\nNot reached (F:\\T2)\r\n"), std::string::npos);
    }
}

// Ctrl+C pressed again and again: bursts of five signals, each within a fraction of a
// millisecond, from a wait for a lock to the program's end. Whenever the signals come, the
// run ends with its own status after its results and session files, never by a signal.
TEST(StopBurstEndToEndTest, CtrlCInBurstsNeverEndsTheRunByTheSignal)
{
    constexpr int kRounds = 20;
    constexpr int kBurst = 5;
    int bySignal = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SiteBuilder site;
        AddSourceAndTargets(site);
        test::HoldServerLock(site, "T2");
        test::TempDir output;
        const test::CliProcess process = test::StartCli(
            site, output, {"distribute", "--server", "F:\\SRC", "--licenses", "2", "--to", "F:\\T1", "--to", "F:\\T2"});
        ASSERT_GT(process.pid, 0);
        ASSERT_TRUE(WaitForText(output, process.errName, "Waiting for F:\\T2")) << output.Read(process.errName);

        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        pid_t ended = 0;
        while (ended == 0 && std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < kBurst; ++i)
                ::kill(process.pid, SIGINT);
            // The other distribution ends too: the stop, not the wait, ends the run.
            std::filesystem::remove(site.Root() / "T2/SYSTEM/PLDADD.LCK");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = ::waitpid(process.pid, &status, WNOHANG);
        }
        if (ended == 0) {
            ::kill(process.pid, SIGKILL);
            ::waitpid(process.pid, &status, 0);
        }
        ASSERT_EQ(ended, process.pid) << "the run did not end";
        if (WIFSIGNALED(status))
            ++bySignal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "exit " + std::to_string(WEXITSTATUS(status)));
        EXPECT_NE(site.Read("HOME/SYSTEM/SESSION.TXT").find("(F:\\T2)"), std::string::npos);
        EXPECT_NE(site.Read("HOME/SYSTEM/SESSIONS.DAT").find("E;The distribution was stopped before it reached F:\\T2"),
                  std::string::npos);
    }
    std::cout << kRounds << " runs, each stopped by bursts of " << kBurst << " Ctrl+C: " << bySignal
              << " ended by the signal\n";
}

INSTANTIATE_TEST_SUITE_P(Signals, StopEndToEndTest,
                         testing::Values(StopCase{"Ctrl+C twice", SIGINT, 2, false},
                                         StopCase{"SIGTERM", SIGTERM, 1, true}),
                         [](const testing::TestParamInfo<StopCase>& tested) {
                             return tested.param.signal == SIGINT ? std::string("Interrupt") : std::string("Terminate");
                         });

} // namespace
} // namespace pld
