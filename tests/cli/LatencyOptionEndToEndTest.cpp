/*
 * Runs distribute with the --latency option through the built program, against a site holding a
 * home, a source server with two definitions and an empty target. The fixture builds the site once
 * per test. Distribute appends extra options to a fixed command line, so each call writes over the
 * same target. The tests check that accepted values leave the output as it is without the option,
 * and that bad values fail with status 2 and leave every file as it was. They also check that
 * another option's value is never taken as --latency, and that help does not mention it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/SiteSnapshot.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::CliRun;
using test::SiteServer;

// The demonstration option "--latency MS" of distribute, through the real pldadd-cli: a source
// server with two definitions and a server to write them to.
class LatencyOptionEndToEndTest : public testing::Test {
protected:
    LatencyOptionEndToEndTest()
    {
        site.AddHome("HOME");
        SiteServer source;
        source.location = "Source;S1";
        source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
        site.AddServer("SRC", source);
        site.AddServer("V29", SiteServer{});
    }

    CliRun Distribute(std::vector<std::string> extra) const
    {
        // Extra options go after these, so --latency is tested last on the line unless a test
        // builds its own arguments.
        std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--to", "F:\\V29", "--licenses", "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::RunCli(site, output, args);
    }

    test::SiteBuilder site;
    test::TempDir output;
};

TEST_F(LatencyOptionEndToEndTest, AWholeNumberOfMillisecondsRunsTheDistributionAsWithout)
{
    // The output of this first run is not compared: only runs that write over a target already
    // written are set side by side.
    ASSERT_EQ(Distribute({}).status, 0);
    // Written again over what the first run wrote, with the delay and without: the same results.
    const CliRun plain = Distribute({});
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (const char* value : {"0", "3"}) {
        SCOPED_TRACE(value);
        const CliRun slowed = Distribute({"--latency", value});
        EXPECT_EQ(slowed.status, 0) << slowed.err;
        // Both 0 and 3 milliseconds give the same standard output as the run without the option.
        EXPECT_EQ(slowed.out, plain.out);
    }
    // Anywhere among the options.
    const CliRun first =
        test::RunCli(site, output, {"distribute", "--latency", "1", "--server", "F:\\SRC", "--to", "F:\\V29"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(site.Read("V29/SYSTEM/PLDAPPS.INI").find(";Calc;CALC;"), std::string::npos);
}

TEST_F(LatencyOptionEndToEndTest, AnythingButAWholeNumberUpToOneSecondIsRefusedBeforeAnythingIsRead)
{
    // The snapshot taken here is compared once all the cases have run, so none of the refused
    // cases may change any file.
    const auto before = test::SiteSnapshot(site.Root());
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {{"--latency", "-1"}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency", "abc"}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency", "1001"}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency", "99999999999"}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency", "2.5"}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency", "20ms"}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency", ""}, "--latency takes a whole number of milliseconds from 0 to 1000"},
        {{"--latency"}, "--latency needs a value"},
        {{"--latency", "1", "--latency", "2"}, "give one --latency only"},
    };
    for (const auto& c : cases) {
        // The last argument is traced; for the case with no value it is "--latency" itself.
        SCOPED_TRACE(c.args.back());
        const CliRun run = Distribute(c.args);
        EXPECT_EQ(run.status, 2);
        // The message starts with the program and command names, then the problem, then a line
        // break; anything after it is allowed.
        EXPECT_TRUE(run.err.starts_with("pldadd-cli distribute: " + std::string(c.problem) + "\n")) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
}

TEST_F(LatencyOptionEndToEndTest, TheValueOfAnotherOptionIsNeverTakenForIt)
{
    // --select takes "--latency" as its value, so the run fails on a definition name rather than
    // on a missing latency value.
    const CliRun run = Distribute({"--select", "--latency"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("has no definition named \"--latency\""), std::string::npos) << run.err;
}

TEST_F(LatencyOptionEndToEndTest, TheHelpKeepsQuietAboutIt)
{
    const CliRun help = test::RunCli(site, output, {"distribute", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dry-run"), std::string::npos);
    // --dry-run is found, so the help was printed, but the word latency appears nowhere in it.
    EXPECT_EQ(help.out.find("latency"), std::string::npos);
}

} // namespace
} // namespace pld
