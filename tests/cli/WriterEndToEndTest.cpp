#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "support/SiteSnapshot.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "platform/DbaseTableWriter.h"
#include "platform/Profile.h"
#include "support/SiteBuilder.h"
#include "support/SiteLicenses.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::FirstLicenseText;
using test::OneLicenseFile;
using test::SiteBuilder;
using test::SiteServer;
using namespace std::string_literals;

// A 2.9 server holding these definitions. Servers hold their definition 1 (a server without
// Applications counts as holding one).
SiteServer Holding(std::vector<test::SiteDefinition> definitions)
{
    SiteServer server;
    server.definitions = std::move(definitions);
    return server;
}

// What one server receives, run after run, through the real pldadd-cli over a site on drive
// F: with the home installation F:\HOME.
class WriterEndToEndTest : public testing::Test {
protected:
    WriterEndToEndTest() { site.AddHome("HOME"); }

    CliRun Cli(const std::vector<std::string>& args) const { return test::RunCli(site, output, args); }

    // A value as the product reads it, from a file named in the Windows form (F:\T\...).
    std::string Value(const std::string& file, std::string_view section, std::string_view key)
    {
        test::TestPlatform reader(site.Drives());
        return reader.Ini().GetString(file, section, key);
    }
    std::string Applications(const std::string& server)
    {
        return Value(server + "\\SYSTEM\\PLD.INI", "Pellucidor", "Applications");
    }
    // The main lines of a server as every reader takes them: from number 1 up to the first gap.
    std::vector<std::string> MainLines(const std::string& server)
    {
        test::TestPlatform reader(site.Drives());
        const DefinitionsLayout layout(reader.Ini(), server + "\\SYSTEM\\PLD.INI");
        std::vector<std::string> lines;
        for (int number = 1; number <= 101; ++number) {
            std::string line = layout.ReadLine(number);
            if (line.empty())
                break;
            lines.push_back(std::move(line));
        }
        return lines;
    }

    SiteBuilder site;
    test::TempDir output;
};

// The field of a ";" line at a 0-based index.
std::string Field(std::string line, int index)
{
    std::string field;
    for (int i = 0; i <= index; ++i)
        field = NextToken(line, ";");
    return field;
}

// The licences the JSON output gives the first definition of that name.
std::string LicensesOf(const std::string& json, const std::string& name)
{
    const std::string key = "\"licenses\": ";
    const size_t at = json.find(key, json.find("\"name\": \"" + name + "\""));
    return at == std::string::npos ? std::string() : json.substr(at + key.size(), json.find('}', at) - at - key.size());
}

// The output of a run in JSON with the words that differ from its dry run's changed.
std::string AsPlanned(std::string json)
{
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"dryRun\": false", "\"dryRun\": true"},
                                   {"\"status\": \"written\"", "\"status\": \"planned\""}}) {
        for (size_t at; (at = json.find(from)) != std::string::npos;)
            json.replace(at, from.size(), to);
    }
    return json;
}

TEST_F(WriterEndToEndTest, SentAgainAndAgainADefinitionKeepsItsSuitesAndLicenceTextsOnEveryServer)
{
    SiteServer source;
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    site.AddServer("SRC", source);
    SiteServer target;
    target.definitions = {{"Editor", "EDIT", {}, {}}, {"Office", "OFFICE", {"CALC", "EDIT"}, {}}};
    target.files = {{"EDIT.LIC", OneLicenseFile("Site licence 42")}};
    site.AddServer("T", target);
    site.AddServer("U", target);

    // On T the code moves (EDIT is its own), and the next server is written under the moved
    // code: on U it replaces EDIT. The next run starts again from the source's EDIT, which
    // neither server has any more, and so on.
    const char* const expected[] = {"EDIT1", "EDIT", "EDIT1"};
    for (const char* code : expected) {
        SCOPED_TRACE(code);
        const CliRun run = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--to", "F:\\U", "--licenses", "1"});
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(run.out, "<no location name defined> (F:\\T)\n  Editor - 1 licenses\n"
                           "<no location name defined> (F:\\U)\n  Editor - 1 licenses\n");
        for (const std::string server : {"T", "U"}) {
            SCOPED_TRACE(server);
            const std::vector<std::string> lines = MainLines("F:\\" + server);
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(Field(lines[0], 3), code);
            EXPECT_EQ(lines[1], SiteBuilder::SuiteLine("Office", "OFFICE", {"CALC", code}));
            EXPECT_EQ(FirstLicenseText(site, server + "/" + code + ".LIC"), "Site licence 42");
        }
    }
}

TEST_F(WriterEndToEndTest, LineBreaksAndNulsFromEverySourceArriveAsBlanksAndNoDefinitionIsHidden)
{
    const DbaseTableWriter prodlist =
        DbaseTableWriter({{"PLATFORM", 'N', 1}, {"PROD_NAME", 'C', 40}, {"MODEL", 'C', 20}, {"MANU_NAME", 'C', 30},
                          {"FILENAME", 'C', 12}, {"EARLYTERM", 'L', 1}, {"MINSIZE", 'N', 10}, {"MAXSIZE", 'N', 10},
                          {"MINDATE", 'D', 8}, {"MAXDATE", 'D', 8}, {"WNDTITLE", 'C', 40}, {"WNDCLASS", 'C', 20},
                          {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20}})
            .AddRow({{"PLATFORM", "2"}, {"PROD_NAME", "Wri\rter"}, {"MODEL", "2"}, {"MANU_NAME", "Acme"},
                     {"FILENAME", "WRITE.EXE"}, {"WNDTITLE", "Title\nbar"}});
    SiteServer source;
    source.files = {{"SYSTEM/PRODLIST.DBF", prodlist.Bytes()},
                    {"SYSTEM/PLDAPPS.INI", "[Applications]\r\n1=P;W3X;Ed\0itor;EDIT;30;10;5;E;;Q;;;;\r\n"
                                           "1W=Ti\0tle;1;;;;;;0000\r\n"s},
                    {"LOGS/19980304.DEF", "19980304;09:15:00;JSMITH;WS042;1;C:\\APPS\\CALC;CALC.EXE;19970301;"
                                          "102400;Calculator;CalcFrame;Acme\0Calc;Acme Corp;4.0;0409\r\n"s}};
    source.applications = 1;
    site.AddServer("SRC", source);
    site.AddServer("T", Holding({{"Pellucidor", "PLD", {}, {}}}));
    const std::vector<std::vector<std::string>> sources = {
        {"--file", PLDADD_TEST_DATA "/pe/testver.exe", "--name", "Line\nbreak"},
        {"--predefined", "F:\\SRC"},
        {"--autodisc", "F:\\SRC"},
        {"--server", "F:\\SRC"},
    };
    for (const std::vector<std::string>& from : sources) {
        SCOPED_TRACE(from[0]);
        std::vector<std::string> args = {"distribute"};
        args.insert(args.end(), from.begin(), from.end());
        args.insert(args.end(), {"--to", "F:\\T"});
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0) << run.err << run.out;
    }

    // Every definition is readable, and the count names the last of them.
    const std::vector<std::string> lines = MainLines("F:\\T");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Field(lines[1], 2), "Line break");
    EXPECT_EQ(Field(lines[2], 2), "Wri ter 2 by Acme");
    EXPECT_EQ(Field(lines[3], 2), "Acme Calc[CALC.EXE]");
    EXPECT_EQ(Field(lines[4], 2), "Ed itor");
    EXPECT_EQ(Applications("F:\\T"), "5");
    // The source's own file is not rewritten: only its identifier is added.
    EXPECT_NE(site.Read("SRC/SYSTEM/PLDAPPS.INI").find("Ed\0itor"s), std::string::npos);
}

TEST_F(WriterEndToEndTest, AServerWhoseDefinitionsFileIsAFolderIsReportedAndLeftAsItIs)
{
    SiteServer source;
    source.location = "Source;S1";
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    site.AddServer("SRC", source);
    SiteServer target;
    target.definitions = {{"Calc", "CALC", {}, {}}};
    site.AddServer("BAD", target);
    site.AddServer("GOOD", target);
    const fs::path appsIni = site.Root() / "BAD" / "SYSTEM" / "PLDAPPS.INI";
    fs::remove(appsIni);
    fs::create_directory(appsIni);
    const std::string error =
        "Cannot read F:\\BAD\\SYSTEM\\PLDAPPS.INI (no permission, or it is not a file): nothing is written to F:\\BAD.";
    const std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--to", "F:\\BAD", "--to", "F:\\GOOD",
                                           "--licenses", "1"};
    const auto bad = test::SiteSnapshot(site.Root() / "BAD");

    std::vector<std::string> plan = args;
    plan.push_back("--dry-run");
    const CliRun dry = Cli(plan);
    EXPECT_EQ(dry.status, 2) << dry.err;
    EXPECT_NE(dry.out.find("(F:\\BAD), version 2.9\n  error: " + error + "\n<no location"), std::string::npos)
        << dry.out;

    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "<no location name defined> (F:\\BAD)\n  error: " + error +
                           "\n<no location name defined> (F:\\GOOD)\n  Editor - 1 licenses\n");
    // Nothing of it changed, and no identifier was counted for it: the one counted is GOOD's.
    EXPECT_EQ(test::SiteSnapshot(site.Root() / "BAD"), bad);
    EXPECT_EQ(Value("F:\\SRC\\SYSTEM\\PLD.INI", "Pellucidor", "EnterpriseApps"), "1");
    EXPECT_EQ(MainLines("F:\\GOOD").size(), 2u);
}

TEST_F(WriterEndToEndTest, ACountLeftBelowTheDefinitionsByAnInterruptedRunIsMendedByTheNext)
{
    SiteServer source;
    source.definitions = {{"Calc", "CALC", {}, {}}, {"Paint", "PAINT", {}, {}}};
    site.AddServer("SRC", source);
    // As a run killed between PLDAPPS.INI and PLD.INI leaves a 2.9 server.
    SiteServer target;
    target.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}, {"Draw", "DRAW", {}, {}}};
    target.applications = 1;
    site.AddServer("T", target);

    const CliRun again = Cli({"distribute", "--server", "F:\\SRC", "--select", "Calc", "--to", "F:\\T"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Applications("F:\\T"), "3");

    const CliRun added = Cli({"distribute", "--server", "F:\\SRC", "--select", "Paint", "--to", "F:\\T"});
    EXPECT_EQ(added.status, 0) << added.err;
    const std::vector<std::string> lines = MainLines("F:\\T");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], SiteBuilder::ProgramLine("Paint", "PAINT"));
    EXPECT_EQ(Applications("F:\\T"), "4");
}

TEST_F(WriterEndToEndTest, CountsBeyondEveryNumberLeaveNoNumberFreeAndTheRunGoesOn)
{
    SiteServer source;
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    site.AddServer("SRC", source);
    for (const auto& [name, count] :
         {std::pair<std::string, std::string>{"HUGE", "2147483647"}, {"HUGER", "99999999999999999999999"}}) {
        SiteServer full;
        full.definitions = {{"Calc", "CALC", {}, {}}};
        full.omitApplications = true;
        full.extraPldIniLines = {"Applications=" + count};
        site.AddServer(name, full);
    }
    site.AddServer("LAST", Holding({{"Pellucidor", "PLD", {}, {}}}));
    const std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--to", "F:\\HUGE",
                                           "--to",       "F:\\HUGER", "--to",    "F:\\LAST"};
    const auto huge = test::SiteSnapshot(site.Root() / "HUGE");

    std::vector<std::string> plan = args;
    plan.push_back("--dry-run");
    const CliRun dry = Cli(plan);
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("(F:\\HUGER), version 2.9\n  Editor: kept out: the server has no definition number left\n"),
              std::string::npos)
        << dry.out;

    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "<no location name defined> (F:\\HUGE)\n<no location name defined> (F:\\HUGER)\n"
                       "<no location name defined> (F:\\LAST)\n  Editor - 0 licenses\n");
    EXPECT_NE(run.err.find("The application definition limit for F:\\HUGE has been reached."), std::string::npos)
        << run.err;
    EXPECT_EQ(MainLines("F:\\HUGE").size(), 1u);
    EXPECT_EQ(Applications("F:\\HUGE"), "2147483647");
    EXPECT_EQ(Value("F:\\HUGE\\SYSTEM\\PLD.INI", "Pellucidor", "AppdefRefreshRequired"), "Yes");
    EXPECT_EQ(MainLines("F:\\LAST").size(), 2u);
    // The session was recorded after the servers.
    EXPECT_NE(site.Read("HOME/SYSTEM/SESSIONS.DAT").find("Definitions distributed to F:\\LAST..."), std::string::npos);
}

TEST_F(WriterEndToEndTest, ADryRunReportsTheLicenceFileErrorsAndCountsOfTheRun)
{
    SiteServer source;
    source.definitions = {{"Evil", "..\\EVIL", {}, {}}, {"Editor", "EDIT", {}, {}}};
    site.AddServer("SRC", source);
    site.AddServer("T", Holding({{"Pellucidor", "PLD", {}, {}}}));
    // A program file without "." has no code.
    fs::copy_file(PLDADD_TEST_DATA "/pe/testver.exe", site.Root() / "PROGRAM");
    struct Case {
        std::vector<std::string> source;
        std::string refused; // the definition that gets no licence file
        std::string error;
    } cases[] = {
        {{"--server", "F:\\SRC"}, "Evil",
         "No licence or queue file for Evil: its code would name a file outside the server directory."},
        {{"--file", "F:\\PROGRAM"}, "PROGRAM", "No licence or queue file for PROGRAM: it has no code."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source[0]);
        std::vector<std::string> args = {"distribute"};
        args.insert(args.end(), c.source.begin(), c.source.end());
        args.insert(args.end(), {"--to", "F:\\T", "--licenses", "2", "--json"});
        std::vector<std::string> plan = args;
        plan.push_back("--dry-run");

        const CliRun dry = Cli(plan);
        const CliRun run = Cli(args);

        EXPECT_EQ(dry.status, 2) << dry.err;
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(AsPlanned(run.out), dry.out);
        EXPECT_NE(dry.out.find("\"errors\": [\"" + c.error + "\"]"), std::string::npos) << dry.out;
        EXPECT_EQ(LicensesOf(dry.out, c.refused), "0") << dry.out;
        if (c.source[0] == "--server") {
            EXPECT_EQ(LicensesOf(dry.out, "Editor"), "2") << dry.out;
        }
    }
}

} // namespace
} // namespace pld
