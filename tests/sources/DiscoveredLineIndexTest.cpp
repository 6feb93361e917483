/*
 * Checks DiscoveredLineIndex against a std::map used as a model, over long random runs of
 * KeepSmallest, Replace and Erase. The map gets the same rules: try_emplace then keep the lower
 * value for KeepSmallest, and update only an existing entry for Replace. A second test checks that
 * an empty index answers npos and takes changes before any insertion or after Reserve.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>

#include "sources/DiscoveredLineIndex.h"

namespace pld::test {

namespace {

// Long runs of inserts, replacements and erasures over a few hundred lines fill the small
// table in clusters that wrap around its end, where erasing has to move slots back.
TEST(DiscoveredLineIndexTest, AgreesWithAnOrderedMapOverAnyInsertsAndErasures)
{
    // std::deque::push_back never relocates existing elements, unlike std::vector growing.
    std::deque<std::string> lines; // the views must not move
    for (int i = 0; i < 300; ++i)
        lines.push_back(i % 7 == 0 ? std::string() + char('a' + i % 26) : "line " + std::to_string(i * 7919));
    lines.push_back("");

    // A fixed seed makes every run, and so any failing step, reproducible.
    std::mt19937 random(3);
    DiscoveredLineIndex index;
    std::map<std::string, std::size_t> expected;
    for (int step = 0; step < 20000; ++step) {
        const std::string& line = lines[random() % lines.size()];
        const std::size_t value = random() % 1000;
        switch (random() % 4) {
        // Two of the four choices insert, so inserts outnumber replacements and erasures and the
        // table stays full enough to form clusters.
        case 0:
        case 1: {
            index.KeepSmallest(line, value);
            const auto [found, inserted] = expected.try_emplace(line, value);
            if (!inserted && value < found->second)
                found->second = value;
            break;
        }
        case 2:
            index.Replace(line, value);
            if (const auto found = expected.find(line); found != expected.end())
                found->second = value;
            break;
        default:
            index.Erase(line);
            expected.erase(line);
        }
        // Every 97 steps every line is probed, including lines that are absent and must answer
        // npos.
        if (step % 97 == 0) {
            for (const std::string& probe : lines) {
                const auto found = expected.find(probe);
                ASSERT_EQ(index.Find(probe), found == expected.end() ? DiscoveredLineIndex::npos : found->second)
                    << "step " << step << ", line \"" << probe << "\"";
            }
        }
    }
}

TEST(DiscoveredLineIndexTest, AnEmptyIndexFindsNothingAndIgnoresChanges)
{
    DiscoveredLineIndex index;
    // Replace must not insert a missing line, and Erase of a missing line does nothing.
    index.Replace("A", 1);
    index.Erase("A");
    EXPECT_EQ(index.Find("A"), DiscoveredLineIndex::npos);
    index.Reserve(1000);
    EXPECT_EQ(index.Find(""), DiscoveredLineIndex::npos);
    index.KeepSmallest("", 5);
    EXPECT_EQ(index.Find(""), 5u);
    EXPECT_EQ(index.Find(std::string_view()), 5u) << "an empty view with no text is the same line";
}

} // namespace

} // namespace pld::test
