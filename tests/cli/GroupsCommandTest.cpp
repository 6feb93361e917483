/*
 * Runs the groups subcommand inside the process against a started CAssistantApp on a test
 * platform, where drive F: is both the site root and \\SERVER\SHARE. The fixture wires the test
 * platform's parts and console prompts into a Platform for the app. SetUp exports the same drive
 * table to the environment and starts the app with the home path F:, and TearDown clears that
 * variable again. Run empties the three streams before each command, so every check sees one
 * command's output only, and Home reads values back from the home installation's PLD.INI. One test
 * edits and lists groups; the other checks that each refusal explains itself and leaves the site
 * unchanged.
 */
#include "GroupsCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "ConsolePrompts.h"
#include "support/SiteSnapshot.h"
#include "app/CAssistantApp.h"
#include "platform/Text.h"
#include "support/SiteBuilder.h"
#include "support/System.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteServer;

// Drive F: is the site and the network share \\SERVER\SHARE, for the platform and for the
// drive table the command reads from the environment; the home installation is F:\HOME.
class GroupsCommandTest : public testing::Test {
protected:
    // Fields are built in declaration order: site before drives, which uses site.Root(), and
    // messages before prompts. Reordering the fields would break this.
    GroupsCommandTest()
        : drives("F:=" + site.Root().string() + "|\\\\SERVER\\SHARE"),
          platform(DriveTable::Parse(drives)),
          prompts(messages, false),
          console{platform.Get().files,   platform.Get().paths, platform.Get().serverFiles, platform.Get().profile,
                  prompts,                platform.Get().clock, platform.Get().random},
          app(console)
    {
        // T1 to T3 are valid servers; V1 is too old, NOLOGS has no LOGS directory and PLAIN is not
        // a server at all, giving each refusal case its own target.
        site.AddHome("HOME");
        for (const char* name : {"T1", "T2", "T3"})
            site.AddServer(name, SiteServer{});
        SiteServer old;
        old.version = "1.5";
        site.AddServer("V1", old);
        SiteServer noLogs;
        noLogs.logs = false;
        site.AddServer("NOLOGS", noLogs);
        site.Write("PLAIN/readme.txt", "not a server");
    }

    void SetUp() override
    {
        // The command reads its drive table from the environment, so it has to match the one the
        // platform was built from.
        test::SetEnvironment(DriveTable::kEnvironmentVariable, drives);
        ProcessContext context;
        // Only PLDHPATH gets an answer, pointing the app's home at F:; every other variable looks
        // unset.
        context.environment = [](std::string_view name) -> std::optional<std::string> {
            return name == "PLDHPATH" ? std::optional<std::string>("F:") : std::nullopt;
        };
        ASSERT_TRUE(app.Startup(context));
    }
    void TearDown() override { test::SetEnvironment(DriveTable::kEnvironmentVariable, std::nullopt); }

    int Run(std::vector<std::string> args)
    {
        out.str({});
        err.str({});
        messages.str({});
        return RunGroupsCommand(app, prompts, args, out, err);
    }

    std::string Home(std::string_view section, std::string_view key)
    {
        return platform.Ini().GetString(JoinPath("F:\\HOME", "SYSTEM\\PLD.INI"), section, key);
    }

    test::SiteBuilder site;
    std::string drives;
    std::ostringstream messages;
    test::TestPlatform platform;
    ConsolePrompts prompts;
    Platform console;
    CAssistantApp app;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(GroupsCommandTest, GroupsAreListedAndEditedAsTheGroupPageDoes)
{
    // With no groups stored, running with no arguments lists nothing and still succeeds.
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(out.str(), "");

    // Paths are kept upper-cased; either form of a server can be added.
    ASSERT_EQ(Run({"add", "Sales", "f:\\t1", "\\\\server\\share\\T2"}), 0) << messages.str() << err.str();
    ASSERT_EQ(Run({"add", "Empty"}), 0) << messages.str() << err.str();
    // Adding to an existing group appends to it, so Sales ends up with three servers.
    ASSERT_EQ(Run({"add", "Sales", "F:\\T3"}), 0) << messages.str() << err.str();
    EXPECT_EQ(Home("Server Groups", "Groups"), "2");
    EXPECT_EQ(Home("ServerGroup1", "Name"), "Sales");
    EXPECT_EQ(Home("ServerGroup1", "Count"), "3");
    EXPECT_EQ(Home("ServerGroup1", "Server2"), "\\\\SERVER\\SHARE\\T2");
    EXPECT_EQ(Home("ServerGroup2", "Name"), "Empty");
    EXPECT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out.str(), "Sales\n  F:\\T1\n  \\\\SERVER\\SHARE\\T2\n  F:\\T3\nEmpty\n");

    // A group's own preference is shown and kept through the edits.
    platform.Ini().WriteString(JoinPath("F:\\HOME", "SYSTEM\\PLD.INI"), "ServerGroup1", "AppDefDuplicateLocal", "Ask");
    ASSERT_EQ(Run({"rename", "Sales", "Marketing"}), 0) << messages.str();
    ASSERT_EQ(Run({"remove", "Marketing", "f:\\t1"}), 0) << messages.str();
    // Removing a group given without servers drops the whole group, so only one group and no
    // ServerGroup2 remain.
    ASSERT_EQ(Run({"remove", "Empty"}), 0) << messages.str();
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(out.str(), "Marketing [Ask]\n  \\\\SERVER\\SHARE\\T2\n  F:\\T3\n");
    EXPECT_EQ(Home("Server Groups", "Groups"), "1");
    EXPECT_EQ(Home("ServerGroup2", "Name"), "");

    // Another server keeps groups of its own.
    ASSERT_EQ(Run({"--server", "F:\\T1", "add", "Local", "F:\\T2"}), 0) << messages.str();
    EXPECT_EQ(Run({"--server", "F:\\T1"}), 0);
    EXPECT_EQ(out.str(), "Local\n  F:\\T2\n");
    EXPECT_EQ(Home("ServerGroup1", "Name"), "Marketing");
}

TEST_F(GroupsCommandTest, RefusalsSayWhyAndLeaveEveryFileAsItWas)
{
    // Sales with F:\T1 has to exist for the duplicate and rename cases.
    ASSERT_EQ(Run({"add", "Sales", "F:\\T1"}), 0) << messages.str();
    // Status 1 marks a refused request and status 2 a usage error; says is a piece of text that
    // must appear in the prompts or on standard error.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"add", "Sales", "f:\\t1"}, 1, "F:\\T1\n is already included in this server group."},
        {{"add", "Sales", "\\\\SERVER\\SHARE\\T1"}, 1, "is already included in this server group as\nF:\\T1."},
        {{"add", "Sales", "F:\\T2", "F:\\PLAIN"}, 1, "\"F:\\PLAIN\"\n\nNot a valid Pellucidor Installation."},
        {{"add", "Sales", "F:\\NOLOGS"}, 1, "LOGS directory could not be found."},
        {{"add", "Sales", "F:\\V1"}, 1, "version must be 2.0 or later."},
        {{"add", "Sales", ""}, 1, "cannot be empty"},
        {{"add", "SALES", "F:\\T2"}, 1, "The name \"SALES\" is already in use."},
        {{"add", "a,b"}, 1, "\",\" cannot be used in the server group name."},
        {{"add", std::string(65, 'n')}, 1, "at most 64 characters"},
        {{"add", ""}, 1, "needs a name"},
        {{"add", "<Temporary Group>", "F:\\T2"}, 1, "never stored"},
        {{"rename", "Sales", "sales"}, 1, "is already in use"},
        {{"rename", "Nothing", "Other"}, 1, "no server group named \"Nothing\""},
        {{"rename", "<Temporary Group>", "Other"}, 1, "never stored"},
        {{"remove", "sales"}, 1, "no server group named \"sales\""},
        {{"remove", "Sales", "F:\\T9"}, 1, "F:\\T9 is not in the server group \"Sales\""},
        {{"--server", "F:\\MISSING"}, 1, "no such directory"},
        {{"--server", "F:\\PLAIN", "add", "X"}, 1, "is not a metering server"},
        {{"move", "Sales"}, 2, "unknown action 'move'"},
        {{"add"}, 2, "add needs a group name"},
        {{"rename", "Sales"}, 2, "rename needs the old and the new name"},
        {{"list", "Sales"}, 2, "listing takes no names"},
        {{"--server"}, 2, "--server needs a value"},
        {{"--server", "F:\\T1", "--server", "F:\\T2"}, 2, "give --server once"},
        {{"add", "Sales", "--bogus"}, 2, "unexpected argument '--bogus'"},
    };
    // Taken once after the setup, so every case must leave the whole site exactly as it was.
    const auto before = test::SiteSnapshot(site.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE((messages.str() + err.str()).find(c.says), std::string::npos) << messages.str() << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
    }
    // Asking for help succeeds and prints the usage text to standard output.
    EXPECT_EQ(Run({"add", "--help"}), 0);
    EXPECT_EQ(out.str(), kGroupsUsage);
}

} // namespace
} // namespace pld
