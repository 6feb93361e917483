#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

// The regional settings as Windows keeps them: pictures and field orders of its own.
namespace pld {
namespace {

TEST(RegionalSettings, ReadsTheUnitedStatesLocale)
{
    const RegionalSettings settings = RegionalSettings::FromLocale("en-US");
    EXPECT_EQ(settings.shortDatePattern, "M/d/yyyy");
    EXPECT_EQ(settings.dateSeparator, "/");
    EXPECT_EQ(settings.dateOrder, "0");
    EXPECT_EQ(settings.abbreviatedMonths[0], "Jan");
    EXPECT_EQ(settings.abbreviatedMonths[11], "Dec");
    EXPECT_EQ(settings.timeSeparator, ":");
    EXPECT_EQ(settings.currencySymbol, "$");
    EXPECT_EQ(settings.decimalSeparator, ".");
}

TEST(RegionalSettings, ReadsAGermanLocaleInTheCodePage)
{
    const RegionalSettings settings = RegionalSettings::FromLocale("de-DE");
    EXPECT_EQ(settings.shortDatePattern, "dd.MM.yyyy");
    EXPECT_EQ(settings.dateSeparator, ".");
    EXPECT_EQ(settings.dateOrder, "1");
    EXPECT_EQ(settings.abbreviatedMonths[2], "M\xe4r"); // "März" in Windows-1252
    EXPECT_EQ(settings.currencySymbol, "\x80");       // the euro sign's byte
    EXPECT_EQ(settings.decimalSeparator, ",");
}

} // namespace
} // namespace pld
