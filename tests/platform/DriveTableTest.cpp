/*
 * Tests DriveTable, which maps drive letters to absolute host folders with an optional UNC network
 * name. The tests cover parsing of a semicolon-separated text, single Map calls, the list of
 * network mappings and loading from the environment variable. Describe flattens a table into one
 * string so that each expected result is a single literal.
 */
#include "platform/DriveTable.h"

#include "support/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pld {
namespace {

// "F=/host|\\NET;G=/host" for the mapped drives in letter order.
std::string Describe(const DriveTable& table)
{
    // Walks 'A' to 'Z' through Find, so the output is in letter order whatever order entries were
    // parsed or mapped in, and unmapped letters are skipped. Each drive gives "F=/host", followed
    // by "|name" only when a network name is set.
    std::string text;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveMapping* drive = table.Find(letter);
        if (drive == nullptr)
            continue;
        if (!text.empty())
            text += ';';
        text += std::string(1, letter) + "=" + drive->hostDirectory.string();
        if (!drive->networkName.empty())
            text += "|" + drive->networkName;
    }
    return text;
}

TEST(DriveTableTest, ParsesEntriesAndSkipsMalformedOnes)
{
    PLD_SKIP_ON_WINDOWS("its host folders are Linux paths (/srv/pld), which are no absolute paths on Windows");
    struct Case {
        const char* text;
        const char* drives;
    };
    // Across these cases, lowercase letters come out uppercase, trailing separators and "." or
    // ".." segments are normalised away, and blanks around each part are trimmed. Network names
    // written with forward slashes come out with backslashes.
    const Case cases[] = {
        {"", ""},
        {"F:=/srv/pld", "F=/srv/pld"},
        {"f:=/srv/pld/", "F=/srv/pld"},
        {"F:=/srv/pld;G:=/mnt/g|\\\\SERVER\\SHARE", "F=/srv/pld;G=/mnt/g|\\\\SERVER\\SHARE"},
        {"G:=/mnt/g;F:=/srv/pld", "F=/srv/pld;G=/mnt/g"},
        {" G:= /mnt/g | //server/share/ ;", "G=/mnt/g|\\\\server\\share"},
        {"G:=/mnt/g|\\\\SERVER\\SHARE\\PLD\\", "G=/mnt/g|\\\\SERVER\\SHARE\\PLD"},
        {"F:=/a/./b/../c", "F=/a/c"},
        // Malformed entries go; the good one among them stays.
        {"F=/x;1:=/x;FF:=/x;:=/x;F:/x;F:=relative/dir;F:=;;K:=/k", "K=/k"},
        {"G:=/g|notunc;H:=/h|\\\\server;I:=/i|;J:=/j|\\\\s\\..;L:=/l|\\\\\\\\", ""},
        // A later entry replaces an earlier one, unless it is malformed.
        {"F:=/a;f:=/b", "F=/b"},
        {"F:=/a;F:=bad", "F=/a"},
        {"F:=/a|\\\\S\\T;F:=/b", "F=/b"},
    };
    // Each text is parsed into its own table, so no case sees drives from another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Describe(DriveTable::Parse(c.text)), c.drives);
    }
}

TEST(DriveTableTest, MapRefusesWhatCannotBeADrive)
{
    PLD_SKIP_ON_WINDOWS("its host folders are Linux paths (/srv/pld), which are no absolute paths on Windows");
    DriveTable table;
    // A non-letter, a relative folder and a network name without the leading double backslash are
    // each refused, and the table stays empty.
    EXPECT_FALSE(table.Map('1', "/x"));
    EXPECT_FALSE(table.Map('F', "x/y"));
    EXPECT_FALSE(table.Map('F', "/x", "SERVER\\SHARE"));
    EXPECT_EQ(Describe(table), "");

    // A lowercase letter is accepted. Find treats case alike and returns the very same entry for
    // 'f' and 'F'.
    EXPECT_TRUE(table.Map('f', "/x", "\\\\S\\T"));
    ASSERT_NE(table.Find('F'), nullptr);
    EXPECT_EQ(table.Find('f'), table.Find('F'));
    // '[' follows 'Z' and '@' precedes 'A', so these probe both ends of the letter range.
    EXPECT_EQ(table.Find('['), nullptr);
    EXPECT_EQ(table.Find('@'), nullptr);
}

TEST(DriveTableTest, MappingListHasOneLinePerNetworkDriveInLetterOrder)
{
    PLD_SKIP_ON_WINDOWS("its host folders are Linux paths (/srv/pld), which are no absolute paths on Windows");
    DriveTable table;
    table.Map('G', "/mnt/g", "\\\\SERVER\\SHARE");
    // C has no network name, so it is mapped but left out of MappingList.
    table.Map('C', "/mnt/c");
    table.Map('F', "/mnt/f", "//other/Apps/");
    table.Map('H', "/mnt/h", "\\\\SERVER\\SHARE\\PLD");
    // The system is asked with a 256-character buffer: 255 characters fit, 256 do not.
    const std::string fits = "\\\\S\\" + std::string(251, 'x');
    const std::string tooLong = "\\\\S\\" + std::string(252, 'x');
    table.Map('Y', "/mnt/y", fits);
    table.Map('Z', "/mnt/z", tooLong);

    // One line per network drive in letter order, each name in backslash form ending with exactly
    // one backslash. G and H share a server and share, and both are still listed.
    const std::vector<std::string> expected = {
        "[F:] \\\\other\\Apps\\",
        "[G:] \\\\SERVER\\SHARE\\",
        "[H:] \\\\SERVER\\SHARE\\PLD\\",
        "[Y:] " + fits + "\\",
    };
    EXPECT_EQ(table.MappingList(), expected);
    EXPECT_TRUE(DriveTable().MappingList().empty());
}

TEST(DriveTableTest, ComesFromTheEnvironment)
{
    PLD_SKIP_ON_WINDOWS("its host folders are Linux paths (/srv/pld), which are no absolute paths on Windows");
    // Keeps the variable's previous value, or nullopt when unset, so the environment is restored
    // at the end.
    const char* saved = std::getenv(DriveTable::kEnvironmentVariable);
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    // The malformed "X=bad" entry is dropped while the valid F entry is kept.
    test::SetEnvironment(DriveTable::kEnvironmentVariable, "F:=/srv/pld|\\\\SERVER\\SHARE;X=bad");
    EXPECT_EQ(Describe(DriveTable::FromEnvironment()), "F=/srv/pld|\\\\SERVER\\SHARE");
    // With the variable unset, FromEnvironment gives an empty table rather than failing.
    test::SetEnvironment(DriveTable::kEnvironmentVariable, std::nullopt);
    EXPECT_EQ(Describe(DriveTable::FromEnvironment()), "");

    test::SetEnvironment(DriveTable::kEnvironmentVariable, previous);
}

} // namespace
} // namespace pld
