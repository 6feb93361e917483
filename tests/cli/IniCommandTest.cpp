/*
 * Tests the ini subcommand by calling RunIniCommand over a temporary folder mapped as drive F, and
 * checks the exit status, standard output and standard error of each call. The reading cases show
 * that sections and keys match in any case and that get trims spaces and strips quotes. They also
 * show that get cuts a value to 255 characters, while section gives whole lines. A missing key or
 * file gives status 1 and bad usage gives 2. The writing cases show set and delete editing the
 * file in place, with comment lines and blank lines kept.
 */
#include "IniCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

class IniCommandTest : public testing::Test {
protected:
    // root is declared before platform, so its folder exists before F is mapped to it.
    IniCommandTest() : platform(test::DriveMappedTo('F', root.Path())) {}


    int Run(std::vector<std::string> args)
    {
        // Both streams are emptied so each check sees only the output of this one call.
        out.str({});
        err.str({});
        return RunIniCommand(platform.Get(), args, out, err);
    }

    test::TempDir root;
    test::TestPlatform platform;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(IniCommandTest, ReadsAsTheProductReads)
{
    std::string longValue(300, 'x');
    // Version has spaces and quotes around its value, and Long exceeds 255 characters. ;Hidden=1
    // is a comment line, which section leaves out. noequals has no '=', yet section lists it.
    root.Write("PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\nVersion = \"2.8\" \r\nEmpty=\r\nLong=" + longValue +
                                         "\r\n;Hidden=1\r\nnoequals\r\n[Server Groups]\r\nGroups=1\r\n");
    const std::string file = "f:\\pld\\system\\pld.ini";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output;
    } cases[] = {
        {{"get", file, "PELLUCIDOR", "version"}, 0, "2.8\n"},
        {{"get", file, "Pellucidor", "Empty"}, 0, "\n"}, // present but empty is not missing
        {{"get", file, "Pellucidor", "Missing"}, 1, ""},
        {{"get", file, "Pellucidor", "Long"}, 0, std::string(255, 'x') + "\n"},
        {{"get", "F:\\PLD\\SYSTEM\\NONE.INI", "Pellucidor", "Version"}, 1, ""},
        {{"section", file, "Pellucidor"}, 0, "Version=\"2.8\"\nEmpty=\nLong=" + longValue + "\nnoequals\n"},
        {{"sections", file}, 0, "Pellucidor\nServer Groups\n"},
        {{"get", file, "Pellucidor"}, 2, ""},
        {{"frobnicate", file}, 2, ""},
        {{}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_EQ(out.str(), c.output);
        // Standard error is empty exactly when the status is 0, so every failure explains itself.
        EXPECT_EQ(err.str().empty(), c.status == 0);
    }
}

TEST_F(IniCommandTest, WritesDeletesAndRefusesLineBreaks)
{
    root.Write("PLD/SYSTEM/PLD.INI", "[Pellucidor]\r\n; kept\r\nVersion=2.8\r\n\r\n[Old]\r\nk=1\r\n");
    const std::string file = "F:\\PLD\\SYSTEM\\PLD.INI";

    // Section and key match in any case, and the existing line keeps its spelling "Version" with
    // only its value replaced.
    EXPECT_EQ(Run({"set", file, "pellucidor", "VERSION", "2.9"}), 0);
    // A new key goes after the section's last entry, before the blank line, and ';' inside a value
    // is kept as text.
    EXPECT_EQ(Run({"set", file, "Pellucidor", "Location", "NY;01"}), 0);
    EXPECT_EQ(Run({"delete", file, "Old"}), 0);
    EXPECT_EQ(root.Read("PLD/SYSTEM/PLD.INI"), "[Pellucidor]\r\n; kept\r\nVersion=2.9\r\nLocation=NY;01\r\n\r\n");

    const std::string before = root.Read("PLD/SYSTEM/PLD.INI");
    // A value with a line break is refused with status 1, so no second key such as Injected can be
    // written.
    EXPECT_EQ(Run({"set", file, "Pellucidor", "Bad", "a\r\nInjected=1"}), 1);
    EXPECT_NE(err.str().find("unchanged"), std::string::npos);
    // A folder that does not exist fails with status 1.
    EXPECT_EQ(Run({"set", "F:\\NO\\SUCH\\DIR\\PLD.INI", "S", "k", "v"}), 1);
    EXPECT_EQ(Run({"delete", file, "Pellucidor", "Location"}), 0);
    EXPECT_EQ(root.Read("PLD/SYSTEM/PLD.INI"), "[Pellucidor]\r\n; kept\r\nVersion=2.9\r\n\r\n");
    // before was read after the first three edits, so this shows the delete changed the file.
    EXPECT_NE(before, root.Read("PLD/SYSTEM/PLD.INI"));
}

} // namespace
} // namespace pld
