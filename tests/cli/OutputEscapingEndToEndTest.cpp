#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "OutputControls.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::CliRun;
using test::FirstControl;
using test::SiteBuilder;
using test::SiteServer;

// Definitions, a location and a group name holding terminal control sequences, as a hostile
// or damaged server may hold them, shown through the real pldadd-cli.
class OutputEscapingEndToEndTest : public testing::Test {
protected:
    OutputEscapingEndToEndTest()
    {
        site.AddHome("HOME");
        SiteServer source;
        source.location = "Source;S1";
        source.definitions = {{kName, "EVIL", {}, {}}};
        site.AddServer("SRC", source);
        SiteServer target;
        target.location = "\x1B[2JTarget;T1";
        target.definitions = {{kName, "EVIL", {}, {}}};
        site.AddServer("T", target);
        site.Write("SRC/SYSTEM/PLD.INI", site.Read("SRC/SYSTEM/PLD.INI") +
                                             "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=\x1B[5mBlink\r\n"
                                             "Count=1\r\nServer1=F:\\T\x1B[8m\r\n");
    }

    CliRun Cli(const std::vector<std::string>& args) const { return test::RunCli(site, output, args); }

    // Clears the screen, rings, holds a C1 control in the code page and in UTF-8, and an
    // accented letter of the code page.
    static constexpr const char* kName = "Evil\x1B[2J\x07 \x9D \xC2\x9B \xE9";
    static constexpr const char* kShown = "Evil\\x1B[2J\\x07 \\x9D \\x9B \xC3\xA9";

    SiteBuilder site;
    test::TempDir output;
};

TEST_F(OutputEscapingEndToEndTest, ListingsResultsAndPromptsShowControlCharactersEscaped)
{
    const CliRun list = Cli({"list", "--server", "F:\\SRC"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, std::string("1\tP\t") + kShown + "\tEVIL\n");

    const CliRun json = Cli({"list", "--server", "F:\\SRC", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"m_strName\": \"Evil\\u001b[2J\\u0007 \\u009d \xC3\x82\xE2\x80\xBA \xC3\xA9\""),
              std::string::npos)
        << json.out;

    const CliRun groups = Cli({"groups", "--server", "F:\\SRC"});
    EXPECT_EQ(groups.status, 0) << groups.err;
    EXPECT_EQ(groups.out, "\\x1B[5mBlink\n  F:\\T\\x1B[8m\n");

    // The target has the definition as a local one: the question quotes its name.
    const CliRun asked = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--duplicate", "Ask"});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_NE(asked.err.find(std::string("pldadd-cli: question: \"") + kShown + "\" already exists at \"F:\\T\"."),
              std::string::npos)
        << asked.err;
    EXPECT_EQ(asked.out, "\\x1B[2JTarget (F:\\T)\n");

    const CliRun written = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--duplicate", "Overwrite"});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, std::string("\\x1B[2JTarget (F:\\T)\n  ") + kShown + " - 0 licenses\n");

    const CliRun plan = Cli({"distribute", "--server", "F:\\SRC", "--group", "\x1B[5mBlink", "--dry-run"});
    EXPECT_EQ(plan.status, 2) << plan.err; // the group's entry names no server
    EXPECT_NE(plan.out.find("(F:\\T\\x1B[8m)\n"), std::string::npos) << plan.out;

    for (const CliRun* run : {&list, &json, &groups, &asked, &written, &plan}) {
        EXPECT_EQ(FirstControl(run->out), "");
        EXPECT_EQ(FirstControl(run->err), "");
    }
}

} // namespace
} // namespace pld
