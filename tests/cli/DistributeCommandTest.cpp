/*
 * Tests the distribute command against a site built for each test: a home installation and a
 * source server SRC, whose location is "Source;S1" and which holds Editor, Calc and the suite
 * Office made of both. The fixture swaps the platform's prompts for InterruptiblePrompts, which
 * write to the messages stream, and starts the app with a home path of F:, as the wizard would.
 * Run clears the streams and calls RunDistributeCommand. The tests then compare the printed
 * results, the progress and warning messages, the status and the definition and licence files that
 * were written. Status 0 means success, 1 an unusable source or target, 2 argument or per-server
 * errors, and 3 a stopped run.
 */
#include "DistributeCommand.h"
#include "SourceOptions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <utility>

#include "support/SiteSnapshot.h"

#include "ConsolePrompts.h"
#include "app/CAssistantApp.h"
#include "app/DistributionJobs.h"
#include "model/DefinitionsLayout.h"
#include "platform/Text.h"
#include "support/SiteBuilder.h"
#include "support/System.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

// Console prompts that can play an administrator who presses Ctrl+C while the run asks its
// first question.
class InterruptiblePrompts : public ConsolePrompts {
public:
    using ConsolePrompts::ConsolePrompts;

    // Set by a test just before Run; std::exchange clears it, so only the first question of a run
    // raises SIGINT, and a second run needs it set again.
    bool interruptAtQuestion = false;

    // std::raise delivers the signal synchronously, before the question is shown, so the command's
    // interrupt handling sees it while it is still inside the prompt.
    PromptAnswer Show(std::string_view text, PromptIcon icon, PromptButtons buttons, std::string_view caption) override
    {
        if (std::exchange(interruptAtQuestion, false))
            std::raise(SIGINT);
        return ConsolePrompts::Show(text, icon, buttons, caption);
    }
};

// A home installation, a source server and the app started up on them as the wizard is,
// answering questions from the console.
class DistributeCommandTest : public testing::Test {
protected:
    // Members are initialised in declaration order: site comes before platform, which uses
    // site.Drives(); messages before prompts; and platform and prompts before console, which is
    // built from platform's parts with prompts in place of the test's own. Reordering the
    // declarations would hand these constructors unbuilt objects.
    DistributeCommandTest()
        : platform(site.Drives()),
          prompts(messages, true),
          console{platform.Get().files,   platform.Get().paths, platform.Get().serverFiles, platform.Get().profile,
                  prompts,                platform.Get().clock, platform.Get().random},
          app(console)
    {
        site.AddHome("HOME");
        SiteServer source;
        // The part after ';' is the site identifier: identifiers stamped from this source read "S1
        // (F:\SRC) - 00001", and the part before it is the location name printed as "Source".
        source.location = "Source;S1";
        source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}, {"Office", "OFFICE", {"EDIT", "CALC"}, {}}};
        site.AddServer("SRC", source);
    }

    // Startup must succeed and resolve F:\HOME from a PLDHPATH of "F:" given without a backslash;
    // otherwise every test would run without a home installation.
    void SetUp() override
    {
        ProcessContext context;
        context.environment = [](std::string_view name) -> std::optional<std::string> {
            return name == "PLDHPATH" ? std::optional<std::string>("F:") : std::nullopt;
        };
        context.regional.shortDatePattern = "MM/dd/yyyy";
        context.regional.dateSeparator = "/";
        context.regional.dateOrder = "0";
        context.regional.timeSeparator = ":";
        ASSERT_TRUE(app.Startup(context));
        ASSERT_EQ(app.m_strHomeDirectory, "F:\\HOME");
    }

    int Run(std::vector<std::string> args)
    {
        out.str({});
        err.str({});
        return RunDistributeCommand(app, prompts, args, out, err);
    }

    // Rewrites the file with text appended to its current contents.
    void Append(std::string_view relative, std::string_view text) { site.Write(relative, site.Read(relative) + std::string(text)); }

    // Reads definition line number of a server's PLD.INI; an empty suffix gives the definition
    // itself, "E" its identifier, and a line that does not exist reads as "".
    std::string Line(std::string_view server, int number, std::string_view suffix = {})
    {
        return DefinitionsLayout(platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI")).ReadLine(number, suffix);
    }

    // What the prompts show, with the progress of a terminal.
    std::ostringstream messages;
    SiteBuilder site;
    test::TestPlatform platform;
    InterruptiblePrompts prompts;
    Platform console;
    CAssistantApp app;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(DistributeCommandTest, DistributesTheChosenDefinitionsAndRecordsTheSession)
{
    SiteServer east;
    east.version = "2.8";
    east.location = "East;E1";
    east.definitions = {{"Editor", "EDITOR", {}, {}}};
    site.AddServer("T1", east);
    site.AddServer("T2", SiteServer{});
    const std::string homeIni = site.Read("HOME/SYSTEM/PLD.INI");

    // "editor" matches Editor regardless of case, and "overwrite" replaces T1's own Editor, whose
    // code is EDITOR.
    ASSERT_EQ(Run({"--server", "F:\\SRC", "--to", "F:\\T1", "--to", "F:\\T2", "--select", "editor", "--select",
                   "Office", "--licenses", "3", "--duplicate", "overwrite"}),
              0)
        << err.str();

    // The suite goes with its members, Calc among them.
    const std::string tree = "East (F:\\T1)\n"
                             "  Editor - 3 licenses\n"
                             "  Calc - 3 licenses\n"
                             "  Office - 3 licenses\n"
                             "<no location name defined> (F:\\T2)\n"
                             "  Editor - 3 licenses\n"
                             "  Calc - 3 licenses\n"
                             "  Office - 3 licenses\n";
    EXPECT_EQ(out.str(), tree);
    EXPECT_EQ(err.str(), "");
    // One line that rewrites itself, blanked at the end.
    const std::string first = "\rpldadd-cli: 0 of 2 servers done, now F:\\T1";
    const std::string second = "\rpldadd-cli: 1 of 2 servers done, now F:\\T2";
    // Each update starts with \r and rewrites the same terminal line; the last one is blanked with
    // second.size() - 1 spaces, since the leading \r takes no column, and the cursor is then
    // returned to the start.
    EXPECT_EQ(messages.str(), first + second + "\r" + std::string(second.size() - 1, ' ') + "\r");
    EXPECT_EQ(Line("F:\\T1", 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(Line("F:\\T1", 2), SiteBuilder::ProgramLine("Calc", "CALC"));
    EXPECT_EQ(Line("F:\\T1", 3), SiteBuilder::SuiteLine("Office", "OFFICE", {"EDIT", "CALC"}));
    EXPECT_EQ(Line("F:\\T2", 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(Line("F:\\T2", 3), SiteBuilder::SuiteLine("Office", "OFFICE", {"EDIT", "CALC"}));
    // T2 receives exactly three definitions, Editor, Calc and Office; a fourth line does not
    // exist.
    EXPECT_EQ(Line("F:\\T2", 4), "");
    EXPECT_EQ(site.Read("T2/EDIT.LIC").substr(0, 6), std::string("\x03\x00\x03\x00\x22\x01", 6));
    // Identifiers are stamped once and written back to the source by slot.
    EXPECT_EQ(Line("F:\\T2", 1, "E"), "S1 (F:\\SRC) - 00001");
    EXPECT_EQ(Line("F:\\SRC", 1, "E"), "S1 (F:\\SRC) - 00001");
    EXPECT_EQ(Line("F:\\SRC", 2, "E"), "S1 (F:\\SRC) - 00002");
    EXPECT_EQ(Line("F:\\SRC", 3, "E"), "S1 (F:\\SRC) - 00003");

    const std::string sessions = site.Read("HOME/SYSTEM/SESSIONS.DAT");
    // Sessions are stamped with the test platform's clock, and the same time appears in
    // SESSION.TXT below.
    EXPECT_EQ(sessions.substr(0, 24), "\t1998/07/04 - 10:30:15\r\n");
    EXPECT_NE(sessions.find("\r\nDefinitions distributed to F:\\T2...\r\n"), std::string::npos);
    // The search begins at T2's heading, so the definition line must appear in T2's part of the
    // log and not only in T1's.
    EXPECT_NE(sessions.find("\r\nApplication1=P;W3X;Editor;EDIT;30;10;5;E;;Q;;;;\r\n",
                            sessions.find("Definitions distributed to F:\\T2")),
              std::string::npos);
    EXPECT_EQ(site.Read("HOME/SYSTEM/SESSION.TXT"), "PLDADD session processed 1998/07/04 at 10:30:15\r\n"
                                                    "\r\nEast (F:\\T1)\r\n"
                                                    "  Editor - 3 licenses\r\n"
                                                    "  Calc - 3 licenses\r\n"
                                                    "  Office - 3 licenses\r\n"
                                                    "\r\n<no location name defined> (F:\\T2)\r\n"
                                                    "  Editor - 3 licenses\r\n"
                                                    "  Calc - 3 licenses\r\n"
                                                    "  Office - 3 licenses\r\n");
    // A preference given for one run is not stored.
    EXPECT_EQ(site.Read("HOME/SYSTEM/PLD.INI"), homeIni);
}

TEST_F(DistributeCommandTest, QuestionsGetTheAnswerGiven)
{
    SiteServer local;
    local.definitions = {{"Calc", "LOCALC", {}, {}}};
    struct Case {
        const char* server;
        std::vector<std::string> answer;
        const char* code;
    } cases[] = {
        {"ASKYES", {"--answer", "YES"}, "CALC"},
        {"ASKNO", {"--answer", "no"}, "LOCALC"},
        {"ASKDEF", {}, "LOCALC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Each case adds its own target, which already holds the local Calc, so the cases do not
        // see one another's writes.
        const std::string target = site.AddServer(c.server, local);
        std::vector<std::string> args = {"--server", "F:\\SRC", "--to", target, "--select", "Calc", "--duplicate", "ASK"};
        args.insert(args.end(), c.answer.begin(), c.answer.end());
        EXPECT_EQ(Run(args), 0) << err.str();
        EXPECT_EQ(Line(target, 1), SiteBuilder::ProgramLine("Calc", c.code));
    }
}

TEST_F(DistributeCommandTest, EveryDefinitionGoesWhenNoneIsNamedAndTheSourceKeepsItsOwn)
{
    const std::string target = site.AddServer("T", SiteServer{});
    const std::string sourceBefore = site.Read("SRC/SYSTEM/PLDAPPS.INI");

    // Naming the source among the targets prints it with no definitions, while the other target
    // receives all three with the default of 0 licences.
    EXPECT_EQ(Run({"--server", "F:\\SRC", "--to", "F:\\SRC", "--to", target}), 0) << err.str();

    EXPECT_EQ(out.str(), "Source (F:\\SRC)\n"
                         "<no location name defined> (F:\\T)\n"
                         "  Editor - 0 licenses\n"
                         "  Calc - 0 licenses\n"
                         "  Office - 0 licenses\n");
    // Only the identifiers were added to the source.
    std::string source = site.Read("SRC/SYSTEM/PLDAPPS.INI");
    // Removing each identifier line leaves the file exactly as it was, which shows that nothing
    // else in the source changed.
    for (const std::string_view id : {"1E=S1 (F:\\SRC) - 00001\r\n", "2E=S1 (F:\\SRC) - 00002\r\n",
                                      "3E=S1 (F:\\SRC) - 00003\r\n"}) {
        const size_t at = source.find(id);
        ASSERT_NE(at, std::string::npos) << id;
        source.erase(at, id.size());
    }
    EXPECT_EQ(source, sourceBefore);
}

// Named none, the definitions go that the wizard's Select All checks: of two of one name the
// first, never the metering product's own, which cannot be named either.
TEST_F(DistributeCommandTest, NoneNamedMeansWhatTheWizardsListOffers)
{
    SiteServer source;
    // Two definitions named Editor and the metering product's own under the code "Pld"; only the
    // first Editor goes.
    source.definitions = {{"Editor", "EDIT", {}, {}}, {"Pellucidor Agent", "Pld", {}, {}}, {"Editor", "EDIT2", {}, {}}};
    site.AddServer("OWN", source);
    source.definitions = {{"Pellucidor Agent", "PLD", {}, {}}};
    site.AddServer("ONLY", source);
    site.AddServer("T", SiteServer{});

    EXPECT_EQ(Run({"--server", "F:\\OWN", "--to", "F:\\T"}), 0) << err.str();
    EXPECT_EQ(out.str(), "<no location name defined> (F:\\T)\n  Editor - 0 licenses\n");
    EXPECT_EQ(Line("F:\\T", 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(Line("F:\\T", 2), "");

    const std::string before = site.Read("T/SYSTEM/PLD.INI");
    // The product's own definition is refused in any case with status 2, and the refusal is
    // checked before anything is written.
    EXPECT_EQ(Run({"--server", "F:\\OWN", "--to", "F:\\T", "--select", "pellucidor agent"}), 2);
    EXPECT_EQ(err.str(), "pldadd-cli distribute: \"Pellucidor Agent\" is the metering product's own definition, "
                         "which is never distributed\n");
    // A source holding only the product's own definition has nothing to offer, so the command
    // returns status 1.
    EXPECT_EQ(Run({"--server", "F:\\ONLY", "--to", "F:\\T"}), 1);
    EXPECT_EQ(err.str(), "pldadd-cli distribute: F:\\ONLY holds no definitions to distribute\n");
    EXPECT_EQ(site.Read("T/SYSTEM/PLD.INI"), before);
}

TEST_F(DistributeCommandTest, ServersWithErrorsAndWrongArgumentsGiveStatusTwo)
{
    SiteServer old;
    old.version = "2.6";
    site.AddServer("OLD", old);
    site.AddServer("T", SiteServer{});
    site.Write("PLAIN/readme.txt", "not a server");
    // Stores two groups in SRC's configuration: Sales with T only, and Empty with no servers.
    Append("SRC/SYSTEM/PLD.INI", "[Server Groups]\r\nGroups=2\r\n"
                                 "[ServerGroup1]\r\nName=Sales\r\nCount=1\r\nServer1=F:\\T\r\n"
                                 "[ServerGroup2]\r\nName=Empty\r\nCount=0\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        // distributed cases ran, so their message is looked up in out; all the others are looked
        // up in err, and for them T must stay untouched.
        bool distributed; // what it says is in the printed results, else among the errors
        const char* says;
    } cases[] = {
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--to", "F:\\OLD"}, 2, true, "  error: Cannot process version 2.6"},
        {{"--server", "F:\\SRC", "--to", "F:\\NONE"}, 2, true, "  error: Cannot process version  Pellucidor"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--select", "Nothing"}, 2, false, "no definition named \"Nothing\""},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "5001"}, 2, false, "--licenses takes a count"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "12a"}, 2, false, "--licenses takes a count"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--duplicate", "Sometimes"}, 2, false, "--duplicate takes"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--answer", "maybe"}, 2, false, "--answer takes yes or no"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--select"}, 2, false, "--select needs a value"},
        {{"--server", "F:\\SRC"}, 2, false, "no server to distribute to"},
        {{"--to", "F:\\T"}, 2, false, "no source given"},
        {{"--server", "F:\\SRC", "--predefined", "F:\\SRC", "--to", "F:\\T"}, 2, false, "give one source only"},
        {{"--server", "F:\\SRC", "--name", "X", "--to", "F:\\T"}, 2, false, "--name goes with --file"},
        {{"--file", "F:\\NO.EXE", "--to", "F:\\T"}, 1, false, "no program file"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "extra"}, 2, false, "unexpected argument 'extra'"},
        {{"--server", "F:\\PLAIN", "--to", "F:\\T"}, 1, false, "is not a metering server"},
        {{"--server", "F:\\MISSING", "--to", "F:\\T"}, 1, false, "no such directory"},
        {{"--server", "F:\\SRC", "--group", "Nothing"}, 1, false, "keeps no server group named \"Nothing\""},
        {{"--server", "F:\\SRC", "--group", "sales"}, 1, false, "keeps no server group named \"sales\""},
        {{"--server", "F:\\SRC", "--group", "<Temporary Group>"}, 1, false, "keeps no server group named"},
        {{"--server", "F:\\SRC", "--group", "Empty"}, 1, false, "\"Empty\" has no servers"},
        {{"--server", "F:\\SRC", "--group", "Sales", "--to", "F:\\T"}, 2, false, "--to or --group, not both"},
        {{"--server", "F:\\SRC", "--group", "Sales", "--group", "Sales"}, 2, false, "one --group only"},
        {{"--server", "F:\\SRC", "--group", "Sales", "--licenses", "F:\\NOPE=3"}, 2, false, "names F:\\NOPE, which"},
        // Drive paths are upper-cased on both sides; another form of the path is another name.
        {{"--server", "F:\\SRC", "--to", "f:\\t", "--licenses", "\\\\server\\share\\t=3"}, 2, false,
         "names \\\\SERVER\\SHARE\\T, which"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "=3"}, 2, false, "--licenses takes a count"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "F:\\T=5001"}, 2, false, "--licenses takes a count"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--licenses", "F:\\T=-1"}, 2, false, "--licenses takes a count"},
        // Servers at once: 1 to 64, digits only.
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "1"}, 0, true, "(F:\\T)\n  Editor - 0 licenses"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "64"}, 0, true, "(F:\\T)\n  Editor - 0 licenses"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "0"}, 2, false, "--jobs takes a number of servers from 1 to 64"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "65"}, 2, false, "--jobs takes a number of servers from 1 to 64"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "-1"}, 2, false, "--jobs takes a number"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "4a"}, 2, false, "--jobs takes a number"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", " 4"}, 2, false, "--jobs takes a number"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", ""}, 2, false, "--jobs takes a number"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs", "4294967297"}, 2, false, "--jobs takes a number"},
        {{"--server", "F:\\SRC", "--to", "F:\\T", "--jobs"}, 2, false, "--jobs needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Taken before each case, because the cases that distributed changed T's file.
        const std::string before = site.Read("T/SYSTEM/PLD.INI");
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE((c.distributed ? out : err).str().find(c.says), std::string::npos) << out.str() << err.str();
        if (!c.distributed) {
            EXPECT_EQ(site.Read("T/SYSTEM/PLD.INI"), before);
        }
    }
    EXPECT_EQ(Run({"--help"}), 0);
    // The help is exactly the command's usage text followed by the shared source options text.
    EXPECT_EQ(out.str(), std::string(kDistributeUsage) + kSourceOptionsUsage);
    // The help tells the numbers the command takes.
    EXPECT_NE(out.str().find("--jobs N          servers worked on at once, 1 to " + std::to_string(kMostJobs) +
                             " (default " + std::to_string(kDefaultJobs) + ")"),
              std::string::npos);
}

// The warnings of the wizard's group page: servers that will receive nothing are named before
// the run, and the source server alone is no group to distribute to.
TEST_F(DistributeCommandTest, ServersThatReceiveNothingAreNamedBeforeTheRun)
{
    site.AddServer("T", SiteServer{});
    SiteServer full;
    // A server holding 101 definitions already has no room for more and gets the limit warning.
    full.applications = 101;
    site.AddServer("FULL", full);
    const std::string inGroup = "pldadd-cli: warning: The Source Server, \"F:\\SRC\", is included in this server "
                                "group. Application definitions and license files will not be distributed to this "
                                "server.";
    const std::string limit = "pldadd-cli: warning: The application definition limit for F:\\FULL has been "
                              "reached. Definitions will not be distributed to this server. \n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says; // the messages before the run
        bool written;     // F:\T received the definitions
    } cases[] = {
        {{"--server", "F:\\SRC", "--to", "F:\\SRC"}, 1,
         inGroup + " In order to continue, you will need to add another server to this group.\n", false},
        {{"--server", "F:\\SRC", "--to", "f:\\src\\", "--dry-run"}, 1,
         "pldadd-cli: warning: The Source Server, \"F:\\SRC\\\", is included in this server group. Application "
         "definitions and license files will not be distributed to this server. In order to continue, you will need "
         "to add another server to this group.\n",
         false},
        {{"--server", "F:\\SRC", "--to", "F:\\FULL", "--to", "F:\\SRC", "--to", "F:\\T"}, 0, limit + inGroup + "\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        messages.str({});
        EXPECT_EQ(Run(c.args), c.status) << err.str();
        // Said before the run's progress begins.
        EXPECT_TRUE(messages.str().starts_with(c.says)) << messages.str();
        EXPECT_EQ(site.Exists("T/SYSTEM/PLDAPPS.INI"), c.written);
    }
}

TEST_F(DistributeCommandTest, AStoredGroupReceivesWithItsOwnPreferenceAndLicencesPerServer)
{
    SiteServer keeper;
    keeper.definitions = {{"Editor", "MYEDIT", {}, {}}};
    site.AddServer("T1", keeper);
    site.AddServer("T2", SiteServer{});
    site.AddServer("T3", SiteServer{});
    // The source server keeps the groups of a server source, the home installation those of
    // a program file.
    Append("SRC/SYSTEM/PLD.INI", "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=Sales\r\n"
                                 "AppDefDuplicateLocal=No overwrite\r\nCount=2\r\nServer1=F:\\T1\r\nServer2=F:\\T2\r\n");
    Append("HOME/SYSTEM/PLD.INI", "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=Sales\r\n"
                                  "Count=1\r\nServer1=F:\\T3\r\n");

    // The group's "No overwrite" wins over the preference of the run.
    ASSERT_EQ(Run({"--server", "F:\\SRC", "--group", "Sales", "--select", "Editor", "--select", "Calc", "--licenses",
                   "2", "--licenses", "F:\\T2=7", "--duplicate", "Overwrite"}),
              0)
        << err.str() << messages.str();
    // T1 keeps MYEDIT because of the group's preference, so only Calc goes there, with the default
    // of 2 licences; T2 gets the override of 7 for both definitions.
    EXPECT_EQ(out.str(), "<no location name defined> (F:\\T1)\n"
                         "  Calc - 2 licenses\n"
                         "<no location name defined> (F:\\T2)\n"
                         "  Editor - 7 licenses\n"
                         "  Calc - 7 licenses\n");
    EXPECT_EQ(Line("F:\\T1", 1), SiteBuilder::ProgramLine("Editor", "MYEDIT"));
    EXPECT_EQ(site.Read("T1/CALC.LIC").substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(site.Read("T2/EDIT.LIC").substr(0, 2), std::string("\x07\x00", 2));
    EXPECT_FALSE(site.Exists("T3/SYSTEM/PLDAPPS.INI"));

    // A program file source uses the home installation's groups, so the same group name now means
    // T3.
    ASSERT_EQ(Run({"--file", PLDADD_TEST_DATA "/pe/testver.exe", "--group", "Sales", "--licenses", "F:\\T3=1"}), 0)
        << err.str() << messages.str();
    EXPECT_EQ(out.str(), "<no location name defined> (F:\\T3)\n  testver.exe - 1 licenses\n");
    EXPECT_NE(Line("F:\\T3", 1).find(";testver.exe;"), std::string::npos);
}

TEST_F(DistributeCommandTest, ADryRunShowsWhatTheRunThenDoesAndWritesNothing)
{
    SiteServer east;
    east.version = "2.8";
    east.location = "East;E1";
    east.definitions = {{"Calc", "LOCALC", {}, {}}, {"Other", "EDIT", {}, {}}};
    site.AddServer("T1", east);
    // 98 definitions leave room for three more, which get numbers 99 to 101.
    SiteServer full; // with room for the three definitions
    for (int i = 1; i <= 98; ++i)
        full.definitions.push_back({"Def" + std::to_string(i), "D" + std::to_string(i), {}, {}});
    site.AddServer("FULL", full);
    SiteServer old;
    old.version = "2.5";
    site.AddServer("OLD", old);
    SiteServer backup;
    backup.duplicateLocal = "Backup-overwrite";
    backup.definitions = {{"Office", "OFFICE", {"X"}, {}}};
    site.AddServer("BAK", backup);
    const std::vector<std::string> args = {"--server", "F:\\SRC",  "--to",       "F:\\T1", "--to",       "F:\\FULL",
                                           "--to",     "F:\\OLD",  "--to",       "F:\\NONE", "--to",     "F:\\SRC",
                                           "--to",     "F:\\BAK",  "--duplicate", "Ask",      "--answer", "no",
                                           "--licenses", "2",       "--licenses", "F:\\BAK=4"};
    // Puts the shared arguments before the extra ones, so each of the three runs plans the same
    // distribution.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), args.begin(), args.end());
        return more;
    };
    const auto before = test::SiteSnapshot(site.Root());

    // The errors of OLD and NONE make the status 2 even in a dry run.
    EXPECT_EQ(Run(with({"--dry-run"})), 2);
    EXPECT_EQ(out.str(), "East (F:\\T1), version 2.8\n"
                         "  Editor: new number 3, code changes to EDIT1, 2 licenses\n"
                         "  Calc: kept out: the server keeps its local definition (the answer was no)\n"
                         "  Office: new number 4, 2 licenses\n"
                         "<no location name defined> (F:\\FULL), version 2.9\n"
                         "  Editor: new number 99, 2 licenses\n"
                         "  Calc: new number 100, 2 licenses\n"
                         "  Office: new number 101, 2 licenses\n"
                         "<no location name defined> (F:\\OLD), version 2.5\n"
                         "  error: Cannot process version 2.5 Pellucidor servers.\n"
                         "<no location name defined> (F:\\NONE)\n"
                         "  nothing: the server is out of reach\n"
                         "  error: Cannot process version  Pellucidor servers.\n"
                         "Source (F:\\SRC), version 2.9\n"
                         "  nothing: the source server keeps its own definitions\n"
                         "<no location name defined> (F:\\BAK), version 2.9\n"
                         "  Editor: new number 2, 4 licenses\n"
                         "  Calc: new number 3, 4 licenses\n"
                         "  Office: replaces number 1 (the old one goes to OLDDEFS.BAK), code changes to OFFICE1, 4 "
                         "licenses\n");
    EXPECT_EQ(Run(with({"--dry-run", "--json"})), 2);
    const std::string plan = out.str();
    // Both dry runs, text and JSON, must leave every file of the site as it was.
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before);

    // The run does what the plan said.
    EXPECT_EQ(Run(with({"--json"})), 2);
    std::string expected = plan;
    // The real run's JSON must equal the plan apart from these two values, each replaced wherever
    // it occurs.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"dryRun\": true", "\"dryRun\": false"},
                                   {"\"status\": \"planned\"", "\"status\": \"written\""}}) {
        for (size_t at; (at = expected.find(from)) != std::string::npos;)
            expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(Line("F:\\T1", 3), SiteBuilder::ProgramLine("Editor", "EDIT1"));
    // T1's own definition keeps code EDIT at number 2, which is why the incoming Editor was given
    // EDIT1.
    EXPECT_EQ(Line("F:\\T1", 2), SiteBuilder::ProgramLine("Other", "EDIT"));
    EXPECT_NE(site.Read("BAK/SYSTEM/OLDDEFS.BAK").find("Application1=S;Office;OFFICE;"), std::string::npos);
    EXPECT_NE(Line("F:\\SRC", 1, "E"), "");
    EXPECT_TRUE(site.Exists("HOME/SYSTEM/SESSIONS.DAT"));
    EXPECT_NE(test::SiteSnapshot(site.Root()), before);
}

TEST_F(DistributeCommandTest, AStoppedDryRunPlansTheServerUnderWayAndNoOther)
{
    PLD_SKIP_ON_WINDOWS("Ctrl+C reaches a Windows program through its console, which the tests have none of");
    SiteServer local;
    local.definitions = {{"Calc", "LOCALC", {}, {}}};
    site.AddServer("T1", SiteServer{});
    site.AddServer("T2", local);
    site.AddServer("T3", SiteServer{});
    const auto before = test::SiteSnapshot(site.Root());
    // Read before the run so that the handler check at the end is made only when a handler could
    // be read.
    const std::optional<std::uintptr_t> interruptBefore = test::InterruptHandler();
    const std::vector<std::string> args = {"--server", "F:\\SRC", "--to",     "F:\\T1", "--to",       "F:\\T2",
                                           "--to",     "F:\\T3",  "--select", "Calc",   "--duplicate", "Ask",
                                           "--dry-run"};
    // Ctrl+C while T2 asks: T2 is planned to its end, T3 is not reached.
    prompts.interruptAtQuestion = true;
    // Status 3: T1 was planned, T2 finished planning despite the interrupt, and T3 was never
    // started.
    EXPECT_EQ(Run(args), 3);
    EXPECT_EQ(out.str(), "<no location name defined> (F:\\T1), version 2.9\n"
                         "  Calc: new number 1, 0 licenses\n"
                         "<no location name defined> (F:\\T2), version 2.9\n"
                         "  Calc: kept out: the server keeps its local definition (the answer was no)\n"
                         "Not reached (F:\\T3)\n"
                         "  error: The distribution was stopped before it reached F:\\T3: nothing was written to it.\n");
    EXPECT_NE(messages.str().find("pldadd-cli: stopping after the servers under way; no other server is started\n"),
              std::string::npos)
        << messages.str();

    std::vector<std::string> json = args;
    json.push_back("--json");
    // Set again because the first run cleared the flag.
    prompts.interruptAtQuestion = true;
    EXPECT_EQ(Run(json), 3);
    EXPECT_NE(out.str().find("{\"path\": \"F:\\\\T3\", \"location\": \"\", \"version\": \"\", \"status\": \"not reached\", "
                             "\"definitions\": [], \"errors\": [\"The distribution was stopped before it reached "
                             "F:\\\\T3: nothing was written to it.\"]}]}"),
              std::string::npos)
        << out.str();
    // Both stopped runs were dry runs, so the site is unchanged.
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
    // A stopped run leaves Ctrl+C ignored, so that the rest of a burst cannot end the program
    // by the signal after its results are written.
    if (interruptBefore)
        EXPECT_EQ(test::InterruptHandler(), reinterpret_cast<std::uintptr_t>(SIG_IGN));
}

TEST_F(DistributeCommandTest, TheJsonOfARunNamesEveryServerAndDefinition)
{
    site.AddServer("T", SiteServer{});
    ASSERT_EQ(Run({"--server", "F:\\SRC", "--to", "F:\\T", "--select", "Office", "--licenses", "3", "--json"}), 0)
        << err.str();
    // Office is a suite, so its members Editor and Calc come first and take numbers 1 and 2, and
    // the suite takes 3.
    EXPECT_EQ(out.str(), "{\"dryRun\": false, \"servers\": [{\"path\": \"F:\\\\T\", \"location\": "
                         "\"<no location name defined>\", \"version\": \"2.9\", \"status\": \"written\", "
                         "\"definitions\": [{\"name\": \"Editor\", \"type\": \"P\", \"outcome\": \"new\", "
                         "\"number\": 1, \"code\": \"EDIT\", \"codeChanged\": false, \"backup\": false, "
                         "\"licenses\": 3}, {\"name\": \"Calc\", \"type\": \"P\", \"outcome\": \"new\", "
                         "\"number\": 2, \"code\": \"CALC\", \"codeChanged\": false, \"backup\": false, "
                         "\"licenses\": 3}, {\"name\": \"Office\", \"type\": \"S\", \"outcome\": \"new\", "
                         "\"number\": 3, \"code\": \"OFFICE\", \"codeChanged\": false, \"backup\": false, "
                         "\"licenses\": 3}], \"errors\": []}]}\n");
}

TEST_F(DistributeCommandTest, ADryRunLeavesTheAutoDiscoveryCacheUnwritten)
{
    site.Write("SRC/LOGS/19980304.DEF", "19980304;09:15:00;JSMITH;WS042;1;C:\\APPS\\EDIT;EDITOR.EXE;19970301;102400;"
                                        "Acme Editor - [Untitled];AcmeEditFrame;Acme Editor;Acme Corp;4.0;0409\r\n");
    site.AddServer("T", SiteServer{});
    const auto before = test::SiteSnapshot(site.Root());

    // --refresh makes the command read the log under SRC/LOGS; the dry run must still leave
    // AUTODISC.DAT unwritten.
    EXPECT_EQ(Run({"--autodisc", "F:\\SRC", "--refresh", "--to", "F:\\T", "--dry-run"}), 0) << err.str();
    EXPECT_NE(out.str().find(": new number 1, 0 licenses\n"), std::string::npos) << out.str();
    EXPECT_EQ(test::SiteSnapshot(site.Root()), before);

    // The same without --dry-run writes the cache as the assistant does.
    EXPECT_EQ(Run({"--autodisc", "F:\\SRC", "--refresh", "--to", "F:\\T"}), 0) << err.str();
    EXPECT_TRUE(site.Exists("SRC/SYSTEM/AUTODISC.DAT"));
}

} // namespace
} // namespace pld
