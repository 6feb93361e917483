/*
 * Tests the list subcommand by calling RunListCommand with a CAssistantApp built over a temporary
 * folder mapped as drive F. The cases cover the tab-separated listing, the JSON output, and
 * refusals. In the JSON output, names in the servers' code page come out as UTF-8 with quotes and
 * backslashes escaped. A folder that is not a server gives status 1 and bad usage gives status 2.
 * Each refusal leaves standard output empty and writes to standard error.
 */
#include "ListCommand.h"

#include "ConsolePrompts.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/CAssistantApp.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

class ListCommandTest : public testing::Test {
protected:
    // Members are built in declaration order, so root and then the F mapping exist before app is
    // built from platform.
    ListCommandTest() : platform(test::DriveMappedTo('F', root.Path())), app(platform.Get()) {}


    int Run(std::vector<std::string> args)
    {
        out.str({});
        err.str({});
        // Both streams are emptied first so each check sees only this call's output.
        return RunListCommand(app, prompts, args, out, err);
    }

    test::TempDir root;
    test::TestPlatform platform;
    CAssistantApp app;
    ConsolePrompts prompts;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ListCommandTest, ListsTheServerInSlotOrder)
{
    // Slot 3 is missing, so the listing stops after slot 2 and Application4 is never shown.
    root.Write("PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\n"
                                     "Application1=P;W3X;Writer;WRITE;30;10;5;E;;Q;;;;\r\n"
                                     "Application2=S;Office;SUITE1;30;10;5;Q;WRITE\r\n"
                                     "Application4=P;W3X;Unreached;GAP;30;10;5;E;;Q;;;;\r\n");
    EXPECT_EQ(Run({"--server", "f:\\pld"}), 0);
    // Each line gives the slot, the type letter, the name and the short name. The name is the
    // third field of a P entry but the second field of an S entry.
    EXPECT_EQ(out.str(), "1\tP\tWriter\tWRITE\n2\tS\tOffice\tSUITE1\n");
}

TEST_F(ListCommandTest, JsonCarriesEveryMemberAsUtf8)
{
    // A name in the servers' code page: e acute, the euro sign, a quote and a backslash.
    root.Write("PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion=2.8\r\n"
                                     "Application1=P;DOS;Caf\xe9 \x80 \"A\\B\";CAFE;30;10;5;E;;Q;;;;08:00-17:00;Mo\r\n"
                                     "Application1E=01 (F:\\PLD) - 00001\r\n");
    ASSERT_EQ(Run({"--server", "F:\\PLD", "--json"}), 0);
    const std::string json = out.str();
    // Byte 0xE9 becomes the two bytes C3 A9 and 0x80 becomes the euro sign's three bytes. The
    // quote and the backslash are escaped with a backslash.
    EXPECT_NE(json.find("\"m_strName\": \"Caf\xc3\xa9 \xe2\x82\xac \\\"A\\\\B\\\"\""), std::string::npos) << json;
    // The platform field DOS appears as 1.
    EXPECT_NE(json.find("\"m_nPlatform\": 1"), std::string::npos);
    EXPECT_NE(json.find("\"m_strTimesAllowed\": \"08:00-17:00;Mo\""), std::string::npos);
    // The value comes from the separate Application1E line, and its backslash is escaped.
    EXPECT_NE(json.find("\"m_strEnterpriseId\": \"01 (F:\\\\PLD) - 00001\""), std::string::npos);
    // Components absent from the entry appear as empty strings.
    EXPECT_NE(json.find("\"m_astrComponents\": [\"\", \"\""), std::string::npos);
    EXPECT_EQ(json.front(), '[');
    EXPECT_EQ(json.substr(json.size() - 2), "]\n");
}

TEST_F(ListCommandTest, RefusesWhatIsNotAServer)
{
    root.Write("EMPTY/readme.txt", "not a server");
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--server", "F:\\MISSING"}, 1},
        {{"--server", "F:\\EMPTY"}, 1},
        {{"--server", "G:\\PLD"}, 1}, // a drive nobody mapped
        {{}, 2},
        {{"--server"}, 2},
        {{"--server", "F:\\PLD", "--bogus"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.status);
        // No failing case writes anything to standard output.
        EXPECT_EQ(out.str(), "");
        EXPECT_FALSE(err.str().empty());
    }
}

} // namespace
} // namespace pld
