#include "platform/LanguageNames.h"

#include <gtest/gtest.h>

namespace pld {
namespace {

TEST(LanguageNamesTest, NamesLanguageAndRegionInEnglish)
{
    const struct {
        std::uint16_t id;
        const char* name;
    } cases[] = {
        {0x0409, "English (United States)"},
        {0x0809, "English (United Kingdom)"},
        {0x0407, "German (Germany)"},
        {0x040c, "French (France)"},
        {0x0411, "Japanese (Japan)"},
        // The traditional sort order is a keyword of the locale, not part of the name.
        {0x040a, "Spanish (Spain)"},
        // Any identifier whose primary language is the neutral one.
        {0x0000, "Language Neutral"},
        {0x0400, "Language Neutral"},
        {0x0800, "Language Neutral"},
        // Not a language.
        {0xffff, ""},
        {0x03ff, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageName(c.id), c.name) << std::hex << c.id;
}

TEST(LanguageNamesTest, NamesAreInTheAnsiCodePage)
{
    // Norwegian Bokmål: ICU names it with "å", which is byte 0xE5.
    EXPECT_EQ(LanguageName(0x0414), "Norwegian Bokm\xe5l (Norway)");
}

} // namespace
} // namespace pld
