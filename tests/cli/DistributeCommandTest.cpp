#include "DistributeCommand.h"
#include "SourceOptions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ConsolePrompts.h"
#include "app/CAssistantApp.h"
#include "model/DefinitionsLayout.h"
#include "platform/Text.h"
#include "support/SiteBuilder.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::SiteBuilder;
using test::SiteServer;

// A home installation, a source server and the app started up on them as the wizard is,
// answering questions from the console.
class DistributeCommandTest : public testing::Test {
protected:
    DistributeCommandTest()
        : platform(site.Drives()),
          console{platform.Get().files,   platform.Get().paths, platform.Get().serverFiles, platform.Get().profile,
                  prompts,                platform.Get().clock, platform.Get().random},
          app(console)
    {
        site.AddHome("HOME");
        SiteServer source;
        source.location = "Source;S1";
        source.definitions = {{"Editor", "EDIT", {}, {}}, {"Calc", "CALC", {}, {}}, {"Office", "OFFICE", {"EDIT", "CALC"}, {}}};
        site.AddServer("SRC", source);
    }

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

    std::string Line(std::string_view server, int number, std::string_view suffix = {})
    {
        return DefinitionsLayout(platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI")).ReadLine(number, suffix);
    }

    SiteBuilder site;
    test::TestPlatform platform;
    ConsolePrompts prompts;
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

    ASSERT_EQ(Run({"--server", "F:\\SRC", "--to", "F:\\T1", "--to", "F:\\T2", "--select", "editor", "--select",
                   "Office", "--licenses", "3", "--duplicate", "overwrite"}),
              0)
        << err.str();

    const std::string tree = "East (F:\\T1)\n"
                             "  Editor - 3 licenses\n"
                             "  Office - 3 licenses\n"
                             "<no location name defined> (F:\\T2)\n"
                             "  Editor - 3 licenses\n"
                             "  Office - 3 licenses\n";
    EXPECT_EQ(out.str(), tree);
    EXPECT_EQ(err.str(), "pldadd-cli distribute: server 1 of 2: F:\\T1\n"
                         "pldadd-cli distribute: server 2 of 2: F:\\T2\n");
    EXPECT_EQ(Line("F:\\T1", 1), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(Line("F:\\T1", 2), SiteBuilder::SuiteLine("Office", "OFFICE", {"EDIT", "CALC"}));
    EXPECT_EQ(Line("F:\\T2", 2), SiteBuilder::ProgramLine("Editor", "EDIT"));
    EXPECT_EQ(Line("F:\\T2", 4), "");
    EXPECT_EQ(site.Read("T2/EDIT.LIC").substr(0, 6), std::string("\x03\x00\x03\x00\x22\x01", 6));
    // Identifiers are stamped once and written back to the source by slot; Calc stays local.
    EXPECT_EQ(Line("F:\\T2", 2, "E"), "S1 (F:\\SRC) - 00001");
    EXPECT_EQ(Line("F:\\SRC", 1, "E"), "S1 (F:\\SRC) - 00001");
    EXPECT_EQ(Line("F:\\SRC", 2, "E"), "");
    EXPECT_EQ(Line("F:\\SRC", 3, "E"), "S1 (F:\\SRC) - 00002");

    const std::string sessions = site.Read("HOME/SYSTEM/SESSIONS.DAT");
    EXPECT_EQ(sessions.substr(0, 24), "\t1998/07/04 - 10:30:15\r\n");
    EXPECT_NE(sessions.find("\r\nDefinitions distributed to F:\\T2...\r\n"), std::string::npos);
    EXPECT_NE(sessions.find("\r\nApplication2=P;W3X;Editor;EDIT;30;10;5;E;;Q;;;;\r\n"), std::string::npos);
    EXPECT_EQ(site.Read("HOME/SYSTEM/SESSION.TXT"), "PLDADD session processed 1998/07/04 at 10:30:15\r\n"
                                                    "\r\nEast (F:\\T1)\r\n"
                                                    "  Editor - 3 licenses\r\n"
                                                    "  Office - 3 licenses\r\n"
                                                    "\r\n<no location name defined> (F:\\T2)\r\n"
                                                    "  Editor - 3 licenses\r\n"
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

    EXPECT_EQ(Run({"--server", "F:\\SRC", "--to", "F:\\SRC", "--to", target}), 0) << err.str();

    EXPECT_EQ(out.str(), "Source (F:\\SRC)\n"
                         "<no location name defined> (F:\\T)\n"
                         "  Editor - 0 licenses\n"
                         "  Calc - 0 licenses\n"
                         "  Office - 0 licenses\n");
    // Only the identifiers were added to the source.
    std::string source = site.Read("SRC/SYSTEM/PLDAPPS.INI");
    for (const std::string_view id : {"1E=S1 (F:\\SRC) - 00001\r\n", "2E=S1 (F:\\SRC) - 00002\r\n",
                                      "3E=S1 (F:\\SRC) - 00003\r\n"}) {
        const size_t at = source.find(id);
        ASSERT_NE(at, std::string::npos) << id;
        source.erase(at, id.size());
    }
    EXPECT_EQ(source, sourceBefore);
}

TEST_F(DistributeCommandTest, ServersWithErrorsAndWrongArgumentsGiveStatusTwo)
{
    SiteServer old;
    old.version = "2.6";
    site.AddServer("OLD", old);
    site.AddServer("T", SiteServer{});
    site.Write("PLAIN/readme.txt", "not a server");
    struct Case {
        std::vector<std::string> args;
        int status;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::string before = site.Read("T/SYSTEM/PLD.INI");
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE((c.distributed ? out : err).str().find(c.says), std::string::npos) << out.str() << err.str();
        if (!c.distributed) {
            EXPECT_EQ(site.Read("T/SYSTEM/PLD.INI"), before);
        }
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_EQ(out.str(), std::string(kDistributeUsage) + kSourceOptionsUsage);
}

} // namespace
} // namespace pld
