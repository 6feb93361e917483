/*
 * Checks that VariantToText turns each kind of DbaseValue into its display text: nothing becomes
 * empty text, numbers get two decimals, booleans get upper-case words, dates follow the given date
 * form and strings lose surrounding white space. The first test runs a table of cases against one
 * month/day/year form with "/". The second runs one date through three forms.
 */
#include "sources/PredefinedList.h"

#include <gtest/gtest.h>

#include "support/DateFormats.h"

#include "model/CDateFormat.h"

namespace pld {
namespace {

TEST(VariantToTextTest, EachValueTypeHasItsText)
{
    // Order "0" with "/" gives month/day/year, as the DbaseDate case below shows.
    const CDateFormat usual = test::DateFormatWith("/", "0");
    struct Case {
        DbaseValue value;
        const char* text;
    };
    // 20480.756 rounds to 20480.76, 1e15 prints in full without an exponent, and a string of
    // spaces trims down to empty text. The last string's bytes come back unchanged.
    const Case cases[] = {
        {std::monostate{}, ""},
        {2.0, "2.00"},
        {1234.0, "1234.00"},
        {20480.756, "20480.76"},
        {-3.5, "-3.50"},
        {1e15, "1000000000000000.00"},
        {true, "TRUE"},
        {false, "FALSE"},
        {DbaseDate{1998, 7, 4}, "07/04/1998"},
        {std::string(" \t Editor Pro \r\n"), "Editor Pro"},
        {std::string("   "), ""},
        {std::string("Caf\xE9"), "Caf\xE9"},
    };
    for (const Case& c : cases) {
        // Each failure names the text it expected, so the failing case can be picked out of the
        // loop.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VariantToText(c.value, usual), c.text);
    }
}

TEST(VariantToTextTest, DatesFollowTheUsersDateForm)
{
    const DbaseValue date = DbaseDate{2001, 2, 3};
    EXPECT_EQ(VariantToText(date, test::DateFormatWith(".", "1")), "03.02.2001");
    EXPECT_EQ(VariantToText(date, test::DateFormatWith("-", "2")), "2001-02-03");
    EXPECT_EQ(VariantToText(date, test::DateFormatWith("/", "0")), "02/03/2001");
}

} // namespace
} // namespace pld
