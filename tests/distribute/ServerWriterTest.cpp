/*
 * Tests how selected definition records are written to a server's profile files (PLD.INI, and
 * PLDAPPS.INI on 2.9 servers), along with the licence, queue, backup and event-log files around
 * them. Each test builds servers in the fixture's fake site at F:\, fills the collection `list`
 * through the fixture's helpers, and writes with WriteTo, Run or WriteToServer. It then checks the
 * files under the site root, the result and log lines gathered by `sink`, and the prompts and
 * sleeps recorded by `platform`. Where a test calls WriteToServer itself, it usually first loads
 * the server's name and code tables with ReadServerTables and sets m_nDuplicateMode. Failures come
 * from the fixture's faulty file system, which fails a read, a replace or a sync on the paths or
 * the counts it is given.
 */
#include "distribute/ServerWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "DistributionFixture.h"
#include "StringTable.h"
#include "support/SiteSnapshot.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/ProfileFiles.h"
#include "support/SiteBuilder.h"
#include "support/SiteLicenses.h"

namespace pld {
namespace {

namespace fs = std::filesystem;
using test::FirstLicenseText;
using test::OneLicenseFile;
using test::ShownMessage;
using test::SiteBuilder;
using test::SiteDefinition;
using test::SiteServer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shares one helper across the tests; the site, the collection, the platform fakes and the sink
// all come from DistributionFixture, which gives each test fresh ones.
class ServerWriterTest : public test::DistributionFixture {
protected:
    // Builds a server description with only a version and its definitions, leaving count,
    // location, logs and extra lines at the SiteServer defaults. The version decides the file
    // layout: the tests treat "2.8" servers as keeping definitions in PLD.INI and "2.9" servers as
    // keeping them in PLDAPPS.INI.
    static SiteServer Server(std::string_view version, std::vector<SiteDefinition> definitions = {})
    {
        SiteServer server;
        server.version = version;
        server.definitions = std::move(definitions);
        return server;
    }
};

TEST_F(ServerWriterTest, ServerTablesComeFromWhereTheVersionKeepsTheDefinitions)
{
    // Alpha is definition 1 and the suite Office, whose member is ALPHA, is definition 2, both
    // written in PLD.INI because the server is 2.8.
    SiteServer old = Server("2.8", {{"Alpha", "ALPHA", {}, {}}, {"Office", "OFFICE", {"ALPHA"}, {}}});
    // A gap ends the scan; a lower-case type is no suite, so its name is the third field.
    old.extraPldIniLines = {"Application3=p;W3X;Lower;LOWER", "Application5=P;W3X;Five;FIVE"};
    // A count of 5 reaches past the gap at number 4, yet Application5 is still not read: the scan
    // stops at the first missing number, not at the count.
    old.applications = 5;
    site.AddServer("OLD", old);
    // Lines left in PLD.INI from before the server moved its definitions to PLDAPPS.INI.
    SiteServer moved = Server("2.9", {{"Current", "CURR", {}, {}}});
    moved.extraPldIniLines = {"Application1=P;W3X;Stale;STALE", "Application2=P;W3X;Gone;GONE"};
    site.AddServer("MOVED", moved);

    struct Case {
        const char* ini;
        std::vector<std::string> names;
        std::vector<std::string> codes;
    } cases[] = {
        {"F:\\OLD\\SYSTEM\\PLD.INI", {"Alpha", "Office", "Lower"}, {"ALPHA", "OFFICE", "LOWER"}},
        {"F:\\MOVED\\SYSTEM\\PLD.INI", {"Current"}, {"CURR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Starting from three leftover entries shows that ReadServerTables replaces the tables
        // rather than adding to them: afterwards there are 101 slots and the fourth is empty.
        list.m_astrServerNames.assign(3, "left over");
        ReadServerTables(list, platform.Ini(), c.ini);
        // The tables always hold 101 slots, the same limit the full-server test writes against,
        // whatever the number of definitions read.
        ASSERT_EQ(list.m_astrServerNames.size(), 101u);
        ASSERT_EQ(list.m_astrServerCodes.size(), 101u);
        // Only the first four slots are compared; the expected lists are padded with empty
        // strings, so for OLD the fourth slot (the gap) must be blank, and for MOVED everything
        // after Current must be.
        std::vector<std::string> names(list.m_astrServerNames.begin(), list.m_astrServerNames.begin() + 4);
        std::vector<std::string> codes(list.m_astrServerCodes.begin(), list.m_astrServerCodes.begin() + 4);
        std::vector<std::string> expectedNames = c.names, expectedCodes = c.codes;
        expectedNames.resize(4);
        expectedCodes.resize(4);
        EXPECT_EQ(names, expectedNames);
        EXPECT_EQ(codes, expectedCodes);
        // FindServerName answers -1 for a name that is in no slot; for MOVED this proves the stale
        // PLD.INI line was skipped.
        EXPECT_EQ(list.FindServerName("Stale"), -1);
    }
}

TEST_F(ServerWriterTest, NewDefinitionsTakeTheNumbersAfterTheLastOneEveryReaderSees)
{
    struct Case {
        const char* name;
        SiteServer server;
        int firstNumber;
    };
    // One definition and no Applications key at all: the numbers actually present decide, so the
    // first new definition takes 2.
    SiteServer withoutCount = Server("2.9", test::NumberedDefinitions(1));
    withoutCount.omitApplications = true;
    SiteServer counted = Server("2.8", test::NumberedDefinitions(2));
    // A count below the definitions present must not put a new one over them.
    SiteServer undercounted = Server("2.9", test::NumberedDefinitions(3));
    undercounted.applications = 1;
    // A count above them must not put one behind the hole, where no reader finds it.
    SiteServer overcounted = Server("2.8", test::NumberedDefinitions(2));
    overcounted.applications = 6;
    SiteServer empty = Server("2.9");
    const Case cases[] = {
        {"NOCOUNT", withoutCount, 2},
        {"COUNTED", counted, 3},
        {"UNDER", undercounted, 4},
        {"OVER", overcounted, 3},
        {"EMPTY", empty, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // AddServer returns the server's path as the writer sees it, for example F:\NOCOUNT, while
        // the checks use the same name as a path below the site root.
        const std::string server = site.AddServer(c.name, c.server);
        // Clears the collection so each case writes only its own two new records.
        list.ResetToBlankSlot();
        AddProgram("First new", "NEWA");
        AddProgram("Second new", "NEWB");
        WriteTo(server);

        EXPECT_EQ(DefinitionLine(server, c.firstNumber), SiteBuilder::ProgramLine("First new", "NEWA"));
        EXPECT_EQ(DefinitionLine(server, c.firstNumber + 1), SiteBuilder::ProgramLine("Second new", "NEWB"));
        // After the write, the count names the last number used; for COUNTED that is 3 + 1 = 4.
        EXPECT_EQ(Value(std::string(c.name) + "/SYSTEM/PLD.INI", "Pellucidor", "Applications"),
                  std::to_string(c.firstNumber + 1));
        // What was there stays.
        if (c.firstNumber > 1) {
            EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Def1", "DEF1"));
        }
    }
}

// Definitions written behind the count by an earlier writer: no reader sees them until the
// numbers before them are filled. They are kept, and once new definitions fill the hole they
// are seen again, and count for the codes and numbers of the definitions after them.
TEST_F(ServerWriterTest, ADefinitionHiddenBehindAHoleIsKeptAndCountsOnceTheHoleIsFilled)
{
    // Definitions 1 and 2, a count of 4, and Application4 present in PLD.INI, so number 3 is the
    // hole that hides Hidden from every reader.
    SiteServer hole = Server("2.8", test::NumberedDefinitions(2));
    const std::string hidden = SiteBuilder::ProgramLine("Hidden", "NEWB");
    hole.extraPldIniLines = {"Application4=" + hidden};
    hole.applications = 4;
    const std::string server = site.AddServer("HOLE", hole);
    AddProgram("First new", "NEWA");
    AddProgram("Second new", "NEWB");

    // The plan and the write run on the same server in turn, and both must report the same numbers
    // and codes.
    for (const WriteMode mode : {WriteMode::PlanOnly, WriteMode::Write}) {
        SCOPED_TRACE(mode == WriteMode::Write);
        // The mode is set on every pass, because the direct WriteToServer call uses whatever the
        // collection holds.
        list.m_nDuplicateMode = 1;
        const ServerWrite result = WriteToServer(list, Context(), server, mode);
        ASSERT_EQ(result.definitions.size(), 2u);
        // The first new record fills the hole at 3, after which Hidden at 4 is visible, so the
        // second new record goes to 5, not 4.
        EXPECT_EQ(result.definitions[0].number, 3);
        EXPECT_EQ(result.definitions[1].number, 5);
        // Hidden already holds NEWB, so the second new record is given NEWB1, the same suffixing
        // that the code tests show.
        EXPECT_EQ(result.definitions[1].code, "NEWB1");
        // Gives the second record back the code NEWB before the next pass, so the write starts
        // from the same record the plan was given.
        list.GetAt(2)->m_strCode = "NEWB";
    }
    EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::ProgramLine("First new", "NEWA"));
    // Hidden stays in place, byte for byte.
    EXPECT_EQ(DefinitionLine(server, 4), hidden);
    EXPECT_EQ(DefinitionLine(server, 5), SiteBuilder::ProgramLine("Second new", "NEWB1"));
    // The count now reaches 5, the last definition that every reader can see.
    EXPECT_EQ(Value("HOLE/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "5");
}

TEST_F(ServerWriterTest, AtTheLimitNothingMoreIsWrittenButTheServerIsStillRefreshed)
{
    // 101 definitions fill every slot the tables hold; the refresh flag starts as No, so the test
    // can see it change.
    SiteServer full = Server("2.9", test::NumberedDefinitions(101));
    full.extraPldIniLines = {"AppdefRefreshRequired=No"};
    const std::string server = site.AddServer("FULL", full);
    const std::string before = site.Read("FULL/SYSTEM/PLDAPPS.INI");
    AddProgram("Brand new", "BRAND");
    // Def5 is already on the server and would otherwise be handled as a duplicate; at the limit it
    // is refused like a new definition.
    AddProgram("Def5", "OTHER5"); // a duplicate after the limit is not processed either

    WriteTo(server);

    // Only one message is shown for the server, however many records it could not take.
    EXPECT_THAT(platform.Prompts().Messages(),
                ElementsAre(ShownMessage("The application definition limit for F:\\FULL has been reached. No more "
                                         "definitions can be written to this server.",
                                         PromptIcon::Exclamation)));
    // PLDAPPS.INI is untouched byte for byte, and the count stays at 101, but the refresh flag is
    // still set to Yes.
    EXPECT_EQ(site.Read("FULL/SYSTEM/PLDAPPS.INI"), before);
    EXPECT_EQ(Value("FULL/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "101");
    EXPECT_EQ(Value("FULL/SYSTEM/PLD.INI", "Pellucidor", "AppdefRefreshRequired"), "Yes");
    // Each definition the server did not get is an error of the run.
    const char* const errors[] = {
        "E;The application definition limit for F:\\FULL has been reached: Brand new was not written to it.",
        "E;The application definition limit for F:\\FULL has been reached: Def5 was not written to it.",
    };
    // Each refused record gets its own error line, in collection order, both among the results and
    // in the log.
    EXPECT_THAT(sink.ResultLines(), ElementsAre(errors[0], errors[1]));
    EXPECT_THAT(sink.LogLines(), testing::IsSupersetOf({errors[0], errors[1]}));
}

TEST_F(ServerWriterTest, DuplicateModesDecideOnLocalDefinitionsOnly)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<PromptAnswer> answers;
        bool localReplaced;
        bool backedUp;
    } cases[] = {
        {"OVER", 1, {}, true, false},
        {"KEEP", 2, {}, false, false},
        {"ASKNO", 3, {PromptAnswer::No}, false, false},
        {"ASKYES", 3, {PromptAnswer::Yes}, true, false},
        {"BACKUP", 4, {}, true, true},
        {"NONE", 0, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = site.AddServer(
            c.name, Server("2.9", {{"Local app", "LOCAL", {}, {}}, {"Global app", "GLOBAL", {}, "M1 (F:\\X) - 00001"}}));
        test::RecordingPrompts& prompts = platform.Prompts();
        // Messages from earlier cases stay in the recorder, so only those shown after this count
        // are checked.
        const size_t messagesBefore = prompts.Messages().size();
        for (const PromptAnswer answer : c.answers)
            prompts.QueueAnswers({answer});
        list.ResetToBlankSlot();
        // A record that already holds an identifier keeps it, as the identifier tests show, so the
        // E value written for it is predictable.
        AddProgram("Local app", "LOCALNEW").m_strEnterpriseId = "kept";
        // The name differs from the server's "Global app" only in letter case and still matches
        // it; the line written then carries the record's own spelling.
        AddProgram("GLOBAL APP", "GLOBNEW").m_strEnterpriseId = "kept";

        WriteTo(server, c.mode);

        EXPECT_EQ(DefinitionLine(server, 1), c.localReplaced ? SiteBuilder::ProgramLine("Local app", "LOCALNEW")
                                                             : SiteBuilder::ProgramLine("Local app", "LOCAL"));
        // A global definition is replaced whatever the mode, without a question.
        EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::ProgramLine("GLOBAL APP", "GLOBNEW"));
        // The E value is the identifier of definition 2, taken from the record and not from the
        // server.
        EXPECT_EQ(DefinitionLine(server, 2, "E"), "kept");
        // Both records replaced definitions already there, so no number 3 was added.
        EXPECT_EQ(DefinitionLine(server, 3), "");
        const std::vector<ShownMessage> shown(prompts.Messages().begin() + static_cast<long>(messagesBefore),
                                              prompts.Messages().end());
        if (c.mode == 3)
            EXPECT_THAT(shown, ElementsAre(ShownMessage("\"Local app\" already exists at \"" + server +
                                                            "\". Do you want to overwrite the existing definition?",
                                                        PromptIcon::Question, PromptButtons::YesNo)));
        else
            EXPECT_THAT(shown, IsEmpty());
        // Only mode 4 writes OLDDEFS.BAK, even though other modes replace the local definition
        // too.
        EXPECT_EQ(site.Exists(std::string(c.name) + "/SYSTEM/OLDDEFS.BAK"), c.backedUp);
    }
}

TEST_F(ServerWriterTest, AskingWritesOnlyTheDefinitionsTheUserAccepts)
{
    const std::string server = site.AddServer("SRV", Server("2.8", test::NumberedDefinitions(2)));
    // The first question, about Def1, is answered No and the second, about Def2, Yes; the answers
    // are used in the order the records are written.
    platform.Prompts().QueueAnswers({PromptAnswer::No, PromptAnswer::Yes});
    AddProgram("Def1", "NEW1");
    AddProgram("Def2", "NEW2");

    WriteTo(server, 3);

    EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Def1", "DEF1"));
    EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::ProgramLine("Def2", "NEW2"));
    // Def1, which was refused, produces no result line at all.
    EXPECT_THAT(sink.ResultLines(), ElementsAre("P;Def2 - 0 licenses"));
    // No answer is left over, so exactly two questions were asked.
    EXPECT_EQ(platform.Prompts().UnusedAnswers(), 0u);
}

TEST_F(ServerWriterTest, ServersOwnPreferenceOverridesTheRunsAndStaysForTheNextServers)
{
    SiteServer asking = Server("2.9", {{"App", "APP", {}, {}}});
    // The preference is spelled with leading blanks and in lower case, and is still read as ask.
    asking.duplicateLocal = "  ask";
    const std::string first = site.AddServer("ASKING", asking);
    const std::string second = site.AddServer("PLAIN", Server("2.9", {{"App", "APP", {}, {}}}));
    SiteServer unknownWord = Server("2.9", {{"App", "APP", {}, {}}});
    // An unknown word is not a preference, so the mode the run already holds stays as it is.
    unknownWord.duplicateLocal = "Sometimes";
    const std::string third = site.AddServer("UNKNOWN", unknownWord);
    // Every question is answered No, so App keeps the code APP on all three servers.
    platform.Prompts().SetDefaultAnswer(PromptAnswer::No);
    AddProgram("App", "APPNEW").m_strEnterpriseId = "kept";

    // Servers are written in the order given, so what ASKING sets is in force while PLAIN and
    // UNKNOWN are written.
    Run({first, second, third}, 0, 1);

    // One question for each server means that PLAIN and UNKNOWN, which set nothing or nothing
    // known, kept the asking mode that ASKING set.
    EXPECT_EQ(platform.Prompts().Messages().size(), 3u);
    // The collection still holds mode 3 after the run, so the mode a server sets carries into the
    // next call.
    EXPECT_EQ(list.m_nDuplicateMode, 3);
    for (const std::string& server : {first, second, third})
        EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("App", "APP"));
}

TEST_F(ServerWriterTest, BackupKeepsTheReplacedLocalDefinitionsInTheirOldKeyForm)
{
    // A 2.9 server: its lines come from PLDAPPS.INI, the backup names them Application<n>.
    const std::string server1 = site.AddServer("SRV1", Server("2.9", {{"Alpha", "ALPHA", {}, {}},
                                                                      {"Beta", "BETA", {}, "M1 (F:\\X) - 00007"},
                                                                      {"Gamma", "GAMMA", {}, {}},
                                                                      {"Office", "OFFICE", {"ALPHA", "GAMMA"}, {}},
                                                                      {"Delta", "DELTA", {}, {}}}));
    const std::string server2 = site.AddServer("SRV2", Server("2.8", {{"Gamma", "GAMMA", {}, {}}}));
    // The codes become ALPHAX, BETAX and GAMMAX; the suite's new version lists only ALPHAX.
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        AddProgram(name, ToUpperAscii(name) + "X");
    AddSuite("Office", "OFFICEX", {"ALPHAX"});

    // Mode 4 backs up the local definitions it replaces before writing over them.
    WriteTo(server1, 4);
    // Moves the clock on, so the later writes get a backup header with a different time from the
    // first one.
    platform.Clock().Set({1998, 7, 4, 11, 0, 5, 0});
    WriteTo(server2, 4);
    // A later distribution appends to the same file, under a header of its own.
    list.ResetToBlankSlot();
    AddProgram("Delta", "DELTAX");
    WriteTo(server1, 4);

    // Builds the block a backup writes for one replaced program: its old line under
    // Application<n>, the W, F and C lines with the values these plain definitions hold, and a
    // blank line. The key always uses the Application<n> form, even though the 2.9 server keeps
    // its definitions in PLDAPPS.INI.
    const auto programBlock = [](int n, std::string_view name, std::string_view code) {
        const std::string key = "Application" + std::to_string(n);
        return key + "=" + SiteBuilder::ProgramLine(name, code) + "\r\n" + key + "W=;1;;;;;;0000\r\n" + key +
               "F=B;;;A;;;A;;;;\r\n" + key + "C=0;0;H\r\n\r\n";
    };
    // The global Beta is replaced without a copy; a suite has no W and F lines. Alpha and Gamma
    // took their new codes before the suite was copied, and the suite followed them.
    EXPECT_EQ(site.Read("SRV1/SYSTEM/OLDDEFS.BAK"),
              "\t1998/07/04 - 10:30:15\r\n" + programBlock(1, "Alpha", "ALPHA") + programBlock(3, "Gamma", "GAMMA") +
                  "Application4=" + SiteBuilder::SuiteLine("Office", "OFFICE", {"ALPHAX", "GAMMAX"}) +
                  "\r\nApplication4C=0;0;H\r\n\r\n"
                  "\t1998/07/04 - 11:00:05\r\n" +
                  programBlock(5, "Delta", "DELTA"));
    EXPECT_EQ(site.Read("SRV2/SYSTEM/OLDDEFS.BAK"),
              "\t1998/07/04 - 11:00:05\r\n" + programBlock(1, "Gamma", "GAMMA"));
    // The global Beta is replaced without a copy, and the write still uses its new code.
    EXPECT_EQ(DefinitionLine(server1, 2), SiteBuilder::ProgramLine("Beta", "BETAX"));
}

TEST_F(ServerWriterTest, CodesAreMadeUniqueOnTheServer)
{
    // Takes ABCDEFGH and ABCDEFG1 to ABCDEFG9, so a one-digit suffix cannot be used at all.
    std::vector<SiteDefinition> nineTaken = {{"Other", "ABCDEFGH", {}, {}}};
    for (int i = 1; i <= 9; ++i)
        nineTaken.push_back({"Other" + std::to_string(i), "ABCDEFG" + std::to_string(i), {}, {}});
    struct Case {
        const char* name;
        std::vector<SiteDefinition> definitions;
        const char* code;
        const char* expected;
    } cases[] = {
        {"ONE", {{"Other", "WORD", {}, {}}}, "WORD", "WORD1"},
        {"TWO", {{"Other", "WORD", {}, {}}, {"Other1", "WORD1", {}, {}}}, "WORD", "WORD2"},
        {"CASE", {{"Other", "word", {}, {}}}, "WORD", "WORD1"},
        {"EIGHT", {{"Other", "ABCDEFGH", {}, {}}}, "ABCDEFGH", "ABCDEFG1"},
        {"TEN", nineTaken, "ABCDEFGH", "ABCDEF10"},
        {"FREE", {{"Other", "WORD", {}, {}}}, "LONGCODE123", "LONGCODE123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = site.AddServer(c.name, Server("2.9", c.definitions));
        list.ResetToBlankSlot();
        // The record is kept by reference, so the test can see the code the write gives it.
        CAppDef& record = AddProgram("New one", c.code);

        WriteTo(server);

        // The server's definitions fill 1 to n, so the new one is definition n + 1; for TEN that
        // is 11.
        const int number = static_cast<int>(c.definitions.size()) + 1;
        EXPECT_EQ(record.m_strCode, c.expected);
        EXPECT_EQ(DefinitionLine(server, number), SiteBuilder::ProgramLine("New one", c.expected));
        // The licence and queue files are named after the final code, not the one the record was
        // added with.
        EXPECT_TRUE(site.Exists(std::string(c.name) + "/" + c.expected + ".LIC"));
        EXPECT_TRUE(site.Exists(std::string(c.name) + "/" + c.expected + ".QUE"));
        // Another definition's code was in the way: its suites and licences are not touched.
        EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine(c.definitions[0].name, c.definitions[0].code));
    }
}

TEST_F(ServerWriterTest, WritingADefinitionAgainMovesItToAFreshCodeAndRepointsSuites)
{
    SiteServer srv = Server("2.9", {{"Editor", "EDIT", {}, {}},
                                    {"Office", "OFFICE", {"EDIT", "CALC"}, {}},
                                    {"Tools", "TOOLS", std::vector<std::string>(19, "") , {}},
                                    {"Other", "OTHER", std::vector<std::string>(19, ""), {}},
                                    {"Twice", "TWICE", {"EDIT", "EDIT"}, {}}});
    // EDIT at the very end of the line must still be recognised as a member and repointed.
    srv.definitions[2].members.push_back("EDIT");  // the last member: the line ends in it
    // XEDIT ends in EDIT without being it, so it must be left as it is.
    srv.definitions[3].members.push_back("XEDIT"); // ends in the code without being it
    srv.files = {{"EDIT.LIC", OneLicenseFile("Site licence 42")}};
    const std::string server = site.AddServer("SRV", srv);
    // The Editor record is sent with the server's own code EDIT, so the write moves it to EDIT1;
    // the result line reports 1 licenses for it.
    CAppDef& editor = AddProgram("Editor", "EDIT", {server}, 1);
    CAppDef& bundle = AddSuite("Bundle", "BUNDLE", {"EDIT", "CALC", "EDIT"});
    // An unselected suite is not written, and its members keep the old code.
    CAppDef& notSelected = AddSuite("Unselected", "UNSEL", {"EDIT"});
    notSelected.m_bSelected = 0;

    WriteTo(server);

    // The record itself now holds the moved code, so anything read from the collection later sees
    // EDIT1.
    EXPECT_EQ(editor.m_strCode, "EDIT1");
    EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Editor", "EDIT1"));
    EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::SuiteLine("Office", "OFFICE", {"EDIT1", "CALC"}));
    std::vector<std::string> tools(19, "");
    tools.push_back("EDIT1");
    EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::SuiteLine("Tools", "TOOLS", tools));
    std::vector<std::string> other(19, "");
    other.push_back("XEDIT");
    EXPECT_EQ(DefinitionLine(server, 4), SiteBuilder::SuiteLine("Other", "OTHER", other));
    // In Twice only the first of the two EDIT members is repointed.
    EXPECT_EQ(DefinitionLine(server, 5), SiteBuilder::SuiteLine("Twice", "TWICE", {"EDIT1", "EDIT"}));
    // The new suite of the collection was repointed before it was written.
    EXPECT_EQ(bundle.m_astrComponents[0], "EDIT1");
    EXPECT_EQ(bundle.m_astrComponents[2], "EDIT1");
    EXPECT_EQ(DefinitionLine(server, 6), SiteBuilder::SuiteLine("Bundle", "BUNDLE", {"EDIT1", "CALC", "EDIT1"}));
    EXPECT_EQ(notSelected.m_astrComponents[0], "EDIT");
    // The licences moved with the code; the old file stays.
    const std::string moved = site.Read("SRV/EDIT1.LIC");
    ASSERT_GE(moved.size(), 512u + 73u + 15u);
    EXPECT_EQ(moved.substr(512 + 73, 15), "Site licence 42");
    EXPECT_EQ(site.Read("SRV/EDIT.LIC"), OneLicenseFile("Site licence 42"));
    // The unselected suite writes no line, and Bundle is reported with S as a suite.
    EXPECT_THAT(sink.ResultLines(), ElementsAre("P;Editor - 1 licenses", "S;Bundle - 0 licenses"));
}

TEST_F(ServerWriterTest, ADefinitionReplacedUnderAnotherCodeTakesItsSuitesAndLicenceTextsAlong)
{
    struct Case {
        const char* name;
        // Definition 2 is Office listing CALC and this definition's code, definition 3 is Word
        // with otherCode, and definition 4 is Words listing otherCode.
        SiteDefinition held; // the server's definition number 1
        const char* recordName;
        const char* recordCode;
        const char* expectedCode;
        // Only OTHER overrides it, with EDIT, the code the record is sent with.
        const char* otherCode = "SPARE"; // the code of definition 3, listed by suite 4
    } cases[] = {
        // The same code on the server: the code moves (the licences and suites always followed).
        {"SAME", {"Editor", "EDIT", {}, {}}, "Editor", "EDIT", "EDIT1"},
        // Sent again after a run moved it: the code stays, the server's EDIT1 is replaced.
        {"MOVED", {"Editor", "EDIT1", {}, {}}, "Editor", "EDIT", "EDIT"},
        // The name in other letter case and another code.
        {"CASE", {"EDITOR", "OLDCODE", {}, {}}, "Editor", "NEWCODE", "NEWCODE"},
        // Its code is another definition's: it moves, and the code it replaces is WORD.
        {"OTHER", {"Editor", "WORD", {}, {}}, "Editor", "EDIT", "EDIT1", "EDIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string oldCode = c.held.code;
        SiteServer held = Server("2.9", {c.held, {"Office", "OFFICE", {"CALC", oldCode}, {}},
                                         {"Word", c.otherCode, {}, {}}, {"Words", "WORDS", {c.otherCode}, {}}});
        // The licence file carries the old code, so the check on the new code's file shows that
        // the text followed the code.
        held.files = {{oldCode + ".LIC", OneLicenseFile("Site licence 42")}};
        const std::string server = site.AddServer(c.name, held);
        list.ResetToBlankSlot();
        AddProgram(c.recordName, c.recordCode, {server}, 1).m_strEnterpriseId = "kept";

        WriteTo(server);

        const std::string code = c.expectedCode;
        EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine(c.recordName, code));
        EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::SuiteLine("Office", "OFFICE", {"CALC", code}));
        // The licence text found under the final code is the one the server held under the old
        // code.
        EXPECT_EQ(FirstLicenseText(site, std::string(c.name) + "/" + code + ".LIC"), "Site licence 42");
        // Another definition and its suites keep their code.
        EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::ProgramLine("Word", c.otherCode));
        EXPECT_EQ(DefinitionLine(server, 4), SiteBuilder::SuiteLine("Words", "WORDS", {c.otherCode}));
        // The last result line reports the record with one licence in every case.
        EXPECT_EQ(sink.ResultLines().back(), std::string("P;") + c.recordName + " - 1 licenses");
    }
}

TEST_F(ServerWriterTest, ACodeMovedOnOneServerIsFollowedOnTheNext)
{
    // Both servers start the same: Editor as EDIT, and a suite listing it.
    SiteServer held = Server("2.8", {{"Editor", "EDIT", {}, {}}, {"Office", "OFFICE", {"EDIT"}, {}}});
    held.files = {{"EDIT.LIC", OneLicenseFile("Site licence 42")}};
    const std::string first = site.AddServer("FIRST", held);
    const std::string second = site.AddServer("SECOND", held);
    // The record is written to both servers and asks for the same licence count on each.
    CAppDef& editor = AddProgram("Editor", "EDIT", {first, second}, 2);

    Run({first, second});

    // On the first server EDIT was taken by the definition itself; the record keeps EDIT1 for
    // the second, where it replaces EDIT.
    EXPECT_EQ(editor.m_strCode, "EDIT1");
    for (const char* name : {"FIRST", "SECOND"}) {
        SCOPED_TRACE(name);
        const std::string server = std::string("F:\\") + name;
        // Both servers end the same: Editor as EDIT1, its suite repointed, and the licence text
        // under EDIT1.
        EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Editor", "EDIT1"));
        EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::SuiteLine("Office", "OFFICE", {"EDIT1"}));
        EXPECT_EQ(FirstLicenseText(site, std::string(name) + "/EDIT1.LIC"), "Site licence 42");
    }
}

TEST_F(ServerWriterTest, CodesTakenOrFreedEarlierInTheSameWriteCountForTheNextRecords)
{
    // The single definition is named Word and has the code OLDWORD, so the first record replaces
    // it by name.
    const std::string server = site.AddServer("SRV", Server("2.9", {{"Word", "OLDWORD", {}, {}}}));
    AddProgram("Word", "WORD");
    AddProgram("Other", "WORD");       // the code the first record has just taken there
    AddProgram("Third", "OLDWORD");    // the code the first record has just replaced

    WriteTo(server);

    // Word replaces definition 1 and gives up OLDWORD for WORD. Other then finds WORD taken in
    // this same write and gets WORD1 at 2, while Third finds OLDWORD free again and keeps it at 3.
    EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Word", "WORD"));
    EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::ProgramLine("Other", "WORD1"));
    EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::ProgramLine("Third", "OLDWORD"));
}

TEST_F(ServerWriterTest, FirstDistributionStampsAnEnterpriseIdentifier)
{
    // location and serial are the source's location value and its EnterpriseApps value; expectedId
    // is "<location code> (<source path>) - <serial in five digits>".
    struct Case {
        const char* name;
        std::string location;
        std::string serial;
        std::string expectedId;
        std::string expectedSerial;
    } cases[] = {
        {"SRCA", "Main office;M1", "41", "M1 (F:\\SRCA) - 00042", "42"},
        {"SRCB", "", "", "<no location code> (F:\\SRCB) - 00001", "1"},
        {"SRCC", "Main office", "99999", " (F:\\SRCC) - 00001", "1"},
        {"SRCD", "Main office;M1;extra", "-7", "M1 (F:\\SRCD) - 00001", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps already has an identifier and must keep it; Fresh has none and is stamped on its
        // first distribution.
        SiteServer source = Server("2.9", {{"Keeps", "KEEPS", {}, "old id"}, {"Fresh", "FRESH", {}, {}}});
        source.location = c.location;
        source.enterpriseApps = c.serial;
        const std::string sourcePath = site.AddServer(c.name, source);
        const std::string target = site.AddServer(std::string(c.name) + "T", Server("2.8"));
        // The collection is loaded from the source's own definitions, so GetAt(1) is Keeps and
        // GetAt(2) is Fresh.
        list.LoadFromServer(JoinPath(sourcePath, "SYSTEM\\PLD.INI"));
        list.GetAt(1)->m_bSelected = 1;
        list.GetAt(2)->m_bSelected = 1;
        // Marks the collection as taken from an existing server, which is what makes the write
        // record the new identifier back on that server.
        list.SetSourceKind(CAppDefList::kExistingServer);
        list.SetSourcePath(sourcePath);

        WriteTo(target);

        EXPECT_EQ(list.GetAt(1)->m_strEnterpriseId, "old id");
        EXPECT_EQ(list.GetAt(2)->m_strEnterpriseId, c.expectedId);
        // Profile files keep no leading blanks.
        const std::string stored = c.expectedId.substr(c.expectedId.find_first_not_of(' '));
        EXPECT_EQ(DefinitionLine(target, 2, "E"), stored);
        // The raised serial is saved in the source's PLD.INI, where it was read from.
        EXPECT_EQ(Value(std::string(c.name) + "/SYSTEM/PLD.INI", "Pellucidor", "EnterpriseApps"), c.expectedSerial);
        // Written back where the source keeps its definitions, under the record's slot.
        EXPECT_EQ(Value(std::string(c.name) + "/SYSTEM/PLDAPPS.INI", "Applications", "2E"), stored);
        EXPECT_EQ(Value(std::string(c.name) + "/SYSTEM/PLDAPPS.INI", "Applications", "1E"), "old id");
        EXPECT_EQ(Value(std::string(c.name) + "/SYSTEM/PLD.INI", "Pellucidor", "Application2E"), "");
    }
}

TEST_F(ServerWriterTest, OtherSourcesStampIdentifiersWithoutWritingThemToTheSource)
{
    SiteServer home = Server("2.9", {{"Unrelated", "UNREL", {}, {}}});
    // Any source but an existing server.
    home.location = "Home;H1";
    home.enterpriseApps = "5";
    const std::string homePath = site.AddServer("HOME", home);
    const std::string before = site.Read("HOME/SYSTEM/PLDAPPS.INI");
    const std::string target = site.AddServer("T", Server("2.9"));
    AddProgram("Listed", "LISTED");
    // A predefined list has no definition slots on the source, so only the serial is saved there.
    list.SetSourceKind(CAppDefList::kPredefinedList);
    list.SetSourcePath(homePath);

    WriteTo(target);

    // The serial 5 is raised to 6 and formatted in five digits after the location code H1.
    EXPECT_EQ(list.GetAt(1)->m_strEnterpriseId, "H1 (F:\\HOME) - 00006");
    EXPECT_EQ(Value("HOME/SYSTEM/PLD.INI", "Pellucidor", "EnterpriseApps"), "6");
    // PLDAPPS.INI on HOME is unchanged byte for byte, so nothing was written into the source's
    // definitions.
    EXPECT_EQ(site.Read("HOME/SYSTEM/PLDAPPS.INI"), before);
}

TEST_F(ServerWriterTest, EventIsTriedSixTimesOneSecondApartAndTheRefreshFlagIsSetRegardless)
{
    const std::string logged = site.AddServer("LOGGED", Server("2.8"));
    // Without the LOGS folder, every attempt to write the event fails, and the retry loop runs in
    // full.
    SiteServer noLogs = Server("2.8");
    noLogs.logs = false;
    const std::string unlogged = site.AddServer("NOLOGS", noLogs);

    WriteTo(logged);
    // A server with logs gets one log file, and the first try succeeds without any sleep.
    EXPECT_TRUE(site.Exists("LOGGED/LOGS/19980704.LOG"));
    EXPECT_THAT(platform.Clock().Sleeps(), IsEmpty());
    EXPECT_EQ(Value("LOGGED/SYSTEM/PLD.INI", "Pellucidor", "AppdefRefreshRequired"), "Yes");

    WriteTo(unlogged);
    // Six tries with one second between them mean five one-second sleeps; the server still gets
    // the refresh flag, and no prompt is shown.
    EXPECT_EQ(platform.Clock().Sleeps(), std::vector<std::chrono::milliseconds>(5, std::chrono::seconds(1)));
    EXPECT_EQ(Value("NOLOGS/SYSTEM/PLD.INI", "Pellucidor", "AppdefRefreshRequired"), "Yes");
    EXPECT_THAT(platform.Prompts().Messages(), IsEmpty());
}

TEST_F(ServerWriterTest, ACodeThatWouldLeaveTheServerGetsNoLicenceFileAndTheRestGoesOn)
{
    const std::string server = site.AddServer("SRV", Server("2.9"));
    // The code names a path two levels above the server; it still asks for licences on the server,
    // so a file would be made if nothing stopped it.
    AddProgram("Evil", "..\\..\\EVIL", {server}, 2);
    AddProgram("Good", "GOOD", {server}, 2);

    WriteTo(server);

    // Walks the whole site, above the server as well, so a file made anywhere outside SRV would be
    // found.
    for (const auto& entry : fs::recursive_directory_iterator(site.Root()))
        EXPECT_EQ(entry.path().filename().string().find("EVIL"), std::string::npos) << entry.path();
    // The definition line itself is still written with the code as given; only its files are
    // refused.
    EXPECT_EQ(DefinitionLine(server, 1), SiteBuilder::ProgramLine("Evil", "..\\..\\EVIL"));
    EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::ProgramLine("Good", "GOOD"));
    EXPECT_TRUE(site.Exists("SRV/GOOD.LIC"));
    // The refused files produce an error line right after the record's own line, which reports 0
    // licenses, and Good is written with its 2.
    EXPECT_THAT(sink.ResultLines(),
                ElementsAre("P;Evil - 0 licenses",
                            "E;No licence or queue file for Evil: its code would name a file outside the server "
                            "directory.",
                            "P;Good - 2 licenses"));
}

TEST_F(ServerWriterTest, ADefinitionWithAValueTheFileCannotHoldTakesNoNumberAndTheNextOneDoes)
{
    // One existing definition, whose line must survive unchanged.
    const std::string server = site.AddServer("SRV", Server("2.9", test::NumberedDefinitions(1)));
    const std::string before = DefinitionLine(server, 1);
    AddProgram("First", "FIRST");
    // Changed after they joined the collection, which would have blanked them.
    AddProgram("Bad name", "BADNAME").m_strName = "Bad\nname";
    AddProgram("Bad file", "BADFILE").m_strFileName = "A\rB.EXE";
    // The window title holds a NUL in the middle, so the string is built with an explicit length
    // of 3.
    AddProgram("Bad title", "BADTITLE").m_strWindowTitle = std::string("A\0B", 3);
    AddProgram("Bad cost", "BADCOST").m_strCostUnit = "\n";
    AddProgram("Bad id", "BADID").m_strEnterpriseId = "X\r\n";
    // A suite is refused when one of its members holds a line break.
    AddSuite("Bad suite", "BADSUITE", {"FIRST", "LA\nST"});
    // Def1 would replace definition 1 by name; being refused, it leaves that line as it was.
    AddProgram("Def1", "DEF1X").m_strTimesAllowed = "1\r2"; // would replace number 1
    // Not on any line: the class goes only with specific criteria.
    AddProgram("Last", "LAST").m_strWindowClass = "Class\n";

    WriteTo(server);

    // Refused records take no number, so First gets 2 and Last 3, and the count is 3.
    EXPECT_EQ(DefinitionLine(server, 1), before);
    EXPECT_EQ(DefinitionLine(server, 2), SiteBuilder::ProgramLine("First", "FIRST"));
    EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::ProgramLine("Last", "LAST"));
    EXPECT_EQ(DefinitionLine(server, 4), "");
    EXPECT_EQ(Value("SRV/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "3");
    // A refused record gets no licence file either.
    EXPECT_FALSE(site.Exists("SRV/BADFILE.LIC"));
    // Builds the error that a refused record reports, with the record's name in it.
    const auto refused = [](const std::string& name) {
        return "E;The definition " + name +
               " was not written: one of its values holds a line break or a NUL character, which a definitions "
               "file cannot hold.";
    };
    EXPECT_THAT(sink.ResultLines(),
                ElementsAre("P;First - 0 licenses", refused("Bad name"), refused("Bad file"), refused("Bad title"),
                            refused("Bad cost"), refused("Bad id"), refused("Bad suite"), refused("Def1"),
                            "P;Last - 0 licenses"));
}

TEST_F(ServerWriterTest, APlanReportsTheErrorsAndLicencesTheWriteThenReports)
{
    const std::string server = site.AddServer("SRV", Server("2.9"));
    // Fills the collection again for each pass, so the write starts from the same records as the
    // plan and not from what the plan left.
    const auto select = [&] {
        list.ResetToBlankSlot();
        AddProgram("Evil", "..\\EVIL", {server}, 2);
        AddProgram("No code", "", {server}, 2);
        AddProgram("Broken", "BROKEN", {server}, 2).m_strPath = "C:\\A\nB";
        AddProgram("Good", "GOOD", {server}, 2);
    };
    // Turns each planned definition into "name fate number licences" and appends the errors, so
    // the plan and the write can be compared as lists of text.
    const auto summary = [](const ServerWrite& write) {
        std::vector<std::string> lines;
        for (const PlannedDefinition& d : write.definitions)
            lines.push_back(Format("%s %d %d %u", d.record->m_strName, static_cast<int>(d.fate), d.number, d.licenses));
        lines.insert(lines.end(), write.errors.begin(), write.errors.end());
        return lines;
    };
    select();
    // With specific criteria the record's path goes on its line, so the line break in it makes the
    // record unwritable.
    list.GetAt(3)->m_bGenericCriteria = 0; // its path is written
    list.m_nDuplicateMode = 1;
    ReadServerTables(list, platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI"));
    // The plan returns the definitions and errors, but puts nothing in the sink.
    const std::vector<std::string> planned = summary(WriteToServer(list, Context(), server, WriteMode::PlanOnly));
    EXPECT_THAT(sink.ResultLines(), IsEmpty());

    select();
    list.GetAt(3)->m_bGenericCriteria = 0;
    ReadServerTables(list, platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI"));
    const ServerWrite written = WriteToServer(list, Context(), server);

    const std::string unwritable = std::to_string(static_cast<int>(DefinitionFate::Unwritable));
    // Evil and No code still take numbers 1 and 2, with no licences; Broken has no number; Good
    // takes 3 with 2 licences. The errors follow in record order.
    EXPECT_THAT(planned,
                ElementsAre("Evil 0 1 0", "No code 0 2 0", "Broken " + unwritable + " 0 0", "Good 0 3 2",
                            "No licence or queue file for Evil: its code would name a file outside the server "
                            "directory.",
                            "No licence or queue file for No code: it has no code.",
                            "The definition Broken was not written: one of its values holds a line break or a NUL "
                            "character, which a definitions file cannot hold."));
    // The write reports each record's line followed by its error, and Broken only by its error.
    EXPECT_THAT(sink.ResultLines(), ElementsAre("P;Evil - 0 licenses", "E;" + planned[4], "P;No code - 0 licenses",
                                                "E;" + planned[5], "E;" + planned[6], "P;Good - 2 licenses"));
    // The write returns the same fates, numbers, licence counts and errors as the plan did.
    EXPECT_EQ(summary(written), planned);
}

TEST_F(ServerWriterTest, AServerThatIsNotThereIsReported)
{
    // A plain file where a server folder would be must be reported in the same way as a missing
    // folder.
    site.Write("AFILE", "not a folder");
    AddProgram("App", "APP");
    // Each path gets one message box and one result line that name it.
    for (const std::string server : {"F:\\GONE", "F:\\AFILE"}) {
        SCOPED_TRACE(server);
        WriteToServer(list, Context(), server);
        EXPECT_EQ(platform.Prompts().Messages().back(),
                  ShownMessage("Cannot distribute definitions to " + server + ". Unable to access that server.",
                               PromptIcon::Exclamation));
        EXPECT_EQ(sink.ResultLines().back(), "P;Unable to access server " + server + ".");
    }
    // Writing to a missing server creates nothing, and the plain file keeps its content.
    EXPECT_FALSE(site.Exists("GONE"));
    EXPECT_EQ(site.Read("AFILE"), "not a folder");
}

TEST_F(ServerWriterTest, AServerWhoseFilesCannotBeWrittenKeepsThemWholeAndTheRunGoesOn)
{
    const std::string locked = site.AddServer("LOCKED", Server("2.9", test::NumberedDefinitions(2)));
    const std::string open = site.AddServer("OPEN", Server("2.9", test::NumberedDefinitions(2)));
    const std::string pldIni = site.Read("LOCKED/SYSTEM/PLD.INI");
    const std::string appsIni = site.Read("LOCKED/SYSTEM/PLDAPPS.INI");
    // Every replace of a file whose path begins LOCKED/SYSTEM/PLD fails, which makes saving on
    // LOCKED fail.
    platform.Files().FailPath(test::FaultyFileSystem::Op::ReplaceFile, "LOCKED/SYSTEM/PLD");
    AddProgram("Def1", "CHANGED").m_strEnterpriseId = "kept";
    // Added goes to both servers, so the test can see that OPEN still gets it after LOCKED failed.
    AddProgram("Added", "ADDED", {locked, open}, 1).m_strEnterpriseId = "kept";

    Run({locked, open});

    EXPECT_EQ(site.Read("LOCKED/SYSTEM/PLD.INI"), pldIni);
    EXPECT_EQ(site.Read("LOCKED/SYSTEM/PLDAPPS.INI"), appsIni);
    // No event was written for LOCKED, since nothing was saved there.
    EXPECT_FALSE(site.Exists("LOCKED/LOGS/19980704.LOG"));
    EXPECT_EQ(DefinitionLine(open, 3), SiteBuilder::ProgramLine("Added", "ADDED"));
    // Each server starts with a V line for its location, and LOCKED's error is followed by OPEN's
    // own lines.
    EXPECT_THAT(sink.ResultLines(),
                ElementsAre("V;<no location name defined> (F:\\LOCKED)",
                            "E;Could not save the definitions on F:\\LOCKED: a file in its SYSTEM folder is "
                            "read-only or out of reach. The server keeps the definitions it had.",
                            "V;<no location name defined> (F:\\OPEN)", "P;Def1 - 0 licenses",
                            "P;Added - 1 licenses"));
    // The error for LOCKED is written to the log as well as to the results.
    EXPECT_NE(std::find(sink.LogLines().begin(), sink.LogLines().end(), sink.ResultLines()[1]),
              sink.LogLines().end());
}

// Another program left a server's file just below what its readers read: a write that would
// take it beyond would hide every definition of the server, and nothing is written to it.
TEST_F(ServerWriterTest, AWriteThatWouldGrowAFileBeyondWhatItsReadersReadWritesNothing)
{
    // file is the one file of the case that is filled to ten bytes below
    // ProfileFiles::kMostFileBytes.
    struct Case {
        const char* name;
        const char* version;
        const char* file; // the one that is nearly full
    } cases[] = {
        {"OWN", "2.9", "SYSTEM/PLDAPPS.INI"},
        {"OLD", "2.8", "SYSTEM/PLD.INI"},
        {"KEYS", "2.9", "SYSTEM/PLD.INI"}, // only the server-wide keys of the write go there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = site.AddServer(c.name, Server(c.version, test::NumberedDefinitions(2)));
        const std::string file = std::string(c.name) + "/" + c.file;
        // Appends a [Notes] section whose Text value is padded so the file ends exactly ten bytes
        // short.
        const std::string start = site.Read(file) + "[Notes]\r\nText=";
        // Padding length = limit - 10 - start - 2, where the 2 are the closing CRLF, so start +
        // padding + CRLF = limit - 10.
        site.Write(file, start + std::string(ProfileFiles::kMostFileBytes - 10 - start.size() - 2, 'x') + "\r\n");
        ASSERT_EQ(fs::file_size(site.Root() / file), ProfileFiles::kMostFileBytes - 10);
        // Snapshots only this server's folder, so files written to the source or to other cases do
        // not matter.
        const auto before = test::SiteSnapshot(site.Root() / c.name);
        list.ResetToBlankSlot();
        AddProgram("Brand new", "BRAND", {server}, 2).m_strEnterpriseId = "kept";
        // Notes how many result lines earlier cases left, so only this case's lines are checked.
        const auto lines = static_cast<std::ptrdiff_t>(sink.ResultLines().size());

        WriteTo(server);

        EXPECT_EQ(test::SiteSnapshot(site.Root() / c.name), before);
        // The error names the full file path with backslashes, so the site-relative file is joined
        // and converted.
        std::string full = server + "\\" + c.file;
        std::replace(full.begin(), full.end(), '/', '\\');
        // A single error names the file and the 4 MiB limit; there is no line for the record, as
        // nothing was written.
        EXPECT_THAT(std::vector<std::string>(sink.ResultLines().begin() + lines, sink.ResultLines().end()),
                    ElementsAre("E;Nothing was written to " + server + ": " + full +
                                " would grow beyond 4 MiB, more than the readers of a server's files read."));
    }
}

TEST_F(ServerWriterTest, AnEventThatCannotBeWrittenIsReportedWithItsCause)
{
    SiteServer withoutLogs = Server("2.9");
    withoutLogs.logs = false;
    site.AddServer("NOLOGS", withoutLogs);
    site.AddServer("LINKED", Server("2.9"));
    // The log is a symbolic link to a file that does not exist, so the writer's check on the log
    // file is reached.
    fs::create_symlink(site.Root() / "ELSEWHERE.LOG", site.Root() / "LINKED/LOGS/19980704.LOG");
    struct Case {
        const char* server;
        const char* cause;
    } cases[] = {
        {"F:\\NOLOGS", "its LOGS folder does not exist."},
        {"F:\\LINKED", "the log is a link, not a regular file, or cannot be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        list.ResetToBlankSlot();
        AddProgram("App", "APP").m_strEnterpriseId = "kept";

        WriteTo(c.server);

        EXPECT_EQ(sink.ResultLines().back(), "E;No event record could be written to the event log of " +
                                                 std::string(c.server) + ": " + c.cause);
    }
    // The writer reports the missing folder but does not create it.
    EXPECT_FALSE(site.Exists("NOLOGS/LOGS"));
}

TEST_F(ServerWriterTest, AServerWhoseDefinitionsCannotBeReadIsLeftAsItIs)
{
    struct Case {
        const char* name;
        const char* version;
        // failingRead is null in the APPSDIR case, where PLDAPPS.INI is turned into a folder
        // instead of being made to fail.
        const char* failingRead; // a file the test file system cannot read, below the server
        const char* file;        // the file named in the error
    } cases[] = {
        {"APPSDIR", "2.9", nullptr, "SYSTEM\\PLDAPPS.INI"},
        {"APPSREAD", "2.9", "APPSREAD/SYSTEM/PLDAPPS.INI", "SYSTEM\\PLDAPPS.INI"},
        {"OLDREAD", "2.8", "OLDREAD/SYSTEM/PLD.INI", "SYSTEM\\PLD.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = site.AddServer(c.name, Server(c.version, test::NumberedDefinitions(2)));
        if (!c.failingRead) {
            const fs::path appsIni = site.Root() / c.name / "SYSTEM" / "PLDAPPS.INI";
            // Removes the file and makes a folder of the same name, so the path exists but cannot
            // be read as a file.
            fs::remove(appsIni);
            fs::create_directory(appsIni);
        } else {
            platform.Files().FailPath(test::FaultyFileSystem::Op::ReadFile, c.failingRead);
        }
        // The error names the file that could not be read and says that nothing is written.
        const std::string error = "Cannot read " + server + "\\" + c.file +
                                  " (no permission, or it is not a file): nothing is written to " + server + ".";
        // Both the plan and the write must see the failure, and neither may change the site.
        for (const WriteMode mode : {WriteMode::PlanOnly, WriteMode::Write}) {
            list.ResetToBlankSlot();
            // Def1 would replace a definition and Brand new would add one, so either kind would
            // show if anything got through.
            AddProgram("Def1", "DEF1", {server}, 1);
            AddProgram("Brand new", "BRAND", {server}, 1);
            const size_t reported = sink.ResultLines().size();
            // Snapshots the whole site, so changes to the source, the licence files or the logs
            // would show as well.
            const auto before = test::SiteSnapshot(site.Root());
            list.m_nDuplicateMode = 1;
            ReadServerTables(list, platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI"));

            const ServerWrite result = WriteToServer(list, Context(), server, mode);

            // Not a file of the site changed: no definition, count, licence, event or identifier.
            EXPECT_EQ(test::SiteSnapshot(site.Root()), before);
            // saved is false, and the only error is the read error.
            EXPECT_FALSE(result.saved);
            EXPECT_THAT(result.errors, ElementsAre(error));
            const std::vector<std::string> lines(sink.ResultLines().begin() + static_cast<long>(reported),
                                                 sink.ResultLines().end());
            // Only the write puts the error in the sink; the plan returns it without reporting it.
            if (mode == WriteMode::Write)
                EXPECT_THAT(lines, ElementsAre("E;" + error));
            else
                EXPECT_THAT(lines, IsEmpty());
        }
        // Clears the failure, so the next case's server is not affected by this one.
        platform.Files().ClearFailures();
    }
}

TEST_F(ServerWriterTest, ADefinitionsFileThatCannotBeReplacedLeavesPldIniAsItWas)
{
    const std::string server = site.AddServer("SRV", Server("2.9", test::NumberedDefinitions(2)));
    const std::string pldIni = site.Read("SRV/SYSTEM/PLD.INI");
    // Only PLDAPPS.INI fails, so PLD.INI, which would be saved after it, must stay as it was.
    platform.Files().FailPath(test::FaultyFileSystem::Op::ReplaceFile, "SRV/SYSTEM/PLDAPPS.INI");
    AddProgram("Brand new", "BRAND").m_strEnterpriseId = "kept";

    WriteTo(server);

    EXPECT_EQ(site.Read("SRV/SYSTEM/PLD.INI"), pldIni);
    // Brand new would have been definition 3; it is not there.
    EXPECT_EQ(DefinitionLine(server, 3), "");
    // The licence and queue files made for it went again: nothing names them.
    EXPECT_FALSE(site.Exists("SRV/BRAND.LIC"));
    EXPECT_FALSE(site.Exists("SRV/BRAND.QUE"));
    // A single error: no line for the record, because it was not saved.
    EXPECT_THAT(sink.ResultLines(),
                ElementsAre("E;Could not save the definitions on F:\\SRV: a file in its SYSTEM folder is read-only or "
                            "out of reach. The server keeps the definitions it had."));

    // The other way round the definitions are there, and the server is told what it lacks.
    platform.Files().ClearFailures();
    // Now PLD.INI fails, after PLDAPPS.INI has been saved.
    platform.Files().FailPath(test::FaultyFileSystem::Op::ReplaceFile, "SRV/SYSTEM/PLD.INI");
    WriteTo(server);
    EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::ProgramLine("Brand new", "BRAND"));
    // PLD.INI is still the old file, so neither the count nor the refresh flag changed.
    EXPECT_EQ(site.Read("SRV/SYSTEM/PLD.INI"), pldIni);
    // Skips the first line, which is the error from the earlier write.
    EXPECT_THAT(std::vector<std::string>(sink.ResultLines().begin() + 1, sink.ResultLines().end()),
                ElementsAre("P;Brand new - 0 licenses",
                            "E;The definitions were saved on F:\\SRV, but its SYSTEM\\PLD.INI could not be written: "
                            "the server was not asked to reload its definitions."));
}

TEST_F(ServerWriterTest, EveryWriteRaisesApplicationsToTheDefinitionsTheServerHolds)
{
    struct Case {
        const char* name;
        // applications holds the count to store; no value means the server is built with no
        // Applications key.
        std::optional<int> applications;
        int duplicateMode;
        const char* expected; // "" for no key
    } cases[] = {
        {"LOW", 1, 1, "3"},      // left so by an interrupted write; the definition is replaced
        {"KEPT", 1, 2, "3"},     // nothing written but the count
        {"MISSING", {}, 1, "3"},
        {"HIGH", 6, 1, "6"},     // a higher count is left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteServer held = Server("2.9", test::NumberedDefinitions(3));
        held.applications = c.applications;
        // No value for applications means the key is left out instead of being written empty.
        held.omitApplications = !c.applications;
        const std::string server = site.AddServer(c.name, held);
        list.ResetToBlankSlot();
        // The record replaces Def2, so no new number is added and only the existing definitions
        // set the count.
        AddProgram("Def2", "NEW2").m_strEnterpriseId = "kept";

        WriteTo(server, c.duplicateMode);

        EXPECT_EQ(Value(std::string(c.name) + "/SYSTEM/PLD.INI", "Pellucidor", "Applications"), c.expected);
    }
}

TEST_F(ServerWriterTest, ACountBeyondTheLastNumberStillLeavesTheNumbersAfterTheDefinitionsFree)
{
    // Counts beyond every number present, up to ones that do not fit in an int or in a 64-bit
    // integer.
    for (const char* count : {"101", "2147483647", "2147483648", "99999999999999999999999"}) {
        SCOPED_TRACE(count);
        SiteServer stale = Server("2.9", test::NumberedDefinitions(2));
        // The count is written as a raw line, so values that are not numbers the builder could
        // form still reach the file.
        stale.extraPldIniLines = {std::string("Applications=") + count};
        stale.omitApplications = true;
        // Names the server after the number of digits in the count.
        const std::string name = "N" + std::to_string(std::strlen(count));
        const std::string server = site.AddServer(name, stale);
        // Both the plan and the write are made; the plan changes nothing, so the write sees the
        // same server.
        for (const WriteMode mode : {WriteMode::PlanOnly, WriteMode::Write}) {
            list.ResetToBlankSlot();
            AddProgram("Brand new", "BRAND");
            list.m_nDuplicateMode = 1;
            ReadServerTables(list, platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI"));

            const ServerWrite result = WriteToServer(list, Context(), server, mode);

            ASSERT_EQ(result.definitions.size(), 1u);
            EXPECT_EQ(result.definitions[0].fate, DefinitionFate::New);
            // Whatever the count, the new definition goes to 3, right after the two present, and
            // no error is reported.
            EXPECT_EQ(result.definitions[0].number, 3);
            EXPECT_THAT(result.errors, IsEmpty());
        }
        EXPECT_EQ(DefinitionLine(server, 3), SiteBuilder::ProgramLine("Brand new", "BRAND"));
        // The count is lowered to 3, the last number in use.
        EXPECT_EQ(Value(name + "/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "3");
    }
}

TEST_F(ServerWriterTest, AServerIsSyncedOnceAtTheEndAndAFailedSyncIsReported)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        const std::string name = failing ? "FAILING" : "SYNCED";
        const std::string server = site.AddServer(name, Server("2.9", test::NumberedDefinitions(2)));
        list.ResetToBlankSlot();
        // Three new records with licences, so definitions, licence files and queue files are all
        // written before the single sync.
        for (const char* code : {"ONE", "TWO", "THREE"})
            AddProgram(code, code, {server}, 2).m_strEnterpriseId = "kept";
        // Resets the call counts, so only this write's syncs are counted.
        platform.Files().ResetCounts();
        // A count of 0 leaves the sync working; 1 makes the next one fail.
        platform.Files().FailNext(test::FaultyFileSystem::Op::Sync, failing ? 1 : 0);
        const auto before = static_cast<std::ptrdiff_t>(sink.ResultLines().size());

        WriteTo(server);

        // One sync for the whole server, however many files were written.
        EXPECT_EQ(platform.Files().Calls(test::FaultyFileSystem::Op::Sync), 1);
        // Whether or not they reached the disk, the files are in place.
        EXPECT_EQ(DefinitionLine(server, 5), SiteBuilder::ProgramLine("THREE", "THREE"));
        EXPECT_TRUE(site.Exists(name + "/THREE.LIC"));
        std::vector<std::string> expected = {"P;ONE - 2 licenses", "P;TWO - 2 licenses", "P;THREE - 2 licenses"};
        // The failed sync adds one error after the record lines and leaves them as they were.
        if (failing)
            expected.push_back("E;The files written to " + server +
                               " may not have reached its disk: the system reported an error while saving them.");
        EXPECT_EQ(std::vector<std::string>(sink.ResultLines().begin() + before, sink.ResultLines().end()), expected);
    }
}

// Stands for the program dying part-way through a server: the clock fails when the backup
// asks it for the time.
class DyingClock : public Clock {
public:
    // Throws on the first time request, so the write stops where the clock is first asked, which
    // is the backup of the local duplicate.
    LocalDateTime Now() override { throw std::runtime_error("the program died"); }
    // Never sleeps, so a retry loop would not slow the test down.
    void Sleep(std::chrono::milliseconds) override {}
};

TEST_F(ServerWriterTest, DyingPartWayLeavesTheDefinitionFilesAsTheyWere)
{
    const std::string server = site.AddServer("SRV", Server("2.9", test::NumberedDefinitions(2)));
    const std::string pldIni = site.Read("SRV/SYSTEM/PLD.INI");
    const std::string appsIni = site.Read("SRV/SYSTEM/PLDAPPS.INI");
    AddProgram("Brand new", "BRAND", {server}, 1);
    // A local duplicate in mode 4 must be backed up, and the backup asks the clock.
    AddProgram("Def2", "DEF2X"); // a local duplicate backed up after the new one was written
    DyingClock dying;
    Platform& p = platform.Get();
    // The same parts as the fixture's platform, except the clock.
    Platform dyingPlatform{p.files, p.paths, p.serverFiles, p.profile, p.prompts, dying, p.random};
    list.m_nDuplicateMode = 4;
    ReadServerTables(list, platform.Ini(), JoinPath(server, "SYSTEM\\PLD.INI"));

    // The exception reaches the caller; the writer does not catch it.
    EXPECT_THROW(WriteToServer(list, {dyingPlatform, sink, library.get(), 4}, server), std::runtime_error);

    // Neither profile file was replaced, although the new definition had already been prepared.
    EXPECT_EQ(site.Read("SRV/SYSTEM/PLD.INI"), pldIni);
    EXPECT_EQ(site.Read("SRV/SYSTEM/PLDAPPS.INI"), appsIni);
    // What is left: the licence files written so far, and the identifiers already counted.
    EXPECT_TRUE(site.Exists("SRV/BRAND.LIC"));
    EXPECT_EQ(Value("ORIGIN/SYSTEM/PLD.INI", "Pellucidor", "EnterpriseApps"), "2");
    // Nothing was reported, since the write never finished.
    EXPECT_THAT(sink.ResultLines(), IsEmpty());
}

// Notes the profile files replaced, in order, as SERVER/FILE.
class ReplacementOrder : public FileSystem {
public:
    // Holds the inner file system by reference, so it must outlive this wrapper.
    explicit ReplacementOrder(FileSystem& inner) : m_inner(inner) {}

    std::optional<FileStatus> Status(const fs::path& path) override { return m_inner.Status(path); }
    std::optional<std::string> ReadFile(const fs::path& path) override { return m_inner.ReadFile(path); }
    // Records only .INI replacements, as grandparent folder and file name, so
    // F:\SRV\SYSTEM\PLDAPPS.INI is recorded as SRV/PLDAPPS.INI. The call is then passed on, so the
    // file is still written.
    bool ReplaceFileWith(const fs::path& path, const FileContentWriter& write) override
    {
        // The extension comparison is case sensitive; the site's upper-case file names match it.
        if (path.extension() == ".INI")
            replaced.push_back(path.parent_path().parent_path().filename().string() + "/" + path.filename().string());
        return m_inner.ReplaceFileWith(path, write);
    }
    bool AppendToFile(const fs::path& path, std::string_view data) override { return m_inner.AppendToFile(path, data); }
    bool RemoveFile(const fs::path& path) override { return m_inner.RemoveFile(path); }
    bool CreateDirectory(const fs::path& path) override { return m_inner.CreateDirectory(path); }
    std::optional<std::vector<DirectoryEntry>> ListDirectory(const fs::path& path) override
    {
        return m_inner.ListDirectory(path);
    }
    std::optional<std::string> FindEntry(const fs::path& folder, std::string_view name) override
    {
        return m_inner.FindEntry(folder, name);
    }
    // The deferred sync calls are passed on, so the single sync at the end happens as before.
    void BeginDeferredSync() override { m_inner.BeginDeferredSync(); }
    bool EndDeferredSync() override { return m_inner.EndDeferredSync(); }

    // The replaced files in call order, as server/file.
    std::vector<std::string> replaced;

private:
    FileSystem& m_inner;
};

TEST_F(ServerWriterTest, DefinitionsLandBeforeTheCountThatPointsAtThem)
{
    // Identifiers are counted on the source first, then the definitions are saved, then the
    // count of PLD.INI that points at them.
    const std::string server = site.AddServer("SRV", Server("2.9", test::NumberedDefinitions(2)));
    ReplacementOrder order(platform.Files());
    // Builds the profile engine on the recording file system, so every profile write goes through
    // it.
    ProfileFiles engine(order);
    Profile profile(engine, platform.Paths());
    Platform& p = platform.Get();
    // The fixture's platform with the recording file system and profile in place of its own.
    Platform ordered{order, p.paths, p.serverFiles, profile, p.prompts, p.clock, p.random};
    AddProgram("First", "FIRST");
    list.m_nDuplicateMode = 1;
    // Tables read through the same profile as the write.
    ReadServerTables(list, profile, JoinPath(server, "SYSTEM\\PLD.INI"));
    WriteToServer(list, {ordered, sink, library.get(), 1}, server);
    // The source's serial first, then the definitions, then the count that points at them. The
    // other order would leave a count pointing at definitions that are not yet there.
    EXPECT_THAT(order.replaced, ElementsAre("ORIGIN/PLD.INI", "SRV/PLDAPPS.INI", "SRV/PLD.INI"));

    // Left as by a crash between the two: the next distribution does not put its new
    // definition over the one already there.
    const std::string second = site.AddServer("SRV2", Server("2.9", test::NumberedDefinitions(2)));
    // The definitions are saved but PLD.INI is not, as after a crash between the two saves.
    platform.Files().FailPath(test::FaultyFileSystem::Op::ReplaceFile, "SRV2/SYSTEM/PLD.INI");
    WriteTo(second);
    EXPECT_EQ(DefinitionLine(second, 3), SiteBuilder::ProgramLine("First", "FIRST"));
    // The definition is at 3, but the count still says 2.
    EXPECT_EQ(Value("SRV2/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "2");
    platform.Files().ClearFailures();
    list.ResetToBlankSlot();
    AddProgram("Second", "SECOND");
    WriteTo(second);
    // The next write finds 3 taken despite the count, keeps it, puts Second at 4 and raises the
    // count to 4.
    EXPECT_EQ(DefinitionLine(second, 3), SiteBuilder::ProgramLine("First", "FIRST"));
    EXPECT_EQ(DefinitionLine(second, 4), SiteBuilder::ProgramLine("Second", "SECOND"));
    EXPECT_EQ(Value("SRV2/SYSTEM/PLD.INI", "Pellucidor", "Applications"), "4");
}

TEST_F(ServerWriterTest, ASourceServerThatCannotRecordIdentifiersIsReported)
{
    SiteServer source = Server("2.9", {{"Fresh", "FRESH", {}, {}}});
    source.location = "Main;M1";
    const std::string sourcePath = site.AddServer("SOURCE", source);
    const std::string target = site.AddServer("TARGET", Server("2.9"));
    list.LoadFromServer(JoinPath(sourcePath, "SYSTEM\\PLD.INI"));
    list.GetAt(1)->m_bSelected = 1;
    list.SetSourceKind(CAppDefList::kExistingServer);
    list.SetSourcePath(sourcePath);
    // Replaces of any file below SOURCE's SYSTEM folder fail, so the serial cannot be saved there.
    platform.Files().FailPath(test::FaultyFileSystem::Op::ReplaceFile, "SOURCE/SYSTEM");

    WriteTo(target);

    // The identifier is still stamped and written on the target.
    EXPECT_EQ(DefinitionLine(target, 1, "E"), "M1 (F:\\SOURCE) - 00001");
    // The error comes before the record's line, because the serial is saved before the
    // definitions.
    EXPECT_THAT(sink.ResultLines(),
                ElementsAre("E;Could not record the enterprise identifiers on the source server F:\\SOURCE.",
                            "P;Fresh - 0 licenses"));
}

} // namespace
} // namespace pld
