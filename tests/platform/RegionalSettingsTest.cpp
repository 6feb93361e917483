/*
 * Checks that RegionalSettings read from a named locale give the C locale's date, time and number
 * formats, and that an unknown locale leaves the fields empty. It also checks that RandomSource
 * follows the C library sequence and that a reserved run of values matches the run the generator
 * would have given.
 */
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "support/System.h"

namespace pld {
namespace {

TEST(RegionalSettings, ReadsTheCLocale)
{
    // The same fields are checked against a Windows locale in another test.
    PLD_SKIP_ON_WINDOWS("Windows has no C locale (ReadsTheUnitedStatesLocale)");
    const RegionalSettings settings = RegionalSettings::FromLocale("C");
    EXPECT_EQ(settings.shortDatePattern, "MM/dd/yy");
    EXPECT_EQ(settings.dateSeparator, "/");
    EXPECT_EQ(settings.dateOrder, "0");
    // Month index 0 is January and index 11 is December.
    EXPECT_EQ(settings.abbreviatedMonths[0], "Jan");
    EXPECT_EQ(settings.abbreviatedMonths[11], "Dec");
    EXPECT_EQ(settings.timeSeparator, ":");
    EXPECT_EQ(settings.currencySymbol, ""); // the C locale has none
    EXPECT_EQ(settings.decimalSeparator, ".");
}

TEST(RegionalSettings, AnUnknownLocaleGivesNoSettings)
{
    // An unknown name gives empty fields rather than failing.
    const RegionalSettings settings = RegionalSettings::FromLocale("xx_NOWHERE.bogus");
    EXPECT_EQ(settings.shortDatePattern, "");
    EXPECT_EQ(settings.dateSeparator, "");
    EXPECT_EQ(settings.dateOrder, "");
    EXPECT_EQ(settings.timeSeparator, "");
}

TEST(RandomSource, GivesTheCLibrarySequence)
{
    // The generator the servers' tools use: seed 1 unless seeded, values 0 to 32767.
    RandomSource random;
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (const int expected : first)
        EXPECT_EQ(random.Next(), expected);

    // Seeding with 1 restarts the very sequence an unseeded generator gives.
    random.Seed(1);
    EXPECT_EQ(random.Next(), 41);
    // Even the largest seed keeps every value between 0 and kMax.
    random.Seed(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        const int value = random.Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, RandomSource::kMax);
    }
}

TEST(RandomSource, AReservedRunOfValuesIsTheOneTheGeneratorWouldHaveGiven)
{
    RandomSource random;
    // Reserve(3) returns a separate generator for the next three values and moves this one past
    // them, so 41, 18467 and 6334 go to reserved and 26500 comes next here.
    RandomSource reserved = random.Reserve(3);
    // The reserved values come in the generator's order, and the generator goes on after them.
    for (const int expected : {41, 18467, 6334})
        EXPECT_EQ(reserved.Next(), expected);
    EXPECT_EQ(random.Next(), 26500);
    // An empty reservation leaves random where it was, and reading past its run gives the value
    // random gives next.
    EXPECT_EQ(random.Reserve(0).Next(), 19169);
    EXPECT_EQ(random.Next(), 19169);
}

} // namespace
} // namespace pld
