#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliRunner.h"
#include "support/HeldServerLock.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

constexpr int kRuns = 6;

// The sessions of SESSIONS.DAT: each a date line (starting with a tab) and the lines after it.
std::vector<std::vector<std::string>> Sessions(const std::string& log)
{
    std::vector<std::vector<std::string>> sessions;
    for (size_t at = 0; at < log.size();) {
        const size_t end = log.find("\r\n", at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? log.size() : end + 2;
        if (line.starts_with("\t") || sessions.empty())
            sessions.emplace_back();
        sessions.back().push_back(line);
    }
    return sessions;
}

// Administrators start six distributions at the same moment, each to a server of its own and
// to one that another distribution holds until all six wait for it; each logs its session in
// the home installation's SESSIONS.DAT when it ends. Each session stands whole there, its
// date line followed by its own lines, whichever order the runs end in.
TEST(SessionLogEndToEndTest, RunsAtOnceEachLogTheirSessionWhole)
{
    SiteBuilder site;
    site.AddHome("HOME");
    SiteServer source;
    source.definitions = {{"Editor", "EDIT", {}, "Source (F:\\SRC) - 00001"}};
    site.AddServer("SRC", source);
    site.AddServer("SHARED", SiteServer{});
    test::HoldServerLock(site, "SHARED");
    test::TempDir output;
    std::vector<test::CliProcess> runs;
    for (int n = 1; n <= kRuns; ++n) {
        const std::string own = "T" + std::to_string(n);
        site.AddServer(own, SiteServer{});
        runs.push_back(test::StartCli(site, output,
                                      {"distribute", "--server", "F:\\SRC", "--to", "F:\\" + own, "--to", "F:\\SHARED"},
                                      {}, own));
    }
    for (const test::CliProcess& run : runs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (output.Read(run.errName).find("Waiting for F:\\SHARED") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::remove(site.Root() / "SHARED/SYSTEM/PLDADD.LCK");
    for (const test::CliProcess& process : runs) {
        const test::CliRun run = test::FinishCli(output, process);
        EXPECT_EQ(run.status, 0) << run.err;
    }

    const std::vector<std::vector<std::string>> sessions = Sessions(site.Read("HOME/SYSTEM/SESSIONS.DAT"));
    ASSERT_EQ(sessions.size(), static_cast<size_t>(kRuns)) << site.Read("HOME/SYSTEM/SESSIONS.DAT");
    std::set<std::string> logged;
    for (const std::vector<std::string>& session : sessions) {
        std::string own;
        int shared = 0;
        for (const std::string& line : session) {
            if (line.starts_with("Definitions distributed to F:\\T")) {
                EXPECT_EQ(own, "") << "two runs' lines in one session: " << own << " and " << line;
                own = line;
            }
            shared += line == "Definitions distributed to F:\\SHARED...";
        }
        EXPECT_TRUE(session.front().starts_with("\t")) << session.front();
        EXPECT_NE(own, "") << "a session without its lines: " << session.front();
        EXPECT_EQ(shared, 1) << own;
        logged.insert(own);
    }
    EXPECT_EQ(logged.size(), static_cast<size_t>(kRuns));
}

} // namespace
} // namespace pld
