/*
 * Checks the money helpers. ParseMoney turns typed text into whole cents under a given decimal
 * separator, or nullopt when it cannot. FormatMoney and StoredAmountFromCents write cents back
 * out, CentsFromStoredAmount reads the stored form and gives 0 for anything unusable, and
 * MoneySeparator picks the separator to use.
 */
#include "model/Money.h"

#include <gtest/gtest.h>

namespace pld {
namespace {

TEST(MoneyTest, ParsesWhatAUserTypes)
{
    struct Case {
        const char* text;
        char separator;
        std::optional<std::uint32_t> cents;
    };
    // Traced: "12.5" is 12 units and 5 tenths, 1250 cents; blank text is 0 and surrounding blanks
    // are dropped; a third decimal, a sign, a letter, the wrong separator or a second number after
    // blanks is refused; "123456789" and "42949673" fail on their integer part, while
    // "42949672.94" gives 4294967294.
    const Case cases[] = {
        {"12.5", '.', 1250},        {"12.05", '.', 1205},       {".5", '.', 50},
        {"", '.', 0},               {"   ", '.', 0},            {"  7", '.', 700},
        {"12,5", ',', 1250},        {"12.5", ',', std::nullopt}, {"12 50", '.', 1250},
        {"12.5  ", '.', 1250},      {"12.5 1", '.', std::nullopt}, {"12.", '.', 1200},
        {"12.345", '.', std::nullopt}, {"1a", '.', std::nullopt}, {"-1", '.', std::nullopt},
        {"123456789", '.', std::nullopt}, {"42949673", '.', std::nullopt},
        {"42949672.94", '.', 4294967294u},
        // These pass the integer limit but do not fit in 32 bits of cents.
        {"42949672.95", '.', std::nullopt}, {"42949672.99", '.', std::nullopt},
        {"00000001.10", '.', 110},
        // Only the first 18 characters count.
        {"1                 x", '.', 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMoney(c.text, c.separator), c.cents) << '"' << c.text << "\" with " << c.separator;
}

TEST(MoneyTest, FormatsAndStores)
{
    EXPECT_EQ(FormatMoney(0, '.'), "0.00");
    EXPECT_EQ(FormatMoney(5, '.'), "0.05");
    EXPECT_EQ(FormatMoney(1234, ','), "12,34");
    // kNoMoney prints as a bare 0, not as 0.00.
    EXPECT_EQ(FormatMoney(kNoMoney, '.'), "0");

    EXPECT_EQ(CentsFromStoredAmount("12.5"), 1250u);
    EXPECT_EQ(CentsFromStoredAmount("0.29"), 29u);
    EXPECT_EQ(CentsFromStoredAmount("0"), 0u);
    EXPECT_EQ(CentsFromStoredAmount("junk"), 0u);
    EXPECT_EQ(CentsFromStoredAmount("-3"), 0u);
    EXPECT_EQ(StoredAmountFromCents(1250), "12.50");
    EXPECT_EQ(StoredAmountFromCents(29), "0.29");
    EXPECT_EQ(StoredAmountFromCents(0), "0");
    // Empty input falls back to '.', and ",." gives its first character, ','.
    EXPECT_EQ(MoneySeparator(""), '.');
    EXPECT_EQ(MoneySeparator(",."), ',');
}

} // namespace
} // namespace pld
