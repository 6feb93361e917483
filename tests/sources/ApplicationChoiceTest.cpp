/*
 * Checks the helpers used to choose applications for distribution. They read each server's
 * Applications count to find the fullest server and the selection limit it leaves, and build the
 * over-limit messages from that count. They also produce the sorted list offered for checking,
 * mark checked names as selected with one licence entry per server, and split and apply the
 * view/hide filter to records and their cache entries. Each fixture test fills a CAppDefList
 * through Fill, calls one helper and compares the records it changed.
 */
#include "sources/ApplicationChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "sources/CAutoDiscCache.h"
#include "support/SiteBuilder.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

// Input for one definition. By default a record is visible, unselected and has cacheIndex -1,
// meaning it has no entry in an auto-discovery cache, as the filter test's browsed record shows.
struct Record {
    std::string name;
    std::string code = "APP";
    int visible = 1;
    int selected = 0;
    int cacheIndex = -1;
};

class ApplicationChoiceTest : public ::testing::Test {
protected:
    // Adds one record per entry in order, so the first lands in slot 1. A failed ASSERT_NE in this
    // void helper returns only from the helper, and the calling test carries on.
    void Fill(const std::vector<Record>& records)
    {
        for (const Record& r : records) {
            auto record = m_list.NewRecord();
            record->m_strName = r.name;
            record->m_strCode = r.code;
            record->m_bVisible = r.visible;
            record->m_bSelected = r.selected;
            record->m_nCacheIndex = r.cacheIndex;
            ASSERT_NE(m_list.Add(std::move(record)), 0);
        }
    }

    test::TestPlatform m_platform;
    CDateFormat m_dateFormat;
    // Declared after the platform and date format it is built from; members initialise in
    // declaration order, so both exist first.
    CAppDefList m_list{m_platform.Get(), m_dateFormat};
};

TEST_F(ApplicationChoiceTest, TheFullestServerOfTheGroupSetsTheLimit)
{
    struct Case {
        std::vector<std::string> values; // "" for a server without the key
        int largest;
        int limit;
    };
    // Each case also gets one server, F:\GONE, that cannot be reached. The limit is 101 minus the
    // largest count: 101 - 37 gives 64, a group with no counts gives 101, and a largest count of
    // 101 gives 0.
    const std::vector<Case> cases = {
        {{"1", "37", "12"}, 37, 64},
        {{"", ""}, 0, 101},
        {{}, 0, 101},
        {{"-5"}, 0, 101},        // never below 0
        {{"12abc", "x"}, 12, 89}, // read as the C library reads a number
        {{"101"}, 101, 0},
    };
    for (const Case& c : cases) {
        test::SiteBuilder site;
        test::TestPlatform platform(site.Drives());
        std::vector<std::string> servers;
        for (size_t i = 0; i < c.values.size(); ++i) {
            test::SiteServer server;
            // With omitApplications set, a server gets an Applications line only when the case
            // gives it a value.
            server.omitApplications = true;
            if (!c.values[i].empty())
                server.extraPldIniLines.push_back("Applications=" + c.values[i]);
            servers.push_back(site.AddServer("SRV" + std::to_string(i + 1), server));
        }
        // A server that cannot be reached counts as one without definitions.
        servers.push_back("F:\\GONE");
        const int largest = LargestServerApplications(platform.Get().profile, servers);
        EXPECT_EQ(largest, c.largest);
        EXPECT_EQ(SelectionLimit(largest), c.limit);
    }
}

// A largest count of 37 is reported as 36 definitions already held, one fewer, and leaves a limit
// of 64, so 65 checked is over by 1. A largest count of 0 reports 0 held, and 102 checked against
// its limit of 101 is again over by 1.
TEST_F(ApplicationChoiceTest, TheLimitMessagesCountTheDefinitionsOnTheFullestServer)
{
    EXPECT_EQ(SelectAllOverLimitMessage(37),
              "There is a limit of 100 user defined applications allowed for each Pellucidor server. The selected "
              "server group contains a server that already has 36 user defined applications. You may manually "
              "select up to 64 applications.");
    EXPECT_EQ(CheckedOverLimitMessage(37, 65),
              "There is a limit of 100 user defined applications allowed for each Pellucidor server. The selected "
              "server group contains a server that already has 36 user defined applications. There are 65 "
              "applications selected for distribution. Please reduce the count of selected applications by 1. ");
    // Servers without a count hold no definitions, not -1.
    EXPECT_EQ(DefinitionsOnFullestServer(0), 0);
    EXPECT_NE(CheckedOverLimitMessage(0, 102).find("already has 0 user"), std::string::npos);
}

TEST_F(ApplicationChoiceTest, TheListSkipsTheProductsOwnAndHiddenDefinitionsAndSortsWithoutCase)
{
    // Only visible records are listed, and the record coded pld is left out even though it is
    // visible. Names sort ignoring case, beta keeps its place before Beta as they were added, and
    // checked mirrors each record's selection flag.
    Fill({{"zeta", "Z", 1, 1},
          {"Pellucidor", "pld", 1, 0},
          {"Alpha", "A"},
          {"hidden", "H", 0, 1},
          {"beta", "B1"},
          {"Beta", "B2", 1, 1},
          {"Own", "PLD", 0, 0}});
    const std::vector<ListedDefinition> listed = ListedDefinitions(m_list);
    std::vector<std::string> names;
    std::vector<bool> checks;
    for (const ListedDefinition& entry : listed) {
        names.push_back(entry.name);
        checks.push_back(entry.checked);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Beta", "zeta"}));
    EXPECT_EQ(checks, (std::vector<bool>{false, false, true, true}));
}

TEST_F(ApplicationChoiceTest, CheckedNamesSelectTheFirstRecordOfThatNameWithALicenceEntryPerServer)
{
    Fill({{"Editor", "E1"}, {"Editor", "E2"}, {"Calc", "C", 1, 1}, {"editor", "E3"}});
    m_list.GetAt(3)->m_astrLicenseServers = {"F:\\OLD"};
    m_list.GetAt(3)->m_anLicenseCounts = {5};
    // Resets every record, including the licence servers and counts given to slot 3, so the
    // selection below starts from nothing.
    ClearSelections(m_list);
    for (int slot = 1; slot <= m_list.GetCount(); ++slot) {
        EXPECT_EQ(m_list.GetAt(slot)->m_bSelected, 0);
        EXPECT_TRUE(m_list.GetAt(slot)->m_astrLicenseServers.empty());
        EXPECT_TRUE(m_list.GetAt(slot)->m_anLicenseCounts.empty());
    }

    // Two records are selected, Editor and Calc: the repeated name selects only its first record,
    // and only once, while Missing matches nothing. Each selected record gets the server list with
    // a zero count per server.
    const std::vector<std::string> servers = {"F:\\SRV1", "F:\\SRV2"};
    // Both entries named Editor are checked: the first record only, and once.
    EXPECT_EQ(SelectCheckedDefinitions(m_list, {"Editor", "Editor", "Calc", "Missing"}, servers), 2);
    EXPECT_EQ(m_list.GetAt(1)->m_bSelected, 1);
    EXPECT_EQ(m_list.GetAt(1)->m_astrLicenseServers, servers);
    EXPECT_EQ(m_list.GetAt(1)->m_anLicenseCounts, (std::vector<unsigned int>{0, 0}));
    EXPECT_EQ(m_list.GetAt(2)->m_bSelected, 0);
    EXPECT_EQ(m_list.GetAt(3)->m_astrLicenseServers, servers);
    // The name is compared exactly.
    EXPECT_EQ(m_list.GetAt(4)->m_bSelected, 0);
    // No checked names select nothing and return 0.
    EXPECT_EQ(SelectCheckedDefinitions(m_list, {}, servers), 0);
}

TEST_F(ApplicationChoiceTest, TheFilterSetsVisibilityAndTheFlagOfTheCacheEntry)
{
    // A server folder to hold the cache. Entry 0 starts flagged 1 and entry 1 flagged 0, matching
    // the cache indexes 0 and 1 of the records filled below.
    test::TempDir dir;
    dir.Write("SRV/SYSTEM/PLD.INI", "[Pellucidor]\r\n");
    const std::string server = (dir.Path() / "SRV").string();
    CAutoDiscCache cache(m_platform.Get(), server);
    cache.AddEntry("1;C:\\A;A.EXE;19970301;1;;;Acme;;;0409");
    cache.AddEntry("0;C:\\B;B.EXE;19970301;1;;;Bee;;;0409");
    cache.Discard();
    Fill({{"Acme[A.EXE]", "A", 1, 0, 0}, {"Bee[B.EXE]", "B", 0, 0, 1}, {"Browsed", "C", 1, 0, -1}});

    // Names are split by each record's visibility, in record order; the browsed record counts even
    // though it has no cache entry.
    FilterNames names = SplitByVisibility(m_list);
    EXPECT_EQ(names.view, (std::vector<std::string>{"Acme[A.EXE]", "Browsed"}));
    EXPECT_EQ(names.hide, (std::vector<std::string>{"Bee[B.EXE]"}));

    // Names in the first list become visible and those in the second are hidden. bee[b.exe] still
    // matches Bee[B.EXE], so matching ignores case, and Unknown matches nothing. The flag at the
    // start of each record's cache entry follows its new visibility; the browsed record, at index
    // -1, touches no entry.
    ApplyFilter(m_list, &cache, {{"bee[b.exe]", "Unknown"}, {"Acme[A.EXE]", "Browsed"}});
    EXPECT_EQ(m_list.GetAt(1)->m_bVisible, 0);
    EXPECT_EQ(m_list.GetAt(2)->m_bVisible, 1);
    EXPECT_EQ(m_list.GetAt(3)->m_bVisible, 0);
    EXPECT_EQ(cache.GetEntry(0), "0;C:\\A;A.EXE;19970301;1;;;Acme;;;0409");
    EXPECT_EQ(cache.GetEntry(1), "1;C:\\B;B.EXE;19970301;1;;;Bee;;;0409");
    // Without a cache only the records change.
    ApplyFilter(m_list, nullptr, {{"Acme[A.EXE]"}, {}});
    EXPECT_EQ(m_list.GetAt(1)->m_bVisible, 1);
    cache.Discard();
}

// Any semicolon, wherever it stands, gives Separator; a match with a listed name in any letter
// case gives Duplicate; and the empty name gives None. A leading space is kept, so " Calc" differs
// from Calc and is accepted.
TEST(CheckBrowsedNameTest, EmptyDuplicateOrSeparatorAsksAgainOrDrops)
{
    const std::vector<std::string> listed = {"Acme Editor", "Calc"};
    struct Case {
        std::string name;
        BrowsedName expected;
    };
    for (const Case& c : std::vector<Case>{{"", BrowsedName::None},
                                           {"acme EDITOR", BrowsedName::Duplicate},
                                           {"Acme Editor 2", BrowsedName::Accepted},
                                           {"Acme;Editor", BrowsedName::Separator},
                                           {";", BrowsedName::Separator},
                                           {"Calc;", BrowsedName::Separator},
                                           {" Calc", BrowsedName::Accepted}})
        EXPECT_EQ(CheckBrowsedName(c.name, listed), c.expected) << c.name;
    // With nothing listed, no name can be a duplicate.
    EXPECT_EQ(CheckBrowsedName("Calc", {}), BrowsedName::Accepted);
}

} // namespace
} // namespace pld
