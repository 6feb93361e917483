/*
 * Tests loading, editing and saving of the server groups kept in a server's PLD.INI, on a test
 * platform whose drive F: is a folder of the test. Load puts a temporary group first, then one
 * group per stored ServerGroupN section, and returns the last selected group's name through its
 * second argument. Save writes the groups in list order, numbered again from 1. When a group's
 * content cannot be stored it shows one message and writes nothing. The tests read the file back
 * both as text and through the platform's INI functions.
 */
#include "app/CServerGroupList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <tuple>

#include "app/DuplicatePreference.h"
#include "support/TempDir.h"
#include "support/TestPlatform.h"

namespace pld {
namespace {

using test::ShownMessage;

constexpr const char* kIni = "F:\\PLD\\SYSTEM\\PLD.INI";

// A server F:\PLD whose PLD.INI the test writes and reads back.
class ServerGroupListTest : public testing::Test {
protected:
    // root is declared before platform, so Drives() can write into it; F: also gets a UNC name
    // here.
    ServerGroupListTest() : platform(Drives()), groups(platform.Get()) {}

    DriveTable Drives()
    {
        DriveTable drives;
        drives.Map('F', root.Path() / "f", "\\\\SERVER\\SHARE");
        root.Write("f/PLD/LOGS/.keep", "");
        root.Write("f/PLD/SYSTEM/.keep", "");
        return drives;
    }

    void WriteIni(const std::string& text)
    {
        root.Write("f/PLD/SYSTEM/PLD.INI", text);
        // Drops what the platform has already read from the INI, so the next read sees the new
        // text.
        platform.ProfileEngine().ForgetAll();
    }
    std::string ReadIni() const { return root.Read("f/PLD/SYSTEM/PLD.INI"); }

    std::vector<std::string> SectionNames()
    {
        // No size limit, so these helpers see whole sections, unlike the section buffer Load reads
        // through.
        return platform.Ini().GetSectionNames(kIni, std::numeric_limits<size_t>::max());
    }
    std::vector<std::string> Section(const std::string& name)
    {
        return platform.Ini().GetSection(kIni, name, std::numeric_limits<size_t>::max());
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& group : groups.Groups())
            names.push_back(group->m_strName);
        return names;
    }

    // Stored groups named G1 ... Gn, one server each.
    static std::string StoredGroups(int count)
    {
        // StoredGroups(2), for example, gives Groups=2 and sections ServerGroup1 (G1, server
        // F:\S1) and ServerGroup2 (G2, server F:\S2), each with an empty duplicate preference.
        std::string text = "[Server Groups]\r\nGroups=" + std::to_string(count) + "\r\n";
        for (int k = 1; k <= count; ++k)
            text += "[ServerGroup" + std::to_string(k) + "]\r\nName=G" + std::to_string(k) +
                    "\r\nAppDefDuplicateLocal=\r\nCount=1\r\nServer1=F:\\S" + std::to_string(k) + "\r\n";
        return text;
    }

    test::TempDir root;
    test::TestPlatform platform;
    CServerGroupList groups;
    std::string lastSelected;
};

TEST_F(ServerGroupListTest, LoadBuildsEachGroupFromItsSection)
{
    struct Case {
        const char* lines; // after Name=
        int duplicate;
        std::vector<std::string> servers;
    } cases[] = {
        {"AppDefDuplicateLocal=Ask\r\nCount=2\r\nServer1=F:\\PLD\r\nServer2=\\\\SERVER\\SHARE\\APPS", kDuplicateAsk,
         {"F:\\PLD", "\\\\SERVER\\SHARE\\APPS"}},
        // Server3 is passed over while the second server is expected.
        {"Count=2\r\nServer1=F:\\A\r\nServer3=F:\\C", kDuplicateNone, {"F:\\A"}},
        // An empty Server2 does not advance the expected number, so Server3 no longer matches.
        {"Count=3\r\nServer1=F:\\A\r\nServer2=\r\nServer3=F:\\C", kDuplicateNone, {"F:\\A"}},
        {"Count=1\r\nServer1=F:\\A\r\nServer2=F:\\B", kDuplicateNone, {"F:\\A"}},
        {"Server1=F:\\A", kDuplicateNone, {}}, // no Count
        {"Count=2\r\nServer2=F:\\B\r\nServer1=F:\\A", kDuplicateNone, {"F:\\A"}},
        // Server1 does not take the line of Server10.
        {"Count=2\r\nServer10=F:\\J\r\nServer1=F:\\A\r\nServer2=F:\\B", kDuplicateNone, {"F:\\A", "F:\\B"}},
        {"AppDefDuplicateLocal=  no OVERWRITE", kDuplicateNoOverwrite, {}},
        {"AppDefDuplicateLocal=Backup-overwrite", kDuplicateBackupOverwrite, {}},
        {"AppDefDuplicateLocal=overwrite", kDuplicateOverwrite, {}},
        {"AppDefDuplicateLocal=Overwrite all", kDuplicateNone, {}},
        {"AppDefDuplicateLocal=Sometimes", kDuplicateNone, {}},
    };
    const int count = static_cast<int>(std::size(cases));
    std::string text = "[Server Groups]\r\nGroups=" + std::to_string(count) + "\r\n";
    // Case k is stored as ServerGroup(k+1), named G(k+1), so the group at list position k+1 is
    // checked against cases[k].
    for (int k = 0; k < count; ++k)
        text += "[ServerGroup" + std::to_string(k + 1) + "]\r\nName=G" + std::to_string(k + 1) + "\r\n" + cases[k].lines + "\r\n";
    WriteIni(text + "[Database Manager]\r\nLastSelectedGroup=G2\r\n");

    // The out parameter gets LastSelectedGroup from the Database Manager section.
    groups.Load(kIni, lastSelected);

    EXPECT_EQ(lastSelected, "G2");
    EXPECT_EQ(groups.m_nStoredCount, count);
    // One more than the stored count for the temporary group, which comes first.
    ASSERT_EQ(groups.Groups().size(), static_cast<size_t>(count) + 1);
    const CServerGroup& temporary = *groups.Groups()[0];
    EXPECT_EQ(temporary.m_strName, "<Temporary Group>");
    EXPECT_EQ(temporary.m_nIndex, 0);
    EXPECT_TRUE(temporary.m_astrServers.empty());
    for (int k = 0; k < count; ++k) {
        SCOPED_TRACE(cases[k].lines);
        const CServerGroup& group = *groups.Groups()[static_cast<size_t>(k) + 1];
        EXPECT_EQ(group.m_strName, "G" + std::to_string(k + 1));
        // Each stored group's index equals its position in the list.
        EXPECT_EQ(group.m_nIndex, k + 1);
        EXPECT_EQ(group.m_nDuplicate, cases[k].duplicate);
        EXPECT_EQ(group.m_astrServers, cases[k].servers);
    }
}

TEST_F(ServerGroupListTest, MissingSectionIsSkippedAndTheRestSavedWithoutGap)
{
    WriteIni("[Server Groups]\r\nGroups=3\r\n"
             "[ServerGroup1]\r\nName=First\r\nAppDefDuplicateLocal=Ask\r\nCount=1\r\nServer1=F:\\A\r\n"
             "[ServerGroup3]\r\nName=Third\r\nAppDefDuplicateLocal=\r\nCount=1\r\nServer1=F:\\C\r\n");
    groups.Load(kIni, lastSelected);
    EXPECT_EQ(Names(), (std::vector<std::string>{"<Temporary Group>", "First", "Third"}));
    // Third takes index 2 after the gap, while the stored count still reports the 3 the file
    // claimed.
    EXPECT_EQ(groups.Groups()[2]->m_nIndex, 2);
    EXPECT_EQ(groups.m_nStoredCount, 3);

    ASSERT_TRUE(groups.Save(kIni, lastSelected));

    // Saving numbers the groups again, so Third moves to ServerGroup2 and the count drops to 2.
    EXPECT_EQ(platform.Ini().GetString(kIni, "Server Groups", "Groups"), "2");
    EXPECT_EQ(Section("ServerGroup2"),
              (std::vector<std::string>{"Name=Third", "AppDefDuplicateLocal=", "Count=1", "Server1=F:\\C"}));
    // No ServerGroup3 is left behind, and the selection section, absent before, is written last.
    EXPECT_EQ(SectionNames(), (std::vector<std::string>{"Server Groups", "ServerGroup1", "ServerGroup2", "Database Manager"}));
}

TEST_F(ServerGroupListTest, SavingAfterRemovalsDeletesTheLeftoverSections)
{
    // Other is a section the groups do not use.
    WriteIni(StoredGroups(5) + "[Other]\r\nKept=1\r\n");
    groups.Load(kIni, lastSelected);
    groups.Remove(groups.Find("G2"));
    groups.Remove(groups.Find("G4"));

    ASSERT_TRUE(groups.Save(kIni, lastSelected));

    EXPECT_EQ(platform.Ini().GetString(kIni, "Server Groups", "Groups"), "3");
    // ServerGroup4 and ServerGroup5 are deleted, while Other stays in place ahead of the selection
    // section added at the end.
    EXPECT_EQ(SectionNames(), (std::vector<std::string>{"Server Groups", "ServerGroup1", "ServerGroup2", "ServerGroup3",
                                                        "Other", "Database Manager"}));
    for (const auto& [section, name, server] : {std::tuple{"ServerGroup1", "G1", "F:\\S1"},
                                                std::tuple{"ServerGroup2", "G3", "F:\\S3"},
                                                std::tuple{"ServerGroup3", "G5", "F:\\S5"}}) {
        EXPECT_EQ(platform.Ini().GetString(kIni, section, "Name"), name);
        EXPECT_EQ(platform.Ini().GetString(kIni, section, "Server1"), server);
    }
}

TEST_F(ServerGroupListTest, SaveWritesTheStoredLayoutAndLoadReadsItBack)
{
    lastSelected = "left over";
    // With no file, Load leaves only the temporary group and clears the out parameter.
    groups.Load(kIni, lastSelected); // no file yet
    EXPECT_EQ(Names(), std::vector<std::string>{"<Temporary Group>"});
    EXPECT_EQ(groups.m_nStoredCount, 0);
    EXPECT_EQ(lastSelected, "");

    // Servers of the temporary group are never stored, as the reload below checks.
    groups.Groups()[0]->m_astrServers.push_back("F:\\PLD"); // never saved
    // Add splits its text on commas: the first field is the name and the rest are servers.
    CServerGroup* sales = groups.Add("Sales,F:\\PLD,\\\\SERVER\\SHARE\\APPS");
    sales->m_nDuplicate = kDuplicateAsk;
    groups.Add("Empty");
    ASSERT_TRUE(groups.Save(kIni, "Sales"));

    // An empty group still gets Count=0, and a group with no preference an empty
    // AppDefDuplicateLocal line.
    EXPECT_EQ(ReadIni(), "[ServerGroup1]\r\nName=Sales\r\nAppDefDuplicateLocal=Ask\r\nCount=2\r\n"
                         "Server1=F:\\PLD\r\nServer2=\\\\SERVER\\SHARE\\APPS\r\n"
                         "[ServerGroup2]\r\nName=Empty\r\nAppDefDuplicateLocal=\r\nCount=0\r\n"
                         "[Server Groups]\r\nGroups=2\r\n"
                         "[Database Manager]\r\nLastSelectedGroup=Sales\r\n");

    // A second list on the same platform, so what it reads depends only on the file.
    CServerGroupList reloaded(platform.Get());
    std::string reloadedSelection;
    reloaded.Load(kIni, reloadedSelection);
    EXPECT_EQ(reloadedSelection, "Sales");
    ASSERT_EQ(reloaded.Groups().size(), 3u);
    EXPECT_TRUE(reloaded.Groups()[0]->m_astrServers.empty());
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(reloaded.Groups()[i]->m_strName, groups.Groups()[i]->m_strName);
        EXPECT_EQ(reloaded.Groups()[i]->m_nDuplicate, groups.Groups()[i]->m_nDuplicate);
        EXPECT_EQ(reloaded.Groups()[i]->m_astrServers, groups.Groups()[i]->m_astrServers);
    }
}

TEST_F(ServerGroupListTest, TemporaryGroupAsLastSelectedKeepsTheStoredValue)
{
    struct Case {
        const char* selected;
        const char* stored;
    } cases[] = {
        {"<Temporary Group>", "G1"},
        {"G2", "G2"},
        {"", ""},
    };
    // Saving with the temporary group selected keeps the stored selection, here G1; any other
    // name, even an empty one, is written as given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // The file is rewritten for every case, so the stored selection starts as G1 each time.
        WriteIni(StoredGroups(2) + "[Database Manager]\r\nLastSelectedGroup=G1\r\n");
        groups.Load(kIni, lastSelected);
        ASSERT_TRUE(groups.Save(kIni, c.selected));
        EXPECT_EQ(platform.Ini().GetString(kIni, "Database Manager", "LastSelectedGroup"), c.stored);
    }
}

TEST_F(ServerGroupListTest, GroupBeyondTheSectionBufferIsRefusedAndNothingWritten)
{
    WriteIni(StoredGroups(1));
    groups.Load(kIni, lastSelected);
    CServerGroup* big = groups.Add("Big");
    // 950 long UNC paths bring the section near the limit; the last path is then padded to make it
    // exactly 32,764 bytes.
    for (int k = 1; k <= 950; ++k)
        big->m_astrServers.push_back("\\\\SERVER\\SHARE\\PLD" + std::to_string(k));
    // Must not be over already, or the unsigned padding count below would wrap round.
    ASSERT_LE(big->SectionSize(), 32764u);
    big->m_astrServers.back().append(32764 - big->SectionSize(), 'X');

    // Exactly full: stored, and read back whole through the section buffer.
    ASSERT_TRUE(groups.Save(kIni, "Big"));
    // Each entry ends in a NUL and the list in one more, which the starting 1 counts, so the total
    // equals what SectionSize gave.
    size_t stored = 1;
    for (const std::string& entry : Section("ServerGroup2"))
        stored += entry.size() + 1;
    EXPECT_EQ(stored, 32764u);
    CServerGroupList reloaded(platform.Get());
    reloaded.Load(kIni, lastSelected);
    ASSERT_EQ(reloaded.Groups().size(), 3u);
    EXPECT_EQ(reloaded.Groups()[2]->m_astrServers, big->m_astrServers);
    EXPECT_TRUE(platform.Prompts().Messages().empty());

    // One byte more.
    const std::string before = ReadIni();
    // Removing G1 changes what a save would write, so an unchanged file shows that the refusal
    // stopped every write, not only Big's.
    groups.Remove(groups.Find("G1"));
    big->m_astrServers.back() += 'X';
    EXPECT_FALSE(groups.Save(kIni, "Big"));
    EXPECT_EQ(ReadIni(), before);
    // The size in the message is the one that no longer fits: 32,765.
    EXPECT_EQ(platform.Prompts().Messages(),
              std::vector<ShownMessage>{ShownMessage(
                  "The server group \"Big\" holds more servers than the configuration file can keep for one group "
                  "(32765 bytes of at most 32,764). Remove some of its servers.\n\nThe server groups were not saved.",
                  PromptIcon::Exclamation)});
}

TEST_F(ServerGroupListTest, NameLongerThan255CharactersIsRefused)
{
    const std::string longest(255, 'N');
    groups.Load(kIni, lastSelected);
    // 255 characters is the longest name allowed.
    groups.Add(longest);
    ASSERT_TRUE(groups.Save(kIni, longest));
    // The whole name comes back as the last selected group.
    groups.Load(kIni, lastSelected);
    EXPECT_EQ(lastSelected, longest);

    const std::string before = ReadIni();
    // One character over the limit.
    groups.Add(longest + "M");
    EXPECT_FALSE(groups.Save(kIni, longest + "M"));
    EXPECT_EQ(ReadIni(), before);
    // The message shows the name cut to its first 64 characters followed by three dots.
    EXPECT_EQ(platform.Prompts().Texts(),
              std::vector<std::string>{"The name of the server group \"" + std::string(64, 'N') +
                                       "...\" is longer than 255 characters. Give the group a shorter name."
                                       "\n\nThe server groups were not saved."});
}

// A value with a line break has no line of its own in the file: its section would be missing
// while "Groups" counts it.
TEST_F(ServerGroupListTest, GroupWithALineBreakIsRefusedWhole)
{
    groups.Load(kIni, lastSelected);
    // A first save makes the file exist, so before is a real baseline.
    ASSERT_TRUE(groups.Save(kIni, ""));
    const std::string before = ReadIni();
    // A line feed in a server path, a carriage return in a server path, and a line feed in the
    // name each refuse the save.
    for (const char* text : {"Paths,F:\\A\nB", "Paths,F:\\A\rB", "A\nB,F:\\PLD"}) {
        SCOPED_TRACE(text);
        CServerGroup* group = groups.Add(text);
        EXPECT_FALSE(groups.Save(kIni, ""));
        EXPECT_EQ(ReadIni(), before);
        EXPECT_EQ(platform.Prompts().Texts().back(),
                  "The server group \"" + group->m_strName +
                      "\" has a line break in its name or in a server path, which the configuration file cannot "
                      "keep.\n\nThe server groups were not saved.");
        // Removed so the next case starts again from the saved groups only.
        groups.Remove(group);
    }
}

TEST_F(ServerGroupListTest, SectionCutByTheBufferLosesNoServerHalfWay)
{
    // 3000 servers make the section far longer than one read of the buffer can return.
    std::string text = "[Server Groups]\r\nGroups=1\r\n[ServerGroup1]\r\nName=Huge\r\nCount=3000\r\n";
    std::vector<std::string> all;
    for (int k = 1; k <= 3000; ++k) {
        all.push_back("F:\\SERVERS\\PLD" + std::to_string(k * 7));
        text += "Server" + std::to_string(k) + "=" + all.back() + "\r\n";
    }
    WriteIni(text);
    // The section read ends in the middle of a server entry.
    const std::vector<std::string> raw = platform.Ini().GetSection(kIni, "ServerGroup1");
    // If raw holds Name, Count and n server entries, the nth is the one the buffer cut short.
    const size_t lastNumber = raw.size() - 2; // after Name and Count
    ASSERT_NE(raw.back(), "Server" + std::to_string(lastNumber) + "=" + all[lastNumber - 1]);

    groups.Load(kIni, lastSelected);

    ASSERT_EQ(groups.Groups().size(), 2u);
    const std::vector<std::string>& servers = groups.Groups()[1]->m_astrServers;
    // Load drops the partial entry and keeps servers 1 to n−1, each whole and in order.
    EXPECT_EQ(servers.size(), lastNumber - 1);
    EXPECT_EQ(servers, std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(servers.size())));
    EXPECT_EQ(groups.CutGroupWarning(*groups.Groups()[1]),
              "Only the first " + std::to_string(servers.size()) +
                  " servers of the server group \"Huge\" could be read: its section in the configuration file is "
                  "longer than the 32,764 bytes that can be read at once.");
    EXPECT_TRUE(platform.Prompts().Messages().empty()); // the front ends decide where to warn
}

TEST_F(ServerGroupListTest, ACutGroupIsNotSavedShortUntilItIsDeleted)
{
    std::string text = StoredGroups(1);
    // The count is raised to 2 so that the cut group appended below is loaded as well.
    text.replace(text.find("Groups=1"), 8, "Groups=2");
    text += "[ServerGroup2]\r\nName=Huge\r\nCount=3000\r\n";
    for (int k = 1; k <= 3000; ++k)
        text += "Server" + std::to_string(k) + "=F:\\SERVERS\\PLD" + std::to_string(k) + "\r\n";
    WriteIni(text);
    groups.Load(kIni, lastSelected);
    ASSERT_EQ(Names(), (std::vector<std::string>{"<Temporary Group>", "G1", "Huge"}));
    const std::string warning = groups.CutGroupWarning(*groups.Find("Huge"));
    ASSERT_NE(warning, "");
    EXPECT_EQ(groups.CutGroupWarning(*groups.Find("G1")), "");
    // Only a group whose section was cut gets a warning; the temporary group and a complete group
    // get an empty string.
    EXPECT_EQ(groups.CutGroupWarning(*groups.Find("<Temporary Group>")), "");

    // Any save would store the group with the servers that could be read only.
    groups.Find("G1")->m_astrServers.push_back("F:\\NEW");
    // Even a change to another group is refused, and the file stays exactly as written.
    EXPECT_FALSE(groups.Save(kIni, "G1"));
    EXPECT_EQ(ReadIni(), text);
    // The save message is the cut-group warning followed by advice on what to do first.
    EXPECT_EQ(platform.Prompts().Texts(),
              std::vector<std::string>{warning + " Saving would drop the others: shorten the group's section in the "
                                                 "file by hand, or delete the group, first.\n\nThe server groups "
                                                 "were not saved."});

    // Deleting the group is the user's choice, and the rest is saved.
    groups.Remove(groups.Find("Huge"));
    // With the cut group removed, Save succeeds and G1's new server is stored as Server2.
    ASSERT_TRUE(groups.Save(kIni, "G1"));
    EXPECT_EQ(SectionNames(), (std::vector<std::string>{"Server Groups", "ServerGroup1", "Database Manager"}));
    EXPECT_EQ(Section("ServerGroup1").back(), "Server2=F:\\NEW");

    // A file whose groups fit warns of none.
    groups.Load(kIni, lastSelected);
    // A file just saved by Save has no cut group.
    for (const auto& group : groups.Groups())
        EXPECT_EQ(groups.CutGroupWarning(*group), "") << group->m_strName;
}

TEST_F(ServerGroupListTest, DamagedGroupCountCostsNoTime)
{
    // Groups claims the largest int; Load still finds the sections that exist, including
    // ServerGroup9 and ServerGroup2147483647.
    std::string text = StoredGroups(2) + "[ServerGroup9]\r\nName=G9\r\nCount=0\r\n[ServerGroup2147483647]\r\nName=Last\r\n";
    WriteIni(text.replace(text.find("Groups=2"), 8, "Groups=2147483647"));
    groups.Load(kIni, lastSelected);
    EXPECT_EQ(Names(), (std::vector<std::string>{"<Temporary Group>", "G1", "G2", "G9", "Last"}));

    groups.Remove(groups.Find("G9"));
    groups.Remove(groups.Find("Last"));
    // Save writes the real count of 2, not the damaged value, and no higher-numbered section
    // remains.
    ASSERT_TRUE(groups.Save(kIni, "G1"));
    EXPECT_EQ(SectionNames(), (std::vector<std::string>{"Server Groups", "ServerGroup1", "ServerGroup2", "Database Manager"}));
    EXPECT_EQ(platform.Ini().GetString(kIni, "Server Groups", "Groups"), "2");
}

TEST_F(ServerGroupListTest, FailedWriteIsReported)
{
    groups.Load(kIni, lastSelected);
    groups.Add("Sales,F:\\PLD");
    // The next file replacement fails; Save reports it only through its return value, with no
    // message.
    platform.Files().FailNext(test::FaultyFileSystem::Op::ReplaceFile);
    EXPECT_FALSE(groups.Save(kIni, "Sales"));
    EXPECT_TRUE(platform.Prompts().Messages().empty());
    platform.ProfileEngine().ForgetAll();
    // After earlier reads are forgotten, the file shows no section, so nothing was written.
    EXPECT_EQ(platform.Ini().GetSectionNames(kIni), std::vector<std::string>{});
}

TEST_F(ServerGroupListTest, AFileThatRefusesTheWritesIsNotReportedSaved)
{
    const std::filesystem::path ini = root.Path() / "f" / "PLD" / "SYSTEM" / "PLD.INI";
    // A directory in the place of PLD.INI makes every write to it fail.
    std::filesystem::create_directory(ini);
    groups.Load(kIni, lastSelected);
    groups.Add("Sales,F:\\PLD");
    EXPECT_FALSE(groups.Save(kIni, "Sales"));
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    // It is still an empty directory: the save neither replaced it nor wrote into it.
    EXPECT_TRUE(std::filesystem::is_empty(ini));
}

TEST_F(ServerGroupListTest, AddFindRemoveAndClear)
{
    struct Case {
        const char* text;
        const char* name;
        std::vector<std::string> servers;
    } cases[] = {
        {"Sales", "Sales", {}},
        {"Sales2,F:\\PLD,,\\\\SERVER\\SHARE\\APPS,", "Sales2", {"F:\\PLD", "\\\\SERVER\\SHARE\\APPS"}},
        {",F:\\X", "", {"F:\\X"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Add appends to the end of the list; empty fields between commas are dropped, and an
        // empty name is accepted.
        CServerGroup* group = groups.Add(c.text);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(groups.Groups().back().get(), group);
        EXPECT_EQ(group->m_strName, c.name);
        EXPECT_EQ(group->m_astrServers, c.servers);
        EXPECT_EQ(group->m_nDuplicate, kDuplicateNone);
        // A new group starts with index 0 and no preference.
        EXPECT_EQ(group->m_nIndex, 0);
    }

    CServerGroup* sales = groups.Find("Sales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->m_strName, "Sales");
    // Find matches names case-sensitively.
    EXPECT_EQ(groups.Find("SALES"), nullptr);

    groups.m_pSelectedGroup = groups.Find("Sales2");
    // Removing another group leaves the selection as it was; removing the selected group sets it
    // to null.
    groups.Remove(sales);
    EXPECT_EQ(groups.m_pSelectedGroup, groups.Find("Sales2"));
    groups.Remove(groups.m_pSelectedGroup);
    EXPECT_EQ(groups.m_pSelectedGroup, nullptr);
    // Only the two unnamed groups remain.
    EXPECT_EQ(Names(), (std::vector<std::string>{"", ""}));

    groups.m_pSelectedGroup = groups.Groups().front().get();
    // Clear leaves no group at all, not even the temporary one, and resets the selection.
    groups.Clear();
    EXPECT_TRUE(groups.Groups().empty());
    EXPECT_EQ(groups.m_pSelectedGroup, nullptr);

    // A load starts afresh, forgetting unsaved groups and the selection.
    WriteIni(StoredGroups(1));
    groups.Add("Unsaved");
    groups.m_pSelectedGroup = groups.Find("Unsaved");
    groups.Load(kIni, lastSelected);
    EXPECT_EQ(Names(), (std::vector<std::string>{"<Temporary Group>", "G1"}));
    EXPECT_EQ(groups.m_pSelectedGroup, nullptr);
}

} // namespace
} // namespace pld
