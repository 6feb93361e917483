#include "TerminalText.h"

#include <gtest/gtest.h>

namespace pld {
namespace {

TEST(TerminalTextTest, ControlCharactersAreShownAndTextComesOutAsUtf8)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"F:\\PLD (Head office)", "F:\\PLD (Head office)"},
        {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"\x1B[2J\x1B[H", "\\x1B[2J\\x1B[H"},
        {"a\tb\rc\nd\x7F", "a\\x09b\\x0Dc\\x0Ad\\x7F"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        // The servers' code page: accented letters and the euro sign become UTF-8, and its
        // unassigned bytes, which stand for C1 controls, are shown.
        {"Caf\xE9 \x80 \x9B", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\xBA"},
        {"\x81\x8D\x8F\x90\x9D", "\\x81\\x8D\\x8F\\x90\\x9D"},
        // UTF-8 as typed on the command line stays; C1 controls written in UTF-8 are shown.
        {"Caf\xC3\xA9 \xD1\x80", "Caf\xC3\xA9 \xD1\x80"},
        {"\xC2\x9B" "31m \xC2\x9D", "\\x9B31m \\x9D"},
        // Bytes that are no UTF-8 (a cut sequence, an encoded surrogate) are read as the code page.
        {"\xC3", "\xC3\x83"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerminalText(c.text), c.shown) << c.text;
}

TEST(TerminalTextTest, MessagesKeepTheirLineBreaksOnly)
{
    EXPECT_EQ(TerminalText("\"F:\\X\"\n\nNot a valid installation.\r\x1B[1A", LineBreaks::Keep),
              "\"F:\\X\"\n\nNot a valid installation.\\x0D\\x1B[1A");
}

} // namespace
} // namespace pld
