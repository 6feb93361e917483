/*
 * End-to-end tests that build a site on drive F: with a home installation F:\HOME, run the
 * command-line tool through test::RunCli and check its exit status, its output and the files it
 * leaves behind. Each test adds servers to the SiteBuilder, runs "groups" and "distribute"
 * commands in turn, then reads licence headers, INI lines and session files back from the site.
 * The first test sends one definition from each of four source kinds to a group of servers of four
 * versions, one of which is refused. The second test checks how a repeat run treats definitions it
 * wrote itself, and that a dry run with JSON output changes nothing and differs from the real run
 * only in its dryRun and status fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "support/SiteSnapshot.h"
#include "platform/DbaseTableWriter.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::CliRun;
using test::SiteServer;

// Runs the real pldadd-cli over a site on drive F: with the home installation F:\HOME, as an
// administrator's script would.
class EndToEndTest : public testing::Test {
protected:
    // Every test starts from a site that already holds the home installation HOME, so groups and
    // session files have a place to go.
    EndToEndTest() { site.AddHome("HOME"); }

    // Passes the same site and output directory to every run, so only the arguments change between
    // calls.
    CliRun Cli(const std::vector<std::string>& args) const { return test::RunCli(site, output, args); }

    // Returns the first six bytes of a licence file; the tests read them as two little-endian
    // 16-bit counts and then the record size, so {2,0,2,0,0x18,1} means 2, 2 and 0x118 = 280.
    std::string Header(std::string_view licenceFile) const { return site.Read(licenceFile).substr(0, 6); }

    SiteBuilder site;
    test::TempDir output;
};

// Turns each int into one char, so values from 0 to 255 become single raw bytes that can be
// compared with a licence header.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

TEST_F(EndToEndTest, EachSourceReachesAGroupOfEveryServerVersionWithItsLicences)
{
    // The columns of a predefined applications table.
    const DbaseTableWriter prodlist =
        DbaseTableWriter({{"PLATFORM", 'N', 1}, {"PROD_NAME", 'C', 40}, {"MODEL", 'C', 20}, {"MANU_NAME", 'C', 30},
                          {"FILENAME", 'C', 12}, {"EARLYTERM", 'L', 1}, {"MINSIZE", 'N', 10}, {"MAXSIZE", 'N', 10},
                          {"MINDATE", 'D', 8}, {"MAXDATE", 'D', 8}, {"WNDTITLE", 'C', 40}, {"WNDCLASS", 'C', 20},
                          {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20}})
            .AddRow({{"PLATFORM", "2"}, {"PROD_NAME", "Writer"}, {"MODEL", "2"}, {"MANU_NAME", "Acme"},
                     {"FILENAME", "WRITE.EXE"}});
    // One source server offers a stored definition, a predefined applications table and an
    // autodiscovery log, so each source option below has something to read.
    SiteServer source;
    source.location = "Source;S1";
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    source.files = {{"SYSTEM/PRODLIST.DBF", prodlist.Bytes()},
                    {"LOGS/19980304.DEF", "19980304;09:15:00;JSMITH;WS042;1;C:\\APPS\\CALC;CALC.EXE;19970301;"
                                          "102400;Calculator;CalcFrame;Acme Calc;Acme Corp;4.0;0409\r\n"}};
    site.AddServer("SRC", source);
    // The name is built from the version's digits, so "2.7" becomes V27; only V27 gets a location
    // name, and the others print the placeholder.
    for (const char* version : {"2.7", "2.8", "2.9", "2.5"}) {
        SiteServer target;
        target.version = version;
        target.location = std::string(version) == "2.7" ? "North;N1" : "";
        site.AddServer(std::string("V") + version[0] + version[2], target);
    }
    // The expected output below lists the servers in this order.
    const std::vector<std::string> servers = {"F:\\V27", "F:\\V28", "F:\\V29", "F:\\V25"};
    // The group is kept by the source server, and by the home installation for a program file.
    for (const char* keeper : {"F:\\SRC", "F:\\HOME"}) {
        // The group name is followed by every target path, so a single "add" creates the whole
        // group.
        std::vector<std::string> add = {"groups", "--server", keeper, "add", "Targets"};
        add.insert(add.end(), servers.begin(), servers.end());
        const CliRun groups = Cli(add);
        ASSERT_EQ(groups.status, 0) << groups.err;
    }
    // Taken before any distribution so that the refused 2.5 server can later be shown to be
    // byte-for-byte unchanged.
    const auto oldServer = test::SiteSnapshot(site.Root() / "V25");

    // Each case gives the source options, the name the run prints for the definition and the code
    // that names its .LIC file.
    struct Case {
        std::vector<std::string> source;
        const char* name;
        const char* code;
    } cases[] = {
        {{"--server", "F:\\SRC"}, "Editor", "EDIT"},
        {{"--predefined", "F:\\SRC"}, "Writer 2 by Acme", "WRITE"},
        {{"--autodisc", "F:\\SRC"}, "Acme Calc[CALC.EXE]", "CALC"},
        {{"--file", PLDADD_TEST_DATA "/pe/testver.exe"}, "testver.exe", "testver"},
    };
    int number = 0; // the servers hold no definitions: the first new one is number 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"distribute"};
        args.insert(args.end(), c.source.begin(), c.source.end());
        // "--licenses 2" sets the default for every server, and "F:\V29=5" overrides it for that
        // one server, which is why V29 shows 5 licenses.
        args.insert(args.end(), {"--group", "Targets", "--licenses", "2", "--licenses", "F:\\V29=5"});
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << run.err << run.out; // the 2.5 server is refused
        const std::string name = c.name;
        EXPECT_EQ(run.out, "North (F:\\V27)\n  " + name + " - 2 licenses\n" +
                               "<no location name defined> (F:\\V28)\n  " + name + " - 2 licenses\n" +
                               "<no location name defined> (F:\\V29)\n  " + name + " - 5 licenses\n" +
                               "<no location name defined> (F:\\V25)\n" +
                               "  error: Cannot process version 2.5 Pellucidor servers.\n");
        // Standard error is no terminal here: no progress line.
        EXPECT_EQ(run.err.find('\r'), std::string::npos);
        // After the third case, number is 3, which is the definition number the checks below
        // expect that run to add on each server.
        ++number;
        // Counts, and the record size of each version: 250 below 2.8, then 280 and 290.
        const std::string code = c.code;
        // V27 is below 2.8, so its record size is 250, with 2 licenses in both counts.
        EXPECT_EQ(Header("V27/" + code + ".LIC"), Bytes({2, 0, 2, 0, 250, 0}));
        EXPECT_EQ(Header("V28/" + code + ".LIC"), Bytes({2, 0, 2, 0, 0x18, 1}));
        // V29 takes the override of 5 licenses and a record size of 0x122 = 290.
        EXPECT_EQ(Header("V29/" + code + ".LIC"), Bytes({5, 0, 5, 0, 0x22, 1}));
        // A 2.8 server lists the definition in PLD.INI as ApplicationN, while a 2.9 server lists
        // it in PLDAPPS.INI as an "N=" line; the leading CRLF stops "1=" from matching inside
        // "11=".
        EXPECT_NE(site.Read("V28/SYSTEM/PLD.INI").find("Application" + std::to_string(number) + "=P;"),
                  std::string::npos);
        EXPECT_NE(site.Read("V29/SYSTEM/PLDAPPS.INI").find("\r\n" + std::to_string(number) + "=P;"),
                  std::string::npos);
    }
    // Four refused runs must have left every file on the 2.5 server exactly as the snapshot saw
    // it.
    EXPECT_EQ(test::SiteSnapshot(site.Root() / "V25"), oldServer);

    const std::string sessions = site.Read("HOME/SYSTEM/SESSIONS.DAT");
    size_t runs = 0;
    // Counts each time the V29 line appears in the session log; at moves one past every hit so
    // that the same hit is not found again. One run per case gives 4.
    for (size_t at = 0; (at = sessions.find("Definitions distributed to F:\\V29...\r\n", at)) != std::string::npos; ++at)
        ++runs;
    EXPECT_EQ(runs, 4u);
    const std::string report = site.Read("HOME/SYSTEM/SESSION.TXT");
    // Using rfind with position 0 checks that the report starts with the prefix; the report holds
    // the last run, the testver.exe case.
    EXPECT_EQ(report.rfind("PLDADD session processed ", 0), 0u) << report;
    EXPECT_NE(report.find("  testver.exe - 5 licenses\r\n"), std::string::npos) << report;
}

TEST_F(EndToEndTest, ASecondRunMeetsItsOwnDefinitionsAndADryRunOfItWritesNothing)
{
    SiteServer source;
    source.location = "Source;S1";
    // The source holds two definitions, so every target meets Editor and L2 meets Calc as well.
    source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}};
    site.AddServer("SRC", source);
    // Each server answers with its own preference; Editor is local on each, Calc global on L2.
    const char* preferences[] = {"Overwrite", "No overwrite", "Ask", "Backup-overwrite"};
    std::vector<std::string> args = {"distribute", "--server", "F:\\SRC", "--answer", "yes", "--licenses", "1"};
    for (int i = 0; i < 4; ++i) {
        SiteServer target;
        target.duplicateLocal = preferences[i];
        // Each target already holds Editor under the code OLDED, so every server meets a
        // duplicate.
        target.definitions = {{"Editor", "OLDED", {}, {}}};
        if (i == 1)
            target.definitions.push_back({"Calc", "OLDCA", {}, "X1 (F:\\ELSEWHERE) - 00007"});
        site.AddServer("L" + std::to_string(i + 1), target);
        args.insert(args.end(), {"--to", "F:\\L" + std::to_string(i + 1)});
    }
    // Returns the text after "\r\nN=" up to the next carriage return, or an empty string when the
    // number is absent; searching from at+2 skips the key's own leading CRLF.
    const auto line = [&](int server, int number) {
        const std::string file = site.Read("L" + std::to_string(server) + "/SYSTEM/PLDAPPS.INI");
        const std::string key = "\r\n" + std::to_string(number) + "=";
        const size_t at = file.find(key);
        return at == std::string::npos ? std::string() : file.substr(at + key.size(), file.find('\r', at + 2) - at - key.size());
    };

    const CliRun first = Cli(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(line(1, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    // L2 keeps local duplicates, so its old Editor stays.
    EXPECT_EQ(line(2, 1), SiteBuilder::ProgramLine("Editor", "OLDED"));
    EXPECT_EQ(line(2, 2), SiteBuilder::ProgramLine("Calc", "CALC")); // global: replaced all the same
    EXPECT_EQ(line(3, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(line(4, 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    // Backup-overwrite on L4 saves the replaced Editor line before overwriting it.
    const std::string backup = site.Read("L4/SYSTEM/OLDDEFS.BAK");
    EXPECT_NE(backup.find("Application1=P;W3X;Editor;OLDED;"), std::string::npos) << backup;

    // Now Editor is global wherever it was written: the next run replaces it even where the
    // server keeps local ones, without a backup, and moves it to a fresh code.
    std::vector<std::string> plan = args;
    plan.insert(plan.end(), {"--dry-run", "--json"});
    const auto before = test::SiteSnapshot(site.Root());
    const CliRun dry = Cli(plan);
    EXPECT_EQ(dry.status, 0) << dry.err;
    // An identical snapshot of the whole site proves that the dry run wrote nothing.
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
    EXPECT_NE(dry.out.find("\"path\": \"F:\\\\L2\", \"location\": \"<no location name defined>\", \"version\": "
                           "\"2.9\", \"status\": \"planned\", \"definitions\": [{\"name\": \"Editor\", \"type\": "
                           "\"P\", \"outcome\": \"kept: no overwrite\""),
              std::string::npos)
        << dry.out;

    // The real run uses the same arguments plus --json, so its output can be compared with the
    // plan's.
    args.push_back("--json");
    const CliRun second = Cli(args);
    EXPECT_EQ(second.status, 0) << second.err;
    std::string expected = dry.out;
    // Rewrites every occurrence of each pair, turning the plan's JSON into what the real run
    // should print.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"dryRun\": true", "\"dryRun\": false"},
                                   {"\"status\": \"planned\"", "\"status\": \"written\""}}) {
        for (size_t at; (at = expected.find(from)) != std::string::npos;)
            expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(second.out, expected);
    // Servers where EDIT was written now get Editor under a new code, EDIT1.
    EXPECT_EQ(line(1, 1), SiteBuilder::ProgramLine("Editor", "EDIT1"));
    EXPECT_EQ(line(2, 1), SiteBuilder::ProgramLine("Editor", "OLDED"));
    EXPECT_EQ(line(4, 1), SiteBuilder::ProgramLine("Editor", "EDIT1"));
    // Replacing a global definition leaves the earlier backup untouched.
    EXPECT_EQ(site.Read("L4/SYSTEM/OLDDEFS.BAK"), backup);
    // One license and, as the JSON reports for these servers, version 2.9, so the record size is
    // 0x122.
    EXPECT_EQ(Header("L1/EDIT1.LIC"), Bytes({1, 0, 1, 0, 0x22, 1}));
}

} // namespace
} // namespace pld
