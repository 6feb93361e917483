#include "platform/WildcardMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace pld {
namespace {

TEST(WildcardMatchTest, MatchesAsAWindowsFileSearch)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        // "*.*" is every name, also one without a dot.
        {"*.*", "README", true},
        {"*.*", "0701.DEF", true},
        {"*.*", "a.b.c", true},
        {"*", "a.b.c", true},
        // Extensions, ignoring case.
        {"*.DEF", "0701.DEF", true},
        {"*.DEF", "0701.def", true},
        {"*.def", "0701.Def", true},
        {"*.DEF", "archive.0701.DEF", true},
        {"*.DEF", "0701.DEFX", false},
        {"*.DEF", "0701.DE", false},
        {"*.DEF", "DEF", false},
        {"*.DEF", "0701.DEF.BAK", false},
        // "*." takes names without an extension.
        {"*.", "README", true},
        {"*.", "read.me", false},
        // A dot before a wildcard or at the end also matches the end of the name.
        {"READ.*", "READ", true},
        {"READ.*", "read.me", true},
        {"READ.*", "READER", false},
        {"READ.", "READ", true},
        // "?" is one character, none at a dot or at the end, and never the dot itself.
        {"???.TXT", "ABC.TXT", true},
        {"???.TXT", "A.TXT", true},
        {"???.TXT", "ABCD.TXT", false},
        {"A?C", "ABC", true},
        {"A?C", "A.C", false},
        {"A?", "A", true},
        {"?", "", true},
        {"?", "AB", false},
        {"07??.DEF", "0701.DEF", true},
        {"07??.DEF", "0801.DEF", false},
        // Stars inside the name.
        {"*A*B", "xaYb", true},
        {"*A*B", "xaYbc", false},
        {"A*", "A", true},
        // Literal text only.
        {"PLD.INI", "pld.ini", true},
        {"PLD.INI", "pld.ini2", false},
        {"", "x", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.name);
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches);
    }
}

TEST(WildcardMatchTest, ManyStarsAgainstALongNameFinishAndFail)
{
    // A backtracking matcher would take exponential time here.
    const std::string name(200, 'a');
    EXPECT_FALSE(MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
    EXPECT_TRUE(MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*a*a*a", name));
}

} // namespace
} // namespace pld
