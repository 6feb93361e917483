/*
 * Tests how license sets are made from the selected application definitions, edited, written back,
 * and shown as rows and counts. MakeLicenseSets copies definitions into sets, the find, set and
 * show helpers work on those copies, and only ApplyLicenseSets changes the list, matching sets to
 * definitions by name. Names and server paths are compared exactly in every case tested, including
 * case and a trailing separator. Count edits are checked against a limit of 5000, with a message
 * only when the digits go over it.
 */
#include "distribute/LicenseSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/CAppDefList.h"
#include "model/ServerFixture.h"

namespace pld {

// Lets gtest print a row as {count, "location", "server"} when an equality check on rows fails.
void PrintTo(const LicenseRow& row, std::ostream* out)
{
    *out << "{" << row.count << ", \"" << row.location << "\", \"" << row.server << "\"}";
}

namespace {

using test::ServerFixture;
using test::ShownMessage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LicenseSetTest : public ServerFixture {
protected:
    // Every record gets the same two servers, so its counts line up with F:\PLD, then G:\PLD.
    void Add(CAppDefList& list, std::string_view name, bool selected, std::vector<unsigned int> counts)
    {
        auto record = list.NewRecord();
        record->m_strName = name;
        record->m_bSelected = selected;
        record->m_astrLicenseServers = {"F:\\PLD", "G:\\PLD"};
        record->m_anLicenseCounts = std::move(counts);
        list.Add(std::move(record));
    }
};

TEST_F(LicenseSetTest, SetsCopySelectedDefinitionsAndGoBackByNameOnOk)
{
    CAppDefList list(GetPlatform(), m_dateFormat);
    Add(list, "Editor", true, {1, 2});
    Add(list, "Paint", false, {3, 4});
    Add(list, "Spreadsheet", true, {5, 6});

    // Only the two selected definitions become sets, in list order: Editor, then Spreadsheet.
    std::vector<CLicenseSet> sets = MakeLicenseSets(list);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].m_strName, "Editor");
    EXPECT_THAT(sets[1].m_anCounts, ElementsAre(5, 6));
    EXPECT_THAT(sets[1].m_astrServers, ElementsAre("F:\\PLD", "G:\\PLD"));

    // Editing a set leaves the definition alone until the dialog ends with OK.
    ASSERT_NE(FindLicenseSet(sets, "Spreadsheet"), nullptr);
    // Names are matched case by case, so the lower-case spelling finds nothing.
    EXPECT_EQ(FindLicenseSet(sets, "spreadsheet"), nullptr);
    EXPECT_TRUE(SetLicenseCount(*FindLicenseSet(sets, "Spreadsheet"), "G:\\PLD", 5000));
    // Server paths are matched exactly too, so the lower-case path changes nothing and the call
    // returns false.
    EXPECT_FALSE(SetLicenseCount(sets[0], "g:\\pld", 7));
    EXPECT_THAT(list.GetAt(3)->m_anLicenseCounts, ElementsAre(5, 6));

    // Applying goes by name: Paint, which is not selected, keeps 3 and 4, and Spreadsheet takes
    // 5000 at its second server.
    ApplyLicenseSets(sets, list);
    EXPECT_THAT(list.GetAt(1)->m_anLicenseCounts, ElementsAre(1, 2));
    EXPECT_THAT(list.GetAt(2)->m_anLicenseCounts, ElementsAre(3, 4));
    EXPECT_THAT(list.GetAt(3)->m_anLicenseCounts, ElementsAre(5, 5000));
    // The total sums the set's counts: 5 + 5000 = 5005.
    EXPECT_EQ(TotalLicensesText(sets[1]), "There are currently 5005 licenses assigned to this application.");
    EXPECT_EQ(LicenseDialogTitle("Spreadsheet"), "License Details for Spreadsheet");
}

TEST_F(LicenseSetTest, RowsShowLocationsAndLeaveOutTheSourceServerWhenItIsInTheGroup)
{
    const std::string servers[] = {ServerDirectory("A"), ServerDirectory("B"), ServerDirectory("C"),
                                   ServerDirectory("D"), ServerDirectory("E"), ServerDirectory("MISSING")};
    // The location is the text before ';'. "New York;01" gives New York, while "Paris" with no ';'
    // and ";03" give an empty name. An empty Location, a missing key or a missing server give the
    // placeholder.
    MakeServer("[Pellucidor]\r\nLocation=New York;01\r\n", "A");
    MakeServer("[Pellucidor]\r\nLocation=Paris\r\n", "B");
    MakeServer("[Pellucidor]\r\nLocation=;03\r\n", "C");
    MakeServer("[Pellucidor]\r\nLocation=\r\n", "D");
    MakeServer("[Pellucidor]\r\nVersion=2.8\r\n", "E");
    const CLicenseSet set{"Editor", {1, 2, 3, 4, 5, 6}, {std::begin(servers), std::end(servers)}};
    const std::vector<LicenseRow> all = {{1, "New York", servers[0]},
                                         {2, "", servers[1]},
                                         {3, "", servers[2]},
                                         {4, "<no location name defined>", servers[3]},
                                         {5, "<no location name defined>", servers[4]},
                                         {6, "<no location name defined>", servers[5]}};
    EXPECT_EQ(MakeLicenseRows(GetProfile(), set, false, servers[1]), all);

    std::vector<LicenseRow> withoutSource = all;
    withoutSource.erase(withoutSource.begin() + 1);
    // With the source server left out, only the Paris row at index 1 is dropped.
    EXPECT_EQ(MakeLicenseRows(GetProfile(), set, true, servers[1]), withoutSource);
    // Only the exact spelling of the short current server is left out.
    EXPECT_EQ(MakeLicenseRows(GetProfile(), set, true, servers[1] + "\\"), all);
}

TEST_F(LicenseSetTest, ChoosingAnotherDefinitionShowsItsCountsForTheSameRows)
{
    std::vector<LicenseRow> rows = {{1, "HQ", "F:\\PLD"}, {2, "NY", "G:\\PLD"}, {3, "LA", "H:\\PLD"}};
    const CLicenseSet other{"Paint", {40, 50}, {"G:\\PLD", "F:\\PLD"}};
    // Counts follow the server path, not the position: F:\PLD takes 50, the second count, G:\PLD
    // takes 40, and H:\PLD, absent from the set, takes 0.
    ShowLicenseCounts(rows, other);
    EXPECT_EQ(rows, (std::vector<LicenseRow>{{50, "HQ", "F:\\PLD"}, {40, "NY", "G:\\PLD"}, {0, "LA", "H:\\PLD"}}));
}

TEST_F(LicenseSetTest, EditedCountIsDigitsOnlyUpToTheLimit)
{
    // Leading zeros are accepted: 0005000 is read as 5000, exactly at the limit.
    const std::pair<std::string, unsigned int> accepted[] = {{"0", 0}, {"5000", 5000}, {"0005000", 5000}, {"42", 42}};
    for (const auto& [text, count] : accepted)
        EXPECT_EQ(AcceptLicenseCountEdit(GetPrompts(), text), count) << text;
    // Malformed text, including signs, spaces, decimals and a non-ASCII byte, is refused without
    // any message.
    for (const std::string text : {"", "12a", " 12", "-1", "+5", "1.5", "\xB2"})
        EXPECT_EQ(AcceptLicenseCountEdit(GetPrompts(), text), std::nullopt) << text;
    EXPECT_THAT(GetPrompts().Messages(), IsEmpty());

    const ShownMessage overLimit("License count cannot exceed the license limit of 5000", PromptIcon::Exclamation);
    // Values past 32 bits are refused with the limit message rather than wrapping; 4294967297
    // would wrap to 1.
    for (const std::string text : {"5001", "10000", "99999999999999999999", "4294967297"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AcceptLicenseCountEdit(GetPrompts(), text), std::nullopt);
        EXPECT_THAT(GetPrompts().Messages().back(), overLimit);
    }
    // One message per over-limit text, and none from the earlier refusals.
    EXPECT_EQ(GetPrompts().Messages().size(), 4u);
}

TEST(LicenseCounts, ExactServerPathFindsItsCount)
{
    const std::vector<std::string> servers = {"F:\\PLD", "G:\\PLD", "F:\\PLD"};
    // With F:\PLD listed twice, the first entry wins, giving 3 and not 5.
    EXPECT_EQ(FindLicenseCount(servers, {3, 4, 5}, "F:\\PLD"), 3u);
    EXPECT_EQ(FindLicenseCount(servers, {3, 4, 5}, "G:\\PLD"), 4u);
    EXPECT_EQ(FindLicenseCount(servers, {3, 4, 5}, "f:\\pld"), 0u);
    // A server past the end of the counts gets 0.
    EXPECT_EQ(FindLicenseCount(servers, {3}, "G:\\PLD"), 0u);
}

} // namespace
} // namespace pld
