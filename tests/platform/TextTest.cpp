/*
 * Checks that LeadingInteger reads the leading integer of a text the way atoi does, and that a
 * number beyond the range of int comes back as INT_MAX or INT_MIN.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace pld {
namespace {

TEST(TextTest, LeadingIntegerReadsAsAtoiDoesAndANumberThatDoesNotFitCountsAsTheLimit)
{
    // The last case has a NUL between two digits, so the read must stop at the NUL rather than run
    // on over the whole std::string.
    struct Case {
        std::string text;
        int expected;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"  \t17 apples", 17},
        {"+8", 8},
        {"-12x", -12},
        {"101;", 101},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999999", INT_MIN},
        {std::string("5\0" "9", 3), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadingInteger(c.text), c.expected) << c.text;
}

} // namespace
} // namespace pld
