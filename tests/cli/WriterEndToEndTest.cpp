#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "support/SiteSnapshot.h"
#include "model/CAppDef.h"
#include "model/DefinitionsLayout.h"
#include "model/NextToken.h"
#include "platform/DbaseTableWriter.h"
#include "platform/LockFile.h"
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

// Every reader stops at the first missing number: a new definition goes right after the last
// one they see, whatever Applications says, and the count then names it. The dry run shows
// the numbers the run then takes.
TEST_F(WriterEndToEndTest, NewDefinitionsLandWhereEveryReaderFindsThem)
{
    SiteServer source;
    source.definitions = {{"Editor", "EDIT", {}, {}}};
    site.AddServer("SRC", source);
    struct Case {
        std::string server;
        std::string version;
        int present;                   // definitions 1 to present
        std::optional<std::string> count; // Applications, none for no key
        int number;                    // where Editor lands
    };
    const Case cases[] = {
        {"EMPTY", "2.9", 0, std::nullopt, 1},
        {"ONE", "2.9", 1, std::nullopt, 2},
        {"HOLE", "2.8", 4, "6", 5},
        {"STALE", "2.9", 50, "101", 51},
        {"HUGE", "2.9", 1, "2147483647", 2},
        {"HUGER", "2.8", 1, "99999999999999999999999", 2},
        {"UNDER", "2.9", 3, "1", 4},
    };
    std::vector<std::string> args = {"distribute", "--server", "F:\\SRC"};
    for (const Case& c : cases) {
        SiteServer target;
        target.version = c.version;
        for (int i = 1; i <= c.present; ++i)
            target.definitions.push_back({"Def" + std::to_string(i), "DEF" + std::to_string(i), {}, {}});
        target.omitApplications = true;
        if (c.count)
            target.extraPldIniLines = {"Applications=" + *c.count};
        site.AddServer(c.server, target);
        args.insert(args.end(), {"--to", "F:\\" + c.server});
    }

    std::vector<std::string> plan = args;
    plan.push_back("--dry-run");
    const CliRun dry = Cli(plan);
    const CliRun run = Cli(args);

    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(run.status, 0) << run.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const std::string server = "F:\\" + c.server;
        EXPECT_NE(dry.out.find("(" + server + "), version " + c.version + "\n  Editor: new number " +
                               std::to_string(c.number) + ", 0 licenses\n"),
                  std::string::npos)
            << dry.out;
        const std::vector<std::string> lines = MainLines(server);
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.number));
        EXPECT_EQ(lines.back(), SiteBuilder::ProgramLine("Editor", "EDIT"));
        EXPECT_EQ(Applications(server), std::to_string(c.number));
        const CliRun listed = Cli({"list", "--server", server});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_NE(listed.out.find(std::to_string(c.number) + "\tP\tEditor\tEDIT\n"), std::string::npos) << listed.out;
    }
}

// Definitions 1 to count, named Def1, Def2 ... as a server holds them.
std::vector<test::SiteDefinition> Numbered(int count)
{
    std::vector<test::SiteDefinition> definitions;
    for (int i = 1; i <= count; ++i)
        definitions.push_back({"Def" + std::to_string(i), "DEF" + std::to_string(i), {}, {}});
    return definitions;
}

// As the wizard's choose page refuses them, before anything is written anywhere: the message
// counts what the fullest server holds where its readers find it.
TEST_F(WriterEndToEndTest, MoreDefinitionsThanTheFullestServerHasNumbersForAreRefusedBeforeAnythingIsWritten)
{
    SiteServer source;
    source.definitions = {{"Word", "WORD", {}, {}}, {"Calc", "CALC", {}, {}}, {"Paint", "PAINT", {}, {}}};
    site.AddServer("SRC", source);
    site.AddServer("U", Holding(Numbered(2)));
    site.AddServer("T", Holding(Numbered(100)));
    const std::string refused =
        "pldadd-cli distribute: There is a limit of 100 user defined applications allowed for each Pellucidor "
        "server. The selected server group contains a server that already has 99 user defined applications. There "
        "are 3 applications selected for distribution. Please reduce the count of selected applications by 2. \n";
    const std::vector<std::string> all = {"distribute", "--server", "F:\\SRC", "--to", "F:\\U", "--to", "F:\\T"};
    const std::vector<std::string> named = {"--select", "Word", "--select", "Calc", "--select", "Paint"};
    const std::vector<std::vector<std::string>> extras = {named, {}, {"--dry-run"}, {"--json", "--jobs", "1"}};
    const auto before = test::SiteSnapshot(site.Root());
    for (const std::vector<std::string>& extra : extras) {
        SCOPED_TRACE(testing::PrintToString(extra));
        std::vector<std::string> args = all;
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, refused);
        EXPECT_EQ(run.out, "");
        // No server, no session file, no identifier counted.
        EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
    }

    // One fits, and goes to both.
    const CliRun one = Cli({"distribute", "--server", "F:\\SRC", "--to", "F:\\U", "--to", "F:\\T", "--select", "Calc"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(MainLines("F:\\T").back(), SiteBuilder::ProgramLine("Calc", "CALC"));
    EXPECT_EQ(MainLines("F:\\T").size(), 101u);
    EXPECT_EQ(MainLines("F:\\U").size(), 3u);
}

// Another program fills the server while the run waits for it: what finds no number is an
// error of the run (exit 2), in its results and in both session files.
TEST_F(WriterEndToEndTest, ADefinitionTheServerHasNoNumberLeftForIsAnErrorOfTheRunAndTheSession)
{
    SiteServer source;
    source.definitions = {{"Word", "WORD", {}, {}}, {"Calc", "CALC", {}, {}}};
    site.AddServer("SRC", source);
    site.AddServer("T", Holding(Numbered(99)));
    // The lock of another distribution, live: this test's process.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    site.Write("T/SYSTEM/PLDADD.LCK", LockFileText({host, static_cast<long>(::getpid()), "1998/07/04 10:00:00"}, 0));

    const test::CliProcess process =
        test::StartCli(site, output, {"distribute", "--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "1"});
    ASSERT_GT(process.pid, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (output.Read(process.errName).find("Waiting for F:\\T") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    site.AddServer("T", Holding(Numbered(100)));
    fs::remove(site.Root() / "T/SYSTEM/PLDADD.LCK");
    const CliRun run = test::FinishCli(output, process);

    const std::string error = "The application definition limit for F:\\T has been reached: Calc was not written to it.";
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "<no location name defined> (F:\\T)\n  Word - 1 licenses\n  error: " + error + "\n");
    EXPECT_NE(run.err.find("The application definition limit for F:\\T has been reached. No more definitions can be "
                           "written to this server."),
              std::string::npos)
        << run.err;
    const std::vector<std::string> lines = MainLines("F:\\T");
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.back(), SiteBuilder::ProgramLine("Word", "WORD"));
    EXPECT_FALSE(site.Exists("T/CALC.LIC"));
    EXPECT_NE(site.Read("HOME/SYSTEM/SESSIONS.DAT").find("\r\nE;" + error + "\r\n"), std::string::npos);
    EXPECT_NE(site.Read("HOME/SYSTEM/SESSION.TXT").find("(F:\\T)\r\n  Word - 1 licenses\r\n  error: " + error + "\r\n"),
              std::string::npos)
        << site.Read("HOME/SYSTEM/SESSION.TXT");
}

// A log line with a product name of 5 MB: the definition built from it keeps what its readers
// take back, so the servers' files stay small and readable, run after run.
TEST_F(WriterEndToEndTest, AHugeValueInALogLineNeitherGrowsTheServersFilesNorHidesTheirDefinitions)
{
    const std::string product(5'000'000, 'P');
    site.Write("HOME/LOGS/19990101.DEF", "1;2;3;4;5;C:\\A;BIG.EXE;19990101;10;t;c;" + product + ";Co;1;0409\r\n");
    SiteServer east = Holding(Numbered(9));
    site.AddServer("EAST", east);
    SiteServer north = Holding(Numbered(9));
    north.version = "2.8";
    site.AddServer("NORTH", north);
    const std::string name(kMostNameLength, 'P');

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const CliRun distributed = Cli({"distribute", "--autodisc", "F:\\HOME", "--refresh", "--to", "F:\\EAST", "--to",
                                        "F:\\NORTH", "--licenses", "1"});
        EXPECT_EQ(distributed.status, 0) << distributed.err;
        for (const char* file : {"EAST/SYSTEM/PLDAPPS.INI", "EAST/SYSTEM/PLD.INI", "NORTH/SYSTEM/PLD.INI"})
            EXPECT_LT(fs::file_size(site.Root() / file), 16'384u) << file;
        for (const char* server : {"F:\\EAST", "F:\\NORTH"}) {
            const CliRun listed = Cli({"list", "--server", server});
            EXPECT_EQ(listed.status, 0) << listed.err;
            // Found again by its name, the definition is not added a second time.
            EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 10) << server;
            EXPECT_NE(listed.out.find("10\tP\t" + name + "\tBIG"), std::string::npos) << server;
        }
    }
}

// Whatever a source holds, each text of a definition keeps at most what a reader takes back of
// a value, and the name leaves room for the code on the main line: both come back whole.
TEST_F(WriterEndToEndTest, LongTextsFromEverySourceArriveCutToWhatTheReadersTakeBack)
{
    const std::string longText(300, 'L');
    const DbaseTableWriter prodlist =
        DbaseTableWriter({{"PLATFORM", 'N', 1}, {"PROD_NAME", 'C', 254}, {"MODEL", 'C', 20}, {"MANU_NAME", 'C', 30},
                          {"FILENAME", 'C', 12}, {"EARLYTERM", 'L', 1}, {"MINSIZE", 'N', 10}, {"MAXSIZE", 'N', 10},
                          {"MINDATE", 'D', 8}, {"MAXDATE", 'D', 8}, {"WNDTITLE", 'C', 254}, {"WNDCLASS", 'C', 20},
                          {"VIPRODNAME", 'C', 40}, {"VIMANUNAME", 'C', 40}, {"VIVERSION", 'C', 20}})
            .AddRow({{"PLATFORM", "2"}, {"PROD_NAME", std::string(254, 'D')}, {"MODEL", "2"}, {"MANU_NAME", "Acme"},
                     {"FILENAME", "WRITE.EXE"}, {"WNDTITLE", std::string(254, 'T')}});
    SiteServer source;
    source.files = {{"SYSTEM/PRODLIST.DBF", prodlist.Bytes()},
                    // Read back cut at 255 characters: the name is whole, the code cut to LON.
                    {"SYSTEM/PLDAPPS.INI", "[Applications]\r\n1=P;W3X;" + std::string(245, 'S') + ";LONGCODE;30\r\n"},
                    {"LOGS/19980304.DEF", "19980304;09:15:00;JSMITH;WS042;1;C:\\" + longText + ";CALC.EXE;19970301;"
                                          "102400;" + longText + ";" + longText + ";" + longText + ";Acme;4.0;0409\r\n"}};
    source.applications = 1;
    site.AddServer("SRC", source);
    site.AddServer("T", Holding({{"Pellucidor", "PLD", {}, {}}}));
    const fs::path folder = site.Root() / std::string(200, 'F') / std::string(200, 'G');
    fs::create_directories(folder);
    fs::copy_file(PLDADD_TEST_DATA "/pe/testver.exe", folder / "testver.exe");
    struct Case {
        std::vector<std::string> source;
        std::string name;
        std::string code;
    } cases[] = {
        {{"--file", "F:\\" + std::string(200, 'F') + "\\" + std::string(200, 'G') + "\\testver.exe", "--name",
          std::string(1000, 'N')},
         std::string(kMostNameLength, 'N'), "testver"},
        {{"--predefined", "F:\\SRC"}, std::string(kMostNameLength, 'D'), "WRITE"},
        {{"--autodisc", "F:\\SRC"}, std::string(kMostNameLength, 'L'), "CALC"},
        {{"--server", "F:\\SRC"}, std::string(kMostNameLength, 'S'), "LON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source[0]);
        std::vector<std::string> args = {"distribute"};
        args.insert(args.end(), c.source.begin(), c.source.end());
        args.insert(args.end(), {"--to", "F:\\T"});
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0) << run.err << run.out;
        const std::vector<std::string> lines = MainLines("F:\\T");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Field(lines.back(), 2), c.name);
        EXPECT_EQ(Field(lines.back(), 3), c.code);
        // No other text of it is longer than a reader takes back.
        const std::string number = std::to_string(lines.size());
        const std::string file = site.Read("T/SYSTEM/PLDAPPS.INI");
        for (const char* suffix : {"F", "W"}) {
            const std::string key = "\r\n" + number + suffix + "=";
            const size_t start = file.find(key);
            ASSERT_NE(start, std::string::npos) << suffix;
            std::string line = file.substr(start + key.size(), file.find("\r\n", start + key.size()) - start - key.size());
            while (!line.empty())
                EXPECT_LE(NextToken(line, ";").size(), kMostValueLength) << suffix;
        }
    }
    EXPECT_EQ(MainLines("F:\\T").size(), 5u);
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
