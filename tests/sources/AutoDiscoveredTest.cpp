/*
 * Tests LoadAutoDiscovered, which turns auto-discovered program entries into CAppDefList
 * definitions. On a refresh the entries come from the server's log files. Otherwise they come from
 * the cache file, whose first line names the last log read and whose other lines hold a visibility
 * flag, a semicolon and a discovered line. Entries whose names agree ignoring case merge into one
 * definition, which widens its date and size criteria and drops paths, titles and classes that
 * differ. The fixture keeps one list and one cache across loads, so a later load of the same
 * server works from the cache already in memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StringTable.h"
#include "model/CAppDefList.h"
#include "model/CDateFormat.h"
#include "platform/Text.h"
#include "sources/AutoDiscovered.h"
#include "sources/AutoDiscoveryFixture.h"
#include "sources/CAutoDiscCache.h"

namespace pld::test {

namespace {

using ::testing::ElementsAre;

RegionalSettings DateSettings(std::string pattern, std::string separator, std::string order)
{
    RegionalSettings settings;
    settings.shortDatePattern = std::move(pattern);
    settings.dateSeparator = std::move(separator);
    settings.dateOrder = std::move(order);
    return settings;
}

class AutoDiscoveredTest : public AutoDiscoveryFixture {
protected:
    // Every load formats dates as M/d/yyyy unless a test reinitialises m_dateFormat.
    AutoDiscoveredTest() { m_dateFormat.Init(DateSettings("M/d/yyyy", "/", "0")); }

    // A cache file holding these entries.
    void WriteEntries(const std::vector<std::string>& entries, std::string_view lastLog = "A")
    {
        // lastLog goes first, then each entry, every line ending in CRLF.
        std::string text = std::string(lastLog) + "\r\n";
        for (const std::string& entry : entries)
            text += entry + "\r\n";
        WriteCacheFile(text);
    }
    void Load(bool refresh = false, const std::string& server = {})
    {
        // An empty server means the fixture's SRV folder. The same m_cache is passed on every
        // call, so the loader decides whether to keep or replace the cache it holds.
        LoadAutoDiscovered(m_list, m_cache, GetPlatform(), m_dateFormat, server.empty() ? Server() : server, refresh);
    }
    std::vector<const CAppDef*> Records() const
    {
        std::vector<const CAppDef*> records;
        for (int i = 1; i <= m_list.GetCount(); ++i)
            records.push_back(m_list.GetAt(i));
        return records;
    }
    // Fails unless the load gave exactly one definition. Slot 1 is the first real record, because
    // slot 0 holds the blank one.
    const CAppDef& OnlyRecord() const
    {
        EXPECT_EQ(m_list.GetCount(), 1);
        return *m_list.GetAt(1);
    }

    CDateFormat m_dateFormat;
    // Declared after m_dateFormat so that the date format exists when the list is built.
    CAppDefList m_list{GetPlatform(), m_dateFormat};
    // Empty until the first load creates a cache through the reference that Load passes.
    std::unique_ptr<CAutoDiscCache> m_cache;
};

// Everything a load gives a definition, one line per record, to compare loads.
std::string Describe(const CAppDef& r)
{
    return r.m_strName + "|" + r.m_strCode + "|" + r.m_strPath + "|" + r.m_strFileName + "|" + r.m_strDateOp + "|" +
           r.m_strDateLow + "|" + r.m_strDateLowSecs + "|" + r.m_strDateHigh + "|" + r.m_strDateHighSecs + "|" +
           r.m_strSizeOp + "|" + r.m_strSizeLow + "|" + r.m_strSizeHigh + "|" + r.m_strWindowTitle + "|" +
           r.m_strWindowClass + "|" + r.m_strVerProduct + "|" + r.m_strVerCompany + "|" + r.m_strVerVersion + "|" +
           r.m_strVerLangCode + "|" + std::to_string(r.m_bUseVersionBlock) + "|" + std::to_string(r.m_bVisible) + "|" +
           std::to_string(r.m_nCacheIndex);
}

// The name is the product followed by the file in brackets, the code is the upper-case stem, and
// the path is the directory without its drive. The date becomes MM/DD/YYYY text with op E, and its
// seconds, 541641600, are 6269 days from the start of 1980 times 86400. The record takes cache
// index 0, its entry's position, and the wait cursor is back at depth 0 once the load returns.
TEST_F(AutoDiscoveredTest, OneEntryFillsTheDefinitionFromItsFields)
{
    WriteEntries({"1;" + Discovery{}.Line()});
    Load();
    const CAppDef& r = OnlyRecord();
    EXPECT_EQ(r.m_strName, "Acme Editor[EDITOR.EXE]");
    EXPECT_EQ(r.m_strCode, "EDITOR");
    EXPECT_EQ(r.m_strPath, "\\APPS\\EDIT");
    EXPECT_EQ(r.m_strFileName, "EDITOR.EXE");
    EXPECT_EQ(r.m_strDateOp, "E");
    EXPECT_EQ(r.m_strDateLow, "03/01/1997");
    EXPECT_EQ(r.m_strDateLowSecs, "541641600");
    EXPECT_EQ(r.m_strSizeOp, "E");
    EXPECT_EQ(r.m_strSizeLow, "102400");
    EXPECT_EQ(r.m_strWindowTitle, "Acme Editor - [Untitled]");
    EXPECT_EQ(r.m_strWindowClass, "AcmeEditFrame");
    EXPECT_EQ(r.m_strVerProduct, "Acme Editor");
    EXPECT_EQ(r.m_strVerCompany, "Acme Corp");
    EXPECT_EQ(r.m_strVerVersion, "4.0");
    EXPECT_EQ(r.m_strVerLangCode, "0409");
    EXPECT_EQ(r.m_bUseVersionBlock, 1);
    EXPECT_EQ(r.m_bVisible, 1);
    EXPECT_EQ(r.m_nCacheIndex, 0);
    EXPECT_EQ(m_list.GetAt(0)->m_strName, "") << "slot 0 is the blank record";
    EXPECT_EQ(GetPrompts().WaitCursorDepth(), 0);
}

// One entry and what its definition shows of it.
struct EntryCase {
    std::string entry;
    std::string name, code, path, dateOp, dateLow, sizeOp, title, windowClass;
    int useVersionBlock;
    int visible;
};

// Lets gtest print a failing case by its entry line alone.
void PrintTo(const EntryCase& c, std::ostream* out)
{
    *out << '"' << c.entry << '"';
}

class EntryFieldsTest : public AutoDiscoveredTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryFieldsTest, BecomesTheseFields)
{
    const EntryCase& c = GetParam();
    WriteEntries({c.entry});
    Load();
    const CAppDef& r = OnlyRecord();
    EXPECT_EQ(r.m_strName, c.name);
    EXPECT_EQ(r.m_strCode, c.code);
    EXPECT_EQ(r.m_strPath, c.path);
    EXPECT_EQ(r.m_strDateOp, c.dateOp);
    EXPECT_EQ(r.m_strDateLow, c.dateLow);
    EXPECT_EQ(r.m_strSizeOp, c.sizeOp);
    EXPECT_EQ(r.m_strWindowTitle, c.title);
    EXPECT_EQ(r.m_strWindowClass, c.windowClass);
    EXPECT_EQ(r.m_bUseVersionBlock, c.useVersionBlock);
    EXPECT_EQ(r.m_bVisible, c.visible);
}

// A first field of 0 or 00 hides the definition. The texts (no title) and (no class) give empty
// fields, and (no window) clears only the title. An unreadable or missing date or size sets that
// op to A. The code stops at the first dot, giving MY from my.tool.v2.exe, and a file without a
// dot takes its whole name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryFieldsTest,
    ::testing::Values(
        // Hidden by the filter.
        EntryCase{"0;" + Discovery{}.Line(), "Acme Editor[EDITOR.EXE]", "EDITOR", "\\APPS\\EDIT", "E", "03/01/1997",
                  "E", "Acme Editor - [Untitled]", "AcmeEditFrame", 1, 0},
        EntryCase{"00;" + Discovery{}.Line(), "Acme Editor[EDITOR.EXE]", "EDITOR", "\\APPS\\EDIT", "E", "03/01/1997",
                  "E", "Acme Editor - [Untitled]", "AcmeEditFrame", 1, 0},
        // No version resource: the language code alone does not make a version block.
        EntryCase{"1;" + Discovery{.file = "setup.exe", .product = "", .company = "", .version = ""}.Line(),
                  "[setup.exe]", "SETUP", "\\APPS\\EDIT", "E", "03/01/1997", "E", "Acme Editor - [Untitled]",
                  "AcmeEditFrame", 0, 1},
        EntryCase{"1;" + Discovery{.title = "(no title)", .windowClass = "(no class)"}.Line(),
                  "Acme Editor[EDITOR.EXE]", "EDITOR", "\\APPS\\EDIT", "E", "03/01/1997", "E", "", "", 1, 1},
        EntryCase{"1;" + Discovery{.title = "(no window)"}.Line(), "Acme Editor[EDITOR.EXE]", "EDITOR",
                  "\\APPS\\EDIT", "E", "03/01/1997", "E", "", "AcmeEditFrame", 1, 1},
        // Dates the agents could not read, and no size.
        EntryCase{"1;" + Discovery{.date = "00000000", .size = ""}.Line(), "Acme Editor[EDITOR.EXE]", "EDITOR",
                  "\\APPS\\EDIT", "A", "", "A", "Acme Editor - [Untitled]", "AcmeEditFrame", 1, 1},
        EntryCase{"1;" + Discovery{.date = "19981301"}.Line(), "Acme Editor[EDITOR.EXE]", "EDITOR", "\\APPS\\EDIT",
                  "A", "", "E", "Acme Editor - [Untitled]", "AcmeEditFrame", 1, 1},
        EntryCase{"1;" + Discovery{.date = "1998"}.Line(), "Acme Editor[EDITOR.EXE]", "EDITOR", "\\APPS\\EDIT", "A",
                  "", "E", "Acme Editor - [Untitled]", "AcmeEditFrame", 1, 1},
        // A file name with several dots, and one without.
        EntryCase{"1;C:\\;my.tool.v2.exe;19980229", "[my.tool.v2.exe]", "MY", "\\", "E", "02/29/1998", "A", "", "", 0,
                  1},
        EntryCase{"1;C:;MAKEFILE", "[MAKEFILE]", "MAKEFILE", "C:", "A", "", "A", "", "", 0, 1},
        // Nothing but a flag.
        EntryCase{"1", "[]", "", "", "A", "", "A", "", "", 0, 1}));

// The drive letter and colon are dropped, and a UNC prefix is dropped up to and including the
// share: \\SRV\SHARE leaves \, a bare \\SRV leaves nothing, and C: on its own is kept. Each case
// has its own file so no two entries merge.
TEST_F(AutoDiscoveredTest, DirectoryLosesItsDriveOrNetworkPrefix)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\APPS\\EDIT", "\\APPS\\EDIT"},
        {"c:\\", "\\"},
        {"C:APPS", "APPS"},
        {"C:", "C:"},
        {"\\\\SRV\\SHARE\\APPS\\EDIT", "\\APPS\\EDIT"},
        {"\\\\SRV\\SHARE\\", "\\"},
        {"\\\\SRV\\SHARE", "\\"},
        {"\\\\SRV", ""},
        {"\\APPS\\EDIT", "\\APPS\\EDIT"},
        {"APPS", "APPS"},
        {"", ""},
    };
    std::vector<std::string> entries;
    for (size_t i = 0; i < cases.size(); ++i)
        entries.push_back("1;" + Discovery{.directory = cases[i].first, .file = "P" + std::to_string(i) + ".EXE"}.Line());
    WriteEntries(entries);
    Load();
    ASSERT_EQ(m_list.GetCount(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(m_list.GetAt(static_cast<int>(i) + 1)->m_strPath, cases[i].second) << cases[i].first;
}

// Stored dates stay MM/DD/YYYY whatever the user's form, and low and high follow the dates, not
// the entry order. The cache is reset before each load because a cache kept in memory for the same
// server would not reread the file just written. The high seconds, 569289600, are 6589 days times
// 86400.
TEST_F(AutoDiscoveredTest, TwoDatesOfOneProgramGiveARangeWhateverTheUsersDateForm)
{
    const RegionalSettings forms[] = {DateSettings("M/d/yyyy", "/", "0"), DateSettings("dd.MM.yyyy", ".", "1"),
                                      DateSettings("yyyy-MM-dd", "-", "2")};
    for (const RegionalSettings& form : forms) {
        for (const bool laterFirst : {false, true}) {
            m_dateFormat = CDateFormat();
            m_dateFormat.Init(form);
            std::vector<std::string> entries = {"1;" + Discovery{.date = "19970301"}.Line(),
                                                "1;" + Discovery{.date = "19980115"}.Line()};
            if (laterFirst)
                std::swap(entries[0], entries[1]);
            WriteEntries(entries);
            m_cache.reset();
            Load();
            const CAppDef& r = OnlyRecord();
            SCOPED_TRACE(form.shortDatePattern + (laterFirst ? ", later date first" : ""));
            EXPECT_EQ(r.m_strName, "Acme Editor[EDITOR.EXE]");
            EXPECT_EQ(r.m_strDateOp, "B");
            EXPECT_EQ(r.m_strDateLow, "03/01/1997");
            EXPECT_EQ(r.m_strDateLowSecs, "541641600");
            EXPECT_EQ(r.m_strDateHigh, "01/15/1998");
            EXPECT_EQ(r.m_strDateHighSecs, "569289600");
        }
    }
}

// Entries of one program, told apart by the fields given, and the definition they merge to.
struct MergeCase {
    std::vector<Discovery> entries;
    std::string dateOp, dateLow, dateHigh;
    std::string sizeOp, sizeLow, sizeHigh;
    std::string path, title, windowClass;
};

class MergeTest : public AutoDiscoveredTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, GivesOneDefinitionCoveringThemAll)
{
    const MergeCase& c = GetParam();
    std::vector<std::string> entries;
    for (const Discovery& entry : c.entries)
        entries.push_back("1;" + entry.Line());
    WriteEntries(entries);
    Load();
    const CAppDef& r = OnlyRecord();
    EXPECT_EQ(r.m_strDateOp, c.dateOp);
    EXPECT_EQ(r.m_strDateLow, c.dateLow);
    EXPECT_EQ(r.m_strDateHigh, c.dateHigh);
    EXPECT_EQ(r.m_strSizeOp, c.sizeOp);
    EXPECT_EQ(r.m_strSizeLow, c.sizeLow);
    EXPECT_EQ(r.m_strSizeHigh, c.sizeHigh);
    EXPECT_EQ(r.m_strPath, c.path);
    EXPECT_EQ(r.m_strWindowTitle, c.title);
    EXPECT_EQ(r.m_strWindowClass, c.windowClass);
    // Merged entries keep the cache index of the first, 0.
    EXPECT_EQ(r.m_nCacheIndex, 0);
    EXPECT_EQ(r.m_strCode, "EDITOR");
}

const std::string kTitle = Discovery{}.title;
const std::string kClass = Discovery{}.windowClass;

// Once two values differ, merging turns a date or size into a range with op B; a value inside the
// range, or one seen before, leaves it unchanged. Sizes 99 and 1000 give low 99, whereas a text
// comparison would put 1000 first. When an entry lacks a date or size, the op becomes A and the
// low is empty, while the high keeps the value that was read. Two directories leave the path
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    ::testing::Values(
        // Two directories: no directory criterion. The name ignores letter case.
        MergeCase{{Discovery{}, Discovery{.directory = "D:\\TOOLS\\EDIT", .product = "ACME EDITOR"}},
                  "E", "03/01/1997", "", "E", "102400", "", "", kTitle, kClass},
        // A date between the two seen before changes nothing; so does one seen again.
        MergeCase{{Discovery{.date = "19970301", .size = "300"}, Discovery{.date = "19990101", .size = "100"},
                   Discovery{.date = "19980115", .size = "200"}, Discovery{.date = "19990101", .size = "300"}},
                  "B", "03/01/1997", "01/01/1999", "B", "100", "300", "\\APPS\\EDIT", kTitle, kClass},
        MergeCase{{Discovery{.date = "19990101", .size = "200"}, Discovery{.date = "19970301", .size = "100"},
                   Discovery{.date = "19980115", .size = "300"}},
                  "B", "03/01/1997", "01/01/1999", "B", "100", "300", "\\APPS\\EDIT", kTitle, kClass},
        // Sizes compare as numbers, not as text.
        MergeCase{{Discovery{.size = "99"}, Discovery{.size = "1000"}}, "E", "03/01/1997", "", "B", "99", "1000",
                  "\\APPS\\EDIT", kTitle, kClass},
        // One entry without a readable date or size: whichever comes first, the definition
        // keeps no comparison that needs the missing value.
        MergeCase{{Discovery{}, Discovery{.date = "00000000", .size = ""}}, "A", "", "03/01/1997", "A", "", "102400",
                  "\\APPS\\EDIT", kTitle, kClass},
        MergeCase{{Discovery{.date = "00000000", .size = ""}, Discovery{}}, "A", "", "03/01/1997", "A", "", "102400",
                  "\\APPS\\EDIT", kTitle, kClass},
        // Titles and classes that differ are dropped; an empty one stays empty.
        MergeCase{{Discovery{.title = "(no window)"}, Discovery{.windowClass = "Other"}}, "E", "03/01/1997", "", "E",
                  "102400", "", "\\APPS\\EDIT", "", ""}));

// The merged definition keeps the flag and cache index of its first entry, the hidden one at index
// 1, while the later date from index 2 still widens its range.
TEST_F(AutoDiscoveredTest, TheFirstEntryOfANameKeepsItsFlagAndIndex)
{
    WriteEntries({"1;" + Discovery{.file = "OTHER.EXE"}.Line(), "0;" + Discovery{}.Line(),
                  "1;" + Discovery{.date = "19980115"}.Line()});
    Load();
    const std::vector<const CAppDef*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->m_strName, "Acme Editor[EDITOR.EXE]");
    EXPECT_EQ(records[1]->m_bVisible, 0);
    EXPECT_EQ(records[1]->m_nCacheIndex, 1);
    EXPECT_EQ(records[1]->m_strDateHigh, "01/15/1998");
}

// Codes are upper-case stems made unique with a number: edit.com gives EDIT1, so EDIT1.EXE becomes
// EDIT11 and the next EDIT takes EDIT2. The numbered code for LONGPROGRAM is LONGPRO1, eight
// characters long. An entry that merges into an existing definition takes no code and leaves no
// gap in the numbering.
TEST_F(AutoDiscoveredTest, CodesAreMadeUniqueAmongTheDefinitions)
{
    WriteEntries({"1;" + Discovery{.file = "EDIT.EXE", .product = "One"}.Line(),
                  "1;" + Discovery{.file = "edit.com", .product = "Two"}.Line(),
                  "1;" + Discovery{.file = "EDIT1.EXE", .product = "Three"}.Line(),
                  "1;" + Discovery{.file = "EDIT.EXE", .product = "Four"}.Line(),
                  "1;" + Discovery{.file = "EDIT.EXE", .product = "one"}.Line(), // merges: takes no code
                  "1;" + Discovery{.file = "LONGPROGRAM.EXE", .product = "One"}.Line(),
                  "1;" + Discovery{.file = "LONGPROGRAM.EXE", .product = "Two"}.Line()});
    Load();
    std::vector<std::string> codes;
    for (const CAppDef* record : Records())
        codes.push_back(record->m_strCode);
    EXPECT_THAT(codes, ElementsAre("EDIT", "EDIT1", "EDIT11", "EDIT2", "LONGPROGRAM", "LONGPRO1"));
}

// Compares the load with the collection's own FindByName and MakeUniqueCode over 400 entries drawn
// with a fixed seed, so every run draws the same entries. The few stems and products force name
// matches in mixed case and clashes between numbered codes.
TEST_F(AutoDiscoveredTest, NamesAndCodesAgreeWithTheCollectionsOwnSearches)
{
    // Few stems and products, so that names meet in any letter case and codes collide,
    // numbered codes included.
    const std::vector<std::string> files = {"A.EXE", "a.exe", "A1.EXE", "A11.EXE", "LONGPROGRAM.EXE",
                                            "LONGPROGRAMX", "LONGPRO1.EXE", "B.EXE"};
    const std::vector<std::string> products = {"", "P", "p", "Q", "R", "S", "T", "U", "V", "W"};
    std::mt19937 random(11);
    std::vector<std::string> entries;
    std::vector<Discovery> discoveries;
    for (int i = 0; i < 400; ++i) {
        Discovery d{.file = files[random() % files.size()], .product = products[random() % products.size()]};
        discoveries.push_back(d);
        entries.push_back("1;" + d.Line());
    }
    WriteEntries(entries);
    Load();

    // The same load done the slow way, with the collection's linear searches.
    CAppDefList expected(GetPlatform(), m_dateFormat);
    // Gives the list its blank slot 0, as a load does, so the slot numbers line up.
    expected.ResetToBlankSlot();
    for (const Discovery& d : discoveries) {
        const std::string name = d.product + "[" + d.file + "]";
        // The code is made before the name is looked up, but a merged entry is never added, so its
        // code reserves nothing.
        const std::string code = expected.MakeUniqueCode(ToUpperAscii(d.file.substr(0, d.file.find('.'))));
        if (expected.FindByName(name))
            continue;
        std::unique_ptr<CAppDef> record = expected.NewRecord();
        record->m_strName = name;
        record->m_strCode = code;
        expected.Add(std::move(record));
    }
    ASSERT_EQ(m_list.GetCount(), expected.GetCount());
    for (int i = 1; i <= expected.GetCount(); ++i) {
        EXPECT_EQ(m_list.GetAt(i)->m_strName, expected.GetAt(i)->m_strName) << "slot " << i;
        EXPECT_EQ(m_list.GetAt(i)->m_strCode, expected.GetAt(i)->m_strCode) << "slot " << i;
    }
}

TEST_F(AutoDiscoveredTest, LoadingAgainInTheSameRunGivesTheSameDefinitionsAndNoDuplicateEntries)
{
    const std::string editor = Discovery{}.Line();
    const std::string editorElsewhere = Discovery{.directory = "D:\\EDIT", .date = "19980115"}.Line();
    const std::string setup = Discovery{.file = "SETUP.EXE"}.Line();
    WriteEntries({"1;" + editor, "1;" + editorElsewhere, "1;" + setup});
    Load();
    // The filter hides SETUP the way the choose page does it.
    CAppDef* hidden = m_list.FindByName("Acme Editor[SETUP.EXE]");
    ASSERT_NE(hidden, nullptr);
    hidden->m_bVisible = 0;
    // Hides SETUP in both places the filter changes: the record's flag and the first character of
    // its cache entry.
    std::string entry = m_cache->GetEntry(hidden->m_nCacheIndex);
    entry[0] = '0';
    m_cache->SetEntry(hidden->m_nCacheIndex, entry);
    std::vector<std::string> first;
    for (const CAppDef* record : Records())
        first.push_back(Describe(*record));

    // Two more loads of the same server rebuild identical definitions from the cache in memory,
    // which must still hold three entries with no copies added.
    for (int again = 0; again < 2; ++again) {
        Load();
        std::vector<std::string> reloaded;
        for (const CAppDef* record : Records())
            reloaded.push_back(Describe(*record));
        EXPECT_EQ(reloaded, first);
        EXPECT_EQ(m_cache->GetCount(), 3);
    }
    m_cache.reset();
    // The cache is written when it is destroyed, with SETUP's entry now flagged 0.
    EXPECT_EQ(CacheFileText(), "A\r\n1;" + editor + "\r\n1;" + editorElsewhere + "\r\n0;" + setup + "\r\n");
}

// A refresh reads both logs and keeps the repeated editor line once, so the cache holds three
// entries and SETUP sits at index 2. The first cache line becomes the stem of the last log. Prompt
// 218 is the only text shown, the prompts pump four times, and nothing reaches disk until m_cache
// is reset.
TEST_F(AutoDiscoveredTest, RefreshReadsTheLogsAndTheCacheIsWrittenWhenItGoes)
{
    const std::string editor = Discovery{}.Line();
    const std::string editorLater = Discovery{.date = "19980115"}.Line();
    const std::string setup = Discovery{.file = "SETUP.EXE", .product = ""}.Line();
    WriteLog("19980304.DEF", {editor, editorLater});
    WriteLog("19980305.DEF", {editor, setup});
    Load(true);
    const std::vector<const CAppDef*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->m_strName, "Acme Editor[EDITOR.EXE]");
    EXPECT_EQ(records[0]->m_strDateOp, "B");
    EXPECT_EQ(records[1]->m_strName, "[SETUP.EXE]");
    EXPECT_EQ(records[1]->m_nCacheIndex, 2);
    EXPECT_THAT(GetPrompts().Texts(), ElementsAre(LoadString(218)));
    EXPECT_EQ(GetPrompts().Count(PromptEvent::Pump), 4);
    EXPECT_FALSE(CacheFileExists());
    m_cache.reset();
    EXPECT_EQ(CacheFileText(), "19980305\r\n1;" + editor + "\r\n1;" + editorLater + "\r\n1;" + setup + "\r\n");
}

TEST_F(AutoDiscoveredTest, BuildingTheDefinitionsTellsHowManyEntriesAreDone)
{
    using Progress = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    // Three entries, two of one name: every entry counts, merged or not.
    WriteEntries({"1;" + Discovery{}.Line(), "1;" + Discovery{.date = "19980115"}.Line(),
                  "1;" + Discovery{.file = "SETUP.EXE", .product = ""}.Line()});
    Load();
    EXPECT_EQ(m_list.GetCount(), 2);
    // Progress counts entries, not definitions: there are three reports for three entries even
    // though two of them merge.
    EXPECT_EQ(GetPrompts().Progress(), (Progress{{1, 3}, {2, 3}, {3, 3}}));
}

// With a log but no cache file the load shows prompt 217; answering No leaves no definitions, but
// slot 0 is still there.
TEST_F(AutoDiscoveredTest, NoToTheFirstVisitPromptGivesAnEmptyList)
{
    WriteLog("A.DEF", {Discovery{}.Line()});
    GetPrompts().QueueAnswers({PromptAnswer::No});
    Load();
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_NE(m_list.GetAt(0), nullptr);
    EXPECT_THAT(GetPrompts().Texts(), ElementsAre(LoadString(217)));
}

// Loading another server saves the first server's cache, with its changed entry, and loads the
// second server's own file. Naming the same folder in capitals keeps the cache in memory, changes
// included, rather than rereading the file.
TEST_F(AutoDiscoveredTest, AnotherServerGetsACacheOfItsOwn)
{
    WriteEntries({"1;" + Discovery{}.Line()});
    m_dir.Write("SRV2/SYSTEM/AUTODISC.DAT", "B\r\n1;" + Discovery{.file = "SETUP.EXE"}.Line() + "\r\n");
    Load();
    m_cache->SetEntry(0, "0;" + Discovery{}.Line());
    Load(false, m_dir / "SRV2");
    EXPECT_EQ(OnlyRecord().m_strName, "Acme Editor[SETUP.EXE]");
    EXPECT_EQ(CacheFileText(), "A\r\n0;" + Discovery{}.Line() + "\r\n") << "the first server's cache is saved";
    // The same server named in other letter case keeps its cache.
    m_cache->SetEntry(0, "0;" + Discovery{.file = "SETUP.EXE"}.Line());
    Load(false, ToUpperAscii(m_dir / "SRV2"));
    EXPECT_EQ(m_cache->GetCount(), 1);
    EXPECT_EQ(m_cache->GetEntry(0), "0;" + Discovery{.file = "SETUP.EXE"}.Line());
}

} // namespace

} // namespace pld::test
