#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CliRunner.h"
#include "platform/PathText.h"
#include "platform/Text.h"
#include "support/SiteSnapshot.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::CliRun;
using test::SiteBuilder;
using test::SiteServer;

// A source server F:\SRC holding "Editor" with its licence file and a target F:\T holding
// "Calc", under the home installation F:\HOME; the real pldadd-cli runs over them.
class ServerIdentityEndToEndTest : public testing::Test {
protected:
    ServerIdentityEndToEndTest()
    {
        site.AddHome("HOME");
        SiteServer source;
        source.location = "Source;S1";
        source.definitions = {{"Editor", "EDIT", {}, {}}};
        source.files = {{"EDIT.LIC", std::string("\x05\x00\x05\x00\x22\x01", 6)}};
        site.AddServer("SRC", source);
        SiteServer target;
        target.definitions = {{"Calc", "CALC", {}, {}}};
        site.AddServer("T", target);
    }

    CliRun Cli(const std::vector<std::string>& args) const { return test::RunCli(site, output, args); }
    std::string Host(std::string_view folder) const { return (site.Root() / folder).string(); }

    // How many times the text occurs in the output.
    static size_t Count(const std::string& output, std::string_view text)
    {
        size_t count = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    }

    // A server's path as the program shows it: one that starts with a drive, as every Windows
    // host path does, in upper case.
    static std::string Shown(const std::string& path) { return StartsWithDrive(path) ? ToUpperAscii(path) : path; }

    SiteBuilder site;
    test::TempDir output;
};

TEST_F(ServerIdentityEndToEndTest, TheSourceServerInAnySpellingKeepsItsOwnDefinitions)
{
    const CliRun added = Cli({"groups", "--server", "f:\\src", "add", "Mine", "f:\\src", "f:\\t"});
    ASSERT_EQ(added.status, 0) << added.err;
    // Kept in upper case, in the source server's file, as the group page keeps them.
    EXPECT_NE(site.Read("SRC/SYSTEM/PLD.INI").find("Server1=F:\\SRC\r\nServer2=F:\\T\r\n"), std::string::npos);
    const CliRun listed = Cli({"groups", "--server", Host("SRC")});
    EXPECT_EQ(listed.out, "Mine\n  F:\\SRC\n  F:\\T\n");

    // The identifier the first run issues is all the source ever gets.
    const CliRun first = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T"});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto source = test::SiteSnapshot(site.Root() / "SRC");

    const struct {
        std::vector<std::string> args;
        std::string source; // the entry of the source server as the run shows it
        std::string target;
    } runs[] = {
        {{"--server", "f:\\src", "--group", "Mine"}, "F:\\SRC", "F:\\T"},
        {{"--server", "F:\\SRC", "--to", "f:\\src", "--to", "F:\\T"}, "F:\\SRC", "F:\\T"},
        {{"--server", "f:\\src", "--to", Host("SRC") + "/", "--to", "f:\\t"}, Shown(Host("SRC") + "/"), "F:\\T"},
        {{"--server", Host("SRC"), "--to", "F:\\Src\\", "--to", "F:\\T"}, "F:\\SRC\\", "F:\\T"},
    };
    for (const auto& run : runs) {
        std::vector<std::string> args = {"distribute"};
        args.insert(args.end(), run.args.begin(), run.args.end());
        SCOPED_TRACE(run.args[1] + " " + run.args[3]);

        args.push_back("--dry-run");
        const CliRun plan = Cli(args);
        EXPECT_EQ(plan.status, 0) << plan.err;
        EXPECT_EQ(plan.out.rfind("Source (" + run.source + "), version 2.9\n"
                                 "  nothing: the source server keeps its own definitions\n",
                                 0),
                  0u)
            << plan.out;
        args.pop_back();

        const CliRun written = Cli(args);
        EXPECT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(written.out, "Source (" + run.source + ")\n<no location name defined> (" + run.target +
                                   ")\n  Editor - 0 licenses\n");
        EXPECT_EQ(test::SiteSnapshot(site.Root() / "SRC"), source);
    }
    EXPECT_FALSE(site.Exists("SRC/SYSTEM/OLDDEFS.BAK"));
    EXPECT_EQ(site.Read("T/SYSTEM/PLDAPPS.INI").find("\r\n3="), std::string::npos);
}

TEST_F(ServerIdentityEndToEndTest, AFolderNamedTwiceIsWrittenOnce)
{
    const std::string sameAsT = "  This is the same server as F:\\T, listed before; it is not written twice.\n";
    const CliRun run = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--to", "f:\\t", "--to", Host("T"),
                            "--licenses", "3"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "<no location name defined> (F:\\T)\n  Editor - 3 licenses\n"
                       "<no location name defined> (F:\\T)\n" + sameAsT +
                       "<no location name defined> (" + Shown(Host("T")) + ")\n" + sameAsT);
    EXPECT_NE(site.Read("T/SYSTEM/PLDAPPS.INI").find("\r\n2=P;W3X;Editor;EDIT;"), std::string::npos);
    EXPECT_EQ(site.Read("T/SYSTEM/PLDAPPS.INI").find("\r\n3="), std::string::npos);
    // The session report says it too.
    EXPECT_EQ(Count(site.Read("HOME/SYSTEM/SESSION.TXT"), "same server as F:\\T"), 2u);

    const CliRun json =
        Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--to", "f:\\t", "--json", "--dry-run"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"path\": \"F:\\\\T\", \"location\": \"<no location name defined>\", "
                            "\"version\": \"2.9\", \"status\": \"same server\", \"definitions\": [], "
                            "\"errors\": [], \"sameAs\": \"F:\\\\T\"}"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(Count(json.out, "\"status\": \"planned\""), 1u);
}

using Contents = std::map<std::string, std::string>;

// What a run writes to a site, without what depends on the moment it ran: the event logs, the
// session files and the backups, whose records carry the time.
Contents WrittenContents(const std::filesystem::path& root)
{
    Contents contents = test::SiteContents(root);
    std::erase_if(contents, [](const auto& entry) {
        const std::string& relative = entry.first;
        return relative.ends_with(".LOG") || relative.ends_with("OLDDEFS.BAK") ||
               relative.starts_with("HOME/SYSTEM/SESSION");
    });
    return contents;
}

// The files and folders that only one of the two holds, or that the two hold otherwise.
std::vector<std::string> Differences(const Contents& first, const Contents& second)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : first) {
        const auto other = second.find(name);
        if (other == second.end() || other->second != bytes)
            names.push_back(name);
    }
    for (const auto& [name, bytes] : second) {
        if (!first.contains(name))
            names.push_back(name);
    }
    return names;
}

// A server folder whose SYSTEM folder is a link to another server's holds the same
// definitions, keys and lock: it is that server, however many jobs the run has.
TEST(ServerSharingASystemFolderEndToEndTest, IsOneServerWithTheOtherWhateverTheJobs)
{
    const std::string sameAsT = "  This is the same server as F:\\T, listed before; it is not written twice.\n";
    const struct {
        const char* what;
        const char* linkedTo;       // where U\SYSTEM leads
        const char* writtenHeading; // U as the run reports it
        const char* plannedHeading; // U as the plan shows it
    } cases[] = {
        {"another target's", "../T/SYSTEM", "<no location name defined> (F:\\U)\n",
         "<no location name defined> (F:\\U), version 2.9\n"},
        {"the source server's", "../SRC/SYSTEM", "Source (F:\\U)\n", "Source (F:\\U), version 2.9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool source = std::string_view(c.linkedTo).find("SRC") != std::string_view::npos;
        Contents written[2];
        int run = 0;
        for (const char* jobs : {"1", "16"}) {
            SCOPED_TRACE(std::string("jobs ") + jobs);
            SiteBuilder site;
            site.AddHome("HOME");
            SiteServer sourceServer;
            sourceServer.location = "Source;S1";
            sourceServer.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
            site.AddServer("SRC", sourceServer);
            SiteServer target;
            target.definitions = {{"Calc", "CALC", {}, {}}};
            site.AddServer("T", target);
            site.AddServer("U", SiteServer{});
            std::filesystem::remove_all(site.Root() / "U/SYSTEM");
            std::filesystem::create_directory_symlink(c.linkedTo, site.Root() / "U/SYSTEM");
            test::TempDir output;
            const std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--to", "F:\\U",
                                                   "--licenses", "2", "--jobs", jobs};

            std::vector<std::string> plan = args;
            plan.push_back("--dry-run");
            const CliRun planned = test::RunCli(site, output, plan);
            EXPECT_EQ(planned.status, 0) << planned.err;
            EXPECT_NE(planned.out.find(std::string(c.plannedHeading) +
                                       (source ? "  nothing: the source server keeps its own definitions\n"
                                               : "  nothing: the same server as F:\\T, listed before\n")),
                      std::string::npos)
                << planned.out;

            const CliRun ran = test::RunCli(site, output, args);
            EXPECT_EQ(ran.status, 0) << ran.err;
            EXPECT_EQ(ran.out, "<no location name defined> (F:\\T)\n"
                               "  Editor - 2 licenses\n"
                               "  Calc - 2 licenses\n" +
                                   std::string(c.writtenHeading) + (source ? "" : sameAsT));
            // U's own folder gets nothing: no licence file goes where no definition of its is.
            EXPECT_FALSE(site.Exists("U/EDIT.LIC"));
            EXPECT_FALSE(site.Exists("U/CALC.LIC"));
            written[run++] = WrittenContents(site.Root());
        }
        EXPECT_EQ(Differences(written[0], written[1]), std::vector<std::string>{});
    }
}

TEST_F(ServerIdentityEndToEndTest, AGroupLongerThanTheSectionBufferIsReportedAndNotSavedShort)
{
    // A group edited by hand: 5,000 entries, far beyond what one section read can hold.
    std::string section = "[ServerGroup1]\r\nName=Big\r\nCount=5000\r\n";
    for (int k = 1; k <= 5000; ++k)
        section += "Server" + std::to_string(k) + "=F:\\T\r\n";
    std::string ini = site.Read("SRC/SYSTEM/PLD.INI") + "[Server Groups]\r\nGroups=1\r\n" + section;
    site.Write("SRC/SYSTEM/PLD.INI", ini);
    const std::string warning = " servers of the server group \"Big\" could be read: its section in the "
                                "configuration file is longer than the 32,764 bytes that can be read at once.\n";
    // The number the warning gives.
    const auto readCount = [&](const std::string& err) -> size_t {
        const std::string head = "pldadd-cli: warning: Only the first ";
        const size_t at = err.find(head);
        if (at == std::string::npos || err.find(warning, at) == std::string::npos)
            return 0;
        return std::stoul(err.substr(at + head.size()));
    };

    const CliRun listed = Cli({"groups", "--server", "F:\\SRC"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const size_t servers = Count(listed.out, "\n  F:\\T");
    EXPECT_GT(servers, 1000u);
    EXPECT_LT(servers, 5000u);
    EXPECT_EQ(readCount(listed.err), servers) << listed.err;

    const CliRun run = Cli({"distribute", "--server", "F:\\SRC", "--group", "Big", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readCount(run.err), servers) << run.err;
    EXPECT_EQ(Count(run.out, "(F:\\T), version 2.9\n"), servers);

    // Saving would keep the servers that could be read only: refused until the group goes.
    const CliRun edited = Cli({"groups", "--server", "F:\\SRC", "add", "Other", "F:\\T"});
    EXPECT_EQ(edited.status, 1);
    EXPECT_EQ(readCount(edited.err), servers) << edited.err;
    EXPECT_NE(edited.err.find("Saving would drop the others"), std::string::npos) << edited.err;
    EXPECT_NE(edited.err.find("The server groups were not saved."), std::string::npos) << edited.err;
    EXPECT_EQ(site.Read("SRC/SYSTEM/PLD.INI"), ini);

    const CliRun removed = Cli({"groups", "--server", "F:\\SRC", "remove", "Big"});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Cli({"groups", "--server", "F:\\SRC"}).out, "");
}

} // namespace
} // namespace pld
