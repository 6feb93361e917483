#include "platform/TextLineSplitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pld {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;

constexpr std::size_t kNoLimit = std::size_t{1} << 20;

struct Line {
    std::string text;
    std::uint64_t end; // where the line ends in the text, its line end not counted

    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out)
{
    *out << ::testing::PrintToString(line.text) << " ending at " << line.end;
}

struct Split {
    std::vector<Line> lines;
    bool accepted = true;
};

// The text cut before each of `cuts` (ascending) and handed piece by piece, the last one
// marked last.
Split SplitAt(std::string_view text, const std::vector<std::size_t>& cuts, std::size_t longestLine = kNoLimit)
{
    TextLineSplitter splitter(longestLine);
    Split result;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(text.size());
    for (std::size_t i = 0; i < ends.size() && result.accepted; ++i) {
        result.accepted = splitter.Split(text.substr(from, ends[i] - from), i + 1 == ends.size(),
                                         [&](std::string_view line) {
                                             result.lines.push_back({std::string(line), splitter.LineEnd()});
                                         });
        from = ends[i];
    }
    return result;
}

// Cuts into pieces of `size` bytes, the last one possibly shorter or empty.
std::vector<std::size_t> EverySize(std::size_t textSize, std::size_t size)
{
    std::vector<std::size_t> cuts;
    for (std::size_t at = size; at <= textSize; at += size)
        cuts.push_back(at);
    return cuts;
}

struct LineCase {
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.text);
}

class TextLineSplitterTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLineSplitterTest, GivesTheSameLinesAndEndsHoweverTheTextIsCut)
{
    const LineCase& c = GetParam();
    // Whole: every line a view of the text, ending where its view ends.
    TextLineSplitter whole(kNoLimit);
    std::vector<Line> expected;
    EXPECT_TRUE(whole.Split(c.text, true, [&](std::string_view line) {
        EXPECT_TRUE(line.data() >= c.text.data() && line.data() + line.size() <= c.text.data() + c.text.size());
        EXPECT_EQ(whole.LineEnd(), static_cast<std::uint64_t>(line.data() + line.size() - c.text.data()));
        expected.push_back({std::string(line), whole.LineEnd()});
    }));
    std::vector<std::string> texts;
    for (const Line& line : expected)
        texts.push_back(line.text);
    EXPECT_EQ(texts, c.lines);

    for (std::size_t size = 1; size <= c.text.size() + 1; ++size) {
        const Split pieces = SplitAt(c.text, EverySize(c.text.size(), size));
        EXPECT_TRUE(pieces.accepted);
        EXPECT_EQ(pieces.lines, expected) << "pieces of " << size;
    }
    std::mt19937 random(42);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at <= c.text.size(); ++at) {
            if (random() % 3 == 0)
                cuts.push_back(at); // empty pieces too
        }
        EXPECT_EQ(SplitAt(c.text, cuts).lines, expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineSplitterTest,
    ::testing::Values(LineCase{"", {}}, LineCase{"one", {"one"}}, LineCase{"one\n", {"one"}},
                      LineCase{"one\r\ntwo\r\n", {"one", "two"}}, LineCase{"a\nb\r\nc", {"a", "b", "c"}},
                      // Empty lines are lines; nothing follows the last LF.
                      LineCase{"\n\r\n\n", {"", "", ""}},
                      // A CR is part of the line unless the LF follows it.
                      LineCase{"a\rb\r\r\nc\r", {"a\rb\r", "c\r"}}, LineCase{"\r", {"\r"}},
                      LineCase{"x\0y\n\0\r\n\0"s, {"x\0y"s, "\0"s, "\0"s}},
                      LineCase{std::string(300, 'L') + "\r\nshort", {std::string(300, 'L'), "short"}}));

TEST(TextLineSplitterLimitTest, ALineBeyondTheLimitEndsTheSplittingAfterTheLinesBefore)
{
    // The limit counts the bytes before the LF, a CR among them.
    const std::string text = "abcd\nabc\r\nabcde\nafter\n";
    for (std::size_t size = 1; size <= text.size(); ++size) {
        SCOPED_TRACE(size);
        const Split split = SplitAt(text, EverySize(text.size(), size), 4);
        EXPECT_FALSE(split.accepted);
        EXPECT_THAT(split.lines, ElementsAre(Line{"abcd", 4}, Line{"abc", 8}));
    }
    // Unfinished at the end too.
    EXPECT_FALSE(SplitAt("ab\nabcde", {}, 4).accepted);
    EXPECT_TRUE(SplitAt("ab\nabcd", {}, 4).accepted);

    TextLineSplitter splitter(2);
    int lines = 0;
    EXPECT_FALSE(splitter.Split("abc", false, [&](std::string_view) { ++lines; }));
    EXPECT_FALSE(splitter.Split("\nab\n", true, [&](std::string_view) { ++lines; })) << "nothing more is split";
    EXPECT_EQ(lines, 0);
}

} // namespace
} // namespace pld
